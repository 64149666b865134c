/*
 * Finds out from the PBX whether it numbers with virtual nodes and which hunt group code belongs
 * to each board, and stores the codes in SAKENNZ of the staged database. ReadHuntGroupCodes builds
 * one display command per board, takes the answer from the link or from the kept dispSA.log, and
 * has HuntGroupCodeFromLines pick out the code. CheckVnrHuntGroups judges the stored codes, so it
 * must run after them to see the new values. The ReadBackRun carries folder, language, offline
 * mode and the Stopped flag between the steps.
 */
#include "core/upload/HuntGroupCodes.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/QueryBatch.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/WorkFileRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QRegularExpression>

namespace cordavo {

namespace {

constexpr const char* kInconsistencyEnglish =
    "An inconsistency in the VNR master hunting group was found in your system.\r\n"
    "You should repair it by changing in the BRQB containers the values for hunting groups.\r\n"
    "If you want to open a ticket on CORDAVO please collect the following information before to escalate "
    "it:\r\n"
    "  1. The output of command DISP-BRQB:GAC; (or the whole output of the command: DISP-BRQB:;)\r\n"
    "  2. The contents of \u201cprtkl\u201d folder (archived with ZIP), located under the working directory "
    "of "
    "the CORDAVO.\r\n"
    "  3. The CORDAVO database.\r\n"
    "  4. A complete REGEN of the system.";
constexpr const char* kInconsistencyGerman =
    "Eine Inkonsistenz in der VNR-Master-Sammelanschluss Gruppe wurde in Ihrem System gefunden.\r\n"
    "Sie sollten es reparieren, indem Sie die Werte fur Sammelanschluss Gruppen in den BRQB-Containern "
    "andern.\r\n"
    "Wenn Sie ein Ticket auf CORDAVO offnen mochten, sammeln Sie bitte die folgenden Informationen, bevor "
    "Sie "
    "es weiterleiten:\r\n"
    "  1. Die Ausgabe des Befehls ABFR-BRQB:GAC; (oder die gesamte Ausgabe des Befehls: ABFR-BRQB :;)\r\n"
    "  2. Den Inhalt des  Ordners \"prtkl\" (mit ZIP archiviert), der sich im Arbeitsverzeichnis von CORDAVO "
    "befindet.\r\n"
    "  3. Die CORDAVO-Datenbank.\r\n"
    "  4. Ein vollständiger REGEN des Systems.";

// Lets "VNR = N" and "VNR=N" match the same marker.
QString NoBlanks(QString text) {
    return text.remove(u' ');
}

QString HuntGroupLogFile() {
    return GetProtocolDir() + "/dispSA.log";
}

// The pattern also matches an empty text, so emptiness needs its own test: PREFIX must have a
// digit, WABE_VV may be blank.
bool DigitsOnly(const QString& text, bool mayBeEmpty) {
    static const QRegularExpression digits("^[0-9]*$");
    return (mayBeEmpty || !text.isEmpty()) && digits.match(text).hasMatch();
}

struct BoardRow {
    int number = 0;
    QString prefix, wabe, code;
};

// The rows are copied out first, so the updates made later do not run while this query is still
// stepping through the same table. SAKENNZ stays untrimmed; a stored code with outer blanks
// therefore differs from the one read and is written anew.
QList<BoardRow> BoardRows(FolderDatabase& db) {
    QList<BoardRow> rows;
    Query q(db, "SELECT KRMB, PREFIX, WABE_VV, SAKENNZ FROM KRMB ORDER BY KRMB");
    q.Open();
    for (; !q.Eof(); q.Next())
        rows << BoardRow{int(q.FieldByName("KRMB").AsInteger()), q.FieldByName("PREFIX").AsString().trimmed(),
                         q.FieldByName("WABE_VV").AsString().trimmed(), q.FieldByName("SAKENNZ").AsString()};
    return rows;
}

bool WriteLines(const QString& file, const QStringList& lines, Feedback& fb) {
    QFile f;
    if (!OpenAnswerFile(file, FileRewrite, f, fb)) return false;
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
    return f.error() == QFile::NoError;
}

} // namespace

std::optional<bool> VirtualNumberingFromLines(const QStringList& lines, int amoLang) {
    const QString key = amoLang == 1 ? "NUNP=" : "UELRP=";
    for (const QString& raw : lines) {
        const QString line = NoBlanks(raw);
        // On a line that holds both markers "VNR=" decides, as it is tried first.
        for (const QString& marker : {QString("VNR="), key}) {
            const qsizetype at = line.indexOf(marker);
            // Only the one character after the marker counts: "VNR=NO" is no, "VNR=YES" is yes,
            // and a line ending right after the marker is yes as well.
            if (at >= 0) return line.mid(at + marker.size(), 1) != "N";
        }
    }
    return std::nullopt;
}

Result<bool> QueryVirtualNumbering(ReadBackRun& run, Feedback& fb) {
    const QString command = run.AmoLang != 0 ? "DISP-ZANDE:ALLDATA;" : "AB-ZANDE:DATENALL;";
    const QString file = ProtocolFileName(PrtZande);
    if (!run.Offline) {
        // The old answer goes first; otherwise a display that wrote nothing could leave it to be
        // read as the new one.
        if (!RemoveStaleAnswer(file, fb) || !WriteWorkFile({command}, fb))
            return Result<bool>::Failure(Translate("Die Arbeitsdatei konnte nicht geschrieben werden."));
        UploadRunRequest request;
        request.Kind = PrtZande;
        request.Link = run.Link;
        const UploadRunOutcome outcome = UploadRun(request, fb);
        if (!outcome.Completed) {
            // Stopped is raised when the display did not run at all and is not cleared here if an
            // earlier step set it. A display that ran without completing fails just this query.
            run.Stopped = run.Stopped || !outcome.Ran;
            return Result<bool>::Failure(command + " " + UploadRunOutcomeText(outcome));
        }
    }
    QStringList lines;
    if (!ReadAnswerLines(file, lines)) lines.clear(); // offline without an earlier answer: no
    return VirtualNumberingFromLines(lines, run.AmoLang).value_or(false);
}

// With WABE "12" and prefix "3" the English form is "disp-sa:,12,,324,,;". HuntGroupCodeFromLines
// searches for this same text, so changing it would also make the answers kept in an older
// dispSA.log unfindable.
QString HuntGroupDisplayCommand(int amoLang, const QString& wabe, const QString& prefix) {
    return (amoLang != 0 ? "disp-sa:," : "abfragen-sa:,") + wabe + ",," + prefix + "24" + ",,;";
}

HuntGroupCode HuntGroupCodeFromLines(const QStringList& lines, const QString& command, int amoLang,
                                     const QString& prefix) {
    const QString key = amoLang != 0 ? "STNO :" : "TLNNU:";
    HuntGroupCode found;
    bool inside = false;
    for (const QString& line : lines) {
        if (!inside) {
            // In the kept log the answers of several boards follow one another; the echoed command
            // tells where this board's begins. The match is case-sensitive.
            inside = line.contains(command);
            continue;
        }
        // Without this stop the search would run on into the next board's answer and could take
        // its code.
        if (line.contains("DISPLAY COMPLETED", Qt::CaseInsensitive) ||
            line.contains("ABFRAGEN DURCHGEFUEHRT", Qt::CaseInsensitive))
            break;
        if (!line.contains(key)) continue;
        // With prefix "3", key lines containing "324" or "325" are passed over. The flag lets the
        // caller tell a board that listed just its own pilots from one without a usable line.
        if (line.contains(prefix + "24", Qt::CaseInsensitive) ||
            line.contains(prefix + "25", Qt::CaseInsensitive)) {
            found.ownPilots = true;
            continue;
        }
        const qsizetype bar = line.indexOf(u'|');
        // From "STNO : 4711 |  88   |" the six characters after the bar are cut and trimmed to
        // "88". A line without a bar, or with blanks there, gives no code and the search goes on.
        found.code = bar >= 0 ? line.mid(bar + 1, 6).trimmed() : QString();
        if (!found.code.isEmpty()) break;
    }
    return found;
}

CommandResult ReadHuntGroupCodes(ReadBackRun& run, Feedback& fb) {
    try {
        FolderDatabase db(run.StagedFolder);
        const QList<BoardRow> boards = BoardRows(db);
        QStringList kept; // the answers of this run, dispSA.log for a later offline run
        // Offline the whole log is loaded once and each board searches it for its own command.
        if (run.Offline && !ReadAnswerLines(HuntGroupLogFile(), kept)) kept.clear();
        // Every query logs to this side file; dispSA.log is rewritten at the end from the
        // collected lines.
        const QString part = GetProtocolDir() + "/dispSA.part";
        bool stopped = false;
        QString failure;
        for (const BoardRow& board : boards) {
            // The values go into a PBX command: anything but digits would change what it asks.
            if (!DigitsOnly(board.prefix, false) || !DigitsOnly(board.wabe, true)) {
                fb.Warning(
                    Translate("Sammelanschluss nicht abgefragt, PREFIX oder WABE_VV nicht nur Ziffern:") +
                        QString(" BRQ %1 PREFIX=%2 WABE_VV=%3")
                            .arg(board.number)
                            .arg(board.prefix, board.wabe),
                    false);
                continue;
            }
            const QString command = HuntGroupDisplayCommand(run.AmoLang, board.wabe, board.prefix);
            QStringList answer = kept;
            if (!run.Offline) {
                QueryBatch query;
                query.commands = {command};
                query.logFile = part;
                query.link = run.link();
                const QueryBatchRun r = RunQueryBatch(query, fb);
                if (!r.ran || r.disconnected) {
                    // Only a dropped connection marks the whole run as stopped; a query that did
                    // not run ends this loop and fails the step.
                    run.Stopped = run.Stopped || r.disconnected;
                    failure =
                        command + "\r\n" +
                        Translate(
                            "Die Verbindung zur Anlage ist abgebrochen oder die Anlage antwortet nicht.");
                    stopped = true;
                    break;
                }
                if (r.answerClass == kAnswerRestart) {
                    run.Status("Pexon restart!!!!");
                    fb.Error("Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.");
                    failure = Translate("Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.");
                    stopped = true;
                    break;
                }
                // A refused display leaves the stored code untouched and adds nothing to the kept
                // answers. An answer classed as wrong language is still searched.
                if (r.answerClass != kAnswerCompleted && r.answerClass != kAnswerWrongLanguage) continue;
                kept << r.lines;
                answer = r.lines;
            }
            const HuntGroupCode code = HuntGroupCodeFromLines(answer, command, run.AmoLang, board.prefix);
            if (!code.code.isEmpty()) {
                if (code.code != board.code)
                    db.Exec("UPDATE KRMB SET SAKENNZ = ? WHERE KRMB = ?", {code.code, board.number});
            } else if (!code.ownPilots) {
                // Reached when neither a code nor an own pilot was found; the board keeps the code
                // it had.
                run.Status(Translate("Fehlender SA code") + " " + "0");
                if (!run.Offline) run.Status("! " + Translate("Konnte SA code nicht ermitteln"));
            }
        }
        QFile::remove(part);
        // The answers are written even after a stop, so a later offline run can use those that did
        // arrive. The test of stopped comes last for that reason, and it keeps a write error from
        // replacing the first failure. Offline the log is left as it is.
        if (!run.Offline && !WriteLines(HuntGroupLogFile(), kept, fb) && !stopped)
            failure = Translate("Fehler beim Öffnen der Datei") + " " + HuntGroupLogFile();
        if (!failure.isEmpty()) return CommandResult::Failure(failure);
    } catch (const StoreError& e) {
        return CommandResult::Failure(Translate("Datenbankfehler") + ": " + e.Message());
    }
    return {};
}

QString VnrHuntGroupReport(FolderDatabase& db, int amoLang) {
    // A database without this table has no virtual nodes, so there is nothing to compare.
    if (!db.TableExists("VirtualNodes")) return QString();
    // The join limits both tests to boards whose WABE_VV names a virtual node; a long code on
    // another board is not reported.
    Query q(db, "SELECT K.SAKENNZ, V.VNAC FROM KRMB K JOIN VirtualNodes V ON V.WABE = K.WABE_VV "
                "WHERE K.SAKENNZ IS NOT NULL AND K.SAKENNZ <> ''");
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // Code "7124" with access code "12" triggers the warning, because the match may lie
        // anywhere in the code. Codes read by HuntGroupCodeFromLines have at most six characters,
        // so a longer one was not read there. One hit is enough, as the text names no board.
        const QString code = q.FieldByName("SAKENNZ").AsString();
        const QString vnac = q.FieldByName("VNAC").AsString().trimmed();
        // An empty access code is in every text: it says nothing of the code.
        if ((!vnac.isEmpty() && code.contains(vnac, Qt::CaseInsensitive)) || code.size() > 6)
            return amoLang != 0 ? kInconsistencyEnglish : kInconsistencyGerman;
    }
    return QString();
}

// A finding is only shown to the user and still counts as success; a database error is what makes
// this step fail.
CommandResult CheckVnrHuntGroups(ReadBackRun& run, Feedback& fb) {
    try {
        FolderDatabase db(run.StagedFolder);
        if (const QString report = VnrHuntGroupReport(db, run.AmoLang); !report.isEmpty())
            fb.Inform(report, true);
    } catch (const StoreError& e) {
        return CommandResult::Failure(Translate("Datenbankfehler") + ": " + e.Message());
    }
    return {};
}

} // namespace cordavo
