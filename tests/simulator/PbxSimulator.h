#pragma once
// A PBX simulator on a loopback port: speaks the terminal dialect of the link server (log-on, echo, answer
// prompt, parameter questions, paging) in German and English command syntax and keeps state: destination
// entries whose synchronisation field turns as scripted, card-data containers per board, the cordless node
// (boards, base stations, extension links, subscribers, version, loadware, board states) as a test seeds it
// or as set-up commands build it, and the table of commands it accepts. From the node it answers the
// read-back commands, the language, part-number, loadware and board-table queries. Faults can be injected
// on request. The answer formats come from a data file.
#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

namespace cordavo::test {

// What goes wrong in the answer to the n-th read-back command ("Exec-Uplo2:") the simulator receives.
enum class UploadFault {
    None,
    CutRecord,     // the answer ends inside a record: no rest, no completion text
    Malformed,     // a record loses its closing quote and ";"
    UnknownMarker, // a record with a marker no reader knows
    ErrorLine,     // an "F23:" error line among the records
    Refused,       // not carried out (class 1)
    NotPossible,   // not allowed (class 3)
};

struct SimulatorFaults {
    bool refuseLogon = false;  // every log-on is refused
    int answerDelayMs = 0;     // pause before each piece of an answer
    int chunkSize = 0;         // answers go out in pieces of this many bytes (0: whole)
    bool controlChars = false; // control characters inside answers
    int dropAtCommand = 0;     // the connection drops when the n-th command of a session arrives (0: never)
    int dropAtLine = 0; // the connection drops when the n-th line of the simulator's life arrives (0: never)
    int pageLines = 0;  // answers of more lines are paged
    QString lineBreak;  // what breaks the lines of an answer instead of CR LF (empty: CR LF)
    bool garbage = false;    // every command is answered with noise that is no answer of a command
    int hugeAnswerBytes = 0; // every answer carries a line of this many bytes before its own text (0: none)
    UploadFault upload = UploadFault::None;
    int uploadAt = 0; // the read-back command (counted from 1 over the simulator's life) that suffers it
};

// A cordless board of the simulated node.
struct SimBoard {
    int ltg = 1, ltu = 1, slot = 1;
    int type = 4;            // board type code 0..8 (the PBX counts from 1); 0..3 are 16-port boards
    int number = 1;          // board number
    int nodeId = 1;          // node number of the board
    QString prefix;          // call number prefix: base stations and extension links are prefix + two digits
    QString extPrefix = "*"; // extension prefix ("*": none)
    QString deregNumber;
    int ports = 0;           // port count; 0: 152 below type 4, else 216
    QString state = "READY"; // as the board table shows it
    QString mac;             // the boards that report one (types 6 and 8)
    QString ipAddress;       // on a distributed (RXNA) shelf; empty: a shelf of the main node
};

inline SimBoard MakeSimBoard(int ltu, int slot, int type, int number, const QString& prefix = {}) {
    SimBoard b;
    b.ltu = ltu;
    b.slot = slot;
    b.type = type;
    b.number = number;
    b.prefix = prefix;
    return b;
}

// A base station on a port 0..23 of a board (given by its number).
struct SimBaseStation {
    int board = 1;
    int port = 0;
    QString name;
};

// An extension link on a port 24..87 of a board; port 24 carries the hunting code.
struct SimExtensionLink {
    int board = 1;
    int port = 24;
    QString number; // empty: prefix + port
    QString cos = "1";
};

// A shelf as "REG-UCSU;" lists it: form "LTU" (frame type and connection in parameters 5 and 6), "AP" or
// "GATRIX" (6 and 7; a gateway shelf names its gateway in 31 and its shelf in 32).
struct SimShelf {
    QString form = "LTU";
    QString ltu = "1"; // as the PBX writes it (a test may give no number)
    QString partNo;
    QString frameType, connection;
    QString gatewayId, gatewayShelf; // GATRIX only; empty: none
    int lineWidth = 0;               // the answer breaks the command into lines of this many characters
};

// A virtual node as "REG-KNDEF;" lists it: its id in parameter 1, access code in 13, dial-plan code in 16.
struct SimVirtualNode {
    QString vnid, vnac, wabe;
    bool isDefault = false; // named by a change line after the add lines
    int lineWidth = 0;
};

// The node as a read-back shows it. Subscribers are kept apart (AddSubscriber, the set-up commands).
struct SimNode {
    int version = 12;   // PBX version code: decides the part number and the record layouts
    QString partNumber; // empty: the one of the version
    // The cordless generation (QMX_VERS) of the node: 5, the older one, names its release in the part number
    // by the older digit groups ("4900" for 12) and its boards' containers have the older fill lengths
    // (formats file, [FillLengthQmx5]); set when the node is set, a test may change them afterwards.
    int qmxVersion = 7;
    QString language; // command language the function query names: empty by the PBX's
    QStringList loadware{"BRQ0 = 4", "BRQ2 = 6"};
    QString dectId = "300000000"; // empty: from the global container, else this
    QString extNumber = "4711", extTimer = "4", storeCall = "0", softKey = "1", encrypt = "1";
    QList<int> emc{0, 0, 0, 0, 2};
    QString qdcl = "1";
    QString registrationNumber; // the registration subscriber (a subscriber without port)
    int pinKind = 1;
    QMap<int, int> otherNodeIds; // board number -> node of the boards of other nodes of the network
    QList<SimBoard> boards;
    QList<SimBaseStation> baseStations;
    QList<SimExtensionLink> extensionLinks;
    // The system data ("AB-ZANDE:DATENALL;"): whether the PBX numbers with virtual nodes.
    bool virtualNumbering = false;
    QList<SimShelf> shelves;
    QList<SimVirtualNode> virtualNodes;
};

enum class PbxLanguage { Both, German, English };

// A group of the PBX as its regenerate command ("reg-navar:;", "reg-sa:;", "reg-aun:ANL;", "reg-chese:ANL;")
// shows it. Layouts by kind, the member text in field 3 (NAVAR, AUN from PBX version 4 on), 2 (AUN below 4),
// 6 (CHESE, after the executive in field 2; SA of type TLN or STN) or 5 (the other SA types), an SA name in
// double quotes in field 7 (FAX, TTX, BTX, DEE, DTE, DUPL, VTX) or 8 (SPR, VCE; after the members for TLN).
struct SimGroup {
    QString kind;      // NAVAR, SA, AUN or CHESE
    QString number;    // the group number (NAVAR, AUN, CHESE)
    QString main;      // SA: the main number; CHESE: the executive
    QString type;      // SA: the type as the PBX writes it (TLN, STN, FAX, SPR, VCE, ...)
    QString name;      // SA: may hold commas
    QString members;   // as the PBX lists them: "3001&3002", "3001&&3004"
    int lineWidth = 0; // the answer breaks the command into lines of this many characters (0: one line)
};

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
    // A display of this board's container completes without its table, as for a board that gives no answer.
    void WithholdContainer(const QString& type, int ltu, int slot, int port = -1);
    void SetFillLength(const QString& type, int length);
    // The per-port D-channel states (4 on, 5 off) a board writes into its CDAC from 71 when asked by 24
    // bytes "06" there; a switching written there (01 on, 02 off, 03 off and on) turns them.
    void ScriptPortStates(int ltu, int slot, const QList<int>& states);
    QList<int> PortStates(int ltu, int slot) const;
    // Every switching written at CDAC 71, as "LTU-slot:" and the data sent.
    QStringList SwitchingWrites() const;
    // The system type and value of the "EXEC-DBC:" line "REG-DBC;" answers with.
    void SetSystemType(const QString& type, int value);
    // A field of a cordless subscriber under its German key (RUFNU, NAME, EBT, MRUFNU, …); empty when the
    // subscriber or the field is not there.
    QString Subscriber(const QString& number, const QString& key) const;
    bool HasSubscriber(const QString& number) const;
    // A subscriber with its fields under German keys (RUFNU, LTU, EBT, PORT, NAME, COS1, COS2, MRUFNU, PIN,
    // TYP=REG for the registration subscriber), as a set-up command would store it.
    void AddSubscriber(const QMap<QString, QString>& fields);
    // The node the read-back answers come from; boards and ports given by set-up commands are in it too.
    void SetNode(const SimNode& node);
    SimNode Node() const;
    // The read-back version tags the PBX knows (default: the formats file's list).
    void SetUploadVersions(const QStringList& tags);
    // The groups the regenerate commands of the group check answer with, in the order added.
    void AddGroup(const SimGroup& group);
    // A name key: the destination entry number (board prefix and two digits), key 1 to 15 and its content,
    // answered by a regenerate of the number with the content in double quotes and, as the fifth and sixth
    // items, "BG" (English "AD") with the three digits of c and the level d.
    void SetNameKey(const QString& number, const QString& key, const QString& content, int c = 1, int d = 1);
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
        int uploadIndex = 0;    // which read-back command of the simulator's life the pending one is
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
    void portStateWrite(int ltu, int slot, const QByteArray& data, QByteArray& container);
    Reply board(const QString& verb, const QString& params, const QString& lang);
    Reply extensionLink(const QString& verb, const QString& params, const QString& lang);
    QStringList uploadRecords(const QString& kind, const QString& tag) const;
    QList<QMap<QString, QString>> nodeSubscribers() const;
    QStringList boardRecords(const QString& tag) const;
    QStringList portRecords() const;
    QString queryAnswer(const QString& object, const QString& params, const QString& lang) const;
    QStringList boardTable(const QString& lang) const;
    QString nodeLanguage() const;
    QString partNumber() const;
    SimBoard* boardAt(int ltu, int slot);
    const SimBoard* boardNumbered(int number) const;
    int boardNumberOf(const SimBoard& b) const;
    int nodeIdOf(const SimBoard& b) const;
    QString regenerate(const QString& type, const QString& lang, int ltu, int slot, int pos,
                       int length) const;
    QString done(const QString& lang, const QString& object) const;
    QString groupRegen(const QString& object, const QString& params, const QString& lang) const;
    QString systemData(const QString& lang) const;
    QString huntGroupDisplay(const QString& params, const QString& lang) const;
    QString shelfRegen(const QString& lang) const;
    QString virtualNodeRegen(const QString& lang) const;
    QStringList nameKeyLines(const QString& number, const QString& keyFilter, const QString& lang) const;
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
    QSet<QString> withheld_;                            // container keys whose displays show no table
    QMap<QString, QMap<QString, QString>> subscribers_; // number -> key -> value
    QMap<QString, int> fillLength_;
    QMap<QString, QList<int>> portStates_; // "ltu|slot" -> state per port
    QStringList switchingWrites_;
    QString systemType_ = "7948";
    int systemValue_ = 92;
    SimNode node_;
    QStringList uploadVersions_;
    QList<SimGroup> groups_;
    struct NameKey {
        QString content;
        int c = 1, d = 1;
    };
    QMap<QString, QMap<QString, NameKey>> nameKeys_; // number -> key -> entry
    int uploadCommands_ = 0;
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
