/*
 * Asks the PBX for its command language, its release and the state of its boards, and stores the
 * findings in the node database and in ReadBackRun. The two online detections send their commands
 * through RunQuery, parse the returned lines and pass a failed answer to OnUnanswered, which
 * decides whether the upload goes on. The language affects the later steps: it selects the release
 * command and the key searched in its answer, and the board query receives it too. Offline, those
 * detections return at once and DetectLanguageAndVersionOffline reads the kept answer files
 * instead.
 */
#include "core/upload/UploadQueries.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BoardStateQuery.h"
#include "core/link/Linkora.h"
#include "core/link/QueryBatch.h"
#include "core/upload/ReadBackRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QVariant>

namespace cordavo {

namespace {

// German source text. Where it is built into a longer message, as in DetectSystemVersion,
// Translate must be called on it there, because that message is told with translation off.
constexpr const char* kQueryFailed =
    "Fehler bei Ausführung des ABFR AMOs. Überprüfen Sie die Installation des "
    "AMOs und die Schnittstelle. Starten Sie dann erneut.";
constexpr const char* kAssumeReady =
    "Auf der Pexon ist eine ABFR-Abfrage nicht möglich. Es wird der Zustand 'READY' angenommen.";

// The sent lines are gathered during the batch and shown as status after it returns, also when it
// failed. The answer is logged under the file name of its kind, the same name the offline
// detection reads.
QueryBatchRun RunQuery(ReadBackRun& run, const QStringList& commands, int kind, Feedback& fb) {
    QueryBatch query;
    QStringList sent;
    query.commands = commands;
    query.logFile = ProtocolFileName(kind);
    query.link = run.link();
    query.echo = &sent;
    const QueryBatchRun result = RunQueryBatch(query, fb);
    for (const QString& line : std::as_const(sent))
        run.Status(line);
    return result;
}

// The reactions shared by the queries to a PBX that did not answer: refused (told), restart (told),
// not possible (READY assumed, BS_PORTS 3600). True when the run goes on as if the PBX had answered.
bool OnUnanswered(ReadBackRun& run, quint8 answerClass, Feedback& fb) {
    // Callers must sort out kAnswerCompleted first: it would land in the default branch and stop
    // the run without a message.
    switch (answerClass) {
    case kAnswerError:
        fb.Error(kQueryFailed);
        return false;
    case kAnswerRestart:
        run.Status("Pexon restart!!!!");
        fb.Error("Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.");
        return false;
    case kAnswerNotPossible:
        run.Status(Translate("Fehler beim AMO ABFR"));
        fb.Inform(kAssumeReady);
        // Going on depends on the store: if BS_PORTS cannot be written, this case stops the run
        // too.
        return SetDefaultBsPorts(run, fb);
    default:
        return false;
    }
}

QString LanguageText(int language) {
    return language == 0 ? QStringLiteral("GERMAN") : QStringLiteral("ENGLISH");
}

// Stores the language before the run takes it, so a failed write leaves run.AmoLang as it was. 0
// is German; other values are treated as English.
bool SwitchLanguage(ReadBackRun& run, int language, Feedback& fb) {
    if (!StoreGlobalValue(run, "AMO_LANG", language, fb)) return false;
    run.AmoLang = language;
    run.Status("ZDV " + Translate("AMO Sprache geandert: ") + LanguageText(language));
    return true;
}

// The key must follow the language the release was asked in, since a key of the other language
// would find no line.
QString VersionKey(int amoLang) {
    return amoLang == 0 ? QStringLiteral("SACHNUMMER") : QStringLiteral("PART NUMBER");
}

// A release newer than the program knows: the user decides whether the upload goes on with the version the
// node holds; nobody there, it stops.
bool GoOnWithNewerRelease(ReadBackRun& run, const QString& release, Feedback& fb) {
    // Put together from a translated sentence and the release, hence translation is off in the
    // question. The same text becomes StopReason when the answer is not Yes.
    const QString newer =
        Translate("Die Systemversion der Anlage ist neuer als alle, die dieses Programm kennt:") + " " +
        release;
    Question q;
    q.text = newer + "\r\n" + Translate("Soll der Upload trotzdem fortgesetzt werden?");
    q.kind = MessageKind::Warning;
    q.defaultAnswer = BtnNo;
    q.translate = false;
    q.key = QStringLiteral("NewerPbxRelease");
    if (fb.Ask(q) == BtnYes) return true;
    run.StopReason = newer;
    return false;
}

} // namespace

// A "(SLANG" line that names a language outranks the "(LANG" lines wherever it stands: found
// first, it ends the search; found later, it overwrites. A "(LANG" line with ENGLISH followed by a
// "(SLANG" line with GERMAN gives language 0. Among plain "(LANG" lines the last one that names a
// language counts.
LanguageAnswer ParseLanguageAnswer(const QStringList& lines) {
    LanguageAnswer answer;
    for (const QString& line : lines) {
        const bool slang = line.contains("(SLANG");
        if (!slang && !line.contains("(LANG")) continue;
        qsizetype at = line.indexOf("GERMAN");
        int language = 0;
        if (at < 0) {
            at = line.indexOf("ENGL");
            language = 1;
        }
        if (at < 0) continue;
        // Eight characters hold either name in full; a blank taken along is trimmed off.
        answer = {true, language, line.mid(at, 8).trimmed()};
        if (slang) break;
    }
    return answer;
}

// The first line that has both the key and a known code ends the search. Within a line the order
// of build.ReleaseCodes decides, so a code contained in a longer one has to come after it. A found
// answer has an empty newer, even if an earlier line held a newer code.
VersionAnswer ParseVersionAnswer(const QStringList& lines, const QString& key, const BuildProfile& build) {
    VersionAnswer answer;
    for (const QString& line : lines) {
        if (!line.contains(key)) continue;
        for (int i = 0; i < build.ReleaseCodeCount; ++i) {
            const ReleaseCode& v = build.ReleaseCodes[i];
            if (line.contains(QLatin1String(v.digits)))
                return {true, v.code, QString::fromLatin1(v.name), {}};
        }
        // A line with only a newer release's digits names no version: the search goes on.
        for (int i = 0; i < build.NewerReleaseCodeCount && answer.newer.isEmpty(); ++i)
            if (line.contains(QLatin1String(build.NewerReleaseCodes[i])))
                answer.newer = QString::fromLatin1(build.NewerReleaseCodes[i]);
    }
    return answer;
}

bool DetectAmoLanguage(ReadBackRun& run, Feedback& fb) {
    if (run.Offline) return true;
    run.Status(Translate("Ermittlung der AMO-Sprache"));
    const QueryBatchRun q = RunQuery(run, {"disp-funct;"}, PrtDispFunct, fb);
    if (!q.ran) return false;
    if (q.answerClass != kAnswerCompleted) return OnUnanswered(run, q.answerClass, fb);
    const LanguageAnswer found = ParseLanguageAnswer(q.lines);
    // An unreadable language does not stop the upload: a status line tells it, and the stored
    // language stays in force.
    if (!found.found) {
        run.Status("! " + Translate("Konnte AMO-Sprache nicht ermitteln"));
    } else if (found.language == run.AmoLang) {
        run.Status("==" + Translate("AMO Sprache geandert: ") + found.text);
    } else {
        if (!StoreGlobalValue(run, "AMO_LANG", found.language, fb)) return false;
        run.AmoLang = found.language;
        run.Status("<>" + Translate("AMO Sprache geandert: ") + found.text);
    }
    return true;
}

bool DetectSystemVersion(ReadBackRun& run, Feedback& fb) {
    if (run.Offline) return true;
    run.Status(Translate("Ermittlung der Systemversion"));
    const int stored = run.AmoLang;
    // With AmoLang 1 the first try sends "disp-aps;". On kAnswerError the language is switched to
    // 0 and "abfragen-aps;" is sent; if that fails in the same way, the original 1 is put back.
    // Other failures go to OnUnanswered without a second try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString command = run.AmoLang != 0 ? "disp-aps;" : "abfragen-aps;";
        const QueryBatchRun q = RunQuery(run, {command}, PrtDispAps, fb);
        if (!q.ran) return false;
        if (q.answerClass == kAnswerError && attempt == 0) {
            // Perhaps the PBX speaks the other language: asked once more in it.
            if (!SwitchLanguage(run, run.AmoLang != 0 ? 0 : 1, fb)) return false;
            continue;
        }
        if (q.answerClass == kAnswerError) {
            // Neither language was answered: what is known of the language stays as it was.
            SwitchLanguage(run, stored, fb);
            fb.Error(
                Translate("Die Anlage hat die Abfrage der Systemversion in keiner der beiden AMO-Sprachen "
                          "beantwortet.") +
                    "\r\n" + Translate(kQueryFailed),
                false);
            return false;
        }
        if (q.answerClass != kAnswerCompleted) return OnUnanswered(run, q.answerClass, fb);
        // The key is chosen after a possible switch, so it fits the language that was answered.
        const VersionAnswer found = ParseVersionAnswer(q.lines, VersionKey(run.AmoLang), run.build());
        if (!found.found) {
            run.Status(Translate("Systemversion nicht gefunden: ") +
                       (found.newer.isEmpty() ? "?" : found.newer));
            run.Status("! " + Translate("Konnte Systemversion nicht ermitteln"));
            // Without a known version the upload goes on with the stored PexonVers; for a newer
            // release the user has to agree to that.
            return found.newer.isEmpty() || GoOnWithNewerRelease(run, found.newer, fb);
        }
        run.Status(Translate("Systemversion gefunden: ") + found.name);
        if (!StoreGlobalValue(run, "PEXON_VERS", found.code, fb)) return false;
        run.PexonVers = found.code;
        return true;
    }
    return false;
}

bool DetectLanguageAndVersionOffline(ReadBackRun& run, Feedback& fb) {
    run.Status(Translate("Ermittlung der AMO-Sprache") + " -offline");
    QStringList lines;
    ReadAnswerLines(ProtocolFileName(PrtDispFunct), lines);
    const LanguageAnswer language = ParseLanguageAnswer(lines);
    if (!language.found) run.Status("! " + Translate("Konnte AMO-Sprache nicht ermitteln"));

    run.Status(Translate("Ermittlung der Systemversion") + " -offline");
    // Emptied so that lines of the language answer cannot be searched for the release.
    lines.clear();
    ReadAnswerLines(ProtocolFileName(PrtDispAps), lines);
    // An unknown language falls back to the English key, so the release is still looked for and
    // its result reported.
    const VersionAnswer version =
        ParseVersionAnswer(lines, VersionKey(language.found ? language.language : 1), run.build());
    if (!version.found) run.Status("! " + Translate("Konnte Systemversion nicht ermitteln"));
    if (!version.newer.isEmpty() && !GoOnWithNewerRelease(run, version.newer, fb)) return false;

    // Both values must be found before either is stored. The online detections are less strict and
    // can go on without a find.
    if (!language.found || !version.found) {
        if (!language.found)
            run.Status(Translate("AMO Sprache nicht gefunden: ") +
                       (language.text.isEmpty() ? "?" : language.text));
        if (!version.found)
            run.Status(Translate("Systemversion nicht gefunden: ") +
                       (version.newer.isEmpty() ? "?" : version.newer));
        return false;
    }
    run.Status(Translate("AMO Sprache gefunden: ") + language.text);
    run.Status(Translate("Systemversion gefunden: ") + version.name);
    // The run takes the values after both writes succeeded, so after a failed one it still holds
    // its old ones.
    if (!StoreGlobalValue(run, "AMO_LANG", language.language, fb) ||
        !StoreGlobalValue(run, "PEXON_VERS", version.code, fb))
        return false;
    run.AmoLang = language.language;
    run.PexonVers = version.code;
    return true;
}

// Asks for the board table, corrects the language if the answer calls for it, then parses the
// lines and writes states and loadware in one transaction. The result says whether the upload may
// go on, so true does not prove that states were read.
bool ReadBoardStates(ReadBackRun& run, Feedback& fb) {
    run.Status(Translate("Zustand der BRQ-Baugruppen lesen"));
    // Without a PBX version nothing is asked, and an earlier answer is no answer of this node now.
    if (!run.Offline && run.PexonVers <= 0) return true;
    QStringList sent;
    BoardStateRequest request;
    request.echo = &sent;
    request.nodeFolder = run.Database();
    request.amoLang = run.AmoLang;
    request.offline = run.Offline;
    request.withLoadware = true;
    request.strict = true;
    request.keepConnection = true;
    request.link = run.link();
    const BoardStateAnswer answer = AskBoardStates(request, fb);
    for (const QString& line : std::as_const(sent))
        run.Status(line);
    // A lost connection is handled as a stop and not as a query error, so OnUnanswered is passed
    // by. The stop is set on the link as well as in the run.
    if (answer.disconnected) {
        run.link()->Stop = true;
        run.Stopped = true;
        return false;
    }
    if (answer.ran && answer.answerClass == kAnswerWrongLanguage) {
        // The other language's commands were carried out: that is the PBX's language.
        if (!SwitchLanguage(run, run.AmoLang != 0 ? 0 : 1, fb)) return false;
    } else if (answer.ran && answer.answerClass != kAnswerCompleted) {
        return OnUnanswered(run, answer.answerClass, fb);
    }
    // A query that did not run leaves the board data as it is and lets the upload go on; one that
    // ran without an answer ends it.
    if (!answer.answered) return !answer.ran;

    const bool krmbBoards = run.build().KnowsKrmbBoards();
    // Uses run.AmoLang, which the wrong-language branch may just have changed, so that switch has
    // to stay above this call.
    const BoardTable table = ParseBoardTable(answer.lines, run.AmoLang, krmbBoards);
    // Emptied because the loop below appends; a second call would otherwise list the boards twice.
    // The lists lie outside the transaction, so a StoreError does not bring the old ones back.
    run.BoardLocations.clear();
    run.MacAddressList.clear();
    run.QmxV23OrHigher = table.qmxV23OrHigher;
    try {
        FolderDatabase db(run.Database(), FolderDatabase::Mode::ReadWrite);
        Transaction tx(db);
        // With no boards stored, the location lists and a loadware named in the answer are still
        // taken over, but no board state is matched.
        const bool haveBoards = db.QueryValue("SELECT COUNT(*) FROM KRMB").toInt() > 0;
        // ZAND_LW takes the loadware lines in the order the answer names them; a READY board of the BRQ2
        // kind while none was named sets the BRQ2 loadware of the QMX version.
        int loadwareLine = -1;
        QString loadware;
        auto note = [&](int line, const QString& value) {
            if (line > loadwareLine) {
                loadwareLine = line;
                loadware = value;
            }
        };
        if (table.loadwareLine >= 0) note(table.loadwareLine, table.loadware);
        if (table.loadwareBrq2Line >= 0) note(table.loadwareBrq2Line, table.loadwareBrq2);
        bool brq2Set = false;
        for (const BoardTableEntry& b : table.boards) {
            const QString location = b.Location();
            if (b.HasLocation()) {
                // The " RXNA" ending marks a distributed board. Such a board gets no entry in
                // MacAddressList, whose entries read location=mac.
                run.BoardLocations << location + (b.distributed ? " RXNA" : "");
                if (!b.distributed) run.MacAddressList << location + "=" + b.mac;
            }
            if (!haveBoards) continue;
            if (!b.HasLocation()) {
                run.Status("! " + Translate("Konnte BRQ-Lage nicht ermitteln") + ": LTG=" + b.ltg +
                           ", LTU=" + b.ltu + ", EBT=" + b.slot + ", Status=" + b.state);
                continue;
            }
            // The position is numeric in the table: a text that is no number names no board.
            bool okG = false, okU = false, okS = false;
            const int g = b.ltg.toInt(&okG), u = b.ltu.toInt(&okU), sl = b.slot.toInt(&okS);
            const QVariant krmb =
                okG && okU && okS
                    ? db.QueryValue("SELECT KRMB FROM KRMB WHERE LTG = ? AND LTU = ? AND SLOT = ?",
                                    {g, u, sl})
                    : QVariant();
            // A location that is no number left an invalid QVariant above, so it counts as not
            // found, like a board missing from KRMB.
            const bool found = krmb.isValid() && !krmb.isNull();
            if (found && b.stateKnown)
                db.Exec("UPDATE KRMB SET ZUSTAND = ? WHERE KRMB = ?", {b.state.left(8), krmb});
            // Past this test the board is READY; the others are reported and have no part in the
            // choice of loadware.
            if (b.state != "READY") {
                run.Status(found ? "! " + location + ", BRQ " + krmb.toString() + " (" + b.type +
                                       "): " + b.state
                                 : "! BRQ in " + location + " (" + b.type + "): " + b.state);
                continue;
            }
            // Looks just at a BRQ2 loadware named above this board. One named further down wins
            // anyway, because note prefers the higher line.
            const bool brq2Named = table.loadwareBrq2Line >= 0 && table.loadwareBrq2Line < b.line;
            // The first board to pass this test sets the value, and brq2Set keeps later ones out.
            // The type "KRMB" counts when the build knows such boards.
            if (!found || brq2Set || brq2Named || (b.type != "BRQ24" && (!krmbBoards || b.type != "KRMB")))
                continue;
            // Changes no data; it tells that the plain loadware named earlier gives way to the
            // BRQ2 one.
            if (table.loadwareLine >= 0 && table.loadwareLine < b.line)
                run.Status("! BRQ in " + location + " (" + b.type + "): ZAND/LOADWARE --> " + table.loadware +
                           "  !!!");
            note(b.line, run.QmxVers == 3 ? "BRQ2 = 6" : "BRQ2 = 4");
            brq2Set = true;
        }
        // An answer that yields no loadware keeps the stored ZAND_LW.
        if (!loadware.isEmpty()) db.Exec("UPDATE GLOBAL SET ZAND_LW = ?", {loadware});
        tx.Commit();
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
    return true;
}

// OnUnanswered returns this result as its own, so the success of the write decides whether the
// upload continues.
bool SetDefaultBsPorts(const ReadBackRun& run, Feedback& fb) {
    return StoreGlobalValue(run, "BS_PORTS", 3600, fb);
}

} // namespace cordavo
