#pragma once
#include "core/link/LinkoraControl.h"
#include "linkserver/LinkDialect.h"
#include "linkserver/LinkHosts.h"
#include "linkserver/LinkMacro.h"
#include "linkserver/LinkSession.h"
#include "platform/automation/AutomationObject.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace cordavo::linkserver {

struct LinkServerOptions {
    QString hostFile;    // empty: the user's host file
    QString dialectFile; // empty: the program folder's dialect file
};

// The link server's control object ("Linkora.Control"): connections from the host file, one terminal session
// per connection, the current one addressed by Logon, Logoff, Send, Close and ConnStatus. The sessions and
// macros live on the link thread: every operation runs there, whichever thread calls it (see LinkThread.h).
class LinkControlServer : public NamedOperationObject, public LinkControlDirect {
public:
    explicit LinkControlServer(LinkServerOptions options);
    ~LinkControlServer() override;

    int Open(const QString& host);
    int OpenDialog();
    int Close();
    int CloseAll();
    QString Logon();
    QString LogonAs(const QString& user, const QString& password);
    QString Logoff();
    QString Send(const QString& command) override;
    int ConnStatus() const override;
    QVariantList Hosts() const;
    QString HostName() const;
    // What went wrong in the last Open or log-on that failed, as "name|address:port|detail"; empty after a
    // success. The detail is technical (for logs), never holding a password.
    QString LastError() const;

    // A macro started by the line "MACRO <path>" runs on the current session until its end.
    bool MacroRunning() const;
    QString MacroError() const;
    // The last macro's state for its starter: running, error, then each sent line followed by its answer.
    QVariantList MacroProgress() const;

    int Invoke(int id, InvokeKind kind, const QVariantList& args, QVariant& result) override;

private:
    // The operations themselves, run on the link thread.
    int open(const QString& host);
    int openDialog();
    int closeCurrent();
    int closeAll();
    QString logon();
    QString logonAs(const QString& user, const QString& password);
    QString logoff();
    QString send(const QString& command);
    bool macroRunning() const { return macro_ && macro_->IsRunning(); }
    QString macroError() const { return macro_ ? macro_->Error() : QString(); }
    QVariantList macroProgress() const;
    int connStatus() const;

    LinkSession* currentSession() const;
    void setCurrent(const QString& host);
    QString startMacro(const QString& command, const QString& argument);
    void macroFinished();
    void stopMacro();
    QList<LinkHost> hosts() const;
    void setLastError(const LinkHost& host, const QString& detail);

    LinkServerOptions options_;
    LinkDialect dialect_;
    QString dialectError_;
    std::map<QString, std::unique_ptr<LinkSession>> sessions_; // by upper-cased host name
    QString current_;
    QString currentKey_; // current_ upper-cased: asked for on every line
    QString lastError_;
    std::unique_ptr<LinkMacroRun> macro_;
    QString macroHost_;          // upper-cased host whose session runs the macro
    bool logoffPending_ = false; // a log-off asked for while the macro ran
};

// Registers "Linkora.Control" and "Linkora.MML_Command" in this process's automation registry.
void RegisterLinkServer(const LinkServerOptions& options = {});

// The connection dialog of OpenDialog: given the host file and its entries, the chosen name, or empty. The
// GUI installs one; without one OpenDialog opens nothing.
using ConnectionDialogHook = std::function<QString(const QString& hostFile, const QStringList& hostEntries)>;
void SetConnectionDialogHook(ConnectionDialogHook hook);

} // namespace cordavo::linkserver
