#pragma once
#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cordavo {

class TLinkora;

// A board the base-station tracer sends to: a board of the node whose BRQ_TYPE is 4 or more.
struct BSTraceBoard {
    int number = 0;
    QString location; // "LTG - LTU - SLOT"
};
// Those boards of the node in table order.
Result<QList<BSTraceBoard>> TraceBoards(const QString& nodeFolder);

// The batch of one board in the node folder, written anew for every board and deleted around a send.
inline constexpr const char* kTraceBatchFile = "BSCtrlData.ZDV";
// Between two boards of a send to all of them.
inline constexpr int kTraceBoardPauseMs = 10000;
inline constexpr const char* kTraceWaitLine = "* Waiting 10 sec for sending data to the next BRQ *";
// The trace batch's synchronisation is polled this often, this far apart.
inline constexpr int kTracePolls = 20;
inline constexpr int kTracePollWaitMs = 15000;

// What the window chose.
struct BSTraceSendRequest {
    enum class Boards { None, All, One };
    Boards boards = Boards::None;
    int board = 0;           // the board number with One
    std::optional<int> port; // none chosen; -1 every port; else 0 to 15
    QString callNumber;
    QStringList elementLines; // the container's elements in order, as TraceElementLine made them
    bool offline = false;     // list the batches instead of sending them
};

// A request that passed the checks, with the generator's tracer fields made from it.
struct BSTracePlan {
    BSTraceSendRequest request;
    QString portText;
    QString numberLengthText;
    QString numberText;
};
// The checks in the order the user meets them: elements, board, port, call number, the container's size.
// The failure is the message for the user.
Result<BSTracePlan> PlanTraceSend(const BSTraceSendRequest& request);

struct BSTraceSendOutcome {
    bool finished = false; // the send ran through its boards ("Funktion beendet")
    QStringList protocol;  // every protocol line in order
    QList<int> sent;       // boards whose batch reached its end
    QList<int> failed;     // boards stopped, refused or not confirmed
    QList<int> afterAbort; // boards sent after the user asked to stop
};

// Sends the container to one or every board of a node, or lists the batches (offline): per board the batch
// of the tracer template is written into the node folder and run through the link with synchronisation
// polling; the protocol tells each board's lines and result. Long waits (the polls, the pause between boards)
// let the caller's events run, so a stop button answers meanwhile.
class BSTraceSender {
public:
    BSTraceSender(QString nodeFolder, QString workDir, TLinkora* link);

    // Whatever cannot be sent is told through fb; onLine sees every protocol line as it is added.
    BSTraceSendOutcome Send(const BSTracePlan& plan, Feedback& fb,
                            const std::function<void(const QString&)>& onLine = {});
    // The user's stop: ends the board being sent and a pause between boards. A send to every board goes on
    // with the next one; the protocol names the boards sent after the request.
    void RequestAbort();
    // Ends the whole send after the board being sent (the window is closing).
    void StopAll();
    bool Running() const { return running_; }

private:
    enum class BoardResult { Confirmed, NotConfirmed, Refused, Stopped };
    BoardResult RunBatch(Feedback& fb);

    QString nodeFolder_;
    QString workDir_;
    TLinkora* link_;
    bool running_ = false;
    bool abortRequested_ = false;
    bool stopAll_ = false;
    std::function<void(const QString&)> addLine_;
};

} // namespace cordavo
