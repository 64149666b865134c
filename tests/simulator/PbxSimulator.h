#pragma once
// A PBX simulator on a loopback port: speaks the terminal dialect of the link server (log-on, echo, answer
// prompt, parameter questions, paging) in German and English command syntax and keeps state: destination
// entries whose synchronisation field turns as scripted, card-data containers per board, the cordless
// subscribers with the fields their set-up and change commands gave, and the table of
// commands it accepts. Faults can be injected on request. The answer formats come from a data file.
#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

namespace cordavo::test {

struct SimulatorFaults {
    bool refuseLogon = false;  // every log-on is refused
    int answerDelayMs = 0;     // pause before each piece of an answer
    int chunkSize = 0;         // answers go out in pieces of this many bytes (0: whole)
    bool controlChars = false; // control characters inside answers
    int dropAtCommand = 0;     // the connection drops when the n-th command of a session arrives (0: never)
    int pageLines = 0;         // answers of more lines are paged
    QString lineBreak;         // what breaks the lines of an answer instead of CR LF (empty: CR LF)
    bool garbage = false;      // every command is answered with noise that is no answer of a command
    int hugeAnswerBytes = 0;   // every answer carries a line of this many bytes before its own text (0: none)
};

enum class PbxLanguage { Both, German, English };

class PbxSimulator {
public:
    // The formats file of the source tree unless another is given.
    explicit PbxSimulator(const QString& formatFile = QString());
    ~PbxSimulator();
    PbxSimulator(const PbxSimulator&) = delete;
    PbxSimulator& operator=(const PbxSimulator&) = delete;

    static QString DefaultFormatFile();

    // Listens on 127.0.0.1 (port 0: any free one) in a thread of its own.
    bool Start(quint16 port = 0);
    void Stop();
    quint16 Port() const { return port_; }

    void AddAccount(const QString& user, const QString& password);
    void SetFaults(const SimulatorFaults& faults);
    SimulatorFaults Faults() const;
    void SetLanguage(PbxLanguage language);
    // The synchronisation field of the destination number turns to outcome ("2" positive, "3" negative,
    // "1" never; for the trace-data entry of a board, suffix 07: "0" taken, "5" refused) after that many
    // regenerate queries; unscripted numbers are positive at the first query.
    void ScriptSync(const QString& number, const QString& outcome, int afterQueries);
    // Answers commands that begin with prefix (upper-cased) with the format key's text (e.g. "Restart").
    void OverrideAnswer(const QString& prefix, const QString& formatKey);
    // Carries out lines that begin with prefix (upper-cased) whatever they hold: stand-ins for commands in
    // fixtures whose templates write placeholders.
    void AcceptAsDone(const QString& prefix);

    // What the simulator saw and holds.
    QStringList ReceivedLines() const;     // every line of every session after log-on, as received
    QStringList ReceivedPasswords() const; // for the tests that prove passwords go nowhere else
    QString Destination(const QString& number, const QString& key) const;
    QByteArray Container(const QString& type, int ltu, int slot, int port = -1) const;
    // Sets bytes of a container (the global one with ltu and slot -1, a port's with its port) as a write
    // would.
    void SetContainerBytes(const QString& type, int ltu, int slot, int position, const QByteArray& bytes,
                           int port = -1);
    int FillLength(const QString& type) const;
    // A field of a cordless subscriber under its German key (RUFNU, NAME, EBT, MRUFNU, …); empty when the
    // subscriber or the field is not there.
    QString Subscriber(const QString& number, const QString& key) const;
    bool HasSubscriber(const QString& number) const;
    QStringList SubscriberNumbers() const;
    int Connections() const;

    // --- used by the connection side ---
    struct Reply {
        QString text;         // without the closing prompt
        QString askParameter; // when set, the PBX asks for this parameter instead of prompting
        bool drop = false;    // the connection goes away
    };
    struct SessionState {
        int commands = 0;
        QString language = "Deutsch";
        QString pendingCommand; // a command waiting for its parameter
    };
    Reply Process(const QString& line, SessionState& session);
    bool CheckLogon(const QString& user, const QString& password);
    QString Format(const QString& section, const QString& key) const;
    void NoteConnection();

private:
    Reply answerCommand(const QString& line, SessionState& session);
    Reply destination(const QString& verb, const QString& params, const QString& lang);
    Reply subscriber(const QString& verb, const QString& params, const QString& lang);
    Reply container(const QString& verb, const QString& object, const QString& params, const QString& lang);
    Reply upload(const QString& line, const QString& tag, SessionState& session);
    QString regenerate(const QString& type, const QString& lang, int ltu, int slot, int pos,
                       int length) const;
    QString done(const QString& lang, const QString& object) const;
    QString notDone(const QString& lang, const QString& object) const;

    mutable QMutex mutex_;
    QMap<QString, QMap<QString, QString>> formats_; // section -> key -> text
    QMap<QString, QString> accounts_;
    SimulatorFaults faults_;
    PbxLanguage language_ = PbxLanguage::Both;
    struct SyncScript {
        QString outcome = "2";
        int after = 0;
        int queries = 0;
    };
    QMap<QString, SyncScript> scripts_;
    QMap<QString, QMap<QString, QString>> destinations_; // number -> key -> value
    QMap<QString, QByteArray> containers_;
    QMap<QString, QMap<QString, QString>> subscribers_; // number -> key -> value
    QMap<QString, int> fillLength_;
    QMap<QString, QString> overrides_;
    QStringList acceptedPrefixes_;
    QStringList received_;
    QStringList passwords_;
    int connections_ = 0;

    class Server;
    QThread thread_;
    Server* server_ = nullptr;
    quint16 port_ = 0;
};

} // namespace cordavo::test
