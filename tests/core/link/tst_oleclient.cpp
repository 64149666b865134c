/*
 * Runs the automation client against a scripted fake server, so that bind, calls and unbind can be
 * checked without the real program. FakeLinkoraRegistration is created before the control; its
 * script sets the answers and its calls list records what reached the server. The tests rest on
 * two pieces of state: the count of automation initialisations, which has to be back at 0 after
 * unbinding, and SessionOpen, which decides the logon and logoff texts.
 */
#include "core/link/FakeLinkoraServer.h"
#include "core/link/LinkoraControl.h"

#include <QtTest>

using namespace cordavo;
using cordavo::test::FakeLinkoraRegistration;

class TestOleClient : public QObject {
    Q_OBJECT
private slots:
    void bindUnregisteredGivesMinusOne() {
        TOLEBaseObject object;
        QCOMPARE(object.BindObject("No.Such.Server", CreationContext::LocalServer, {"Open"}), -1);
        QVERIFY(!object.IsBound());
        QVariant r;
        QCOMPARE(object.InvokeMethod(1, r), -1);
        // A failed bind must leave no initialisation counted, since there is no bound object whose
        // unbinding could lower the count later.
        QCOMPARE(AutomationInitCount(), 0);
    }

    void bindResolvesNamesOnceAndBalancesInit() {
        FakeLinkoraRegistration fake;
        TLinkoraControl control;
        QCOMPARE(control.Bind(), 0);
        QCOMPARE(AutomationInitCount(), 1);
        const int openId = control.DispIds[1];
        QVERIFY(openId != 0);
        // The ids are read from index 1 on and 0 means unresolved.
        QCOMPARE(control.DispIds[24], 0); // after the 23rd name
        // A second bind does nothing and keeps the same object.
        auto first = control.Dispatch;
        QCOMPARE(control.Bind(), 0);
        QCOMPARE(control.Dispatch, first);
        QCOMPARE(AutomationInitCount(), 1);
        control.UnbindObject();
        QCOMPARE(AutomationInitCount(), 0);
        // Unbinding twice is allowed: the second call must not take the count below 0.
        control.UnbindObject();
        QCOMPARE(AutomationInitCount(), 0);
    }

    void unknownNameStillBinds() {
        FakeLinkoraRegistration fake;
        fake.script->skipNames = {"Macro"};
        TLinkoraControl control;
        const int rc = control.Bind();
        // An unknown name gives a result that is neither 0 nor -1, so a caller cannot take a
        // nonzero result to mean unbound; IsBound() tells that.
        QVERIFY(rc != 0 && rc != -1);
        QVERIFY(control.IsBound());
        QCOMPARE(control.Open("PBX1"), 1); // the object stays usable
        control.UnbindObject();
    }

    void fallbackTexts() {
        FakeLinkoraRegistration fake;
        TLinkoraControl control;
        // Before any bind the host name is not supported; after a failed bind the call is tried.
        QCOMPARE(control.HostName(), QString(kNotSupportedText));
        // Taking the registration away while the fake still lives makes the next bind fail.
        UnregisterAutomationServer(kLinkoraControlProgId);
        QCOMPARE(control.Bind(), -1);
        QCOMPARE(control.HostName(), QString(kNoDispatchText));
        QCOMPARE(control.Send("X;"), QString(kNoDispatchText));
        QCOMPARE(control.ConnStatus(), -1);
        QCOMPARE(control.Open("PBX1"), -1);
        QCOMPARE(control.OpenDialog(), -1);
        QCOMPARE(control.Close(), -1);
        QVERIFY(!control.Hosts().has_value());
        // Logoff looks at the session before it needs the object, so it reports no session here,
        // while Logon gets as far as the missing object.
        QCOMPARE(control.Logoff(), QString(kNoSessionText));
        QCOMPARE(control.Logon(), QString(kNoDispatchText));
        QVERIFY(!control.SessionOpen);
    }

    void sessionTexts() {
        FakeLinkoraRegistration fake;
        TLinkoraControl control;
        QCOMPARE(control.Bind(), 0);
        QCOMPARE(control.Open("PBX1"), 1);
        QCOMPARE(control.LogonAs("admin", "secret"), QString("LOGON ACCEPTED"));
        QVERIFY(control.SessionOpen);
        QCOMPARE(control.LogonAs("admin", "secret"), QString(kSessionAlreadyOpenText));
        // Logon without arguments asks the status: 8 means the session is open.
        QCOMPARE(control.Logon(), QString(kSessionAlreadyOpenText));
        // Three logon calls were made, but one reached the server: the other two were answered
        // with the already-open text.
        QCOMPARE(fake.calls->filter("Logon").size(), 1);
        QCOMPARE(control.Logoff(), QString("LOGGED OFF"));
        QVERIFY(!control.SessionOpen);
        QCOMPARE(control.Logoff(), QString(kNoSessionText));
        QCOMPARE(control.HostName(), QString("PBX1"));
        // The literal is split behind \x07 because a hex escape takes in the hex digits that
        // follow it, and the D of the next word is one.
        QCOMPARE(control.Send("DISP-X;"), QString("DISP-X;\r\n\x07"
                                                  "DURCHGEFUEHRT;\r\n"));
        QVERIFY(fake.calls->contains("Send DISP-X;"));
    }

    void hostsOnlyFromVariantArrays_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("list");
        QTest::newRow("array") << QVariant(QVariantList{"A|1", "B|2"}) << true;
        // An empty array gives no value rather than an empty list. Text and QStringList are
        // refused too, although QVariant could convert both to a list of strings.
        QTest::newRow("empty array") << QVariant(QVariantList{}) << false;
        QTest::newRow("text") << QVariant("A|1") << false;
        QTest::newRow("string list") << QVariant(QStringList{"A|1"}) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }
    void hostsOnlyFromVariantArrays() {
        QFETCH(QVariant, value);
        QFETCH(bool, list);
        FakeLinkoraRegistration fake;
        fake.script->hosts = value;
        TLinkoraControl control;
        control.Bind();
        const auto hosts = control.Hosts();
        QCOMPARE(hosts.has_value(), list);
        if (list) QCOMPARE(*hosts, value.toStringList());
    }

    void mmlCommandBinds() {
        FakeLinkoraRegistration fake;
        TLinkoraMMLCommand mml;
        QCOMPARE(mml.Bind(), 0);
        QCOMPARE(TLinkoraMMLCommand::Names().size(), 28);
        QCOMPARE(TLinkoraControl::Names().size(), 23);
        mml.Unbind();
        QVERIFY(!mml.IsBound());
    }
};

QTEST_GUILESS_MAIN(TestOleClient)
#include "tst_oleclient.moc"
