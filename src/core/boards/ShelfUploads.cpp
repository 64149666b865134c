/*
 * Reads the shelves, virtual nodes and numbering mode of the PBX from the answers to display
 * commands and writes them into a folder's database. Each upload follows one path: Exchange sends
 * the command or, offline, turns to the kept answer, a parser makes records or a flag of the
 * lines, and a store step writes them. Exchange has to come first because it also settles the
 * command language that later steps rely on. The uploads turn a StoreError into a failure result,
 * while the parsers touch no database and the store functions let the error through.
 */
#include "core/boards/ShelfUploads.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/boards/VirtualNodes.h"
#include "core/link/CardData.h"
#include "core/link/QueryBatch.h"
#include "core/upload/HuntGroupCodes.h"
#include "core/upload/WorkFileRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QSet>
#include <functional>

namespace cordavo {

namespace {

// Takes out inner blanks too, so "1 - 2" and "1-2" compare as the same identifier.
QString NoBlanks(QString text) {
    return text.remove(u' ');
}

// The lines of a command in the answer, each joined with the lines that continue it up to its ";".
QStringList JoinedCommands(const QStringList& lines, const std::function<bool(const QString&)>& opens) {
    QStringList commands;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!opens(lines[i])) continue;
        QString text = lines[i];
        // Advances the outer index, so continuation lines are not tested as openers again. When no
        // ";" follows, the loop stops at the last line and the unfinished command is still
        // returned.
        while (!text.contains(u';') && i + 1 < lines.size())
            text += lines[++i];
        commands << text;
    }
    return commands;
}

// Empty, non-numeric and out-of-range text all give 0, which GatewayShelvesReport leaves out
// through its XGTXID > 0 condition.
int NumberOrZero(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The request with its command language filled in from the folder when not given; raises StoreError.
ShelfUploadRequest Resolved(ShelfUploadRequest request) {
    // A stored language that is no number reads as 0, which selects the German command words.
    if (request.AmoLang < 0)
        request.AmoLang = FolderDatabase(request.Folder).QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
    return request;
}

// Sends the one command and reads its answer; offline the kept answer. Nothing when the display did not come
// back whole (told through fb or in error).
std::optional<QStringList> Exchange(ShelfUploadRequest& request, const std::function<QString(int)>& commandOf,
                                    int kind, Feedback& fb, QString& error) {
    try {
        // Written back into the caller's request, so that the answer is parsed in the same
        // language the command was built for.
        request = Resolved(request);
    } catch (const StoreError& e) {
        error = Translate("Datenbankfehler") + ": " + e.Message();
        return std::nullopt;
    }
    const QString command = commandOf(request.AmoLang);
    const QString file = ProtocolFileName(kind);
    if (!request.Offline) {
        // The old answer goes first: if it stayed, a run that produced no file would have it read
        // below as the current one. When the removal fails, no work file is written.
        if (!RemoveStaleAnswer(file, fb) || !WriteWorkFile({command}, fb)) {
            error = Translate("Die Arbeitsdatei konnte nicht geschrieben werden.");
            return std::nullopt;
        }
        UploadRunRequest run;
        run.Kind = kind;
        run.Link = request.Link;
        const UploadRunOutcome outcome = UploadRun(run, fb);
        // Returns before the answer file is opened, so a partial display never reaches the tables.
        if (!outcome.Completed) {
            error = command + " " + UploadRunOutcomeText(outcome);
            return std::nullopt;
        }
    }
    QStringList lines;
    if (!ReadAnswerLines(file, lines)) lines.clear(); // offline without an earlier answer: nothing to read
    return lines;
}

} // namespace

// Gathers the complete add commands first and then takes their parameters by position. Parameter 1
// is the shelf kind and 3 the LTU; frame type and connection type stand at 5 and 6 in an LTU line,
// but one place later in the others.
QList<FrameRecord> ParseFrameLines(const QStringList& lines, QStringList* skipped, bool gatewayShelves) {
    QList<FrameRecord> frames;
    // The German and the English add word are both accepted, so no language is needed here. The
    // comma after LTU and AP keeps out longer kinds that merely begin with these letters.
    const QStringList shelves = JoinedCommands(lines, [gatewayShelves](const QString& l) {
        return (l.contains("EINRICHTEN-UCSU:") || l.contains("ADD-UCSU:")) &&
               (l.contains("-UCSU:LTU,") || l.contains("-UCSU:AP,") ||
                (gatewayShelves && l.contains("-UCSU:GATRIX")));
    });
    for (const QString& text : shelves) {
        const bool isLtu = text.contains("-UCSU:LTU,");
        bool ok = false;
        FrameRecord f;
        f.Ltu = GetCommandParam(text, 3).trimmed().toInt(&ok);
        if (!ok) {
            // The caller may pass null; the line is then dropped without being named.
            if (skipped) *skipped << text;
            continue;
        }
        const QString part = GetCommandParam(text, 4);
        // Cuts off the first and last character, the quotes around the number: five characters
        // "Q12" with quotes give the three of Q12. A parameter shorter than two characters gives
        // empty text.
        f.PartNo = part.mid(1, part.size() - 2).trimmed();
        f.FrameType = GetCommandParam(text, isLtu ? 5 : 6).trimmed();
        f.ConnectionType = GetCommandParam(text, isLtu ? 6 : 7).trimmed();
        if (GetCommandParam(text, 1).trimmed() == "GATRIX") {
            f.GatewayId = NumberOrZero(GetCommandParam(text, 31));
            f.GatewayShelf = NumberOrZero(GetCommandParam(text, 32));
        }
        frames << f;
    }
    return frames;
}

void StoreFrameRecords(FolderDatabase& db, const QList<FrameRecord>& frames, bool keepOthers) {
    // Delete and inserts form one unit, so an error halfway brings the earlier rows back. An empty
    // list without keepOthers leaves the table empty.
    Transaction tx(db);
    if (!keepOthers) db.Exec("DELETE FROM Frames");
    // The values must follow the column list, which has Part_No before Frame_Type, unlike the
    // order in FrameRecord.
    for (const FrameRecord& f : frames)
        db.Exec("INSERT OR REPLACE INTO Frames (LTU, Part_No, Frame_Type, Connection_Type, XGTXID, XGTXSHLF) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {f.Ltu, f.PartNo, f.FrameType, f.ConnectionType, f.GatewayId, f.GatewayShelf});
    tx.Commit();
}

// Counts characters, not numbers: "1121" gives 2, and empty text gives 0.
int CountDistinctCharacters(const QString& text) {
    QSet<QChar> seen;
    for (const QChar c : text)
        seen.insert(c);
    return int(seen.size());
}

QString GatewayShelvesReport(FolderDatabase& db) {
    // The inner join leaves out boards whose LTU has no frame row, so Frames must be filled before
    // this is called.
    Query q(db, "SELECT K.KRMB, K.LTU, K.SLOT, K.BRQ_OWN_NODE_ID, F.XGTXID, F.XGTXSHLF FROM KRMB K "
                "JOIN Frames F ON F.LTU = K.LTU WHERE F.XGTXID > 0 ORDER BY K.BRQ_OWN_NODE_ID, F.XGTXID");
    q.Open();
    QString report, nodes, gateways;
    const QString gap(7, u' ');
    for (; !q.Eof(); q.Next()) {
        auto v = [&q](const char* f) { return q.FieldByName(f).AsString(); };
        report += "  " + v("KRMB") + gap + v("LTU") + gap + v("SLOT") + gap + v("BRQ_OWN_NODE_ID") + gap +
                  v("XGTXID") + QString(5, u' ') + v("XGTXSHLF") + "\r\n";
        nodes += v("BRQ_OWN_NODE_ID");
        gateways += v("XGTXID");
    }
    // Without any joined row both counts are 0 and there is no report.
    if (CountDistinctCharacters(nodes) == CountDistinctCharacters(gateways)) return QString();
    return "   Extended Gatrix - CHECK !\r\n-----------------------------------------------\r\nBRQ   LTU   "
           "SLOT   "
           "NODE   ID   NR \r\n" +
           report + "\r\n" + "Wrong configuration:" + "All Gatrix shelves with the same XGTXID<>0, " +
           "\r\n" + "must have be configured into a same unique QMX node !";
}

// Goes through the answer once: an add line appends a record, a change line marks the record with
// its VNID as default. A change line therefore acts only on nodes listed before it.
std::optional<QList<VirtualNodeRecord>> ParseVirtualNodeLines(const QStringList& lines, int amoLang) {
    const QStringList changes = amoLang == 1 ? QStringList{"CHANGE-KNDEF:", "CHA-KNDEF:"}
                                             : QStringList{"AENDERN-KNDEF:", "AE-KNDEF:"};
    auto isChange = [&](const QString& l) { return l.contains(changes[0]) || l.contains(changes[1]); };
    bool any = false;
    QList<VirtualNodeRecord> nodes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.contains("-KNDEF:")) continue;
        // Change lines count as well, so an answer holding only those gives an empty list rather
        // than nothing, and storing that list clears the table.
        any = true;
        if (isChange(line)) {
            const QString id = NoBlanks(GetCommandParam(line, 1));
            for (VirtualNodeRecord& n : nodes)
                if (n.Vnid == id) n.Default = true;
            continue;
        }
        QString text = line;
        // Parameters 13 and 16 can lie on continuation lines, so the command is joined before it
        // is taken apart.
        while (!text.contains(u';') && i + 1 < lines.size())
            text += lines[++i];
        nodes << VirtualNodeRecord{NoBlanks(GetCommandParam(text, 1)), NoBlanks(GetCommandParam(text, 13)),
                                   NoBlanks(GetCommandParam(text, 16)), false};
    }
    if (!any) return std::nullopt;
    return nodes;
}

void StoreVirtualNodes(FolderDatabase& db, const QList<VirtualNodeRecord>& nodes) {
    // The table must exist before the DELETE below can run. It is made outside the transaction, so
    // a later failure undoes the row changes but not this step.
    EnsureVirtualNumberingTable(db, "VirtualNodes");
    Transaction tx(db);
    db.Exec("DELETE FROM VirtualNodes");
    // DEFAULT is an SQL keyword and has to stay quoted as a column name.
    for (const VirtualNodeRecord& n : nodes)
        db.Exec("INSERT OR REPLACE INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES (?, ?, ?, ?)",
                {n.Vnid, n.Vnac, n.Wabe, n.Default ? 1 : 0});
    tx.Commit();
}

CommandResult UploadFrameTable(const ShelfUploadRequest& given, Feedback& fb) {
    ShelfUploadRequest request = given;
    QString error;
    const auto lines = Exchange(
        request, [](int) { return QString("REG-UCSU;"); }, PrtUcsu, fb, error);
    if (!lines) return CommandResult::Failure(error);
    try {
        QStringList skipped;
        const QList<FrameRecord> frames = ParseFrameLines(*lines, &skipped, request.GatewayShelves);
        FolderDatabase db(request.Folder);
        StoreFrameRecords(db, frames);
        // Warned about only after the store has succeeded; such lines do not make the upload fail.
        for (const QString& s : skipped)
            fb.Warning(Translate("Rahmen ohne gültige LTU, nicht übernommen:") + " " + s, false);
        if (!request.GatewayShelves) return {};
        // Has to follow the store, since the report joins the boards with the frame rows just
        // written.
        if (const QString report = GatewayShelvesReport(db); !report.isEmpty()) fb.Inform(report, false);
    } catch (const StoreError& e) {
        return CommandResult::Failure(Translate("Datenbankfehler") + ": " + e.Message());
    }
    return {};
}

CommandResult UploadVirtualNodes(const ShelfUploadRequest& given, Feedback& fb) {
    // Exchange fills the language into this copy; given may still hold -1, which the parser would
    // take as German.
    ShelfUploadRequest request = given;
    QString error;
    const auto lines = Exchange(
        request, [](int) { return QString("REG-KNDEF;"); }, PrtKndef, fb, error);
    if (!lines) return CommandResult::Failure(error);
    try {
        if (const auto nodes = ParseVirtualNodeLines(*lines, request.AmoLang)) {
            FolderDatabase db(request.Folder);
            StoreVirtualNodes(db, *nodes);
        }
    } catch (const StoreError& e) {
        return CommandResult::Failure(Translate("Datenbankfehler") + ": " + e.Message());
    }
    return {};
}

// Has three endings: a failure, a success without a value when the answer does not tell the mode,
// and a success with the mode read.
Result<std::optional<bool>> UploadVirtualNumbering(const ShelfUploadRequest& given, Feedback& fb) {
    ShelfUploadRequest request = given;
    QString error;
    const auto lines = Exchange(
        request, [](int lang) { return QString(lang != 0 ? "DISP-ZANDE:ALLDATA;" : "AB-ZANDE:DATENALL;"); },
        PrtZande, fb, error);
    if (!lines) return Result<std::optional<bool>>::Failure(error);
    const std::optional<bool> on = VirtualNumberingFromLines(*lines, request.AmoLang);
    // Leaves NUNP_ACTIVE and the station table untouched.
    if (!on) return on;
    try {
        FolderDatabase(request.Folder).Exec("UPDATE GLOBAL SET NUNP_ACTIVE = ?", {*on ? 1 : 0});
        // The station table is cleared and rebuilt only for an active mode; switching it off
        // leaves that table alone.
        if (*on) {
            ClearWabeTable(request.Folder);
            RebuildWabeTable(request.Folder);
        }
    } catch (const StoreError& e) {
        return Result<std::optional<bool>>::Failure(Translate("Datenbankfehler") + ": " + e.Message());
    }
    return on;
}

} // namespace cordavo
