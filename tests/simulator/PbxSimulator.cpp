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
        if (i + 2 < parts.size() && parts[i + 1].isEmpty()) {
            bool okA = false, okB = false;
            const qlonglong a = parts[i].toLongLong(&okA), b = parts[i + 2].toLongLong(&okB);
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

QString ContainerKey(const QString& type, int ltu, int slot, int port) {
    return QString("%1|%2|%3|%4").arg(type).arg(ltu).arg(slot).arg(port);
}

// Keyword parameters split at the commas outside double quotes (a name may hold a comma).
QMap<QString, QString> KeywordParams(const QString& params) {
    QMap<QString, QString> kv;
    QStringList items{QString()};
    bool quoted = false;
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

bool IsPortContainer(const QString& type) {
    return type == "BSAC" || type == "BSSC" || type == "BSDC" || type == "PPAC" || type == "PPSC";
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The network side: one object per connection, all living in the simulator's thread.

class SimConnection : public QObject {
public:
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
        if (phase_ == Phase::Paging) {
            in_.remove(0, 1); // the paging reply
            phase_ = Phase::Session;
            nextPage();
        }
        qsizetype nl;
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
        if (line.trimmed().compare(sim_->Format("Terminal", "LogoffCommand"), Qt::CaseInsensitive) == 0) {
            phase_ = Phase::User;
            send(sim_->Format("Terminal", "LoggedOff") + sim_->Format("Terminal", "UserPrompt"));
            return true;
        }
        const PbxSimulator::Reply reply = sim_->Process(line, session_);
        if (reply.drop) {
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
        if (pages_.isEmpty()) {
            send(text + ending_);
        } else {
            phase_ = Phase::Paging;
            send(text + sim_->Format("Terminal", "PagingPrompt"));
        }
    }

    void send(const QString& text) {
        const SimulatorFaults faults = sim_->Faults();
        const QByteArray bytes = text.toLatin1();
        if (faults.chunkSize <= 0 && faults.answerDelayMs <= 0 && queue_.isEmpty()) {
            socket_->write(bytes);
            socket_->flush();
            return;
        }
        const int size = faults.chunkSize > 0 ? faults.chunkSize : int(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); i += size)
            queue_ << bytes.mid(i, size);
        if (!draining_) drain();
    }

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

class PbxSimulator::Server : public QObject {
public:
    explicit Server(PbxSimulator* sim) : sim_(sim) {}
    quint16 Listen(quint16 port) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                new SimConnection(sim_, socket);
        });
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

PbxSimulator::PbxSimulator(const QString& formatFile) {
    IniFile ini(formatFile.isEmpty() ? DefaultFormatFile() : formatFile);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            formats_[section][key] = linkserver::DecodeEscapes(ini.ReadString(section, key));
    for (auto it = formats_["FillLength"].cbegin(); it != formats_["FillLength"].cend(); ++it)
        fillLength_[it.key().toUpper()] = it.value().toInt();
}

PbxSimulator::~PbxSimulator() {
    Stop();
}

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

void PbxSimulator::ScriptSync(const QString& number, const QString& outcome, int afterQueries) {
    QMutexLocker lock(&mutex_);
    SyncScript s;
    s.outcome = outcome;
    s.after = afterQueries;
    scripts_[number] = s;
}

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

QString PbxSimulator::Destination(const QString& number, const QString& key) const {
    QMutexLocker lock(&mutex_);
    return destinations_.value(number).value(key);
}

QByteArray PbxSimulator::Container(const QString& type, int ltu, int slot, int port) const {
    QMutexLocker lock(&mutex_);
    return containers_.value(ContainerKey(type.toUpper(), ltu, slot, port));
}

void PbxSimulator::SetContainerBytes(const QString& type, int ltu, int slot, int position,
                                     const QByteArray& bytes, int port) {
    QMutexLocker lock(&mutex_);
    const int fill = fillLength_.value(type.toUpper(), 0);
    QByteArray& c = containers_[ContainerKey(type.toUpper(), ltu, slot, port)];
    if (c.size() < qMax(fill, position + int(bytes.size())))
        c.append(QByteArray(qMax(fill, position + int(bytes.size())) - c.size(), char(0xFF)));
    c.replace(position, bytes.size(), bytes);
}

int PbxSimulator::FillLength(const QString& type) const {
    QMutexLocker lock(&mutex_);
    return fillLength_.value(type.toUpper(), 0);
}

QString PbxSimulator::Subscriber(const QString& number, const QString& key) const {
    QMutexLocker lock(&mutex_);
    return subscribers_.value(number).value(key.toUpper());
}

bool PbxSimulator::HasSubscriber(const QString& number) const {
    QMutexLocker lock(&mutex_);
    return subscribers_.contains(number);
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

QString PbxSimulator::Format(const QString& section, const QString& key) const {
    return formats_.value(section).value(key);
}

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

PbxSimulator::Reply PbxSimulator::Process(const QString& line, SessionState& session) {
    QMutexLocker lock(&mutex_);
    received_ << line;
    ++session.commands;
    if (faults_.dropAtCommand > 0 && session.commands == faults_.dropAtCommand) {
        Reply r;
        r.drop = true;
        return r;
    }
    if (!session.pendingCommand.isEmpty()) return upload(session.pendingCommand, line.trimmed(), session);
    return answerCommand(line, session);
}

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

    if (words("German").contains(verb))
        lang = "Deutsch";
    else if (words("English").contains(verb))
        lang = "English";
    else if (!words("Both").contains(verb)) {
        r.text += "\r\n" + Format(lang, "Syntax") + "\r\n" + notDone(lang, object);
        return r;
    }
    session.language = lang;
    if ((language_ == PbxLanguage::German && lang == "English") ||
        (language_ == PbxLanguage::English && lang == "Deutsch")) {
        const QString pbxLang = language_ == PbxLanguage::German ? "Deutsch" : "English";
        r.text += "\r\n" + Format(pbxLang, "WrongLanguage").arg(verb + "-" + object);
        return r;
    }
    if (!Format("Accepted", object).split(',').contains(verb)) {
        r.text += "\r\n" + Format(lang, "Syntax") + "\r\n" + notDone(lang, object);
        return r;
    }
    for (auto it = overrides_.cbegin(); it != overrides_.cend(); ++it) {
        if (upper.startsWith(it.key())) {
            r.text += "\r\n" + Format(lang, it.value());
            return r;
        }
    }

    Reply body;
    if (object == "ZIEL")
        body = destination(verb, params, lang);
    else if (object == "BRQB")
        body = container(verb, object, params, lang);
    else if (object == "QTLN")
        body = subscriber(verb, params, lang);
    else if (object == "UPLO2")
        return upload(line, Unquote(params.section(',', -1)).toUpper(), session);
    else
        body.text = done(lang, object);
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
        if (p.size() > 3 && p[2].trimmed().size() == 2) {
            numbers += p[2].trimmed();
            keyFilter = Unquote(p[3]);
            if (keyFilter == "0") keyFilter.clear();
        }
        for (const QString& number : ExpandNumbers(numbers)) {
            if (!destinations_.contains(number)) continue;
            auto script = scripts_.find(number);
            if (script != scripts_.end()) ++script->queries;
            QMap<QString, QString> entries = destinations_.value(number);
            if (script != scripts_.end() && entries.contains("1"))
                entries["1"] = script->queries > script->after ? script->outcome : QString("1");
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
    QMap<QString, QString> fields;
    const QMap<QString, QString> kv = KeywordParams(params);
    for (auto it = kv.cbegin(); it != kv.cend(); ++it)
        fields[SubscriberKey(it.key())] = it.value();
    const QString number = fields.value("RUFNU");
    if (number.isEmpty()) {
        r.text = Format(lang, "NotAllowed").arg(lang == "English" ? "STNO" : "RUFNU") + "\r\n" +
                 notDone(lang, "QTLN");
        return r;
    }
    if (verb == "LOES" || verb == "DEL") {
        subscribers_.remove(number);
    } else {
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
        if (fill == 0 || pos < 0 || pos + data.size() > fill) {
            r.text = Format(lang, "Range") + "\r\n" + notDone(lang, object);
            return r;
        }
        QByteArray& c = containers_[ContainerKey(type, ltu, slot, port)];
        if (c.size() < fill) c.append(QByteArray(fill - c.size(), char(0xFF)));
        c.replace(pos, data.size(), data);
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
    for (const QString& k : containers_.keys()) {
        const QStringList f = k.split('|');
        if (f[0] == type && (ltu < 0 || f[1].toInt() == ltu) && (slot < 0 || f[2].toInt() == slot) &&
            (port < 0 || f[3].toInt() == port))
            keys << k;
    }
    if (keys.isEmpty() && (type == "GAC" || (ltu >= 0 && (port >= 0 || !IsPortContainer(type)))))
        keys << ContainerKey(type, ltu, slot, port);
    const int from = qMax(0, number("POS"));
    const int length = number("LAENGE") > 0 ? number("LAENGE") : fill - from;
    for (const QString& k : keys) {
        const QStringList f = k.split('|');
        QByteArray c = containers_.value(k);
        if (c.size() < fill) c.append(QByteArray(fill - c.size(), char(0xFF)));
        if (type != "GAC") {
            lines << (IsPortContainer(type) ? Format(lang, "ContainerHeaderPort").arg(f[1], f[2], f[3])
                                            : Format(lang, "ContainerHeader").arg(f[1], f[2]));
        }
        lines << Format(lang, "ContainerBorder") << Format(lang, "ContainerHeading")
              << Format(lang, "ContainerBorder");
        const QByteArray part = c.mid(from, length);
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
            lines << bytes.join('-') + (i + 16 < part.size() ? "-" : "");
        }
        lines << ";";
    }
    lines << Format(lang, "Regenerated");
    return lines.join("\r\n");
}

PbxSimulator::Reply PbxSimulator::upload(const QString& line, const QString& tag, SessionState& session) {
    Reply r;
    const QString lang = session.language;
    // A parameter answer is echoed as typed; a command line as well.
    r.text = session.pendingCommand.isEmpty() ? line : tag;
    if (Format("Uplo2", "Versions").split(',').contains(tag.toUpper())) {
        session.pendingCommand.clear();
        r.text += "\r\n" + done(lang, "UPLO2");
        return r;
    }
    session.pendingCommand = line;
    r.text += "\r\n" + Format(lang, "ParameterRejected").arg("DMSVER", tag) + "\r\n" + notDone(lang, "UPLO2");
    r.askParameter = "DMSVER";
    return r;
}

} // namespace cordavo::test
