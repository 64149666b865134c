/*
 * Plays the terminal of a PBX over local TCP so that tests can log on, send commands and read data
 * back. A connection cuts the incoming bytes into lines, walks through the logon and passes
 * session lines to Process, which works under one mutex, sorts out verb, object and language and
 * lets a handler build the answer. Set-up commands change the node, subscribers, containers and
 * destinations held in memory, and the display, REG and upload handlers print that same state.
 * Answer texts come from an ini file, while paging, chunks and delays are applied as an answer is
 * sent.
 */
#include "simulator/PbxSimulator.h"

#include "linkserver/LinkDialect.h"
#include "platform/files/IniFile.h"

#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace cordavo::test {

namespace {

QString Unquote(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith('"') && s.endsWith('"')) s = s.mid(1, s.size() - 2);
    return s;
}

// "500&&506&508" gives 500 … 506 and 508.
QStringList ExpandNumbers(const QString& text) {
    // A range "a&&b" splits into a, an empty item and b.
    const QStringList parts = text.split('&');
    QStringList out;
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty()) continue;
        // In the example the parts are 500, an empty one, 506 and 508. At 500 the empty neighbour
        // marks a range, 500 to 506 are written out, and i moves past 506 to go on with 508.
        if (i + 2 < parts.size() && parts[i + 1].isEmpty()) {
            bool okA = false, okB = false;
            const qlonglong a = parts[i].toLongLong(&okA), b = parts[i + 2].toLongLong(&okB);
            // A range counts as one only between two numbers in rising order and less than 10000
            // apart, which bounds the list a single range can produce. Otherwise the two ends are
            // taken as single numbers: 510&&500 gives 510 and 500. Leading zeros are kept, so
            // 007&&010 starts with 007 and 008.
            if (okA && okB && b >= a && b - a < 10000) {
                for (qlonglong n = a; n <= b; ++n)
                    out << QString::number(n).rightJustified(parts[i].size(), '0');
                i += 2;
                continue;
            }
        }
        out << parts[i];
    }
    return out;
}

// The one key under which a container is stored, withheld and looked up. A part that does not
// apply is -1, so the global container is GAC|-1|-1|-1 and the container of a board without a port
// ends in -1. Callers pass the type in upper case.
QString ContainerKey(const QString& type, int ltu, int slot, int port) {
    return QString("%1|%2|%3|%4").arg(type).arg(ltu).arg(slot).arg(port);
}

// Keyword parameters split at the commas outside double quotes (a name may hold a comma).
QMap<QString, QString> KeywordParams(const QString& params) {
    QMap<QString, QString> kv;
    QStringList items{QString()};
    bool quoted = false;
    // The quotes stay in the item while it is cut, as they are what the toggle goes by, and
    // Unquote removes them afterwards. NAME="A,B",PORT=3 gives NAME with A,B and PORT with 3.
    for (const QChar c : params) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted)
            items << QString();
        else
            items.last() += c;
    }
    for (const QString& item : items) {
        if (!item.contains('=')) continue;
        kv[item.section('=', 0, 0).trimmed().toUpper()] = Unquote(item.section('=', 1));
    }
    return kv;
}

// The German key of a subscriber parameter.
QString SubscriberKey(const QString& key) {
    static const QMap<QString, QString> english{{"STNO", "RUFNU"},       {"MSTNO", "MRUFNU"},
                                                {"NEWSTNO", "NEURUFNU"}, {"SLOT", "EBT"},
                                                {"TYPE", "TYP"},         {"TARGET", "ZIEL"}};
    return english.value(key, key);
}

// Keyword parameters under their German keys.
QMap<QString, QString> GermanKeyParams(const QString& params) {
    QMap<QString, QString> fields;
    const QMap<QString, QString> kv = KeywordParams(params);
    for (auto it = kv.cbegin(); it != kv.cend(); ++it)
        fields[SubscriberKey(it.key())] = it.value();
    return fields;
}

bool IsPortContainer(const QString& type) {
    return type == "BSAC" || type == "BSSC" || type == "BSDC" || type == "PPAC" || type == "PPSC";
}

// Part numbers of the board types, and the type the board table shows for each.
const char* const kBoardParts[] = {"M7310-X", "M7310-X100", "M7310-X200", "M7310-X300", "M7322-X200",
                                   "M7385-X", "M7425-X200", "M7397-X",    "M7409-X"};

// A type outside 0 to 8 is shown with the part number of type 3, the same type BoardTypeOfPart
// returns for a part it does not know.
QString BoardPart(int type) {
    return type >= 0 && type <= 8 ? kBoardParts[type] : kBoardParts[3];
}

QString BoardTableType(int type) {
    return type < 4 ? "BRQ16" : type < 7 ? "BRQ24" : "KRMB";
}

int BoardTypeOfPart(const QString& part) {
    for (int t = 0; t <= 8; ++t)
        if (part.compare(kBoardParts[t], Qt::CaseInsensitive) == 0) return t;
    return 3;
}

// The digit group of the system's part number by PBX version code (7 .. 15).
QString VersionDigits(int version) {
    static const QMap<int, QString> digits{{15, "6218"}, {14, "6207"}, {13, "6196"},
                                           {12, "6185"}, {11, "6174"}, {10, "6163"},
                                           {9, "6152"},  {8, "7962"},  {7, "6130"}};
    return digits.value(version, "5000");
}

// The same for a node of the older cordless generation, whose PBX names its release by other digits.
QString OlderReleaseDigits(int version) {
    static const QMap<int, QString> digits{{15, "5200"}, {14, "5100"}, {13, "5000"},
                                           {12, "4900"}, {11, "4800"}, {10, "4700"},
                                           {9, "4600"},  {8, "4500"},  {7, "4400"}};
    return digits.value(version, "4300");
}

// "a,b,c" joined and closed with ";" after the record marker.
QString Record(const QString& marker, const QStringList& fields) {
    return marker + fields.join(',') + ';';
}

QStringList Zeros(int n) {
    return QStringList(n, QStringLiteral("0"));
}

// A name inside its quotes, padded so that the reader's cut of the last character takes a blank.
QString QuotedName(const QString& name) {
    // A name shorter than 20 characters is filled up to 20; one of 20 or more gets a single blank,
    // so 25 characters become 26.
    return '"' + name.leftJustified(qMax(20, int(name.size()) + 1)) + '"';
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The network side: one object per connection, all living in the simulator's thread.

class SimConnection : public QObject {
public:
    // The socket is the parent, so when the peer disconnects and the socket is deleted, this
    // object goes with it and nobody else has to own it. deleteLater is needed because the signal
    // arrives while the socket's own code is still running. The greeting and the user prompt go
    // out before anything is received.
    SimConnection(PbxSimulator* sim, QTcpSocket* socket) : QObject(socket), sim_(sim), socket_(socket) {
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onRead(); });
        connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
        sim_->NoteConnection();
        send(sim_->Format("Terminal", "Greeting") + sim_->Format("Terminal", "UserPrompt"));
    }

private:
    enum class Phase { User, Password, Session, Paging };

    void onRead() {
        in_ += socket_->readAll();
        // The reply to the paging prompt is a single byte without a line end, so it is taken off
        // before the buffer is searched for lines. Later bytes stay in in_ for the loop below.
        if (phase_ == Phase::Paging) {
            in_.remove(0, 1); // the paging reply
            phase_ = Phase::Session;
            nextPage();
        }
        qsizetype nl;
        // TCP delivers a stream, so a read may end inside a line or bring several. Complete lines
        // are handled and the rest waits for the next read. The phase is tested on each turn
        // because handling a line can start paging, after which the next byte is a paging reply
        // and not part of a command.
        while (phase_ != Phase::Paging && (nl = in_.indexOf('\n')) >= 0) {
            QString line = QString::fromLatin1(in_.left(nl));
            in_.remove(0, nl + 1);
            if (line.endsWith('\r')) line.chop(1);
            if (!handle(line)) return;
        }
    }

    bool handle(const QString& line) {
        switch (phase_) {
        case Phase::User:
            user_ = line;
            phase_ = Phase::Password;
            send(sim_->Format("Terminal", "PasswordPrompt"));
            return true;
        case Phase::Password:
            if (sim_->CheckLogon(user_, line)) {
                phase_ = Phase::Session;
                // A fresh session state drops the command count, the answer language and an upload
                // command still waiting for its parameter from an earlier logon on this
                // connection.
                session_ = PbxSimulator::SessionState();
                send(sim_->Format("Terminal", "Accepted") + sim_->Format("Terminal", "Prompt"));
            } else {
                phase_ = Phase::User;
                send(sim_->Format("Terminal", "Refused") + sim_->Format("Terminal", "UserPrompt"));
            }
            return true;
        case Phase::Session:
            break;
        case Phase::Paging:
            return true;
        }
        // Tested before Process, so a logoff is neither recorded among the received lines nor
        // counted for the drop faults.
        if (line.trimmed().compare(sim_->Format("Terminal", "LogoffCommand"), Qt::CaseInsensitive) == 0) {
            phase_ = Phase::User;
            send(sim_->Format("Terminal", "LoggedOff") + sim_->Format("Terminal", "UserPrompt"));
            return true;
        }
        const PbxSimulator::Reply reply = sim_->Process(line, session_);
        if (reply.drop) {
            // abort closes at once and discards unsent data, so the client sees the connection
            // break without an answer. The false returned next keeps onRead from answering lines
            // still in the buffer.
            socket_->abort();
            return false;
        }
        const SimulatorFaults faults = sim_->Faults();
        QStringList lines = reply.text.split("\r\n");
        if (faults.garbage && lines.size() > 1)
            lines = QStringList{lines[0], "#%&? 0x7F 3..1 @@ ~~ QWX", "!"};
        if (faults.hugeAnswerBytes > 0) lines.insert(1, QString(faults.hugeAnswerBytes, u'X'));
        if (faults.controlChars && !lines.isEmpty()) lines[0] += sim_->Format("Terminal", "ControlNoise");
        const QString ending = reply.askParameter.isEmpty()
                                   ? sim_->Format("Terminal", "Prompt")
                                   : sim_->Format("Terminal", "ParameterPrompt").arg(reply.askParameter);
        pages_.clear();
        const QString lineBreak = faults.lineBreak.isEmpty() ? QStringLiteral("\r\n") : faults.lineBreak;
        // With 50 lines and pageLines 20 this makes pages of 20, 20 and 10 lines. Without the
        // fault, or when the answer fits, the whole text is one page, so nextPage sends both
        // cases.
        if (faults.pageLines > 0 && lines.size() > faults.pageLines) {
            for (int i = 0; i < lines.size(); i += faults.pageLines)
                pages_ << lines.mid(i, faults.pageLines).join(lineBreak);
        } else {
            pages_ << lines.join(lineBreak);
        }
        ending_ = ending;
        firstPage_ = true;
        nextPage();
        return true;
    }

    void nextPage() {
        if (pages_.isEmpty()) return;
        const QString page = pages_.takeFirst();
        // The paging prompt stands in for the line break between two pages.
        const QString text = firstPage_ ? page : "\r\n" + page;
        firstPage_ = false;
        // The last page carries the prompt and leaves the phase as it is; onRead has already set
        // it back to Session. Before that, the paging prompt goes out and the phase holds back the
        // command loop.
        if (pages_.isEmpty()) {
            send(text + ending_);
        } else {
            phase_ = Phase::Paging;
            send(text + sim_->Format("Terminal", "PagingPrompt"));
        }
    }

    // Sends directly when no fault slows the output. If something is still queued, new text must
    // queue as well, even when the faults were switched off in between, or it would overtake the
    // older bytes.
    void send(const QString& text) {
        const SimulatorFaults faults = sim_->Faults();
        const QByteArray bytes = text.toLatin1();
        if (faults.chunkSize <= 0 && faults.answerDelayMs <= 0 && queue_.isEmpty()) {
            socket_->write(bytes);
            socket_->flush();
            return;
        }
        // A delay without a chunk size sends the text as one piece. With chunk size 4, ten bytes
        // become pieces of 4, 4 and 2.
        const int size = faults.chunkSize > 0 ? faults.chunkSize : int(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); i += size)
            queue_ << bytes.mid(i, size);
        if (!draining_) drain();
    }

    // Sends one piece for each timer shot and calls itself until the queue is empty. draining_
    // stays true in between, so send adds to the queue without starting a second chain of timers.
    // The delay is read again for each piece.
    void drain() {
        if (queue_.isEmpty()) {
            draining_ = false;
            return;
        }
        draining_ = true;
        QPointer<SimConnection> self(this);
        QTimer::singleShot(std::max(0, sim_->Faults().answerDelayMs), this, [self] {
            if (!self) return;
            self->socket_->write(self->queue_.takeFirst());
            self->socket_->flush();
            self->drain();
        });
    }

    PbxSimulator* sim_;
    QTcpSocket* socket_;
    QByteArray in_;
    Phase phase_ = Phase::User;
    QString user_;
    PbxSimulator::SessionState session_;
    QStringList pages_;
    QString ending_;
    bool firstPage_ = true;
    QList<QByteArray> queue_;
    bool draining_ = false;
};

// Lives in the simulator's thread and creates its QTcpServer there, in Listen, because a socket
// object must be used in the thread it belongs to. Accepted sockets are children of the
// QTcpServer, so deleting this object also ends the open connections.
class PbxSimulator::Server : public QObject {
public:
    explicit Server(PbxSimulator* sim) : sim_(sim) {}
    quint16 Listen(quint16 port) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                new SimConnection(sim_, socket);
        });
        // Accepts local clients alone. Port 0 lets the system choose a free port, and the returned
        // number tells which; a result of 0 means that listening failed.
        if (!server_->listen(QHostAddress::LocalHost, port)) return 0;
        return server_->serverPort();
    }

private:
    PbxSimulator* sim_;
    QTcpServer* server_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------

QString PbxSimulator::DefaultFormatFile() {
    return QString(CORDAVO_SIMULATOR_DATA) + "/PbxAnswers.ini";
}

// Loads the answer texts by section and key, with escape sequences decoded once here, and takes
// the starting fill lengths from the FillLength section with the types in upper case. Nothing
// listens until Start is called.
PbxSimulator::PbxSimulator(const QString& formatFile) {
    IniFile ini(formatFile.isEmpty() ? DefaultFormatFile() : formatFile);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            formats_[section][key] = linkserver::DecodeEscapes(ini.ReadString(section, key));
    for (auto it = formats_["FillLength"].cbegin(); it != formats_["FillLength"].cend(); ++it)
        fillLength_[it.key().toUpper()] = it.value().toInt();
}

void PbxSimulator::SetFillLength(const QString& type, int length) {
    QMutexLocker lock(&mutex_);
    fillLength_[type.toUpper()] = length;
}

void PbxSimulator::ScriptPortStates(int ltu, int slot, const QList<int>& states) {
    QMutexLocker lock(&mutex_);
    portStates_[QString("%1|%2").arg(ltu).arg(slot)] = states;
}

QList<int> PbxSimulator::PortStates(int ltu, int slot) const {
    QMutexLocker lock(&mutex_);
    return portStates_.value(QString("%1|%2").arg(ltu).arg(slot));
}

QStringList PbxSimulator::SwitchingWrites() const {
    QMutexLocker lock(&mutex_);
    return switchingWrites_;
}

// The board answers a state request (every byte 06) with its ports' states; other bytes switch ports.
void PbxSimulator::portStateWrite(int ltu, int slot, const QByteArray& data, QByteArray& container) {
    // Called for a CDAC write of exactly 24 bytes at position 71, after the bytes have been
    // stored. For a request the stored 06 bytes are replaced by the scripted states; ports beyond
    // a shorter list keep 06, and without a script the container stays as written.
    const QString key = QString("%1|%2").arg(ltu).arg(slot);
    if (data == QByteArray(24, char(6))) {
        const QList<int> states = portStates_.value(key);
        for (int i = 0; i < states.size() && i < 24; ++i)
            container[71 + i] = char(states[i]);
        return;
    }
    QStringList bytes;
    QList<int>& states = portStates_[key];
    while (states.size() < 24)
        states << 5;
    for (int i = 0; i < 24; ++i) {
        const int b = quint8(data[i]);
        bytes << QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
        // Bytes 1 and 3 put the port in state 4, byte 2 in state 5, and other values leave it. The
        // next state request therefore reports what the switching did.
        if (b == 1 || b == 3)
            states[i] = 4;
        else if (b == 2)
            states[i] = 5;
    }
    switchingWrites_ << QString("%1-%2:").arg(ltu).arg(slot) + bytes.join('-');
}

PbxSimulator::~PbxSimulator() {
    Stop();
}

// Stops a running server first, so a second call restarts. The listening is done in thread_ by a
// blocking queued call: bound is written before the call returns, and the caller must not be
// running in thread_ itself. After a failure the server object and the thread remain until Stop.
bool PbxSimulator::Start(quint16 port) {
    Stop();
    server_ = new Server(this);
    server_->moveToThread(&thread_);
    thread_.start();
    quint16 bound = 0;
    QMetaObject::invokeMethod(
        server_, [this, port, &bound] { bound = server_->Listen(port); }, Qt::BlockingQueuedConnection);
    port_ = bound;
    return bound != 0;
}

void PbxSimulator::Stop() {
    if (!server_) return;
    Server* server = server_;
    // The server and its sockets must be deleted in their own thread, and that needs its event
    // loop, so the deletion is awaited before quit. Waiting for the thread afterwards makes sure
    // that no connection still uses this object, which the destructor relies on.
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    server_ = nullptr;
    thread_.quit();
    thread_.wait();
    port_ = 0;
}

void PbxSimulator::AddAccount(const QString& user, const QString& password) {
    QMutexLocker lock(&mutex_);
    accounts_[user] = password;
}

void PbxSimulator::SetFaults(const SimulatorFaults& faults) {
    QMutexLocker lock(&mutex_);
    faults_ = faults;
}

SimulatorFaults PbxSimulator::Faults() const {
    QMutexLocker lock(&mutex_);
    return faults_;
}

void PbxSimulator::SetLanguage(PbxLanguage language) {
    QMutexLocker lock(&mutex_);
    language_ = language;
}

// Key 1 of the number reads as 1 for the first afterQueries queries and then as outcome. With 2,
// the first and second query after key 1 was set give 1 and the third gives the outcome.
void PbxSimulator::ScriptSync(const QString& number, const QString& outcome, int afterQueries) {
    QMutexLocker lock(&mutex_);
    SyncScript s;
    s.outcome = outcome;
    s.after = afterQueries;
    scripts_[number] = s;
}

// The prefix is compared with the command in upper case, hence the conversion. The command must
// still pass the language and verb checks before the override applies, whereas a prefix given to
// AcceptAsDone is answered before any check of its form.
void PbxSimulator::OverrideAnswer(const QString& prefix, const QString& formatKey) {
    QMutexLocker lock(&mutex_);
    overrides_[prefix.toUpper()] = formatKey;
}

void PbxSimulator::AcceptAsDone(const QString& prefix) {
    QMutexLocker lock(&mutex_);
    acceptedPrefixes_ << prefix.toUpper();
}

QStringList PbxSimulator::ReceivedLines() const {
    QMutexLocker lock(&mutex_);
    return received_;
}

QStringList PbxSimulator::ReceivedPasswords() const {
    QMutexLocker lock(&mutex_);
    return passwords_;
}

// Returns the stored value and not the scripted one: a script changes what a query prints, while
// this tells what was last written.
QString PbxSimulator::Destination(const QString& number, const QString& key) const {
    QMutexLocker lock(&mutex_);
    return destinations_.value(number).value(key);
}

QByteArray PbxSimulator::Container(const QString& type, int ltu, int slot, int port) const {
    QMutexLocker lock(&mutex_);
    return containers_.value(ContainerKey(type.toUpper(), ltu, slot, port));
}

void PbxSimulator::WithholdContainer(const QString& type, int ltu, int slot, int port) {
    QMutexLocker lock(&mutex_);
    withheld_.insert(ContainerKey(type.toUpper(), ltu, slot, port));
}

void PbxSimulator::SetContainerBytes(const QString& type, int ltu, int slot, int position,
                                     const QByteArray& bytes, int port) {
    QMutexLocker lock(&mutex_);
    const int fill = fillLength_.value(type.toUpper(), 0);
    QByteArray& c = containers_[ContainerKey(type.toUpper(), ltu, slot, port)];
    // Grows the container with FF bytes to its fill length or to the end of the new bytes,
    // whichever is larger. With fill length 0, three bytes at position 2 make five bytes, the
    // first two FF. Unlike the write command, this sets bytes beyond the fill length too.
    if (c.size() < qMax(fill, position + int(bytes.size())))
        c.append(QByteArray(qMax(fill, position + int(bytes.size())) - c.size(), char(0xFF)));
    c.replace(position, bytes.size(), bytes);
}

void PbxSimulator::SetSystemType(const QString& type, int value) {
    systemType_ = type;
    systemValue_ = value;
}

int PbxSimulator::FillLength(const QString& type) const {
    QMutexLocker lock(&mutex_);
    return fillLength_.value(type.toUpper(), 0);
}

// Entries are stored under German keys and the key is not translated here, so the slot has to be
// asked for as EBT.
QString PbxSimulator::Subscriber(const QString& number, const QString& key) const {
    QMutexLocker lock(&mutex_);
    return subscribers_.value(number).value(key.toUpper());
}

bool PbxSimulator::HasSubscriber(const QString& number) const {
    QMutexLocker lock(&mutex_);
    return subscribers_.contains(number);
}

void PbxSimulator::AddSubscriber(const QMap<QString, QString>& fields) {
    QMutexLocker lock(&mutex_);
    QMap<QString, QString> entry;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        entry[SubscriberKey(it.key().toUpper())] = it.value();
    subscribers_[entry.value("RUFNU")] = entry;
}

void PbxSimulator::SetNode(const SimNode& node) {
    QMutexLocker lock(&mutex_);
    // A node of the other generation brings its containers' fill lengths.
    if (node.qmxVersion != node_.qmxVersion) {
        const QMap<QString, QString>& lengths = formats_["FillLength"];
        const QMap<QString, QString>& older = formats_["FillLengthQmx5"];
        // Only the types listed for the older generation are touched. For them a length set
        // earlier through SetFillLength or a command is replaced, and a type without a normal
        // entry gets 0 on the way back.
        for (auto it = older.cbegin(); it != older.cend(); ++it)
            fillLength_[it.key().toUpper()] =
                (node.qmxVersion == 5 ? it.value() : lengths.value(it.key())).toInt();
    }
    node_ = node;
}

SimNode PbxSimulator::Node() const {
    QMutexLocker lock(&mutex_);
    return node_;
}

void PbxSimulator::SetUploadVersions(const QStringList& tags) {
    QMutexLocker lock(&mutex_);
    uploadVersions_ = tags;
}

QStringList PbxSimulator::SubscriberNumbers() const {
    QMutexLocker lock(&mutex_);
    return subscribers_.keys();
}

int PbxSimulator::Connections() const {
    QMutexLocker lock(&mutex_);
    return connections_;
}

void PbxSimulator::NoteConnection() {
    QMutexLocker lock(&mutex_);
    ++connections_;
}

// Unknown sections and keys give an empty string and no error. It takes no lock: the handlers call
// it while Process holds the mutex, and the connections call it without.
QString PbxSimulator::Format(const QString& section, const QString& key) const {
    return formats_.value(section).value(key);
}

// The password is noted before the check, so refused attempts are recorded as well. An unknown
// user fails even with an empty password, which comparing the looked-up value alone would let
// through.
bool PbxSimulator::CheckLogon(const QString& user, const QString& password) {
    QMutexLocker lock(&mutex_);
    passwords_ << password;
    return !faults_.refuseLogon && accounts_.contains(user) && accounts_.value(user) == password;
}

QString PbxSimulator::done(const QString& lang, const QString& object) const {
    return Format(lang, "Done").arg(object);
}

QString PbxSimulator::notDone(const QString& lang, const QString& object) const {
    return Format(lang, "NotDone").arg(object);
}

// Entry for a line of a logged-on session. The lock is held for the whole answer, so a getter that
// locks sees the state before or after a command and not in between; the handlers below therefore
// use the members directly and not the locking getters.
PbxSimulator::Reply PbxSimulator::Process(const QString& line, SessionState& session) {
    QMutexLocker lock(&mutex_);
    received_ << line;
    ++session.commands;
    // dropAtCommand counts from the logon of this session, dropAtLine over the lines of all
    // connections since the simulator was made. The line that triggers the drop is already
    // recorded in received_.
    if ((faults_.dropAtCommand > 0 && session.commands == faults_.dropAtCommand) ||
        (faults_.dropAtLine > 0 && received_.size() == faults_.dropAtLine)) {
        Reply r;
        r.drop = true;
        return r;
    }
    // After a parameter question the next line is the answer to it, whatever it looks like, and
    // not a command.
    if (!session.pendingCommand.isEmpty()) return upload(session.pendingCommand, line.trimmed(), session);
    return answerCommand(line, session);
}

// Echoes the line, then checks in a fixed order: accepted prefixes, form, language, verb for the
// object, overrides. The first that settles the answer ends it, and a command that passes them
// goes to the handler of its object.
PbxSimulator::Reply PbxSimulator::answerCommand(const QString& line, SessionState& session) {
    const QString trimmed = line.trimmed();
    const QString upper = trimmed.toUpper();
    Reply r;
    r.text = line;
    if (trimmed.isEmpty() || trimmed.startsWith("/*") || trimmed.startsWith("//")) return r; // nothing to do
    for (const QString& prefix : std::as_const(acceptedPrefixes_)) {
        if (upper.startsWith(prefix)) {
            r.text += "\r\n" + done(session.language, upper.section(':', 0, 0));
            return r;
        }
    }

    static const QRegularExpression form("^([A-Z]+)-([A-Z0-9]+)\\s*(?::(.*))?$");
    // Verb and object are matched in the upper-case text, while the parameters are cut from the
    // original so that names keep their case. EINR-QTLN:RUFNU=500,NAME="Lab"; gives EINR, QTLN and
    // the text after the colon without the semicolon.
    const QRegularExpressionMatch m = form.match(upper.endsWith(';') ? upper.chopped(1) : upper);
    auto words = [this](const QString& key) { return Format("Verbs", key).split(','); };
    QString lang = session.language;
    if (!m.hasMatch()) {
        r.text += "\r\n" + Format(lang, "Syntax");
        return r;
    }
    const QString verb = m.captured(1), object = m.captured(2);
    QString params = trimmed.mid(trimmed.indexOf(':') + 1);
    if (!upper.contains(':')) params.clear();
    if (params.endsWith(';')) params.chop(1);

    const QString pbxLang = language_ == PbxLanguage::German    ? QString("Deutsch")
                            : language_ == PbxLanguage::English ? QString("English")
                                                                : QString();
    if (object == "FUNCT") {
        // The function query is the same in both languages: the PBX answers in its own.
        lang = !pbxLang.isEmpty() ? pbxLang : nodeLanguage() == "ENGLISH" ? "English" : "Deutsch";
    } else if (words("German").contains(verb)) {
        lang = "Deutsch";
    } else if (words("English").contains(verb)) {
        lang = "English";
    } else if (!words("Both").contains(verb)) {
        r.text += "\r\n" + Format(lang, "Syntax") + "\r\n" + notDone(lang, object);
        return r;
    } else if (!pbxLang.isEmpty()) {
        lang = pbxLang; // a verb of both languages is answered in the PBX's
    }
    // Kept for the following lines, even when this command is refused below. Syntax errors,
    // accepted prefixes and parameter answers are given in the language stored here.
    session.language = lang;
    // A PBX set to one language refuses verbs of the other in its own language. Verbs common to
    // both were already turned to the PBX's language above and pass.
    if ((language_ == PbxLanguage::German && lang == "English") ||
        (language_ == PbxLanguage::English && lang == "Deutsch")) {
        const QString pbxLang = language_ == PbxLanguage::German ? "Deutsch" : "English";
        r.text += "\r\n" + Format(pbxLang, "WrongLanguage").arg(verb + "-" + object);
        return r;
    }
    // The Accepted section lists for each object the verbs it takes. An object without an entry
    // has an empty list and is refused like a wrong verb.
    if (!Format("Accepted", object).split(',').contains(verb)) {
        r.text += "\r\n" + Format(lang, "Syntax") + "\r\n" + notDone(lang, object);
        return r;
    }
    // An override returns before the handler runs, so the command leaves the node, subscribers and
    // containers unchanged.
    for (auto it = overrides_.cbegin(); it != overrides_.cend(); ++it) {
        if (upper.startsWith(it.key())) {
            r.text += "\r\n" + Format(lang, it.value());
            return r;
        }
    }

    Reply body;
    const bool display = verb == "ABFR" || verb == "ABFRAGEN" || verb == "DISP" || verb == "DISPLAY";
    if (object == "ZIEL") {
        body = destination(verb, params, lang);
    } else if (object == "BRQB") {
        body = container(verb, object, params, lang);
    } else if (object == "DBC" && verb == "REG") {
        body.text =
            QString("EXEC-DBC:\"%1\",%2;").arg(systemType_).arg(systemValue_) + "\r\n" + done(lang, object);
    } else if (object == "QTLN") {
        body = subscriber(verb, params, lang);
    } else if (object == "QBRQ") {
        body = board(verb, params, lang);
    } else if (object == "QVV") {
        body = extensionLink(verb, params, lang);
    } else if (display && (object == "FUNCT" || object == "APS" || object == "BCSU" || object == "ZAND")) {
        body.text = queryAnswer(object, params, lang);
    } else if (object == "UPLO2") {
        // Numbers the upload commands across sessions, so uploadAt picks one of them. The number
        // is kept in the session because an answer to a parameter question continues the same
        // upload and must meet the same fault.
        session.uploadIndex = ++uploadCommands_;
        const bool faulty = faults_.uploadAt == session.uploadIndex;
        if (faulty && faults_.upload == UploadFault::Refused) {
            r.text += "\r\n" + notDone(lang, object);
            return r;
        }
        if (faulty && faults_.upload == UploadFault::NotPossible) {
            r.text += "\r\n" + Format(lang, "NotAllowed").arg("UPLO2") + "\r\n" + notDone(lang, object);
            return r;
        }
        // The version tag is the last parameter. upload writes its own echo and is returned as it
        // is, without the echo collected in r.
        return upload(line, Unquote(params.section(',', -1)).toUpper(), session);
    } else if (object == "ZANDE") {
        body.text = systemData(lang);
    } else if (object == "SA" && (verb == "ABFRAGEN" || verb == "DISP")) {
        body.text = huntGroupDisplay(params, lang);
    } else if (object == "UCSU" && verb == "REG") {
        body.text = shelfRegen(lang);
    } else if (object == "KNDEF" && verb == "REG") {
        body.text = virtualNodeRegen(lang);
    } else if (verb == "REG" && QStringList{"NAVAR", "SA", "AUN", "CHESE"}.contains(object)) {
        body.text = groupRegen(object, params, lang);
    } else {
        body.text = done(lang, object);
    }
    r.text += "\r\n" + body.text;
    r.askParameter = body.askParameter;
    return r;
}

PbxSimulator::Reply PbxSimulator::destination(const QString& verb, const QString& params,
                                              const QString& sessionLang) {
    Reply r;
    const QStringList p = params.split(',');
    // The key word tells the language of verbs that are the same in both.
    const QString word = p.value(0).trimmed().toUpper();
    const QString lang = word == "NAME" ? QString("English")
                         : word == "NA" ? QString("Deutsch")
                                        : sessionLang;
    if (verb == "REG") {
        QStringList lines;
        // Either "number[,key]" or "prefix,suffix,key" (the forms the regenerate polls use); key 0 of the
        // latter asks for the whole entry.
        QString numbers = p.value(1).trimmed();
        QString keyFilter = p.size() > 2 ? Unquote(p[2]) : QString();
        // NA,500,07,1 has four parts and a suffix of two characters, so number 50007 is asked for
        // its key 1. With three parts, as in NA,500,1, the third is the key, and an empty filter
        // prints all keys.
        if (p.size() > 3 && p[2].trimmed().size() == 2) {
            numbers += p[2].trimmed();
            keyFilter = Unquote(p[3]);
            if (keyFilter == "0") keyFilter.clear();
        }
        for (const QString& number : ExpandNumbers(numbers)) {
            lines << nameKeyLines(number, keyFilter, lang);
            if (!destinations_.contains(number)) continue;
            auto script = scripts_.find(number);
            if (script != scripts_.end()) ++script->queries;
            // A copy, so the scripted value replaces key 1 in this answer while the stored one
            // stays as written.
            QMap<QString, QString> entries = destinations_.value(number);
            if (script != scripts_.end() && entries.contains("1"))
                entries["1"] = script->queries > script->after ? script->outcome : QString("1");
            // Keys are strings, and sorting them as text would put 10 before 2, so they are
            // ordered by number.
            QStringList keys = entries.keys();
            std::sort(keys.begin(), keys.end(),
                      [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
            for (const QString& key : keys) {
                if (!keyFilter.isEmpty() && key != keyFilter) continue;
                lines << Format(lang, "Destination").arg(number, key, entries.value(key));
            }
        }
        lines << Format(lang, "Regenerated");
        r.text = lines.join("\r\n");
        return r;
    }
    if (verb == "LOES" || verb == "DEL") {
        destinations_.remove(p.value(1).trimmed());
        r.text = done(lang, "ZIEL");
        return r;
    }
    if (p.size() < 4) {
        r.text = Format(lang, "Syntax") + "\r\n" + notDone(lang, "ZIEL");
        return r;
    }
    const QString number = p[1].trimmed(), key = p[2].trimmed();
    // Setting a key creates the number if needed. Writing key 1 also restarts the query count
    // below, so a script given before the command starts afresh with it.
    destinations_[number][key] = Unquote(p[3]);
    if (key == "1") {
        // A new synchronisation starts: unscripted numbers turn positive at the first query; the entry that
        // reports trace data (suffix 07) says so with 0.
        if (!scripts_.contains(number)) {
            scripts_[number] = SyncScript();
            if (number.endsWith("07")) scripts_[number].outcome = "0";
        }
        scripts_[number].queries = 0;
    }
    r.text = done(lang, "ZIEL");
    return r;
}

// Set-up and change store the given fields, a change of number moves the entry, deletion removes it. A
// change of a subscriber the simulator has not seen stores it as well: single commands are sent alone.
PbxSimulator::Reply PbxSimulator::subscriber(const QString& verb, const QString& params,
                                             const QString& lang) {
    Reply r;
    QMap<QString, QString> fields = GermanKeyParams(params);
    const QString number = fields.value("RUFNU");
    if (number.isEmpty()) {
        r.text = Format(lang, "NotAllowed").arg(lang == "English" ? "STNO" : "RUFNU") + "\r\n" +
                 notDone(lang, "QTLN");
        return r;
    }
    const bool registration = fields.value("TYP").compare("REG", Qt::CaseInsensitive) == 0;
    if (verb == "LOES" || verb == "DEL") {
        subscribers_.remove(number);
        // The node holds the registration number apart from the subscriber list, so deletion,
        // set-up and renumbering have to keep both in step.
        if (registration && node_.registrationNumber == number) node_.registrationNumber.clear();
    } else {
        if (registration) node_.registrationNumber = fields.value("NEURUFNU", number);
        // take removes the entry under its old number, so a renumbered one does not stay behind.
        // Changing 500 with NEURUFNU=600 merges the given fields, sets RUFNU to 600 and files the
        // entry there. An unknown number starts from an empty entry.
        QMap<QString, QString> entry = subscribers_.take(number);
        const QString target = fields.take("NEURUFNU");
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            entry[it.key()] = it.value();
        if (!target.isEmpty()) entry["RUFNU"] = target;
        subscribers_[entry.value("RUFNU")] = entry;
    }
    r.text = done(lang, "QTLN");
    return r;
}

PbxSimulator::Reply PbxSimulator::container(const QString& verb, const QString& object, const QString& params,
                                            const QString& lang) {
    // Brings the positional and the keyword form, in either language, to one set of German keys
    // and then regenerates, executes, writes or displays. Whether the first parameter has an
    // equals sign decides the form.
    Reply r;
    QMap<QString, QString> kv;
    const QStringList p = params.split(',');
    const bool positional = !p.isEmpty() && !p[0].contains('=');
    const bool write = verb == "AEND" || verb == "AENDERN" || verb == "CHA" || verb == "CHANGE";
    if (positional) {
        kv["CTYP"] = p.value(0).trimmed().toUpper();
        kv["TYP"] = p.value(1).trimmed().toUpper();
        const bool global = kv["CTYP"] == "GAC";
        if (write) {
            // The form regenerated writes come in: type, DATEN, transfer, [LTU, slot,] position, HEX, data
            const int at = global ? 3 : 5;
            if (!global) {
                kv["LTU"] = p.value(3).trimmed();
                kv["EBT"] = p.value(4).trimmed();
            }
            kv["POS"] = p.value(at).trimmed();
            kv["KMDARY"] = p.value(at + 2).trimmed();
        } else if (global) {
            // GAC, DATEN/DATA, position, length
            kv["POS"] = p.value(2).trimmed();
            kv["LAENGE"] = p.value(3).trimmed();
        } else {
            // type, DATEN/DATA, LTU, slot, position, length
            kv["LTU"] = p.value(2).trimmed();
            kv["EBT"] = p.value(3).trimmed();
            kv["POS"] = p.value(4).trimmed();
            kv["LAENGE"] = p.value(5).trimmed();
        }
    } else {
        for (const QString& item : p) {
            const QString k = item.section('=', 0, 0).trimmed().toUpper();
            const QString v = item.section('=', 1).trimmed();
            const QString canon = k == "CTYPE"    ? "CTYP"
                                  : k == "TYPE"   ? "TYP"
                                  : k == "SLOT"   ? "EBT"
                                  : k == "CMDARY" ? "KMDARY"
                                  : k == "LENGTH" ? "LAENGE"
                                  : k == "FILLEN" ? "FUELLNG"
                                                  : k;
            kv[canon] = v;
        }
    }
    const QString type = kv.value("CTYP").toUpper();
    const QString typ = kv.value("TYP").toUpper();
    // A missing or unreadable number becomes -1. As a part of a key that means not applicable, as
    // a display filter it means any, and as a write position it is refused.
    auto number = [&kv](const char* key) {
        bool ok = false;
        const int n = kv.value(key).toInt(&ok);
        return ok ? n : -1;
    };
    const int ltu = number("LTU"), slot = number("EBT"), port = number("PORT");
    const int fill = fillLength_.value(type, 0);

    if (verb == "REGEN") {
        r.text = regenerate(type, typ == "DATA" ? "English" : "Deutsch", ltu, slot, number("POS"),
                            number("LAENGE"));
        return r;
    }
    if (verb == "EXEC") {
        r.text = done(lang, object);
        return r;
    }
    if (write && (typ == "FUELLNG" || typ == "FILLEN")) {
        fillLength_[type] = number("FUELLNG");
        r.text = done(lang, object);
        return r;
    }
    if (write) {
        QByteArray data;
        // An item may have at most two characters and must read as a hex number. The bytes are
        // collected first and stored after the checks, so a refused write changes nothing.
        for (const QString& byte : kv.value("KMDARY").split('-', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int b = byte.toInt(&ok, 16);
            if (!ok || b < 0 || b > 255 || byte.size() > 2) {
                r.text = Format(lang, "NotAllowed").arg("KMDARY") + "\r\n" + notDone(lang, object);
                return r;
            }
            data.append(char(b));
        }
        const int pos = number("POS");
        // A type without a fill length cannot be written, and the last byte must lie inside the
        // length: with a length of 95, 24 bytes at position 71 just fit, and at 72 they do not.
        if (fill == 0 || pos < 0 || pos + data.size() > fill) {
            r.text = Format(lang, "Range") + "\r\n" + notDone(lang, object);
            return r;
        }
        QByteArray& c = containers_[ContainerKey(type, ltu, slot, port)];
        if (c.size() < fill) c.append(QByteArray(fill - c.size(), char(0xFF)));
        c.replace(pos, data.size(), data);
        if (type == "CDAC" && pos == 71 && data.size() == 24) portStateWrite(ltu, slot, data, c);
        r.text = done(lang, object);
        return r;
    }
    // Display.
    QStringList lines;
    if (typ == "FUELLNG" || typ == "FILLEN") {
        lines << Format("FillLengthAnswer", lang).arg(fill) << Format(lang, "DisplayDone");
        r.text = lines.join("\r\n");
        return r;
    }
    // Every stored container the filter names; a board that was never written shows its empty container.
    QStringList keys;
    // A filter of -1 matches anything, so naming only the LTU shows the stored containers of its
    // boards and ports.
    for (const QString& k : containers_.keys()) {
        const QStringList f = k.split('|');
        if (f[0] == type && (ltu < 0 || f[1].toInt() == ltu) && (slot < 0 || f[2].toInt() == slot) &&
            (port < 0 || f[3].toInt() == port))
            keys << k;
    }
    // An empty container needs a definite address: GAC has just one, a board container needs its
    // LTU, and a port container its port as well. Otherwise the answer has no table.
    if (keys.isEmpty() && (type == "GAC" || (ltu >= 0 && (port >= 0 || !IsPortContainer(type)))))
        keys << ContainerKey(type, ltu, slot, port);
    const int from = qMax(0, number("POS"));
    const int length = number("LAENGE") > 0 ? number("LAENGE") : fill - from;
    // The dynamic base-station data tell their fill length first: the reader takes the counters by it.
    if (type == "BSDC") lines << Format("FillLengthAnswer", lang).arg(fill);
    for (const QString& k : keys) {
        if (withheld_.contains(k)) continue;
        const QStringList f = k.split('|');
        QByteArray c = containers_.value(k);
        // c is a copy, so showing a container does not create or lengthen the stored one.
        if (c.size() < fill) c.append(QByteArray(fill - c.size(), char(0xFF)));
        if (type != "GAC") {
            lines << (IsPortContainer(type) ? Format(lang, "ContainerHeaderPort").arg(f[1], f[2], f[3])
                                            : Format(lang, "ContainerHeader").arg(f[1], f[2]));
        }
        lines << Format(lang, "ContainerBorder") << Format(lang, "ContainerHeading")
              << Format(lang, "ContainerBorder");
        const QByteArray part = c.mid(from, length);
        // Rows start at the requested position and not at a multiple of 16: from 71, 24 bytes give
        // rows labelled 0071 and 0087. The padding to 47 characters, 16 times two digits and 15
        // blanks, keeps a short last row in its column.
        for (int i = 0; i < part.size(); i += 16) {
            QStringList bytes;
            for (const char b : part.mid(i, 16))
                bytes << QString("%1").arg(quint8(b), 2, 16, QChar('0')).toUpper();
            lines << Format(lang, "ContainerRow")
                         .arg(QString::number(from + i).rightJustified(4, '0'),
                              bytes.join(' ').leftJustified(47));
        }
        lines << Format(lang, "ContainerBorder");
    }
    lines << Format(lang, "DisplayDone");
    r.text = lines.join("\r\n");
    return r;
}

// A container range printed as the write command that would set it again: the command's parameters on the
// first line, sixteen bytes a line, the ";" on a line of its own. The global container's records leave out
// their unset ("FF") tail, and a record that holds nothing is not printed.
QString PbxSimulator::regenerate(const QString& type, const QString& lang, int ltu, int slot, int pos,
                                 int length) const {
    QStringList lines;
    const bool global = type == "GAC";
    const int fill = fillLength_.value(type, 0);
    // The global container is stored with -1 in each place, whatever LTU and slot the command
    // named.
    QByteArray c = containers_.value(ContainerKey(type, global ? -1 : ltu, global ? -1 : slot, -1));
    if (c.size() < fill) c.append(QByteArray(fill - c.size(), char(0xFF)));
    QByteArray part = pos >= 0 && length > 0 ? c.mid(pos, length) : QByteArray();
    if (global)
        while (part.endsWith(char(0xFF)))
            part.chop(1);
    if (!part.isEmpty()) {
        const bool german = lang == "Deutsch";
        QString head =
            (german ? "AEND-BRQB:" : "CHANGE-BRQB:") + type + (german ? ",DATEN,NEIN," : ",DATA,NO,");
        if (!global) head += QString("%1,%2,").arg(ltu).arg(slot);
        lines << head + QString("%1,HEX,").arg(pos);
        for (int i = 0; i < part.size(); i += 16) {
            QStringList bytes;
            for (const char b : part.mid(i, 16))
                bytes << QString("%1").arg(quint8(b), 2, 16, QChar('0')).toUpper();
            // A hyphen at the end of the line shows that the data go on: 20 bytes print as 16 with
            // a trailing hyphen and 4 without.
            lines << bytes.join('-') + (i + 16 < part.size() ? "-" : "");
        }
        lines << ";";
    }
    lines << Format(lang, "Regenerated");
    return lines.join("\r\n");
}

// The read-back command: the records of its kind from the node, or the parameter question for a version tag
// the PBX does not know.
PbxSimulator::Reply PbxSimulator::upload(const QString& line, const QString& tag, SessionState& session) {
    Reply r;
    const QString lang = session.language;
    // A parameter answer is echoed as typed; a command line as well.
    r.text = session.pendingCommand.isEmpty() ? line : tag;
    const QStringList known =
        uploadVersions_.isEmpty() ? Format("Uplo2", "Versions").split(',') : uploadVersions_;
    if (!known.contains(tag.toUpper())) {
        // The first rejected tag stores the whole command, and further wrong answers keep it, so
        // the next line leads here again until a known tag comes.
        session.pendingCommand = session.pendingCommand.isEmpty() ? line : session.pendingCommand;
        r.text +=
            "\r\n" + Format(lang, "ParameterRejected").arg("DMSVER", tag) + "\r\n" + notDone(lang, "UPLO2");
        r.askParameter = "DMSVER";
        return r;
    }
    // The copy has to be taken before the clear: for a parameter answer, line refers to
    // pendingCommand itself and would be emptied too.
    const QString command = session.pendingCommand.isEmpty() ? line : session.pendingCommand;
    session.pendingCommand.clear();
    const QString params = command.mid(command.indexOf(':') + 1);
    const QStringList p = params.split(',');
    QStringList records = uploadRecords(p.value(0).trimmed().toUpper(), tag.toUpper());
    if (p.value(0).trimmed().compare("QMXBOARD", Qt::CaseInsensitive) == 0 &&
        !p.value(3).trimmed().isEmpty()) {
        // One board: only its record.
        const QString head =
            "*CI" + p.value(1).trimmed() + ',' + p.value(2).trimmed() + ',' + p.value(3).trimmed() + ',';
        QStringList one;
        bool inside = false;
        // A board's *CN lines do not name their board, so each one follows the decision made at
        // the last *CI line. The comma closing head keeps slot 1 from matching slot 10.
        for (const QString& rec : std::as_const(records)) {
            if (rec.startsWith("*CI")) inside = rec.startsWith(head);
            if (inside) one << rec;
        }
        records = one;
    }
    const bool faulty = faults_.uploadAt == session.uploadIndex && !records.isEmpty();
    // The fault strikes in the middle: of 5 records, the one with index 2. faulty requires that
    // there are records, so the index is valid.
    const qsizetype middle = records.size() / 2;
    switch (faulty ? faults_.upload : UploadFault::None) {
    case UploadFault::CutRecord:
        // The answer breaks off inside a record: nothing after it, no completion text.
        records = records.mid(0, middle) << records[middle].left(records[middle].size() / 2);
        r.text += "\r\n" + records.join("\r\n");
        return r;
    case UploadFault::Malformed:
        records[middle] = records[middle].chopped(1) + ",\"";
        break;
    case UploadFault::UnknownMarker:
        records.insert(middle, "*XQ1,2,3;");
        break;
    case UploadFault::ErrorLine:
        records.insert(middle, Format(lang, "UploadError"));
        break;
    default:
        break;
    }
    if (!records.isEmpty()) r.text += "\r\n" + records.join("\r\n");
    r.text += "\r\n" + done(lang, "UPLO2");
    return r;
}

// The subscribers, the registration subscriber among them even when only the node names it.
QList<QMap<QString, QString>> PbxSimulator::nodeSubscribers() const {
    QList<QMap<QString, QString>> list = subscribers_.values();
    if (!node_.registrationNumber.isEmpty() && !subscribers_.contains(node_.registrationNumber))
        list << QMap<QString, QString>{{"RUFNU", node_.registrationNumber}, {"TYP", "REG"}};
    return list;
}

// Builds the records from the node, the subscribers and, where commands wrote them, the
// containers. An unknown kind gives no records, and the answer is then the completion text alone.
QStringList PbxSimulator::uploadRecords(const QString& kind, const QString& tag) const {
    QStringList records;
    if (kind == "QMXBOARD") return boardRecords(tag);
    if (kind == "EMC") {
        for (int i = 0; i < 5; ++i)
            records << Record("*EM",
                              {QString::number(i + 1), "0", "0", "0", QString::number(node_.emc.value(i))});
        // A global container the set-up commands wrote holds the codes at bytes 12 .. 16.
        const QByteArray gac = containers_.value(ContainerKey("GAC", -1, -1, -1));
        if (gac.size() >= 17 && quint8(gac[12]) != 0xFF) {
            records.clear();
            for (int i = 0; i < 5; ++i)
                records << Record(
                    "*EM", {QString::number(i + 1), "0", "0", "0", QString::number(quint8(gac[12 + i]))});
        }
        return records;
    }
    if (kind == "PORT") return portRecords();
    const bool german = nodeLanguage() != "ENGLISH";
    if (kind == "NAME") {
        for (const SimBaseStation& bs : node_.baseStations) {
            // A base station whose board is not in the node has no prefix to build its number from
            // and is left out. The number is the prefix and two digits: ports 0 to 15 as they are,
            // 16 to 23 as 88 to 95, so port 17 under prefix 500 is 50089.
            const SimBoard* b = boardNumbered(bs.board);
            if (b && !bs.name.isEmpty())
                records << Record(
                    "*FD",
                    {b->prefix +
                         QString::number(bs.port < 16 ? bs.port : 88 + bs.port - 16).rightJustified(2, '0'),
                     QuotedName(bs.name), "0"});
        }
        for (const QMap<QString, QString>& s : nodeSubscribers()) {
            QString name = s.value("NAME");
            if (s.value("RUFNU") == node_.registrationNumber && name.isEmpty())
                name = german ? "REGISTRIERTEILNEHMER" : "REGISTRATION NUMBER";
            if (!name.isEmpty()) records << Record("*FD", {s.value("RUFNU"), QuotedName(name), "0"});
        }
        return records;
    }
    if (kind == "PIN") {
        for (const QMap<QString, QString>& s : subscribers_) {
            QString pin = s.value("PIN");
            if (pin.isEmpty()) {
                // The handset's PIN as its access container holds it (one digit per byte).
                const QByteArray ppac = containers_.value(ContainerKey(
                    "PPAC", s.value("LTU").toInt(), s.value("EBT").toInt(), s.value("PORT").toInt()));
                // Reads digits up to the first byte above 9, at most eight: 01 02 03 04 FF gives
                // 1234. An absent container gives no digits, and the subscriber then has no
                // record.
                for (int i = 0; i < qMin(8, int(ppac.size())) && quint8(ppac[i]) <= 9; ++i)
                    pin += QChar('0' + ppac[i]);
            }
            if (!pin.isEmpty())
                records << Record("*PE",
                                  {s.value("RUFNU"), QString::number(node_.pinKind), '"' + pin + '"', "0"});
        }
        return records;
    }
    return records;
}

// One "*CI" line per board and its "*CN" lines: node numbers, the registration line, the extension-prefix
// table and the closing fields. The extended layout (tags V600 and V365) covers boards up to 511; "V362" adds
// one line with the closing fields.
QStringList PbxSimulator::boardRecords(const QString& tag) const {
    const bool extended = tag == "V600" || tag == "V365";
    const int g = extended ? 29 : 8, d = extended ? 6 : 0, v = extended ? 52 : 13, o = extended ? -6 : 0;
    QMap<int, QString> nodeIds, extPrefixes;
    for (auto it = node_.otherNodeIds.cbegin(); it != node_.otherNodeIds.cend(); ++it)
        nodeIds[it.key()] = QString::number(it.value());
    for (const SimBoard& b : node_.boards) {
        // Node numbers are indexed by board number, since the records of each board repeat the
        // full table. The node's own boards are entered second and win over an entry of
        // otherNodeIds with the same number.
        nodeIds[boardNumberOf(b)] = QString::number(nodeIdOf(b));
        extPrefixes[boardNumberOf(b)] = b.extPrefix.isEmpty() ? QString("*") : b.extPrefix;
    }
    QString dectId = node_.dectId;
    const QByteArray gac = containers_.value(ContainerKey("GAC", -1, -1, -1));
    // Bytes 2 to 11 of the global container, once written, replace the node's value, one digit per
    // byte up to the first above 9.
    if (gac.size() >= 12 && quint8(gac[2]) != 0xFF) {
        dectId.clear();
        for (int i = 2; i < 12 && quint8(gac[i]) <= 9; ++i)
            dectId += QChar('0' + gac[i]);
    }
    QStringList records;
    for (const SimBoard& b : node_.boards) {
        // Without a set number, types 0 to 3 have 152 ports and the others 216. The records give
        // the highest port number, 151 or 215.
        const int ports = b.ports > 0 ? b.ports : b.type < 4 ? 152 : 216;
        records << Record("*CI", {QString::number(b.ltg), QString::number(b.ltu), QString::number(b.slot),
                                  QString::number(b.type + 1), "0", QString::number(boardNumberOf(b)), dectId,
                                  node_.extNumber, node_.extTimer, node_.storeCall, node_.softKey,
                                  node_.encrypt, "0"});
        for (int line = 0; line < g; ++line) {
            QStringList fields;
            for (int f = 0; f < 18; ++f)
                fields << nodeIds.value(line * 18 + f, "*");
            records << Record("*CN", fields);
        }
        for (int line = 1; line < g; ++line)
            records << Record("*CN", Zeros(17));
        records << Record("*CN", Zeros(d + 2) << b.deregNumber << node_.registrationNumber);
        for (int line = 0; line < v; ++line) {
            QStringList fields;
            for (int e = 0; e < 10; ++e)
                fields << extPrefixes.value(line * 10 + e, "*");
            fields << Zeros(7);
            if (line == v - 1) {
                // The closing fields overwrite places of the last prefix line: 10 and 12 in the
                // short layout, which lie among the seven zeros, 4 and 6 in the extended one,
                // where they would belong to boards 514 and 516, beyond 511.
                fields[o + 10] = node_.qdcl;
                fields[o + 12] = QString::number(ports - 1);
            }
            records << Record("*CN", fields);
        }
        if (tag == "V362") {
            QStringList fields = Zeros(17);
            fields[2] = node_.qdcl;
            fields[4] = QString::number(ports - 1);
            records << Record("*CN", fields);
        }
    }
    return records;
}

// Port records: base stations (ports 0..23), extension links (24..87) and subscribers (88..215) of every
// board, then the subscribers without a port. The layout follows the PBX's version.
QStringList PbxSimulator::portRecords() const {
    const int version = node_.version;
    const int lnFields = version <= 8 ? 19 : 28;
    // The four LCOS values stand at different places of the *LN record by version, in the order
    // LCOSS1, LCOSS2, LCOSD1, LCOSD2. The highest index, 24, needs the 28 fields used from version
    // 9.
    const QList<int> lcosAt = version <= 5   ? QList<int>{3, 4, 14, 15}
                              : version <= 8 ? QList<int>{4, 5, 15, 16}
                                             : QList<int>{12, 13, 23, 24};
    // *LI: number, location, port, then the subscriber's data; the kind code last (up to version 8) or
    // at the start of the *LN line (from 9).
    auto li = [&](const QString& number, const QStringList& where, const QString& port,
                  const QMap<QString, QString>& s, const QString& kind) {
        QStringList f{number};
        f << where << port << "0" << s.value("WABE", "0") << s.value("VBZ", "0") << s.value("COS1", "1")
          << s.value("COS2", "1") << "0" << s.value("TAPRO", "0") << "1"
          << "0" << s.value("RNGI", "0") << s.value("SECR_PHONE", "1");
        if (version <= 8) f << kind;
        return Record("*LI", f);
    };
    auto ln = [&](const QMap<QString, QString>& s, const QString& kind) {
        // The record is filled with zeros and then set by index, so places without a value read 0.
        // The first field is the name up to version 5, 0 up to 8 and the kind from 9.
        QStringList f = Zeros(lnFields);
        f[0] = version <= 5 ? QuotedName(s.value("NAME")) : version <= 8 ? QString("0") : kind;
        const char* const keys[] = {"LCOSS1", "LCOSS2", "LCOSD1", "LCOSD2"};
        for (int i = 0; i < 4; ++i)
            f[lcosAt[i]] = s.value(keys[i], "1");
        return Record("*LN", f);
    };
    QStringList records;
    auto subscriber = [&](const QMap<QString, QString>& s, const QStringList& where, const QString& kind) {
        // A subscriber is four records. The last names its master and flags it with 1; one without
        // a master names itself with 0.
        const QString number = s.value("RUFNU");
        const QString master = s.value("MRUFNU");
        records << li(number, where, s.value("PORT"), s, kind) << ln(s, kind) << Record("*LN", Zeros(3))
                << Record("*LN",
                          {"0", master.isEmpty() ? number : master, "0", master.isEmpty() ? "0" : "1"});
    };
    for (const SimBoard& b : node_.boards) {
        const int number = boardNumberOf(b);
        const QStringList where{QString::number(b.ltg), QString::number(b.ltu), QString::number(b.slot)};
        // The map sorts the stations by port and merges both sources: those of the node, with
        // names, and ports whose BSAC container was written, with an empty name.
        QMap<int, QString> stations; // port -> name
        for (const SimBaseStation& bs : node_.baseStations)
            if (bs.board == number) stations[bs.port] = bs.name;
        for (int port = 0; port < 24; ++port) {
            const QByteArray bsac = containers_.value(ContainerKey("BSAC", b.ltu, b.slot, port));
            if (!bsac.isEmpty() && quint8(bsac[0]) != 0xFF && !stations.contains(port))
                stations[port] = QString();
        }
        for (auto it = stations.cbegin(); it != stations.cend(); ++it) {
            const int port = it.key();
            const QString call =
                b.prefix + QString::number(port < 16 ? port : 88 + port - 16).rightJustified(2, '0');
            const QMap<QString, QString> s{{"NAME", it.value()}};
            records << li(call, where, QString::number(port < 16 ? port : port - 16), s, "0") << ln(s, "0");
            records << Record("*LN", Zeros(3));
            if (version < 9) records << Record("*LN", Zeros(3));
        }
        for (const SimExtensionLink& link : node_.extensionLinks) {
            if (link.board != number) continue;
            const QString call = link.number.isEmpty() ? b.prefix + QString::number(link.port) : link.number;
            const QMap<QString, QString> s{{"COS1", link.cos}};
            records << li(call, where, QString::number(link.port), s, "0") << ln(s, "0");
        }
        for (const QMap<QString, QString>& s : subscribers_)
            if (s.value("LTU").toInt() == b.ltu && s.value("EBT").toInt() == b.slot &&
                !s.value("PORT").isEmpty())
                subscriber(s, where, "0");
    }
    for (const QMap<QString, QString>& s : nodeSubscribers()) {
        // Subscribers with a port are left to the board loop above. The registration subscriber is
        // printed here in any case, without its port and with kind 29.
        if (!s.value("PORT").isEmpty() && s.value("RUFNU") != node_.registrationNumber) continue;
        QMap<QString, QString> withoutPort = s;
        withoutPort.remove("PORT");
        subscriber(withoutPort, {"", "", ""}, s.value("RUFNU") == node_.registrationNumber ? "29" : "0");
    }
    return records;
}

// The answers of the function, part-number, loadware and board-table queries.
QString PbxSimulator::queryAnswer(const QString& object, const QString& params, const QString& lang) const {
    QStringList lines;
    if (object == "FUNCT") {
        lines << Format(lang, "FunctionHeading") << "(LANG   ) = ENGLISH"
              << "(SLANG  ) = " + nodeLanguage();
    } else if (object == "APS") {
        lines << Format(lang, "PartNumber").arg(partNumber());
    } else if (object == "ZAND") {
        if (!params.trimmed().toUpper().startsWith("LOADWARE")) return done(lang, object);
        lines << Format(lang, "LoadwareHeading");
        for (const QString& lw : node_.loadware)
            lines << "   " + lw;
    } else if (object == "BCSU") {
        lines << boardTable(lang);
    }
    lines << done(lang, object);
    return lines.join("\r\n");
}

// The board table: boards of distributed shelves under a heading with the IP address and the location at
// the "LTG" column, then each shelf of the main node under its "LTG n LTU m" line with the slot in the first
// four columns. The state stands in one column throughout; two lines with the MAC address follow the boards
// that report one.
QStringList PbxSimulator::boardTable(const QString& lang) const {
    const bool german = lang == "Deutsch";
    auto columns = [](const QString& left, const QString& type, const QString& part, const QString& state) {
        // The widths 24, 10 and 14 put the state at column 48 in each row. The left part of a
        // distributed board is 16 for the address, then 1, a blank, 2, a blank and 3, which is
        // again 24.
        return left.leftJustified(24) + type.leftJustified(10) + part.leftJustified(14) + state;
    };
    QStringList lines;
    QList<const SimBoard*> distributed;
    // The pair as key sorts the shelves by LTG and then LTU. The lists hold pointers into
    // node_.boards, valid because nothing changes that list while the table is built.
    QMap<QPair<int, int>, QList<const SimBoard*>> shelves;
    for (const SimBoard& b : node_.boards) {
        if (!b.ipAddress.isEmpty())
            distributed << &b;
        else
            shelves[{b.ltg, b.ltu}] << &b;
    }
    auto board = [&](const QString& left, const SimBoard& b) {
        lines << columns(left, BoardTableType(b.type), BoardPart(b.type), b.state);
        if (b.type == 6 || b.type == 8) {
            lines << QString("    HW : 1");
            lines << (german ? "    MAC ADRESSE : " : "    MAC ADDRESS: ") + b.mac;
        }
    };
    if (!distributed.isEmpty()) {
        lines << columns(german ? "IP-ADRESSE      LTG" : "IP ADDRESS      LTG",
                         german ? "BAUGRUPPE" : "BOARD", german ? "SACHNUMMER" : "PART NO.",
                         german ? "ZUSTAND" : "STATE");
        for (const SimBoard* b : std::as_const(distributed))
            board(b->ipAddress.leftJustified(16) + QString::number(b->ltg).left(1) + ' ' +
                      QString::number(b->ltu).leftJustified(2) + ' ' +
                      QString::number(b->slot).rightJustified(3),
                  *b);
    }
    for (auto it = shelves.cbegin(); it != shelves.cend(); ++it) {
        lines << "LTG " + QString::number(it.key().first).leftJustified(3) + "LTU " +
                     QString::number(it.key().second);
        lines << columns(german ? " EBT" : "SLOT", german ? "BAUGRUPPE" : "BOARD",
                         german ? "SACHNUMMER" : "PART NO.", german ? "ZUSTAND" : "STATE");
        for (const SimBoard* b : it.value())
            board(QString::number(b->slot).rightJustified(4), *b);
    }
    return lines;
}

QString PbxSimulator::nodeLanguage() const {
    if (!node_.language.isEmpty()) return node_.language.toUpper();
    return language_ == PbxLanguage::English ? "ENGLISH" : "GERMAN";
}

QString PbxSimulator::partNumber() const {
    if (!node_.partNumber.isEmpty()) return node_.partNumber;
    return "P30252-B" +
           (node_.qmxVersion == 5 ? OlderReleaseDigits(node_.version) : VersionDigits(node_.version)) +
           "-X100";
}

// Returns a pointer into node_.boards, which must not be used once a board has been added or
// removed.
SimBoard* PbxSimulator::boardAt(int ltu, int slot) {
    for (SimBoard& b : node_.boards)
        if (b.ltu == ltu && b.slot == slot) return &b;
    return nullptr;
}

const SimBoard* PbxSimulator::boardNumbered(int number) const {
    for (const SimBoard& b : node_.boards)
        if (boardNumberOf(b) == number) return &b;
    return nullptr;
}

// A board set up by commands takes its number and node from its access container (bytes 2..3 and 4..5).
int PbxSimulator::boardNumberOf(const SimBoard& b) const {
    // A number above 0 in the board itself wins. Otherwise the container holds it with the high
    // byte first: 01 02 gives 258. Without a written container the result is 0, which stands for
    // no number yet.
    if (b.number > 0) return b.number;
    const QByteArray c = containers_.value(ContainerKey("CDAC", b.ltu, b.slot, -1));
    return c.size() >= 4 && quint8(c[2]) != 0xFF ? quint8(c[2]) * 256 + quint8(c[3]) : 0;
}

int PbxSimulator::nodeIdOf(const SimBoard& b) const {
    if (b.number > 0) return b.nodeId;
    const QByteArray c = containers_.value(ContainerKey("CDAC", b.ltu, b.slot, -1));
    return c.size() >= 6 && quint8(c[4]) != 0xFF ? quint8(c[4]) * 256 + quint8(c[5]) : b.nodeId;
}

// Boards set up, changed and removed; a change naming a port and a name names a base station.
PbxSimulator::Reply PbxSimulator::board(const QString& verb, const QString& params, const QString& lang) {
    Reply r;
    const QMap<QString, QString> kv = GermanKeyParams(params);
    const int ltu = kv.value("LTU").toInt(), slot = kv.value("EBT").toInt();
    SimBoard* existing = boardAt(ltu, slot);
    r.text = done(lang, "QBRQ");
    const bool add = verb == "EINR" || verb == "ADD";
    // A change of a board the simulator has not seen stores nothing: single commands are sent alone.
    if (!existing && !add) return r;
    if (verb == "LOES" || verb == "DEL") {
        // The number is read before anything is removed, since existing points into the list that
        // the last removal shortens. Stations and links go with the board because they refer to it
        // by number.
        const int number = boardNumberOf(*existing);
        node_.baseStations.removeIf([number](const SimBaseStation& bs) { return bs.board == number; });
        node_.extensionLinks.removeIf([number](const SimExtensionLink& l) { return l.board == number; });
        node_.boards.removeIf([ltu, slot](const SimBoard& b) { return b.ltu == ltu && b.slot == slot; });
        return r;
    }
    if (existing && kv.contains("PORT") && kv.contains("NAME")) {
        const int number = boardNumberOf(*existing), port = kv.value("PORT").toInt();
        node_.baseStations.removeIf(
            [&](const SimBaseStation& bs) { return bs.board == number && bs.port == port; });
        node_.baseStations << SimBaseStation{number, port, kv.value("NAME")};
        return r;
    }
    if (!existing) {
        SimBoard b;
        b.number = 0; // from its access container
        b.ltu = ltu;
        b.slot = slot;
        node_.boards << b;
        // The pointer is taken after the append and stays valid for the changes below, which do
        // not alter the list. Setting up a board that exists falls through to the same changes.
        existing = &node_.boards.last();
    }
    if (kv.contains("LTG")) existing->ltg = kv.value("LTG").toInt();
    // Dropping the last two digits of the number leaves the prefix: 50000 gives 500. A number of
    // two digits or fewer gives an empty prefix.
    if (kv.contains("RUFNU"))
        existing->prefix = kv.value("RUFNU").chopped(qMin(2, int(kv.value("RUFNU").size())));
    if (kv.contains("BRQ")) existing->extPrefix = kv.value("BRQ").isEmpty() ? QString("*") : kv.value("BRQ");
    if (kv.contains("TYP")) existing->type = BoardTypeOfPart(kv.value("TYP"));
    if (kv.contains("PORTS")) existing->ports = qMin(216, kv.value("PORTS").toInt());
    return r;
}

// Extension links set up and removed by port (a range "24&&47" too); the first port keeps the number given.
PbxSimulator::Reply PbxSimulator::extensionLink(const QString& verb, const QString& params,
                                                const QString& lang) {
    Reply r;
    const QMap<QString, QString> kv = GermanKeyParams(params);
    const SimBoard* b = boardAt(kv.value("LTU").toInt(), kv.value("EBT").toInt());
    r.text = done(lang, "QVV");
    // Only set-up and removal of the links of a known board change the node.
    if (!b || (verb != "EINR" && verb != "ADD" && verb != "LOES" && verb != "DEL")) return r;
    const int number = boardNumberOf(*b);
    const QStringList ports = ExpandNumbers(kv.value("PORT"));
    for (const QString& p : ports) {
        const int port = p.toInt();
        // An earlier link on the port is removed for set-up as well, so repeating a command does
        // not double it.
        node_.extensionLinks.removeIf(
            [&](const SimExtensionLink& l) { return l.board == number && l.port == port; });
        if (verb == "LOES" || verb == "DEL") continue;
        SimExtensionLink link{number, port, {}, kv.value("COS1", "1")};
        // A single number can belong to one link, so the first port gets it. A number range is not
        // stored, and those links are then called by prefix and port, such as 50024.
        if (p == ports.first() && !kv.value("RUFNU").contains('&')) link.number = kv.value("RUFNU");
        node_.extensionLinks << link;
    }
    return r;
}

// --- Groups and name keys of the checks ---

void PbxSimulator::AddGroup(const SimGroup& group) {
    QMutexLocker lock(&mutex_);
    groups_ << group;
}

void PbxSimulator::SetNameKey(const QString& number, const QString& key, const QString& content, int c,
                              int d) {
    QMutexLocker lock(&mutex_);
    nameKeys_[number][key] = NameKey{content, c, d};
}

QString PbxSimulator::groupRegen(const QString& object, const QString& params, const QString& lang) const {
    // "ANL" and "sys" tell the language of a verb that is the same in both.
    const QString word = params.trimmed().toUpper();
    const QString language = word == "SYS" ? QString("English") : word == "ANL" ? QString("Deutsch") : lang;
    const QString verb = language == "English" ? "ADD" : "EINR";
    QStringList lines;
    for (const SimGroup& g : groups_) {
        if (g.kind.toUpper() != object) continue;
        const QString name = '"' + g.name + '"';
        // This string hides the parameter of the same name, already read into word. The number of
        // empty places between the commas is part of the form, which differs by object, by group
        // type and, for AUN, from version 4, so an empty place must not be dropped.
        QString params;
        if (object == "NAVAR") {
            params = g.number + ",," + g.members;
        } else if (object == "AUN") {
            params = node_.version >= 4 ? g.number + ",," + g.members : g.number + "," + g.members;
        } else if (object == "CHESE") {
            params = g.number + "," + g.main + ",,,," + g.members;
        } else if (g.type == "TLN" || g.type == "STN") {
            params = g.type + "," + g.main + ",,," + (language == "English" ? "VCE" : "SPR") + "," +
                     g.members + "," + name;
        } else if (g.type == "SPR" || g.type == "VCE") {
            params = g.type + "," + g.main + ",,," + g.members + ",,," + name;
        } else {
            params = g.type + "," + g.main + ",,," + g.members + ",," + name;
        }
        const QString command = verb + "-" + object + ":" + params + ";";
        if (g.lineWidth <= 0) {
            lines << command;
            continue;
        }
        // Cuts at a fixed width without regard to commas or quotes: 90 characters at width 40 give
        // 40, 40 and 10. A reader has to join the lines up to the semicolon.
        for (qsizetype at = 0; at < command.size(); at += g.lineWidth)
            lines << command.mid(at, g.lineWidth);
    }
    lines << Format(language, "Regenerated");
    return lines.join("\r\n");
}

QStringList PbxSimulator::nameKeyLines(const QString& number, const QString& keyFilter,
                                       const QString& lang) const {
    QStringList lines;
    const auto entries = nameKeys_.constFind(number);
    if (entries == nameKeys_.cend()) return lines;
    QStringList keys = entries->keys();
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (const QString& key : keys) {
        if (!keyFilter.isEmpty() && key != keyFilter) continue;
        const NameKey& k = entries->value(key);
        lines << Format(lang, "NameKey")
                     .arg(number, key, k.content, QString::number(k.c).rightJustified(3, '0'),
                          QString::number(k.d));
    }
    return lines;
}

namespace {

// A command the PBX prints whole, or broken into lines of width characters.
QStringList BrokenLines(const QString& command, int width) {
    if (width <= 0) return {command};
    QStringList lines;
    for (qsizetype at = 0; at < command.size(); at += width)
        lines << command.mid(at, width);
    return lines;
}

} // namespace

QString PbxSimulator::systemData(const QString& lang) const {
    const QString value = Format(lang, node_.virtualNumbering ? "Yes" : "No");
    return Format(lang, "SystemData").arg(value) + "\r\n" + done(lang, "ZANDE");
}

// The hunt group of the board whose pilot ("prefix24") is asked: the board's own pilots, then the group's
// hunting code when the extension link on port 24 carries one.
QString PbxSimulator::huntGroupDisplay(const QString& params, const QString& lang) const {
    // The pilot is the fourth parameter. A board without a prefix is skipped below, or a pilot of
    // just 24 would match it.
    const QString pilot = params.split(',').value(3).trimmed();
    QStringList lines;
    for (const SimBoard& b : node_.boards) {
        if (b.prefix.isEmpty() || b.prefix + "24" != pilot) continue;
        // The positive width 8 aligns the number to the right, the negative one aligns to the
        // left, so an empty code still fills six blanks and the columns hold.
        lines << Format(lang, "HuntGroupMember").arg(b.prefix + "24", 8).arg(QString(), -6)
              << Format(lang, "HuntGroupMember").arg(b.prefix + "25", 8).arg(QString(), -6);
        for (const SimExtensionLink& l : node_.extensionLinks)
            if (l.board == b.number && l.port == 24 && !l.number.isEmpty())
                lines << Format(lang, "HuntGroupMember").arg(l.number, 8).arg(l.number, -6);
        break;
    }
    lines << Format(lang, "DisplayDone");
    return lines.join("\r\n");
}

QString PbxSimulator::shelfRegen(const QString& lang) const {
    const QString verb = lang == "English" ? "ADD" : "EINRICHTEN";
    QStringList lines;
    for (const SimShelf& f : node_.shelves) {
        QStringList p{f.form, "1", f.ltu, '"' + f.partNo + '"'};
        if (f.form != "LTU") p << "1";
        p << f.frameType << f.connection;
        if (f.form == "GATRIX") {
            // The gateway fields belong at places 30 and 31 counted from 0, and the empty items
            // fill the gap after the fields set above.
            while (p.size() < 30)
                p << QString();
            p << f.gatewayId << f.gatewayShelf;
        }
        lines << BrokenLines(verb + "-UCSU:" + p.join(',') + ";", f.lineWidth);
    }
    lines << Format(lang, "Regenerated");
    return lines.join("\r\n");
}

QString PbxSimulator::virtualNodeRegen(const QString& lang) const {
    const bool english = lang == "English";
    QStringList lines;
    for (const SimVirtualNode& v : node_.virtualNodes) {
        QStringList p{v.vnid};
        // Zeros fill the places up to index 11, so that vnac lands at 12 and wabe at 15.
        while (p.size() < 12)
            p << "0";
        p << v.vnac << "N"
          << "N" << v.wabe;
        lines << BrokenLines((english ? "ADD-KNDEF:" : "EINR-KNDEF:") + p.join(',') + ";", v.lineWidth);
    }
    // A second pass, so that the commands naming the default come after each node has been set up.
    for (const SimVirtualNode& v : node_.virtualNodes)
        if (v.isDefault) lines << (english ? "CHANGE-KNDEF:" : "AENDERN-KNDEF:") + v.vnid + ",DEFAULT;";
    lines << Format(lang, "Regenerated");
    return lines.join("\r\n");
}

} // namespace cordavo::test
