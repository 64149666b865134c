/*
 * Sends trace settings to a node's boards as one command batch per board, or lists those batches
 * when offline. PlanTraceSend checks the window's request and prepares the tracer texts; Send
 * takes that plan, builds the trace area once, lets the generator write the batch file for a board
 * and has RunBatch play it over the link. RunBatch reports its lines through addLine_, which Send
 * has to set first. The abort flags change while Send waits, so it reads them again for every
 * board.
 */
#include "core/tracesend/BSTraceSend.h"

#include "core/base/MessageBox.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/trace/BSTraceContainer.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QTextStream>

namespace cordavo {

namespace {

constexpr int kLowestTracedBoardType = 4;

// A failure its own routine has told the user about already.
struct AlreadyReported {};

// Has to come before Open, as in both callers, so that First and Next walk the reduced set.
void FilterTracedBoards(RecordSet& boards) {
    boards.SetFilter(QStringLiteral("BRQ_TYPE >= ?"), {kLowestTracedBoardType});
}

QString BoardLine(int board, const QString& text) {
    return QStringLiteral("BRQ ") + QString::number(board) + QStringLiteral(": ") + text;
}

// A file that cannot be opened gives an empty list and no error; the offline listing then has just
// its closing lines for that board.
QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

QString BoardNumbers(const QList<int>& boards) {
    QStringList names;
    for (const int board : boards)
        names << QStringLiteral("BRQ ") + QString::number(board);
    return names.join(QStringLiteral(", "));
}

} // namespace

// Uses the same filter as a send to every board, so the list offered and the boards reached follow
// one rule. LTG 1, LTU 2 and SLOT 49 give the location "1 - 2 - 49". A StoreError does not leave
// this function; its message becomes the Failure.
Result<QList<BSTraceBoard>> TraceBoards(const QString& nodeFolder) {
    try {
        RecordSet boards(nodeFolder, QStringLiteral("KRMB.DB"), true);
        FilterTracedBoards(boards);
        boards.Open();
        QList<BSTraceBoard> list;
        for (boards.First(); !boards.Eof(); boards.Next())
            list.append({int(boards.FieldByName("KRMB").AsInteger()),
                         boards.FieldByName("LTG").AsString() + QStringLiteral(" - ") +
                             boards.FieldByName("LTU").AsString() + QStringLiteral(" - ") +
                             boards.FieldByName("SLOT").AsString()});
        return list;
    } catch (const StoreError& e) {
        return Result<QList<BSTraceBoard>>::Failure(e.Message());
    }
}

Result<BSTracePlan> PlanTraceSend(const BSTraceSendRequest& request) {
    const auto refused = [](const char* text) { return Result<BSTracePlan>::Failure(Translate(text)); };
    if (request.elementLines.isEmpty()) return refused(TrNoop("Die Liste ist leer."));
    if (request.boards == BSTraceSendRequest::Boards::None) return refused(TrNoop("Bitte BRQ wahlen."));
    // An unset port and one outside the range get the same message: -1 and 15 pass, 16 is refused.
    // Testing for the unset case first keeps the dereferences here and in the plan below valid.
    if (!request.port || *request.port < -1 || *request.port > 15)
        return refused(TrNoop("Bitte Port wählen."));
    if (const QString fault = CallNumberFault(request.callNumber); !fault.isEmpty())
        return Result<BSTracePlan>::Failure(fault);
    if (const QString fault = TraceContainerSizeFault(request.elementLines); !fault.isEmpty())
        return Result<BSTracePlan>::Failure(fault);
    return BSTracePlan{request, TracerPortText(*request.port), TracerNumberLengthText(request.callNumber),
                       TracerNumberText(request.callNumber)};
}

// The link may be null: offline sends do not need it, and online each board then ends as failed.
BSTraceSender::BSTraceSender(QString nodeFolder, QString workDir, TLinkora* link)
    : nodeFolder_(std::move(nodeFolder)), workDir_(std::move(workDir)), link_(link) {}

// Works through two flags. link_->Stop ends the batch on the link and is cleared again by the next
// RunBatch; abortRequested_ stays set until the next Send, so it also ends the pause and marks the
// boards that follow.
void BSTraceSender::RequestAbort() {
    if (!running_) return;
    abortRequested_ = true;
    if (link_) link_->Stop = true;
}

// stopAll_ is what the loop over the boards tests; the abort request on top of it keeps the
// current board or pause from running its full time.
void BSTraceSender::StopAll() {
    stopAll_ = true;
    RequestAbort();
}

BSTraceSendOutcome BSTraceSender::Send(const BSTracePlan& plan, Feedback& fb,
                                       const std::function<void(const QString&)>& onLine) {
    BSTraceSendOutcome outcome;
    running_ = true;
    // A flag left from an earlier send would list the first board as sent after the abort, or keep
    // the loop from starting.
    abortRequested_ = false;
    stopAll_ = false;
    if (link_) link_->Stop = false;
    addLine_ = [&outcome, &onLine](const QString& line) {
        outcome.protocol << line;
        if (onLine) onLine(line);
    };
    const QString batch = nodeFolder_ + QLatin1Char('/') + QString::fromLatin1(kTraceBatchFile);
    QFile::remove(batch);
    const BSTraceSendRequest& request = plan.request;
    // Built once, before any board is touched, since every board gets the same area. A failure
    // here ends the send with finished still false.
    const Result<QString> area =
        BuildTraceArea(plan.portText, plan.numberLengthText, plan.numberText, request.elementLines);
    if (!area) {
        fb.Error(area.Error(), false);
        running_ = false;
        return outcome;
    }
    try {
        RecordSet global(nodeFolder_, QStringLiteral("GLOBAL.DB"), true);
        RecordSet boards(nodeFolder_, QStringLiteral("KRMB.DB"), true);
        global.Open();
        // The generator keeps pointers to both record sets, so they are declared before it and
        // outlive it. GLOBAL is already open because its fields are read here; KRMB is opened
        // further down, once it is known whether a filter applies.
        TGenerateParam gen;
        gen.Res.TableGlobal = &global;
        gen.Res.TableKRMB = &boards;
        gen.Res.QmxVersion = quint8(global.FieldByName("QMX_VERS").AsInteger());
        gen.Res.AmoLanguage = quint8(global.FieldByName("AMO_LANG").AsInteger());
        gen.Res.VirtualNumbering = global.FieldByName("NUNP_ACTIVE").AsInteger() == 1;
        gen.Templates = NodeTemplateSet(global);
        gen.Res.TracerPort = plan.portText;
        gen.Res.TracerNumberLength = plan.numberLengthText;
        gen.Res.TracerNumber = plan.numberText;
        gen.Res.TracerRows = TraceAreaRows(area.Value());
        gen.SetOutputFile(batch);
        // A version without a set of its own gets the default file, which writes no command: the boards
        // would be told "updating" for nothing.
        if (gen.Templates.File(TplBSTracerData, gen.Res.VirtualNumbering) == gen.Templates.DefaultFile()) {
            fb.Error(Translate("Für die PBX-Version und Cordless-Version dieser Anlage wird kein Vorlagensatz "
                               "mitgeliefert."),
                     false);
            // Thrown instead of returning so that the cleanup below the handlers still runs; the
            // handler itself adds no second message.
            throw AlreadyReported();
        }

        // Both callers have KRMB positioned on this board, and the generator works on that same
        // record set. An exception from here ends the whole send, while a failed batch is just
        // noted and the next board follows.
        const auto sendBoard = [&](int board) {
            // Tested before the batch starts, so the board that was being sent when the user asked
            // is not listed. A board noted here also ends up in sent or failed.
            if (abortRequested_) outcome.afterAbort << board;
            if (!gen.OpenFile(1)) throw AlreadyReported();
            gen.WriteLine(QStringLiteral("/* BRQ ") + QString::number(board));
            gen.ProcessTemplate(TplBSTracerData);
            // The file has to be closed before it is read back, by the listing below or by
            // RunBatch.
            gen.CloseFile(1);
            if (request.offline) {
                for (const QString& line : ReadLines(batch))
                    addLine_(line);
                addLine_(
                    BoardLine(board, QStringLiteral("updating BRQ database in case of online function")));
                outcome.sent << board;
            } else {
                const BoardResult result = RunBatch(fb);
                if (result == BoardResult::Confirmed) {
                    addLine_(BoardLine(board, QStringLiteral("updating BRQ database")));
                    outcome.sent << board;
                } else {
                    // A refusal and a stop share one text here; RunBatch has already added the
                    // line that tells a refusal apart.
                    addLine_(BoardLine(board, result == BoardResult::NotConfirmed
                                                  ? Translate("Senden nicht bestätigt")
                                                  : Translate("Senden abgebrochen")));
                    outcome.failed << board;
                }
            }
            addLine_(QStringLiteral("-----"));
        };

        if (request.boards == BSTraceSendRequest::Boards::One) {
            boards.Open();
            // Looked up by key without the board type filter. A number that is not in the table
            // sends nothing, and the send still counts as finished.
            if (boards.FindKey({request.board})) sendBoard(request.board);
        } else {
            FilterTracedBoards(boards);
            boards.Open();
            for (boards.First(); !boards.Eof() && !stopAll_;) {
                sendBoard(int(boards.FieldByName("KRMB").AsInteger()));
                // Moving on before the pause shows whether another board follows: three boards
                // sent online have two pauses, and none comes after the last one or in an offline
                // listing.
                boards.Next();
                if (request.offline || boards.Eof() || stopAll_) continue;
                addLine_(QString::fromLatin1(kTraceWaitLine));
                WaitWithGauge(kTraceBoardPauseMs, nullptr, [this] { return abortRequested_; });
            }
        }
        if (!outcome.afterAbort.isEmpty())
            addLine_(Translate("Nach \"Abbrechen\" gesendet:") + QLatin1Char(' ') +
                     BoardNumbers(outcome.afterAbort));
        addLine_(Translate("Funktion beendet"));
        addLine_(QStringLiteral("-----"));
        outcome.finished = true;
    } catch (const AlreadyReported&) {
    } catch (const TextFileError& e) {
        fb.Error(IoErrorText(e.Code()) + QStringLiteral("\r\n") + e.FileName(), false);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
    }
    // Reached after a full run and after each of the failures handled above.
    QFile::remove(batch);
    addLine_ = nullptr;
    running_ = false;
    return outcome;
}

// Plays the batch file that Send has just closed. Whatever keeps it from starting gives Stopped,
// so Send notes the board as failed and goes on.
BSTraceSender::BoardResult BSTraceSender::RunBatch(Feedback& fb) {
    TLinkora* link = link_;
    if (!link) return BoardResult::Stopped;
    // Clears the stop meant for the board before; without this an abort would also end the boards
    // after it.
    link->Stop = false;
    if (!link->Active) link->SetActive(true);
    if (!link->Active) {
        fb.Error(link->IsNotAvailable() ? Translate("Komponente Linkora ist nicht verfügbar!")
                                        : Translate("Fehler beim Öffnen von Komponente Linkora"),
                 false);
        return BoardResult::Stopped;
    }
    // Held until this function returns, so the log file and the whole exchange fall under it.
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        fb.Error(Translate("Ein anderes laufendes Programm führt gerade einen AMO-Stapel in diesem "
                           "Arbeitsverzeichnis aus. Bitte später erneut versuchen."),
                 false);
        return BoardResult::Stopped;
    }
    QFile batch(nodeFolder_ + QLatin1Char('/') + QString::fromLatin1(kTraceBatchFile));
    if (!batch.open(QIODevice::ReadOnly)) {
        fb.Error(IoErrorText(100) + QStringLiteral("\r\n") + batch.fileName(), false);
        return BoardResult::Stopped;
    }
    QFile logFile;
    if (!OpenRunLog(workDir_ + QString::fromLatin1(kRunLogFile), logFile))
        return BoardResult::Stopped; // told
    QTextStream input(&batch);
    QTextStream log(&logFile);
    QStringList sent;
    int state = kSyncFieldNotSet;
    // The lines go out on the link thread; this thread keeps handling its events, the stop button among them.
    RunOnLinkThread([&] {
        link->ExecuteBatchWithSync(ProtocolStartWriter, ProtocolEndWriter, kTracePollWaitMs, kTracePolls,
                                   input, log, &sent, nullptr, false, QString(), state);
    });
    log.flush();
    // Stopped by the user or by a lost session before the batch's end, or while its answer was awaited.
    const bool stopped = link->Stop;
    // Added here on the calling thread once the batch is over, so onLine sees these lines together
    // and not while they go out.
    for (const QString& line : sent)
        addLine_(line);
    // Refusal and missing logon are tested before the stop flag, so their own lines appear even
    // when the user stopped as well.
    if (state == kSyncRefused) {
        const QString refused = QStringLiteral("Error on setting TRACE DATA!");
        addLine_(refused);
        fb.Error(refused, false);
        return BoardResult::Refused;
    }
    if (state == kSyncNoLogon) {
        addLine_(Translate("Funktion abgebrochen"));
        // Closing the link makes the next board's run open it afresh.
        link->SetActive(false);
        return BoardResult::Stopped;
    }
    if (stopped) return BoardResult::Stopped;
    // Confirmed is what remains when there was no refusal, no missing logon, no stop and no
    // missing final answer.
    return state == kSyncNoFinalAnswer ? BoardResult::NotConfirmed : BoardResult::Confirmed;
}

} // namespace cordavo
