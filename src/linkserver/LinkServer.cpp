/*
 * Serves PBX connections as an automation object, keeping one session per host and at most one
 * macro. The public operations on sessions and macros go through OnLink to their lower-case
 * counterparts, so that state is used on the link thread and needs no lock. Open makes a host
 * current; Logon, Send, Logoff and Close then act on that one. A MACRO line given to Send starts a
 * LinkMacroRun, which works on its session directly and reports its end to macroFinished.
 */
#include "linkserver/LinkServer.h"

#include "core/link/LinkThread.h"
#include "platform/automation/AutomationRegistry.h"
#include "platform/files/TextFile.h"
#include "platform/os/Secrets.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <type_traits>

namespace cordavo::linkserver {

namespace {

ConnectionDialogHook& DialogHook() {
    static ConnectionDialogHook hook;
    return hook;
}

constexpr const char* kNotConnected = "NOT CONNECTED";

// The result of f, computed on the link thread.
template <typename F> auto OnLink(F&& f) -> decltype(f()) {
    // Already there (a batch's every line): called as it is.
    if (OnLinkThread()) return f();
    if constexpr (std::is_void_v<decltype(f())>) {
        RunOnLinkThread(f);
    } else {
        decltype(f()) result{};
        // f and result are captured by reference, so this relies on RunOnLinkThread returning only
        // after the work is done.
        RunOnLinkThread([&] { result = f(); });
        return result;
    }
}

// The dialog belongs to the main thread; the link thread waits for the user's choice.
QString AskConnection(const QString& hostFile, const QStringList& entries) {
    const ConnectionDialogHook hook = DialogHook();
    if (!hook) return {};
    const QCoreApplication* app = QCoreApplication::instance();
    // A blocking call queued to one's own thread would wait for itself forever, so on the main
    // thread the hook is called directly.
    if (!app || QThread::currentThread() == app->thread()) return hook(hostFile, entries);
    QString chosen;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { chosen = hook(hostFile, entries); },
        Qt::BlockingQueuedConnection);
    return chosen;
}

// The command object answers to its names and does nothing else.
class LinkMmlCommandServer : public NamedOperationObject {
public:
    LinkMmlCommandServer() {
        for (const QString& name : TLinkoraMMLCommand::Names())
            AddName(name);
    }
};

} // namespace

void SetConnectionDialogHook(ConnectionDialogHook hook) {
    DialogHook() = std::move(hook);
}

LinkControlServer::LinkControlServer(LinkServerOptions options) : options_(std::move(options)) {
    if (options_.hostFile.isEmpty()) options_.hostFile = DefaultHostFileName();
    if (options_.dialectFile.isEmpty()) options_.dialectFile = LinkDialect::DefaultFileName();
    // Load can fail with part of the values set, so it fills a scratch object, and dialect_ keeps
    // its defaults unless the whole load succeeded.
    LinkDialect loaded;
    if (LinkDialect::Load(options_.dialectFile, loaded, &dialectError_)) dialect_ = loaded;

    auto args = [](const QVariantList& a, int n) { return a.size() == n; };
    AddMethod("Open", [this, args](const QVariantList& a, QVariant& r) {
        if (!args(a, 1)) return int(kAutomationBadArguments);
        r = Open(a[0].toString());
        return int(kAutomationOk);
    });
    AddMethod("OpenDialog", [this](const QVariantList&, QVariant& r) {
        r = OpenDialog();
        return int(kAutomationOk);
    });
    AddMethod("Close", [this](const QVariantList&, QVariant& r) {
        r = Close();
        return int(kAutomationOk);
    });
    AddMethod("CloseAll", [this](const QVariantList&, QVariant& r) {
        r = CloseAll();
        return int(kAutomationOk);
    });
    AddMethod("Logon", [this](const QVariantList& a, QVariant& r) {
        if (a.isEmpty())
            r = Logon();
        else if (a.size() == 2)
            r = LogonAs(a[0].toString(), a[1].toString());
        else
            return int(kAutomationBadArguments);
        return int(kAutomationOk);
    });
    AddMethod("Logoff", [this](const QVariantList&, QVariant& r) {
        r = Logoff();
        return int(kAutomationOk);
    });
    // The two numbers after the command (0 and 67108864) carry nothing for this server.
    AddMethod("Send", [this](const QVariantList& a, QVariant& r) {
        if (a.isEmpty() || a.size() > 3) return int(kAutomationBadArguments);
        r = Send(a[0].toString());
        return int(kAutomationOk);
    });
    AddMethod("Hosts", [this](const QVariantList&, QVariant& r) {
        r = Hosts();
        return int(kAutomationOk);
    });
    AddProperty("ConnStatus", [this] { return ConnStatus(); });
    AddProperty("HostName", [this] { return HostName(); });
    AddProperty("LastError", [this] { return LastError(); });
    AddProperty("Macro", [this] { return MacroProgress(); });
    for (const QString& name : TLinkoraControl::Names())
        AddName(name);
}

LinkControlServer::~LinkControlServer() {
    // The sockets go on the thread they belong to.
    CloseAll();
}

int LinkControlServer::Invoke(int id, InvokeKind kind, const QVariantList& args, QVariant& result) {
    // The whole dispatch moves to the link thread once; the handlers' own OnLink calls then find
    // themselves there and run directly.
    return OnLink([&] { return NamedOperationObject::Invoke(id, kind, args, result); });
}

int LinkControlServer::Open(const QString& host) {
    return OnLink([&] { return open(host); });
}
int LinkControlServer::OpenDialog() {
    return OnLink([&] { return openDialog(); });
}
int LinkControlServer::Close() {
    return OnLink([&] { return closeCurrent(); });
}
int LinkControlServer::CloseAll() {
    return OnLink([&] { return closeAll(); });
}
QString LinkControlServer::Logon() {
    return OnLink([&] { return logon(); });
}
QString LinkControlServer::LogonAs(const QString& user, const QString& password) {
    return OnLink([&] { return logonAs(user, password); });
}
QString LinkControlServer::Logoff() {
    return OnLink([&] { return logoff(); });
}
QString LinkControlServer::Send(const QString& command) {
    return OnLink([&] { return send(command); });
}
int LinkControlServer::ConnStatus() const {
    return OnLink([&] { return connStatus(); });
}
QString LinkControlServer::HostName() const {
    return OnLink([&] { return current_; });
}
QString LinkControlServer::LastError() const {
    return OnLink([&] { return lastError_; });
}
bool LinkControlServer::MacroRunning() const {
    return OnLink([&] { return macroRunning(); });
}
QString LinkControlServer::MacroError() const {
    return OnLink([&] { return macroError(); });
}
QVariantList LinkControlServer::MacroProgress() const {
    return OnLink([&] { return macroProgress(); });
}

QList<LinkHost> LinkControlServer::hosts() const {
    return LoadLinkHosts(options_.hostFile);
}

void LinkControlServer::setLastError(const LinkHost& host, const QString& detail) {
    lastError_ = host.name + "|" + host.address + ":" + QString::number(host.port) + "|" + detail;
    // A dialect file that could not be read leaves the built-in dialect: a failure then says so as well.
    if (!dialectError_.isEmpty()) lastError_ += "; " + dialectError_;
}

LinkSession* LinkControlServer::currentSession() const {
    // find() and not [], which would insert an empty session. After a close currentKey_ is empty
    // and matches nothing, as LoadLinkHosts skips unnamed sections.
    const auto it = sessions_.find(currentKey_);
    return it == sessions_.end() ? nullptr : it->second.get();
}

// The two must change together: current_ keeps the spelling for HostName, currentKey_ is what
// sessions_ and macroHost_ are matched against.
void LinkControlServer::setCurrent(const QString& host) {
    current_ = host;
    currentKey_ = host.toUpper();
}

// Gives 1 once the host is current and -1 with lastError_ set otherwise. A failed try does not
// change current_.
int LinkControlServer::open(const QString& host) {
    lastError_.clear();
    for (const LinkHost& h : hosts()) {
        if (h.name.compare(host, Qt::CaseInsensitive) != 0) continue;
        auto& session = sessions_[h.name.toUpper()];
        // A session not yet closed is reused, so Open also switches between connections: with A
        // and B open, Open of A makes A current without connecting again.
        if (session && session->CurrentStatus() != LinkSession::Closed) {
            setCurrent(h.name);
            return 1;
        }
        session = std::make_unique<LinkSession>(dialect_);
        QString error;
        if (!session->Connect(h.address, h.port, error)) {
            setLastError(h, error);
            // The entry was made by [] above; left in place it would hold a session that never
            // connected. The reference session is invalid from here on.
            sessions_.erase(h.name.toUpper());
            return -1;
        }
        setCurrent(h.name);
        return 1;
    }
    lastError_ = host + "||NO HOST ENTRY";
    return -1;
}

int LinkControlServer::openDialog() {
    lastError_.clear();
    if (!DialogHook()) return 0;
    QStringList entries;
    for (const QVariant& v : Hosts())
        entries << v.toString();
    const QString chosen = AskConnection(options_.hostFile, entries);
    if (chosen.isEmpty()) return 0;
    const int rc = open(chosen);
    // A failed connection gives 0 just like a cancelled dialog; lastError_, cleared at the start,
    // tells the two apart.
    return rc > 0 ? rc : 0;
}

int LinkControlServer::closeCurrent() {
    // The run holds a plain pointer to the session, so it has to go first. A macro on another host
    // keeps running.
    if (macroHost_ == currentKey_) stopMacro();
    const auto it = sessions_.find(currentKey_);
    if (it != sessions_.end()) sessions_.erase(it);
    // Other sessions stay connected in sessions_, but none is current until the next Open.
    setCurrent(QString());
    return 0;
}

int LinkControlServer::closeAll() {
    stopMacro();
    sessions_.clear();
    setCurrent(QString());
    return 0;
}

QString LinkControlServer::logon() {
    LinkSession* session = currentSession();
    if (!session) return kNotConnected;
    for (const LinkHost& h : hosts()) {
        if (h.name.compare(current_, Qt::CaseInsensitive) != 0) continue;
        QString password;
        if (!UnprotectSecret(h.sealedPassword, password))
            return "LOGON NOT POSSIBLE: the stored password of " + h.name + " cannot be opened";
        QString text;
        const bool open = session->Logon(h.user, password, text);
        // The clear text is needed for the call above; its local copy is overwritten once Logon
        // has returned.
        password.fill(QChar(0));
        if (open)
            lastError_.clear();
        else
            setLastError(h, text);
        return text;
    }
    return "LOGON NOT POSSIBLE: no host entry " + current_;
}

QString LinkControlServer::logonAs(const QString& user, const QString& password) {
    LinkSession* session = currentSession();
    if (!session) return kNotConnected;
    QString text;
    if (session->Logon(user, password, text)) {
        lastError_.clear();
        return text;
    }
    for (const LinkHost& h : hosts())
        if (h.name.compare(current_, Qt::CaseInsensitive) == 0) setLastError(h, text);
    return text;
}

QString LinkControlServer::logoff() {
    LinkSession* session = currentSession();
    if (session && macroRunning() && macroHost_ == currentKey_) {
        // The macro goes on; its session is logged off when it has run through.
        logoffPending_ = true;
        return "LOGOFF AFTER THE MACRO";
    }
    return session ? session->Logoff() : QString(kNotConnected);
}

QString LinkControlServer::send(const QString& command) {
    LinkSession* session = currentSession();
    if (!session) return kNotConnected;
    static const QRegularExpression macroLine(R"(^\s*MACRO\s+(.*)$)",
                                              QRegularExpression::CaseInsensitiveOption);
    // The pattern is matched only where it may (the line starts with the word): most lines are plain
    // commands, and a first character that is neither a blank nor an M tells so at once.
    const char16_t first = command.isEmpty() ? u' ' : command.front().unicode();
    const bool plain = first > u' ' && first < 0x80 && first != u'M' && first != u'm';
    // The first letters are not enough: MACROS, or MACRO with nothing behind it, lacks the blank
    // the pattern asks for and is treated like any command.
    if (!plain && QStringView(command).trimmed().startsWith(u"MACRO", Qt::CaseInsensitive))
        if (const auto m = macroLine.match(command); m.hasMatch()) return startMacro(command, m.captured(1));
    // A running macro blocks commands to every connection, not just its own; its own lines do not
    // pass here.
    if (macroRunning()) return command + "\r\nMACRO RUNNING: COMMAND NOT SENT";
    return session->Send(command);
}

QString LinkControlServer::startMacro(const QString& command, const QString& argument) {
    const QString echo = command + "\r\n";
    if (macroRunning()) return echo + "MACRO NOT STARTED: ANOTHER MACRO IS RUNNING";
    LinkSession* session = currentSession();
    if (session->CurrentStatus() != LinkSession::LoggedOn) return echo + "MACRO NOT STARTED: NOT LOGGED ON";
    const QString path = LinkMacroRun::ParsePathArgument(argument);
    QStringList lines;
    if (path.isEmpty() || !ReadTextLines(path, lines)) return echo + "MACRO NOT STARTED: FILE NOT READABLE";
    // Every refusal lies above this line, so a refused start leaves the last macro's progress
    // readable until a new one replaces it.
    stopMacro();
    macroHost_ = currentKey_;
    macro_ = std::make_unique<LinkMacroRun>(session, lines, [this] { macroFinished(); });
    // This only queues the first step, so the reply below is made before any line is sent.
    macro_->Start();
    return echo + "MACRO STARTED";
}

QVariantList LinkControlServer::macroProgress() const {
    QVariantList progress{macroRunning(), macroError()};
    if (!macro_) return progress;
    const QStringList sent = macro_->Sent();
    const QStringList answers = macro_->Output();
    // A line enters Sent() before its answer enters Output(), so there can be three lines and two
    // answers: the pairs stop at two, giving 2 + 4 = 6 elements.
    for (qsizetype i = 0; i < sent.size() && i < answers.size(); ++i)
        progress << sent[i] << answers[i];
    return progress;
}

// Called from inside LinkMacroRun::finish, with the run still on the call stack, so macro_ must
// not be reset here; that waits for the next start or close.
void LinkControlServer::macroFinished() {
    if (!logoffPending_) return;
    logoffPending_ = false;
    // Looked up by macroHost_ and not currentKey_, as another connection may have become current
    // while the macro ran.
    const auto it = sessions_.find(macroHost_);
    if (it != sessions_.end() && it->second->CurrentStatus() == LinkSession::LoggedOn) it->second->Logoff();
}

// Destroying the run also cancels its queued step, since Qt drops calls posted to a deleted
// object. finished_ is not called then, so a pending log-off is dropped as well.
void LinkControlServer::stopMacro() {
    macro_.reset();
    macroHost_.clear();
    logoffPending_ = false;
}

int LinkControlServer::connStatus() const {
    const LinkSession* session = currentSession();
    return session ? session->CurrentStatus() : 0;
}

// Runs on the caller's thread: it uses the host file and options_, which does not change after the
// constructor.
QVariantList LinkControlServer::Hosts() const {
    QVariantList list;
    for (const LinkHost& h : hosts())
        list << h.Entry();
    return list;
}

void RegisterLinkServer(const LinkServerOptions& options) {
    // The options are copied into the factory, and each object it makes has sessions and a macro
    // of its own.
    RegisterAutomationServer(kLinkoraControlProgId,
                             [options] { return std::make_shared<LinkControlServer>(options); });
    RegisterAutomationServer(kLinkoraMmlCommandProgId,
                             [] { return std::make_shared<LinkMmlCommandServer>(); });
}

} // namespace cordavo::linkserver
