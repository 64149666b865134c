/*
 * Sends a container display for each located board of the key, parses the answers kept in the
 * protocol log and replaces the boards' trace rows. The boards and the command language are read
 * first through a read-only database, which is left before the link is used. Each answer is
 * matched to a board by its LTU and slot and held in memory, keyed by board number. The database
 * is opened for writing only once the whole log has been read, and all rows change in one
 * transaction, so a return before that point has touched nothing.
 */
#include "core/tracesend/TraceReadBack.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/link/TerminalSession.h"
#include "core/trace/TraceTables.h"
#include "core/upload/ProtocolRecord.h"
#include "core/upload/WorkFileRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QMap>
#include <optional>

namespace cordavo {

namespace {

// Compared with the byte count of a record, so byte 877, counted from 0, is the last one that has
// to exist.
constexpr int kTraceAreaEnd = 878; // the record must reach past the last status request

// The pair Ltu and Slot is what ties an answer to a board; Number is the key of its rows.
struct Board {
    int Number = 0;
    int Ltu = -1, Slot = -1;
};

// The boards of the key in board-table order, with their location; a board whose location is no number is
// left out and named.
QList<Board> BoardsOf(FolderDatabase& db, int key, QStringList& skipped) {
    QList<Board> boards;
    RecordSet rs(db, QStringLiteral("KRMB"));
    // A negative key sets no filter and so takes every row of the table.
    if (key >= 0) rs.SetFilter(QStringLiteral("KRMB = ?"), {key});
    rs.Open();
    for (rs.First(); !rs.Eof(); rs.Next()) {
        Board b;
        b.Number = int(rs.FieldByName("KRMB").AsInteger());
        bool ltuOk = false, slotOk = false;
        // The location columns are read as text so that a blank fails the conversion instead of
        // passing for LTU or slot 0.
        b.Ltu = rs.FieldByName("LTU").AsString().trimmed().toInt(&ltuOk);
        b.Slot = rs.FieldByName("SLOT").AsString().trimmed().toInt(&slotOk);
        if (!ltuOk || !slotOk || b.Ltu < 0 || b.Slot < 0) {
            skipped << Translate("BRQ ohne Lage") + ": " + QString::number(b.Number);
            continue;
        }
        boards << b;
    }
    return boards;
}

// The bytes of a well-formed record.
QByteArray RecordBytes(const QString& record) {
    // Splits at the blanks and turns each hex pair into one byte: "0A FF" gives the bytes 10 and
    // 255. A pair that is no hex number would silently become 0, so the caller checks
    // RecordIsWellFormed first.
    QByteArray bytes;
    for (const QString& b : record.split(u' ', Qt::SkipEmptyParts))
        bytes.append(char(b.toInt(nullptr, 16)));
    return bytes;
}

} // namespace

// Only language 1 gives the English command; any other value gives the German one. LTU 3 and slot
// 7 in English give "DISP-BRQB:CDAC,DATA,3,7,,;".
QString TraceDisplayCommand(int amoLang, int ltu, int slot) {
    return (amoLang == 1 ? QStringLiteral("DISP-BRQB:CDAC,DATA,") : QStringLiteral("AB-BRQB:CDAC,DATEN,")) +
           QString::number(ltu) + u',' + QString::number(slot) + QStringLiteral(",,;");
}

TraceReadBackOutcome ReadBackTraceSettings(const TraceReadBackRequest& request, Feedback& fb) {
    TraceReadBackOutcome out;
    // Keeps the returned list and the live callback in step: a line reaches both or, without a
    // callback, the list alone.
    const auto status = [&](const QString& line) {
        out.Status << line;
        if (request.OnStatus) request.OnStatus(line);
    };
    // The common way out for a read that cannot go on: it tells the reason and returns the outcome
    // with Read still false. It may be used only while nothing has been committed.
    const auto unchanged = [&](const QString& why) {
        status(why);
        status(Translate("Die Trace-Einstellungen bleiben unverändert."));
        return out;
    };
    if (request.Key == kNetworkKey) return out;
    // Tested before anything is sent, since the answers could not be stored in a read-only node.
    if (NodeHeldReadOnly(request.NodeFolder)) {
        fb.Error(Translate("Die Datenbank ist schreibgeschützt.") + "\r\n" + request.NodeFolder, false);
        return out;
    }
    int amoLang = 0;
    QList<Board> boards;
    try {
        FolderDatabase db(request.NodeFolder, FolderDatabase::Mode::ReadOnly);
        amoLang = db.QueryValue(QStringLiteral("SELECT AMO_LANG FROM GLOBAL")).toInt();
        boards = BoardsOf(db, request.Key, out.Skipped);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return out;
    }
    for (const QString& s : out.Skipped)
        status(s);
    if (boards.isEmpty()) return unchanged(Translate("Keine BRQ mit Lage zum Lesen."));

    if (!request.Offline) {
        QStringList commands;
        for (const Board& b : boards)
            commands << TraceDisplayCommand(amoLang, b.Ltu, b.Slot);
        // The work file is written before the connection is made, so a failure here leaves the
        // link unused.
        if (!WriteWorkFile(commands, fb))
            return unchanged(Translate("Die Arbeitsdatei konnte nicht geschrieben werden."));
    }
    status(Translate("Start Trace Einstellungen lesen"));
    if (!request.Offline) {
        TerminalSession session(request.Link);
        if (!session.Connect()) {
            const QString why = Translate("Keine Verbindung zur Anlage: es wurde nichts gelesen.");
            fb.Error(why, false);
            return unchanged(why);
        }
        const UploadRunOutcome run = UploadRun({.Kind = PrtTraceSettings, .Link = request.Link}, fb);
        status(Translate("Ende Trace Einstellungen lesen"));
        // An incomplete run ends here, before the log is opened, so partial answers are not
        // parsed.
        if (!run.Completed) return unchanged(UploadRunOutcomeText(run));
    } else {
        status(Translate("Ende Trace Einstellungen lesen"));
    }
    if (request.Cancelled && request.Cancelled()) status(Translate("Statusaktualisierung abgebrochen!"));
    status(Translate("Start Log-Datei parsen"));

    ProtocolRecordReader reader;
    reader.SetLanguage(amoLang);
    if (!reader.Open(ProtocolFileName(PrtTraceSettings)))
        return unchanged(Translate("Die Antworten der Anlage fehlen:") + " " +
                         ProtocolFileName(PrtTraceSettings));
    // The map sorts by board number; the list beside it keeps the order in which the boards first
    // answered, which the node's rows need below.
    QMap<int, TraceReadBack> read;
    QList<int> order;
    for (QString record = reader.ReadProtocolRecord(); !record.isEmpty();
         record = reader.ReadProtocolRecord()) {
        const QString where = QStringLiteral("LTU %1, %2 %3")
                                  .arg(reader.RecordLtu)
                                  .arg(reader.SlotKeyword)
                                  .arg(reader.RecordSlot);
        // One bad record gives up the whole read, including good answers already collected. The
        // length is tested second because RecordBytes relies on a well-formed record.
        if (!reader.RecordIsWellFormed() || RecordBytes(record).size() < kTraceAreaEnd)
            return unchanged(Translate("Die Antwort der Anlage ist abgeschnitten oder fehlerhaft") + ": " +
                             where);
        const Board* board = nullptr;
        if (reader.HasLocation())
            for (const Board& b : boards)
                if (b.Ltu == reader.RecordLtu && b.Slot == reader.RecordSlot) board = &b;
        // An answer from a location that is not among the chosen boards is named and passed over;
        // the other answers still count.
        if (!board) {
            const QString why = Translate("Keine BRQ der Anlage in Lage") + " " + where;
            out.Skipped << why;
            status(why);
            continue;
        }
        const QString brq = ": BRQ " + QString::number(board->Number);
        for (const char* part : {"Reading TR Config data", "Reading TR Filter data", "Reading TR Stop data",
                                 "Reading TR Status data"})
            status(Translate(part) + brq);
        // A board that answers twice stands once in the order, and its later values replace the
        // earlier ones.
        if (!read.contains(board->Number)) order << board->Number;
        read[board->Number] = ReadTraceArea(RecordBytes(record));
    }
    reader.Close();
    // A silent board is no failure: it is named and its rows stay, while the boards that answered
    // are still stored.
    for (const Board& b : boards)
        if (!read.contains(b.Number)) {
            const QString why = Translate("Keine Antwort der BRQ") + " " + QString::number(b.Number);
            out.Skipped << why;
            status(why);
        }
    if (read.isEmpty()) return unchanged(Translate("Es wurden keine Trace-Einstellungen gelesen."));

    try {
        // All boards and the node's rows share this transaction. A StoreError leaves the block
        // before the commit, so no board is replaced without the others.
        FolderDatabase db(request.NodeFolder);
        Transaction tx(db);
        const auto replace = [&db](int key, const TraceReadBack& values) {
            db.Exec(QStringLiteral("UPDATE TR_GLB SET Command = NULL WHERE BRQ = ?"), {key});
            StoreTraceReadBack(db, key, values);
        };
        for (int board : order)
            replace(board, read[board]);
        // Taking the first element needs a non-empty order, which the return on an empty map above
        // ensures. The values are copied, so clearing the flag does not touch the board's own
        // entry.
        if (request.Key == kNodeKey) {
            // The node's rows take the first board's values; the trigger flag is no part of the trace area.
            TraceReadBack node = read[order.first()];
            node.Global["TriggerTrace"] = QVariant();
            replace(kNodeKey, node);
        }
        tx.Commit();
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return unchanged(e.Message());
    }
    // Set only after the commit, so a true value means that the rows were really replaced.
    out.Read = true;
    out.Boards = order;
    status(Translate("Ende Log-Datei parsen"));
    return out;
}

} // namespace cordavo
