/*
 * Walks a container's protocol file and turns its records into database changes. ParseBoardLog
 * pulls one record after another from the reader, filters it by form and position, looks up its
 * board and hands both to the frame's Store callback. The reader carries the current record's
 * position, so each read replaces what Where and the callbacks see.
 */
#include "core/upload/ContainerRecords.h"

#include "core/base/Translation.h"
#include "core/upload/ProtocolRecord.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

namespace cordavo {

void Update(FolderDatabase& db, const QString& table, const Fields& fields, const QString& where,
            QVariantList whereValues) {
    if (fields.isEmpty()) return;
    QStringList sets;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        sets << name + " = ?";
        values << value;
    }
    // Binding is by position, so the WHERE values must follow the SET values: fields A and B with
    // where "KRMB = ?" need three values in that order.
    values << whereValues;
    db.Exec("UPDATE " + table + " SET " + sets.join(", ") + (where.isEmpty() ? QString() : " WHERE " + where),
            values);
}

QString Where(const QString& container, const ProtocolRecordReader& reader, bool withPort) {
    QString where = QString("%1 %2-%3").arg(container).arg(reader.RecordLtu).arg(reader.RecordSlot);
    if (withPort) where += "-" + QString::number(reader.RecordPort);
    return where;
}

ContainerParseReport ParseBoardLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                   const Frame& frame, ProtocolRecordReader& reader,
                                   const std::function<void(ContainerParseReport&)>& after) {
    ContainerParseReport report;
    reader.SetLanguage(amoLang, frame.WithFillLength);
    // Without a file, after runs outside any transaction and Failure stays empty.
    if (!reader.Open(fileName)) {
        if (after) after(report);
        return report;
    }
    try {
        Transaction tx(db);
        if (frame.Begin) frame.Begin();
        for (QString record = reader.ReadProtocolRecord(); !record.isEmpty();
             record = reader.ReadProtocolRecord()) {
            ++report.Records;
            const QString where = Where(frame.Container, reader, frame.WithPort);
            if (!reader.RecordIsWellFormed()) {
                report.Skipped << where + ": " + Translate("fehlerhafter Datensatz, nicht übernommen");
                continue;
            }
            if (!reader.HasLocation() || (frame.WithPort && reader.RecordPort < 0)) {
                report.Skipped << where + ": " +
                                      Translate("Datensatz ohne gültige Position, nicht übernommen");
                continue;
            }
            // Filters only when both are set. With 2-3 wanted, a record at 2-4 counts in Records
            // but is neither stored nor reported.
            if (frame.Ltu != -1 && frame.Slot != -1 &&
                (reader.RecordLtu != frame.Ltu || reader.RecordSlot != frame.Slot))
                continue;
            // Runs even for a record that is then skipped for want of a board.
            if (frame.BeforeBoard) frame.BeforeBoard(record);
            const QVariant board = db.QueryValue("SELECT KRMB FROM KRMB WHERE LTU = ? AND SLOT = ?",
                                                 {reader.RecordLtu, reader.RecordSlot});
            if (board.isNull()) {
                report.Skipped << where + ": " +
                                      Translate("keine Baugruppe an dieser Position, nicht übernommen");
                continue;
            }
            // Holds references to record and reader, so Store must not keep it beyond the call.
            Located at{record, reader, board, where};
            if (frame.Store(at)) ++report.Stored;
        }
        // Before the commit, so a StoreError raised here also discards the stored records.
        if (after) after(report);
        tx.Commit();
    } catch (const StoreError& e) {
        report.Failure = Translate("Datenbankfehler") + ": " + e.Message();
        // Records and Skipped keep their values; only Stored would claim discarded work.
        report.Stored = 0;
    }
    reader.Close();
    return report;
}

} // namespace cordavo
