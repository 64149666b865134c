/*
 * Answers automation calls from a Script and keeps a small connection state, so client code can
 * run without a real server. FakeLinkoraRegistration registers factories under the two program
 * ids; the control's factory makes a FakeLinkoraServer that shares the registration's script and
 * call list. Open or OpenDialog sets connected, Logon needs that to set loggedOn, and ConnStatus
 * reports both. Tests adjust the script, run the client and then read calls.
 */
#pragma once
// A scripted stand-in for the link server's control object: records every call and answers as told.
#include "core/link/LinkoraControl.h"
#include "platform/automation/AutomationRegistry.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace cordavo::test {

class FakeLinkoraServer : public NamedOperationObject {
public:
    // Handlers read these values when they are called, so a test can change them while a server
    // exists. skipNames is the exception: the constructor reads it once, so it must be set before
    // the server is created.
    struct Script {
        int openResult = 1;
        int dialogResult = 1;
        bool logonAccepted = true;
        QString logonText = "LOGON ACCEPTED";
        QVariant hosts = QVariantList{"PBX1|10.0.0.1", "PBX2|10.0.0.2"};
        QString hostName = "PBX1";
        bool failSend = false;
        // Answer of a command; the default echoes it and says it was done.
        std::function<QString(const QString&)> answer = [](const QString& cmd) {
            // The literal is split after \x07 because a hex escape takes in all hex digits that
            // follow, and the D of the next word is one.
            return cmd + "\r\n\x07" + "DURCHGEFUEHRT;\r\n";
        };
        QStringList skipNames; // names the server does not know
    };

    explicit FakeLinkoraServer(std::shared_ptr<Script> script, std::shared_ptr<QStringList> calls)
        : script_(std::move(script)), calls_(std::move(calls)) {
        auto add = [this](const QString& name, Handler h) {
            if (!script_->skipNames.contains(name)) AddMethod(name, std::move(h));
        };
        add("Open", [this](const QVariantList& a, QVariant& r) {
            calls_->append("Open " + a.value(0).toString());
            r = script_->openResult;
            // Any result but -1 counts as connected here, even 0, while OpenDialog needs a result
            // above 0.
            connected = script_->openResult != -1;
            return 0;
        });
        add("OpenDialog", [this](const QVariantList&, QVariant& r) {
            calls_->append("OpenDialog");
            r = script_->dialogResult;
            connected = script_->dialogResult > 0;
            return 0;
        });
        add("Close", [this](const QVariantList&, QVariant& r) {
            calls_->append("Close");
            connected = loggedOn = false;
            r = 0;
            return 0;
        });
        add("CloseAll", [this](const QVariantList&, QVariant& r) {
            calls_->append("CloseAll");
            connected = loggedOn = false;
            r = 0;
            return 0;
        });
        add("Logon", [this](const QVariantList& a, QVariant& r) {
            // Without arguments the entry is "Logon", otherwise "LogonAs " plus the first
            // argument, so tests can tell the two forms apart.
            calls_->append(a.isEmpty() ? QString("Logon") : "LogonAs " + a.value(0).toString());
            // A logon without a connection is not accepted. The returned text does not depend on
            // this: a test that refuses the logon sets logonText itself.
            loggedOn = connected && script_->logonAccepted;
            r = script_->logonText;
            return 0;
        });
        add("Logoff", [this](const QVariantList&, QVariant& r) {
            calls_->append("Logoff");
            loggedOn = false;
            r = QString("LOGGED OFF");
            return 0;
        });
        add("Send", [this](const QVariantList& a, QVariant& r) {
            calls_->append("Send " + a.value(0).toString());
            // The command is already in calls at this point, so a failed send is still recorded.
            // The answer function is not run and r stays untouched.
            if (script_->failSend) return int(kAutomationException);
            r = script_->answer(a.value(0).toString());
            return 0;
        });
        add("Hosts", [this](const QVariantList&, QVariant& r) {
            r = script_->hosts;
            return 0;
        });
        if (!script_->skipNames.contains("ConnStatus"))
            AddProperty("ConnStatus", [this] { return loggedOn ? 8 : connected ? 4 : 0; });
        if (!script_->skipNames.contains("HostName"))
            AddProperty("HostName", [this] { return script_->hostName; });
        // skipNames has to be checked here too, or a name left out above could come back through
        // this loop.
        for (const QString& n : TLinkoraControl::Names())
            if (!script_->skipNames.contains(n)) AddName(n);
    }

    bool connected = false;
    bool loggedOn = false;

private:
    std::shared_ptr<Script> script_;
    std::shared_ptr<QStringList> calls_;
};

// Registers the fake as "Linkora.Control" (and an empty "Linkora.MML_Command") for its lifetime.
class FakeLinkoraRegistration {
public:
    // The control's factory captures this, so the registration must stay at its address while it
    // is registered. Each new server gets the same script and call list, so entries from several
    // connections collect in one list.
    FakeLinkoraRegistration() {
        RegisterAutomationServer(kLinkoraControlProgId, [this] {
            auto server = std::make_shared<FakeLinkoraServer>(script, calls);
            last = server;
            return server;
        });
        RegisterAutomationServer(kLinkoraMmlCommandProgId, [] {
            struct Mml : NamedOperationObject {
                Mml() {
                    for (const QString& n : TLinkoraMMLCommand::Names())
                        AddName(n);
                }
            };
            return std::make_shared<Mml>();
        });
    }
    ~FakeLinkoraRegistration() {
        UnregisterAutomationServer(kLinkoraControlProgId);
        UnregisterAutomationServer(kLinkoraMmlCommandProgId);
    }
    std::shared_ptr<FakeLinkoraServer::Script> script = std::make_shared<FakeLinkoraServer::Script>();
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    // Weak, so the registration does not keep a server alive that the client has released.
    std::weak_ptr<FakeLinkoraServer> last;
    // Null before the first server is made and after the last one is gone. The pointer does not
    // own the server, so use it just while the client holds it.
    FakeLinkoraServer* Server() const { return last.lock().get(); }
};

} // namespace cordavo::test
