#pragma once
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchRunReport.h"
#include "core/link/LinkoraControl.h"

#include <QObject>
#include <QStringList>
#include <QTextStream>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace cordavo {

// The program's one connection to the PBX through the link server: activation, connection, log-on and
// log-off, single commands, waits and batch runs.
class TLinkora : public QObject {
    Q_OBJECT
public:
    enum LinkState : quint8 {
        StateNotInstalled = 0,
        StateNotAvailable = 1,
        StateDisconnected = 2,
        StateConnected = 3,
        StateLoggedOn = 4,
    };

    explicit TLinkora(QObject* owner = nullptr);
    ~TLinkora() override;

    // Published values.
    bool Active = false;
    QString PexonUser;
    QString PexonPW; // held in memory only; never logged
    // Set from any thread (a window's stop button) while a run goes on the link thread.
    std::atomic<bool> Stop = false;
    int PollingWait = 0;
    int PollingCount = 0;

    bool SessionHeld = false;
    QString ConnectionName;
    // The connection open now, or the one open last; for the windows' state text.
    QString CurrentHost;
    // The session or the connection went away without a log-off (the PBX hung up, the line broke); cleared by
    // the next connection, log-on or close.
    bool SessionLost = false;
    QString PendingSyncQuery;
    std::unique_ptr<TLinkoraControl> Control;
    std::unique_ptr<TLinkoraMMLCommand> MmlCommand;
    QStringList Response;
    quint8 State = StateNotAvailable;
    QString ErrorText;

    // Why the last connection or log-on failed, for the windows to tell the user at once.
    enum LinkFailure : quint8 { FailureNone = 0, FailureConnect = 1, FailureRefused = 2 };
    quint8 Failure = FailureNone;
    QString FailureConnection; // name of the connection
    QString FailureAddress;    // "address:port" of its host entry; empty when unknown
    QString FailureDetail;     // the server's technical text, for logs; never holds a password

    void SetActive(bool value);
    void SetPexonUser(const QString& value) { PexonUser = value; }
    void SetPexonPW(const QString& value) { PexonPW = value; }
    void SetPollingWait(int value) { PollingWait = value; }
    void SetPollingCount(int value) { PollingCount = value; }
    void SetStop(bool value) { Stop = value; }
    QString HostName();

    void ConnectByDialog();
    void ConnectToHost(const QString& host);
    // A new name (also the empty one: a new node) forgets the connection chosen in the dialog as well.
    void SetConnectionName(const QString& name) {
        ConnectionName = name;
        chosenHost_.clear();
    }
    void Logon();
    void Logoff();
    void SendCommand(const QString& command, QString& answer);
    static QString StripControlChars(const QString& text);
    void SetResponseText(const QString& text);
    // The response as one text: every line ends with CR LF.
    QString ResponseText() const;
    void CopyResponse(QStringList& target) const { target << Response; }
    void ExecuteCommand(bool withLogon, const QString& command, QStringList* responseTarget,
                        QStringList* echoTarget);
    QStringList GetHosts();
    bool CloseConnection();
    bool HoldSession();
    bool ReleaseSession();
    // Waits ms (1 s for 0, at most 5 minutes) or until Stop is set; the thread sleeps in short slices.
    void WaitMs(int ms);

    bool IsNotAvailable() const { return State == StateNotAvailable; }
    bool IsConnected() const { return State == StateConnected; }
    bool IsLoggedOn() const { return State == StateLoggedOn; }
    bool IsNotInstalled(QString& errorText) const {
        errorText = ErrorText;
        return State == StateNotInstalled;
    }

    static bool IsSyncStartCommand(const QString& line, const QString& code) {
        return cordavo::IsSyncStartCommand(line, code);
    }

    // Runs the batch of input line by line; see the .cpp for the reactions to each answer class.
    void ExecuteBatch(const TProtocolWriter& startWriter, const TProtocolWriter& endWriter,
                      const TAnswerClassifier& classifier, quint8& result, QTextStream& input,
                      QTextStream& log, QStringList* commandEcho, QStringList* answerEcho, bool polling,
                      bool acceptZero, const QString& dataSyncCode, int& syncState);
    // Counts of the last ExecuteBatch. Whoever knows the batch sets Total before the run, for the progress
    // and for a run that ends early; a run to the end counts its lines itself.
    TBatchRunReport LastRun;
    // Called after every command line of ExecuteBatch with its final answer.
    std::function<void(const QString& line, const QString& answer)> OnBatchLine;
    // The macro the link server runs by itself: whether it still runs, why it ended, each sent line with its
    // answer. Nothing when the server cannot say.
    struct MacroState {
        bool Running = false;
        QString Error;
        QStringList Lines;
        QStringList Answers;
    };
    std::optional<MacroState> MacroProgress();
    // One step of a polled batch: sends the line, or the pending query of the line sent before.
    QString PollSyncStep(const QString& line, bool acceptZero, int& syncState);
    // Runs a batch of regenerate queries, re-sending each until its answer is final.
    void ExecuteBatchWithSync(const TProtocolWriter& startWriter, const TProtocolWriter& endWriter,
                              int waitMs, int maxTries, QTextStream& input, QTextStream& log,
                              QStringList* commandEcho, QStringList* resultEcho, bool acceptZero,
                              const QString& dataSyncCode, int& syncState);

signals:
    // The state, the activation or the loss of the session changed. May be sent from the link thread.
    void StateChanged();

private:
    void setState(quint8 state);
    void setLost(bool lost);
    // Opens the connection a log-on needs: the named one, else the one chosen in the dialog before, else the
    // dialog.
    void reconnect();
    // Does the server still hold the connection (ConnStatus 4 or more)?
    bool connectionAlive();
    QString chosenHost_; // chosen in the server's dialog: a reconnect opens it again without asking
    void recordFailure(quint8 kind);
    QByteArray credentialsKey() const;
    QByteArray refusedKey_; // the credentials the PBX refused last: not offered again
    void sessionLostCheck();
    bool pollPending_ = false;
    QString currentSyncCode_;
    int pollCountdown_ = 0;
    // ResponseText and the response it was joined from (sharing its data).
    mutable QStringList responseTextOf_;
    mutable QString responseText_;
};

} // namespace cordavo
