// The link windows against the PBX simulator through our link server: log-on dialog and held session, the
// batch runner in direct and macro mode with its polling fields, the terminal, the batch editor and the board
// state query.
#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/BaseStationBatches.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/BoardStateQuery.h"
#include "core/link/LinkMessages.h"
#include "core/link/Linkora.h"
#include "core/link/PexonLogin.h"
#include "core/link/ProgramLink.h"
#include "gui/app/FormMain.h"
#include "gui/app/LinkWindows.h"
#include "gui/link/FormAMO.h"
#include "gui/link/FormEdit.h"
#include "gui/link/FormPsw.h"
#include "gui/link/FormTerminal.h"
#include "linkserver/LinkServer.h"
#include "platform/files/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/Secrets.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"
#include "simulator/PbxSimulator.h"
#include "support/Controls.h"
#include "support/CurrentNodeScope.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Sends real mouse events, so a disabled button ignores the click. Tests that call BtnStartClick
// directly go past that.
void Click(QWidget* form, const char* button) {
    QTest::mouseClick(Child<QPushButton>(form, button), Qt::LeftButton);
}

// The log-on dialog, once it is up, gets a connection with user and password and is confirmed.
void AnswerLogOn(const QString& host, const QString& user, const QString& password) {
    // Has to be set up before the step that opens the dialog, since that step blocks until the
    // dialog ends. The lambda copies its values because it runs after this function has returned.
    WhenModal<TFormPsw>([=](TFormPsw* dialog) {
        // loginDialogOffersStoredConnection shows this box checked at first, with the connection
        // field locked; the click releases the field.
        QTest::mouseClick(Child<QCheckBox>(dialog, "ChkExternUebernehmen"), Qt::LeftButton);
        Child<QComboBox>(dialog, "comConnName")->setCurrentText(host);
        Child<QLineEdit>(dialog, "edtUser")->setText(user);
        Child<QLineEdit>(dialog, "edtPassword")->setText(password);
        Click(dialog, "BtnOK");
    });
}

// The shipped language table in the given UI language while it lives.
struct UiLanguage {
    // The program folder points to the shipped one just while the table is opened, then goes back
    // to the test's own. Declare the object after World, so that the table is closed before
    // World's environment is taken down.
    explicit UiLanguage(int language) {
        const QString own = Program().ProgramFolder();
        Program().SetProgramFolder(QString(CORDAVO_PROGRAM_DIR) + "/");
        Program().LanguageIndex = language;
        Feedback fb;
        OpenLanguageTable(fb);
        Program().SetProgramFolder(own);
    }
    ~UiLanguage() {
        CloseLanguageTable();
        // 0 is the German index, whose texts the tests without a UiLanguage expect.
        Program().LanguageIndex = 0;
    }
};

bool IsOwnerOnly(const QString& file) {
    // Masks the read and write bits of group and others and wants none of them left: mode 0600
    // passes, 0644 fails on its two read bits. Execute bits do not count.
    return (QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                         QFile::WriteOther)) == QFile::Permissions();
}

} // namespace

// Each test makes its own World before any window, so the windows held as locals are gone before
// the link is reset and the simulator is taken down.
class TestLinkWindows : public QObject {
    Q_OBJECT

    struct World {
        // The order of the members matters: they are destroyed from the last to the first, so the
        // open node goes before the simulator, and env with the files goes at the very end.
        TestEnvironment env;
        TestClock clock;
        ScriptedUserInterface ui;
        PbxSimulator sim;
        // The link of the whole program, borrowed from ProgramLink and not owned here; whatever
        // one test leaves in it would reach the next.
        TLinkora* link = nullptr;
        QString node;
        std::unique_ptr<CurrentNodeScope> session; // the node of MakeNode, open
        World() {
            // The accounts are known before the simulator starts, and it starts before its port
            // goes into the host file below.
            sim.AddAccount("admin", "pw-4711");
            sim.AddAccount("service", "s3rv1ce");
            sim.Start();
            const QString hostFile = env.Root() + "/LinkHosts.ini";
            // PBX leads to the simulator and Lab to port 1, where nothing listens, so choosing a
            // name chooses between a working and a failing connection. The user and password
            // stored for PBX serve the runs that set none of their own.
            linkserver::SaveLinkHost(hostFile, {"PBX", "127.0.0.1", sim.Port(), "admin", {}}, "pw-4711");
            linkserver::SaveLinkHost(hostFile, {"Lab", "127.0.0.1", 1, "x", {}}, "x");
            linkserver::RegisterLinkServer(
                {hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
            // Takes the place of the connection dialog: a link opened without a connection name
            // gets PBX, which is why several tests below never set one.
            linkserver::SetConnectionDialogHook([](const QString&, const QStringList&) { return "PBX"; });
            link = ProgramLink();
            // Brings the shared link back to a known start; a connection name, user or password
            // left from an earlier test would change what the next log-on uses.
            link->SetActive(false);
            link->SessionHeld = false;
            link->ConnectionName.clear();
            link->PexonUser.clear();
            link->PexonPW.clear();
            link->Stop = false;
            GetWorkingDir();
            ui.Clear(); // the working directory's first-use note
        }
        ~World() {
            // The hold is released before the link is set inactive, while the simulator still
            // runs. The hook is removed because failedConnectionStopsTheRun sets one that refers
            // to a local counter.
            link->SessionHeld = false;
            link->SetActive(false);
            linkserver::SetConnectionDialogHook({});
        }
        // Calls with the same name overwrite the file, so a test that wants a second batch beside
        // the first passes another name, as with small.amo.
        QString Batch(const QByteArray& text, const QString& name = "batch.amo") {
            const QString path = env.Root() + "/" + name;
            TestEnvironment::WriteFile(path, text);
            return path;
        }
        void MakeNode() {
            // Builds the node from tab-separated files, column names in the first line and rows
            // after it. GLOBAL gives PEXON_VERS 9, QMX_VERS 5 and AMO_LANG 0, the same three
            // values the batch tests pass to TemplateSet. The database has to be built before
            // CurrentNodeScope opens the node.
            node = env.Root() + "/Data/User1.DB";
            const QString rows = env.Root() + "/rows";
            TestEnvironment::WriteFile(
                rows + "/GLOBAL.tsv",
                "QMX_VERS\tPEXON_VERS\tAMO_LANG\tCONN_NAME\tLogin\n5\t9\t0\tPBX\tservice\n");
            // Four boards, of which number 3 has the state "old" and the rest have none, so the
            // board state query can show what it fills and what it leaves.
            TestEnvironment::WriteFile(rows + "/KRMB.tsv",
                                       "KRMB\tLTG\tLTU\tSLOT\tZUSTAND\n1\t1\t2\t25\t\n"
                                       "2\t1\t2\t31\t\n3\t1\t3\t25\told\n4\t1\t3\t37\t\n");
            BuildFolderDatabase(Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR) + "/data/schema"),
                                {FolderKind::Node}, rows, node);
            session = std::make_unique<CurrentNodeScope>(Program(), 1, QStringLiteral("Knoten1"), node);
        }
        // Opens the database anew at each call and so reads what was stored. The loop's 1 to 4 are
        // the board numbers written by MakeNode, and a board without a state gives an empty
        // string.
        QStringList States() const {
            QStringList out;
            FolderDatabase db(node);
            for (int k = 1; k <= 4; ++k)
                out << db.QueryValue("SELECT ZUSTAND FROM KRMB WHERE KRMB = ?", {k}).toString();
            return out;
        }
    };

private slots:
    // --- Log-on dialog and the user's session ---------------------------------------------------------

    void loginDialogOffersStoredConnection() {
        World w;
        w.MakeNode();
        NodeLogin stored;
        // Replaces the log-on from GLOBAL.tsv, which has no password, by a full one that the
        // dialog can offer.
        QVERIFY(SaveNodeLogin(w.node, "PBX", "service", "s3rv1ce", true));
        TFormPsw form(nullptr, w.link);
        form.show();
        QCOMPARE(form.HostList, QStringList({"PBX", "Lab"}));
        QVERIFY(!w.link->Active); // only active while the list was read
        auto* conn = Child<QComboBox>(&form, "comConnName");
        QCOMPARE(conn->currentText(), QString("PBX"));
        QCOMPARE(Child<QLineEdit>(&form, "edtUser")->text(), QString("service"));
        QCOMPARE(Child<QLineEdit>(&form, "edtPassword")->text(), QString("s3rv1ce"));
        QVERIFY(Child<QCheckBox>(&form, "ChkDatenSpeichern")->isChecked());
        QVERIFY(!conn->isEnabled()); // take-over is checked
        // Unticking frees the fields for a choice of one's own, and TakeOverConnection follows the
        // box.
        QTest::mouseClick(Child<QCheckBox>(&form, "ChkExternUebernehmen"), Qt::LeftButton);
        QVERIFY(conn->isEnabled());
        QVERIFY(!form.TakeOverConnection);

        // A password sealed with another key is asked again: the field is empty and OK refuses.
        QVERIFY(QFile::remove(SecretKeyFile()));
        // The first dialog already holds the password it read, so a new one is opened to read it
        // again without the key.
        TFormPsw again(nullptr, w.link);
        again.show();
        QTest::mouseClick(Child<QCheckBox>(&again, "ChkExternUebernehmen"), Qt::LeftButton);
        QVERIFY(Child<QLineEdit>(&again, "edtPassword")->text().isEmpty());
        Click(&again, "BtnOK");
        QCOMPARE(w.ui.Texts().last(), QString("Sie haben nicht alle nötigen Einträge durchgeführt. Bitte "
                                              "vervollständigen Sie die Eingabe."));
        QVERIFY(again.isVisible());
    }

    void loginDialogStartsFromTheLastConnection() {
        World w;
        w.MakeNode();
        // MakeNode stores a connection and a user with the node, and these would win over the last
        // connection, so both columns are emptied first.
        FolderDatabase(w.node).Exec("UPDATE GLOBAL SET CONN_NAME = NULL, Login = NULL");
        Registry::WriteString("Link", "LastConnection", "Lab");
        {
            TFormPsw form(nullptr, w.link);
            form.show();
            QCOMPARE(Child<QComboBox>(&form, "comConnName")->currentText(), QString("Lab"));
        }
        // A log-on stored with the node wins.
        QVERIFY(SaveNodeLogin(w.node, "PBX", "service", "s3rv1ce", true));
        TFormPsw form(nullptr, w.link);
        form.show();
        QCOMPARE(Child<QComboBox>(&form, "comConnName")->currentText(), QString("PBX"));
    }

    void logOnWithChosenHostAndHoldSession() {
        World w;
        w.MakeNode();
        Program().AddSwitch(Switch::Developer); // developer: the password is stored too
        AnswerLogOn("PBX", "admin", "pw-4711");
        QVERIFY(OpenPbxSession(nullptr, w.link));
        Program().RemoveSwitch(Switch::Developer);
        QVERIFY(w.link->IsLoggedOn());
        QVERIFY(w.link->SessionHeld);
        QCOMPARE(w.link->ConnectionName, QString("PBX"));
        // The column must hold the sealed form of the password; the walk over all files at the end
        // checks that the clear one is nowhere, the connection file included.
        QVERIFY(
            IsProtectedSecret(FolderDatabase(w.node).QueryValue("SELECT PEXON_PW FROM GLOBAL").toString()));
        QCOMPARE(FolderDatabase(w.node).QueryValue("SELECT Login FROM GLOBAL").toString(), QString("admin"));

        // Runs inside the held session stay logged on.
        TFormAMO amo(nullptr, w.link);
        amo.show();
        // ExecuteTempBatch takes its lines from this fixed name in the working folder, so the file
        // has to be there before the call. It stays in place and serves the second run too.
        TestEnvironment::WriteFile(Program().WorkDir + kTempBatchFile, "EINR-WABE:7124,,,TLN;\r\n");
        amo.ExecuteTempBatch();
        QVERIFY(w.link->IsLoggedOn());
        QCOMPARE(w.sim.ReceivedLines(), QStringList({"EINR-WABE:7124,,,TLN;"}));
        amo.ExecuteTempBatch();
        QCOMPARE(w.sim.ReceivedPasswords(), QStringList({"pw-4711"})); // one log-on for both runs

        // No file the program wrote holds the password in clear.
        for (QDirIterator it(w.env.Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            QVERIFY2(!TestEnvironment::ReadFile(it.next()).contains("pw-4711"), qPrintable(it.filePath()));
    }

    // A refused log-on and a connection that cannot be made are told at once, in the UI language, in the
    // log-on dialog, which stays open for another choice; the refused password is not kept.
    void failedLogOnIsToldInTheDialog_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("unreachable");
        // The number is the language index, 0 for German and 1 for English. The port in the second
        // text is the one of World's Lab entry.
        QTest::newRow("German")
            << 0 << "Die Anlage hat den Benutzer oder das Passwort der Verbindung PBX abgelehnt."
            << "Die Verbindung Lab (Adresse 127.0.0.1, Port 1) konnte nicht hergestellt "
               "werden.";
        QTest::newRow("English") << 1 << "The PBX refused the user or the password of the connection PBX."
                                 << "The connection Lab (address 127.0.0.1, port 1) could not be made.";
    }
    void failedLogOnIsToldInTheDialog() {
        QFETCH(int, language);
        QFETCH(QString, refused);
        QFETCH(QString, unreachable);
        World w;
        UiLanguage lang(language);
        QStringList shownWhileUp;
        bool passwordCleared = false;
        // Captures by reference work here, as the lambda runs inside OpenPbxSession, before the
        // locals go. One call drives three tries through the same dialog.
        WhenModal<TFormPsw>([&](TFormPsw* dialog) {
            QTest::mouseClick(Child<QCheckBox>(dialog, "ChkExternUebernehmen"), Qt::LeftButton);
            auto* conn = Child<QComboBox>(dialog, "comConnName");
            auto* password = Child<QLineEdit>(dialog, "edtPassword");
            conn->setCurrentText("PBX");
            Child<QLineEdit>(dialog, "edtUser")->setText("admin");
            password->setText("wrong");
            Click(dialog, "BtnOK");
            // Read while the dialog is still up, which proves that the message came at the failed
            // log-on and not after the dialog had ended.
            shownWhileUp = w.ui.Texts();
            passwordCleared = password->text().isEmpty() && dialog->isVisible();
            // Another connection: nothing listens there.
            conn->setCurrentText("Lab");
            password->setText("x");
            Click(dialog, "BtnOK");
            shownWhileUp = w.ui.Texts();
            // Back to the first one with the right password: the dialog ends with the session open.
            conn->setCurrentText("PBX");
            password->setText("pw-4711");
            Click(dialog, "BtnOK");
        });
        QVERIFY(OpenPbxSession(nullptr, w.link));
        QCOMPARE(shownWhileUp, QStringList({refused, unreachable}));
        QVERIFY(passwordCleared);
        QVERIFY(w.link->IsLoggedOn() && w.link->SessionHeld);
        // The try with Lab reached no PBX, so the simulator saw two passwords out of three tries.
        QCOMPARE(w.sim.ReceivedPasswords(), QStringList({"wrong", "pw-4711"}));
    }

    // The terminal says at once why it has no session, in the UI language, and shows itself not connected.
    void terminalToldAtOnceWhyNotConnected_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("notConnected");
        QTest::addColumn<QString>("noConnection");
        QTest::newRow("German")
            << 0 << "Die Anlage hat den Benutzer oder das Passwort der Verbindung PBX abgelehnt."
            << "nicht verbunden"
            << "keine Verbindung";
        QTest::newRow("English") << 1 << "The PBX refused the user or the password of the connection PBX."
                                 << "not connected"
                                 << "no connection";
    }
    void terminalToldAtOnceWhyNotConnected() {
        QFETCH(int, language);
        QFETCH(QString, refused);
        QFETCH(QString, notConnected);
        QFETCH(QString, noConnection);
        World w;
        UiLanguage lang(language);
        // User and password set on the link are used instead of those stored for PBX, so the
        // log-on is refused although the stored ones are right.
        w.link->SetConnectionName("PBX");
        w.link->SetPexonUser("admin");
        w.link->SetPexonPW("wrong");
        TFormTerminal term(nullptr, w.link);
        term.show();
        auto* memo = Child<QPlainTextEdit>(&term, "MemoIn");
        auto* state = Child<QLabel>(&term, "lblConnection");
        QCOMPARE(state->text(), notConnected);
        Click(&term, "btnPexon");
        QCOMPARE(memo->toPlainText(), refused); // at the log-on, before any command
        // The refused password is not sent again with the next command.
        term.SendLine("EINR-WABE:1,,,TLN;");
        // The line was neither sent nor followed by another log-on: the simulator's list of
        // passwords stays at one entry and its list of lines stays empty.
        QCOMPARE(memo->toPlainText().split('\n').last(), noConnection);
        QCOMPARE(w.sim.ReceivedPasswords(), QStringList({"wrong"}));
        QVERIFY(w.sim.ReceivedLines().isEmpty());

        // Nothing listens on the port: said with address and port at once.
        w.link->CloseConnection();
        // The old connection is closed before the name changes. SendLine then tries to connect by
        // itself, without a click on btnPexon, and so gives two lines: the reason and the general
        // text.
        w.link->SetConnectionName("Lab");
        memo->clear();
        term.SendLine("EINR-WABE:1,,,TLN;");
        const QStringList shown = memo->toPlainText().split('\n');
        QCOMPARE(shown.size(), 2);
        // The space before the 1 keeps this check on the port, since the address ends in a 1 too,
        // but after a dot.
        QVERIFY2(shown[0].contains("127.0.0.1") && shown[0].contains(" 1"), qPrintable(shown[0]));
        QCOMPARE(shown[1], noConnection);
        QCOMPARE(state->text(), notConnected);
        // The log keeps the technical detail.
        term.close();
        // This text is the same in both language rows, unlike the message shown in the terminal.
        QVERIFY(TestEnvironment::ReadFile(Program().WorkDir + "ZDVTERM.LOG")
                    .contains("CONNECT FAILED: 127.0.0.1:1"));

        // With the right password the state names the connection.
        w.link->SetConnectionName("PBX");
        // The corrected password is set while the terminal is closed; the same window is then
        // shown again and logs on.
        w.link->SetPexonPW("pw-4711");
        term.show();
        Click(&term, "btnPexon");
        QVERIFY(w.link->IsLoggedOn());
        QVERIFY(state->text().contains("PBX"));
        term.close();
    }

    // The terminal reaches the main window it belongs to, not any main window: while it is open there, the
    // batch commands of that window wait.
    void terminalHoldsItsMainWindowsBatchCommands() {
        World w;
        TFormMain main;
        // Enabled by hand, so that a disabled state further down can come from the terminal alone.
        for (const char* name : {"mnuAMOexec", "mnuAMOedit"})
            main.Action(name)->setEnabled(true);
        {
            // A terminal without a parent belongs to no main window, so the commands of this one
            // stay as they are.
            TFormTerminal alone(nullptr, w.link);
            alone.show();
            QVERIFY(main.Action("mnuAMOexec")->isEnabled());
            alone.close();
        }
        // The terminal has the main window as its parent and is handed to Windows().Keep. The
        // pointer is used again after close(), so closing must hide the terminal and not delete
        // it.
        TFormTerminal* term = main.Windows().Keep(new TFormTerminal(&main, w.link));
        term->show();
        QVERIFY(!main.Action("mnuAMOexec")->isEnabled());
        QVERIFY(!main.Action("mnuAMOedit")->isEnabled());
        term->close();
        QVERIFY(main.Action("mnuAMOexec")->isEnabled());
        QVERIFY(main.Action("mnuAMOedit")->isEnabled());
        // Escape hides the terminal without a close: the commands come back all the same.
        term->show();
        QVERIFY(!main.Action("mnuAMOexec")->isEnabled());
        QTest::keyClick(term, Qt::Key_Escape);
        QVERIFY(!term->isVisible());
        QVERIFY(main.Action("mnuAMOexec")->isEnabled());
        QVERIFY(main.Action("mnuAMOedit")->isEnabled());
    }

    void mainWindowSessionButtons() {
        World w;
        TFormMain main;
        QVERIFY(!main.PbxSessionOpen());
        AnswerLogOn("PBX", "admin", "pw-4711");
        main.Action("VerbindungOeffnen")->trigger();
        QVERIFY(main.PbxSessionOpen());
        // The open session turns its own command and the terminal button off and the closing
        // command on; after the close the terminal button has to come back.
        QVERIFY(!main.IsCommandEnabled("VerbindungOeffnen"));
        QVERIFY(main.IsCommandEnabled("VerbindungSchliessen"));
        QVERIFY(!main.IsCommandEnabled("BtnTerminal"));
        QVERIFY(w.link->SessionHeld && w.link->IsLoggedOn());

        main.Action("VerbindungSchliessen")->trigger();
        QVERIFY(!main.PbxSessionOpen());
        QVERIFY(!w.link->Active);
        QVERIFY(!w.link->SessionHeld);
        QVERIFY(main.IsCommandEnabled("BtnTerminal"));
        QCOMPARE(w.sim.ReceivedPasswords(), QStringList({"pw-4711"}));
    }

    // --- Batch runner -----------------------------------------------------------------------------------

    void directRunShowsEveryAnswer() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        // Has to be true before the box is unticked, as the runner puts the tick back otherwise;
        // macroBoxCannotBeLeftWithoutAsBatch shows that. With the box off the run is a direct one
        // and not a macro.
        amo.AsBatch = true;
        Child<QCheckBox>(&amo, "CBxStapelAlsMakro")->setChecked(false);
        // The PBX refuses the middle line, so a run that stopped at an error would leave the line
        // with 7125 unsent.
        const QString batch = w.Batch("EINR-WABE:7124,,,TLN;\r\nFOO-BAR:1;\r\nEINR-WABE:7125,,,TLN;\r\n");
        w.ui.AnswerText(batch);
        Click(&amo, "BtnAMOFile");
        QCOMPARE(amo.windowTitle(), "AMO     " + batch);
        auto* memo = Child<QPlainTextEdit>(&amo, "MemoPexon");
        QVERIFY(memo->toPlainText().startsWith("EINR-WABE:7124,,,TLN;"));
        Click(&amo, "BtnStart");
        QCOMPARE(w.sim.ReceivedLines(),
                 QStringList({"EINR-WABE:7124,,,TLN;", "FOO-BAR:1;", "EINR-WABE:7125,,,TLN;"}));
        const QString shown = memo->toPlainText();
        QVERIFY(shown.contains("AMO-WABE DURCHGEFUEHRT;"));
        QVERIFY(shown.contains("NOUN SYNT")); // the run went on after the error
        QVERIFY(shown.contains("EINR-WABE:7125,,,TLN;"));
        QVERIFY(w.ui.Texts().contains("Generierung beendet"));
        QCOMPARE(amo.windowTitle(), "AMO     " + batch + "  >>AUSGEFÜHRT<<");
        const QString log = Program().WorkDir + kRunLogFile;
        QVERIFY(TestEnvironment::ReadFile(log).startsWith("***** Protokoll Start: "));
        QVERIFY(TestEnvironment::ReadFile(log).contains("AMO-WABE DURCHGEFUEHRT;"));
        QVERIFY(IsOwnerOnly(log));
        QVERIFY(Child<QPushButton>(&amo, "BtnStart")->isEnabled());
        QVERIFY(!Child<QPushButton>(&amo, "BtnStop")->isEnabled());

        // A picture of the window with its caption above the client area.
        amo.resize(640, 360);
        const QPixmap client = amo.grab();
        // 26 pixels are added at the top for the caption, as grab() returns the window without its
        // frame. The painter has to end before the image is saved.
        QImage shot(client.width(), client.height() + 26, QImage::Format_RGB32);
        shot.fill(QColor(0xD8, 0xDE, 0xE8));
        QPainter painter(&shot);
        painter.drawText(QRect(8, 0, shot.width() - 16, 26), Qt::AlignVCenter, amo.windowTitle());
        painter.drawPixmap(0, 26, client);
        painter.end();
        QVERIFY(shot.save("/tmp/cordavo_runner.png"));
    }

    // A direct run counts its lines; a connection lost mid-run ends it with how far it came, and the log
    // keeps every run, each from its start line.
    void directRunCountsAndEndsOnLostConnection() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        amo.AsBatch = true;
        Child<QCheckBox>(&amo, "CBxStapelAlsMakro")->setChecked(false);
        const QString batch = w.Batch("EINR-WABE:1,,,TLN;\r\nFOO-BAR:1;\r\nEINR-WABE:3,,,TLN;\r\n");
        w.ui.AnswerText(batch);
        Click(&amo, "BtnAMOFile");
        Click(&amo, "BtnStart");
        auto* memo = Child<QPlainTextEdit>(&amo, "MemoPexon");
        // The count covers refused lines as well: 3 of 3 went out, of which 2 were accepted and 1
        // was refused.
        QCOMPARE(Child<QLabel>(&amo, "LblProgress")->text(), QString("Zeile 3 / 3"));
        QVERIFY(
            memo->toPlainText().contains("abgelehnt: 1\nnicht gesendet: 0\nAbgelehnte Zeilen:\nFOO-BAR:1;"));
        QCOMPARE(amo.LastReport().Accepted, 2);

        test::SimulatorFaults faults;
        // The connection drops at the second command, so one line gets its answer and the count
        // stays at 1 of 3.
        faults.dropAtCommand = 2;
        w.sim.SetFaults(faults);
        // Throws away the texts of the first run, so the comparison below can ask for exactly one.
        w.ui.Clear();
        Click(&amo, "BtnStart");
        QCOMPARE(w.ui.Texts(),
                 QStringList({"Die Verbindung zur Anlage ist abgebrochen oder die Anlage antwortet "
                              "nicht.\r\nZeilen, die die Anlage erreicht haben: 1 / 3"}));
        QCOMPARE(Child<QLabel>(&amo, "LblProgress")->text(), QString("Zeile 1 / 3"));
        QVERIFY(Child<QPushButton>(&amo, "BtnStart")->isEnabled());
        QVERIFY(!Child<QPushButton>(&amo, "BtnStop")->isEnabled());
        const QString log = TestEnvironment::ReadFile(Program().WorkDir + kRunLogFile);
        // Two start lines mean that the second run was appended to the log. The refused line
        // stands before the last of them and so belongs to the first run.
        QCOMPARE(log.count("***** Protokoll Start: "), 2);
        QVERIFY(log.indexOf("FOO-BAR:1;") < log.lastIndexOf("***** Protokoll Start: "));
        QVERIFY(log.contains("CONNECTION LOST"));
    }

    // A long batch against a slow PBX runs on the link thread: the window keeps handling its events and shows
    // the count while the lines go out, and a stop, closing the window or its end finish the run at the
    // line in flight.
    void longRunStaysResponsiveAndEnds_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("stop button") << "stop";
        QTest::newRow("window closed") << "close";
        QTest::newRow("window destroyed") << "destroy";
    }
    void longRunStaysResponsiveAndEnds() {
        QFETCH(QString, action);
        // With a delay of 2 ms for an answer, 10000 lines take 20 seconds or more, long enough for
        // the action to fall into the run.
        constexpr int kLines = 10000;
        World w;
        test::SimulatorFaults faults;
        faults.answerDelayMs = 2;
        w.sim.SetFaults(faults);
        QByteArray text;
        for (int i = 0; i < kLines; ++i)
            text += "EINR-WABE:" + QByteArray::number(10000 + i) + ",,,TLN;\r\n";
        const QString batch = w.Batch(text);
        // Turns null when the destroy row deletes the window, which the ticker and the checks
        // after the run ask for.
        QPointer<TFormAMO> amo = new TFormAMO(nullptr, w.link);
        amo->show();
        amo->AsBatch = true;
        Child<QCheckBox>(amo, "CBxStapelAlsMakro")->setChecked(false);
        w.ui.AnswerText(batch);
        Click(amo, "BtnAMOFile");
        const QString idle = "Zeile 0 / " + QString::number(kLines);

        // A timer of the GUI thread counts its turns during the run; once the window shows answered lines,
        // the action.
        int ticks = 0;
        int ticksAtAction = -1;
        qsizetype sentAtAction = -1;
        QString progressAtAction;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, this, [&] {
            ++ticks;
            // Acts once, and not when the window is already gone.
            if (ticksAtAction >= 0 || !amo) return;
            const QString progress = Child<QLabel>(amo, "LblProgress")->text();
            // Waits for 20 turns, about 100 ms, and for a count above zero, so that both the free
            // event loop and the visible progress are proved before the run is ended.
            if (ticks < 20 || progress == idle) return;
            ticksAtAction = ticks;
            progressAtAction = progress;
            if (action == "stop")
                Click(amo, "BtnStop");
            else if (action == "close")
                amo->close();
            else
                delete amo.data();
            // Counted once the run is told to end: the lines that went out before (however long this thread
            // was kept from running) are no measure of the stop.
            sentAtAction = w.sim.ReceivedLines().size();
        });
        ticker.start();
        // Returns when the run has ended, while events handled inside it let the ticker fire. In
        // the destroy row the window is deleted during this call, so the handler must not touch
        // its members after that.
        amo->BtnStartClick();
        const int ticksAtEnd = ticks;
        ticker.stop();

        QVERIFY2(ticksAtAction >= 20, "the GUI thread handled no events during the run");
        QVERIFY(progressAtAction.startsWith("Zeile "));
        const qsizetype sent = w.sim.ReceivedLines().size();
        // At most the line in flight when the run was told to end reaches the PBX after it.
        QVERIFY2(sent < kLines && sent <= sentAtAction + 1,
                 qPrintable(QString("%1 lines sent, %2 at the action").arg(sent).arg(sentAtAction)));
        QVERIFY(ticksAtEnd >= ticksAtAction);
        if (action == "destroy") {
            QVERIFY(amo.isNull());
        } else {
            QVERIFY(amo->LastReport().Stopped);
            // The label has to agree with the report, so the last count shown is the final one
            // even when the run was stopped.
            QCOMPARE(Child<QLabel>(amo, "LblProgress")->text(),
                     "Zeile " + QString::number(amo->LastReport().Sent) + " / " + QString::number(kLines));
            QVERIFY(w.ui.Texts().last().contains("Zeilen, die die Anlage erreicht haben:"));
            QVERIFY(Child<QPushButton>(amo, "BtnStart")->isEnabled());
        }
        if (action == "close") {
            QVERIFY(!amo->isVisible());
            QVERIFY(!w.link->Active); // given up once the run had ended
        }
        // Nothing of the run is left to call into a window that went away.
        QTest::qWait(2 * 50);
        // Deleting null is allowed, so the destroy row can pass through here too.
        delete amo.data();

        // The link serves the next run.
        TFormAMO again(nullptr, w.link);
        again.show();
        again.AsBatch = true;
        Child<QCheckBox>(&again, "CBxStapelAlsMakro")->setChecked(false);
        // Takes the answer delay away again; the simulator would otherwise serve the new run with
        // it.
        w.sim.SetFaults({});
        const QString small = w.Batch("EINR-WABE:7124,,,TLN;\r\n", "small.amo");
        w.ui.AnswerText(small);
        Click(&again, "BtnAMOFile");
        again.BtnStartClick();
        // The simulator's list still begins with the lines of the long run, so just its last entry
        // is compared.
        QCOMPARE(w.sim.ReceivedLines().last(), QString("EINR-WABE:7124,,,TLN;"));
        QCOMPARE(again.LastReport().Accepted, 1);
    }

    void macroRunAndSecondRunWaitsForFreshMarker() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        // Macro mode is where the runner starts, so this test leaves the box and AsBatch alone.
        QVERIFY(Child<QCheckBox>(&amo, "CBxStapelAlsMakro")->isChecked());
        // The blank line in this batch is left out of the copy, which is why the count comes to 3
        // and not 4.
        const QString batch = w.Batch("EINR-WABE:7124,,,TLN;\r\nEINR-ZIEL:NA,41700,1,130,BG1,1;\r\n\r\n"
                                      "EINR-WABE:7125,,,TLN;\r\n");
        w.ui.AnswerText(batch);
        Click(&amo, "BtnAMOFile");
        Click(&amo, "BtnStart");
        QVERIFY(amo.MacroStarted());
        const QString marker = Program().WorkDir + kMacroEndMarkerFile;
        QVERIFY(QFile::exists(marker));
        // The copy is the batch plus a tail that opens and closes the marker file, so the marker
        // appears once the macro has got through the lines before it. The call file checked next
        // holds one line, MACRO and the path of this copy.
        QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + kMacroCopyFile),
                 ("EINR-WABE:7124,,,TLN;\r\nEINR-ZIEL:NA,41700,1,130,BG1,1;\r\nEINR-WABE:7125,,,TLN;\r\n"
                  "@define fp fname = \"" +
                  marker + "\"\r\nFOPEN fp \"%fname\"\r\nFCLOSE fp\r\n// Ende des AMO-Stapels")
                     .toUtf8());
        QCOMPARE(TestEnvironment::ReadFile(Program().WorkDir + kMacroCallFile),
                 ("MACRO " + Program().WorkDir + kMacroCopyFile + "\r\n").toUtf8());
        QCOMPARE(w.sim.ReceivedLines(),
                 QStringList(
                     {"EINR-WABE:7124,,,TLN;", "EINR-ZIEL:NA,41700,1,130,BG1,1;", "EINR-WABE:7125,,,TLN;"}));
        QVERIFY(Child<QPlainTextEdit>(&amo, "MemoHlp")->toPlainText().contains("MACRO STARTED"));
        QVERIFY(amo.windowTitle().endsWith(">>AUSGEFÜHRT<<"));
        // A complete macro run raises no message, whereas a complete direct run ends with
        // "Generierung beendet".
        QVERIFY(w.ui.Messages().isEmpty());

        // Every line shows with its answer and the count.
        QVERIFY(Child<QPlainTextEdit>(&amo, "MemoPexon")->toPlainText().contains("AMO-WABE DURCHGEFUEHRT;"));
        QCOMPARE(Child<QLabel>(&amo, "LblProgress")->text(), QString("Zeile 3 / 3"));

        // The second run's macro breaks off (the connection drops at its second line): the marker of the
        // first run does not end the wait, the server's word that the macro ended does, with how far it came.
        test::SimulatorFaults faults;
        faults.dropAtCommand = 2; // counted from the log-on
        w.sim.SetFaults(faults);
        Click(&amo, "BtnStart");
        QVERIFY(amo.MacroStarted());
        // The marker of the first run has to be removed before the second macro starts; left in
        // place it would look like the end of the new run. This macro never reached its tail, so
        // no new marker was made.
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(w.ui.Messages().last().kind, MessageKind::Error);
        QVERIFY2(w.ui.Texts().last().contains("Zeilen, die die Anlage erreicht haben: 1 / 3"),
                 qPrintable(w.ui.Texts().last()));
        QVERIFY(!Child<QPushButton>(&amo, "BtnStop")->isEnabled());
        QVERIFY(Child<QPushButton>(&amo, "BtnStart")->isEnabled());
    }

    // A batch the generation engine wrote goes through the runner both ways.
    void generatedBatchDirectAndMacro() {
        World w;
        w.MakeNode();
        // Two changed stations on ports 3 and 4 of board 1 give one line each, which is where the
        // 2 received lines below come from.
        FolderDatabase(w.node).Exec(
            "INSERT INTO BS (KRMB, Port, Rufnummer, CHANGED) VALUES (1, 3, '4711', 1), "
            "(1, 4, '4712', 1)");
        // The template is looked up by versions and language, so 9, 5 and 0 have to match the
        // node's GLOBAL row; with other values the driver would not find this file.
        TestEnvironment::WriteFile(TemplateSet(9, 5, 0).File(TplBSName, false), "EINR-WABE:4711,,,TLN;\r\n");
        TFormAMO amo(nullptr, w.link);
        amo.show();
        w.link->SetConnectionName("PBX");
        TGenerationDriver driver(w.session->Session());
        driver.OutputToPbx = true;
        // Hands the driver's batch to the runner and reports success whatever the run returned.
        // The next test passes the real result on instead.
        driver.ExecuteTempBatch = [&amo](const QString&) {
            amo.ExecuteTempBatch();
            return true;
        };
        GenerationRequest request = AskingRequest();
        QVERIFY(GenerateBSStandortDelta(driver, request));
        QCOMPARE(w.sim.ReceivedLines().size(), 2);
        QCOMPARE(Child<QPlainTextEdit>(&amo, "MemoPexon")->toPlainText().count("AMO-WABE DURCHGEFUEHRT;"), 2);

        // No file was chosen in this runner, so the start asks for one and gets the batch that the
        // driver left in the node's folder.
        w.ui.AnswerText(w.node + "/" + kBSNameBatchFile);
        amo.BtnStartClick(); // macro mode
        QVERIFY(amo.MacroStarted());
        QVERIFY(QFile::exists(Program().WorkDir + kMacroEndMarkerFile));
        // The simulator counts on over both runs: 2 lines from the direct one and 2 from the
        // macro.
        QCOMPARE(w.sim.ReceivedLines().size(), 4);
    }

    // A PBX of the other command language refuses the first line with "M5:": the generation's send stops
    // there and the runner says that the node's command language differs and how to change it.
    void generatedBatchToAPbxOfTheOtherLanguageStopsAtItsFirstLine() {
        World w;
        w.MakeNode();
        // The node stays at language 0, so its German commands meet an English PBX.
        w.sim.SetLanguage(test::PbxLanguage::English);
        FolderDatabase(w.node).Exec(
            "INSERT INTO BS (KRMB, Port, Rufnummer, CHANGED) VALUES (1, 3, '4711', 1), "
            "(1, 4, '4712', 1)");
        TestEnvironment::WriteFile(TemplateSet(9, 5, 0).File(TplBSName, false), "EINR-WABE:4711,,,TLN;\r\n");
        TFormAMO amo(nullptr, w.link);
        amo.show();
        w.link->SetConnectionName("PBX");
        TGenerationDriver driver(w.session->Session());
        driver.OutputToPbx = true;
        // The driver hears of success only for kAnswerCompleted, so a run broken off at the first
        // line reaches it as a failure.
        driver.ExecuteTempBatch = [&amo](const QString&) {
            return amo.ExecuteTempBatch() == kAnswerCompleted;
        };
        GenerationRequest request = AskingRequest();
        GenerateBSStandortDelta(driver, request);
        // Two stations were due, so a single received line proves that the second one was held
        // back.
        QCOMPARE(w.sim.ReceivedLines(), QStringList{"EINR-WABE:4711,,,TLN;"});
        QVERIFY(amo.LastReport().WrongLanguage);
        QCOMPARE(amo.LastReport().Sent, 1);
        const QString shown = Child<QPlainTextEdit>(&amo, "MemoPexon")->toPlainText();
        QVERIFY2(shown.contains("AMO Sprache") && shown.contains("Cordless Umgebung"), qPrintable(shown));
    }

    void macroBoxCannotBeLeftWithoutAsBatch() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        auto* box = Child<QCheckBox>(&amo, "CBxStapelAlsMakro");
        // AsBatch is still false, so the runner ticks the box again at once and says why.
        box->setChecked(false);
        QVERIFY(box->isChecked());
        QCOMPARE(w.ui.Texts(), QStringList({"Only MACRO possible"}));
    }

    void onlyIfLinesIsEmpty() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        // Lines that begin with IF, in upper or lower case, do not count as lines to send. None is
        // left here, so the run ends with the message and an inactive link.
        w.ui.AnswerText(w.Batch("IF A\r\nif b\r\n"));
        amo.BtnStartClick(); // no file chosen yet: the start asks for one
        QCOMPARE(w.ui.Texts(), QStringList({"Die AMO-Datei ist leer!"}));
        QVERIFY(w.sim.ReceivedLines().isEmpty());
        QVERIFY(!w.link->Active);
    }

    void failedConnectionStopsTheRun() {
        World w;
        int dialogs = 0;
        // The empty name stands for a user who chose no connection. This hook replaces the one
        // from World, whose answer would let the run go ahead.
        linkserver::SetConnectionDialogHook([&dialogs](const QString&, const QStringList&) {
            ++dialogs;
            return QString();
        });
        TFormAMO amo(nullptr, w.link);
        amo.show();
        w.ui.AnswerText(w.Batch("EINR-WABE:7124,,,TLN;\r\n"));
        amo.BtnStartClick();
        // One question for the run: the failure does not make the link ask a second time.
        QCOMPARE(dialogs, 1);
        QCOMPARE(w.ui.Texts(), QStringList({"Fehler beim Öffnen von Komponente Linkora"}));
        QVERIFY(w.sim.ReceivedLines().isEmpty());
        // The failed connection leaves no macro copy behind, so there is nothing for a macro to
        // start from.
        QVERIFY(!QFile::exists(Program().WorkDir + kMacroCopyFile));
    }

    void pollingFieldsDriveTheLink() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        QCOMPARE(w.link->PollingWait, 30000);
        QCOMPARE(w.link->PollingCount, 10);
        // The field counts seconds and the link milliseconds, so 45 here becomes a PollingWait of
        // 45000. The number of queries is passed on as it is.
        Child<QSpinBox>(&amo, "updWait")->setValue(45);
        Child<QSpinBox>(&amo, "UpdCount")->setValue(3);
        QCOMPARE(Child<QLineEdit>(&amo, "edtPollingWait")->text(), QString("45"));
        QCOMPARE(w.link->PollingWait, 45000);
        QCOMPARE(w.link->PollingCount, 3);
        // This value is also the fourth field of the line sent below, the one that is polled.
        QCOMPARE(amo.Data_Sync, QString("130"));

        // A synchronising line is polled until its answer is final.
        w.sim.ScriptSync("41700", "2", 2);
        TestEnvironment::WriteFile(Program().WorkDir + kTempBatchFile, "EINR-ZIEL:NA,41700,1,130,BG1,1;\r\n");
        amo.ExecuteTempBatch();
        QCOMPARE(w.sim.ReceivedLines().size(), 4); // the line and three queries
        QVERIFY(Child<QPlainTextEdit>(&amo, "MemoPexon")->toPlainText().contains("SYNC IS POSITIVE"));
        // At least one full wait of 45 seconds went by on the test clock between the queries.
        QCOMPARE(w.clock.Slept() >= 45000, true);

        Click(&amo, "BtnStandard");
        QCOMPARE(w.link->PollingWait, 30000);
        QCOMPARE(w.link->PollingCount, 10);

        // Polling off: no query, whatever Data_Sync holds.
        QTest::mouseClick(Child<QCheckBox>(&amo, "CbxPolling"), Qt::LeftButton);
        QVERIFY(!Child<QPushButton>(&amo, "BtnStandard")->isEnabled());
        amo.ExecuteTempBatch();
        // 4 lines before and 1 now: the line itself went out and no query followed it.
        QCOMPARE(w.sim.ReceivedLines().size(), 5);
    }

    void tempBatchWithResult() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        w.link->SetConnectionName("PBX");
        TestEnvironment::WriteFile(Program().WorkDir + kTempBatchFile,
                                   "FOO-BAR:1;\r\nEINR-WABE:1,,,TLN;\r\n");
        // 1 stands for a run that did not succeed, 0 for one that did. Here the run stops at the
        // refused line and the second line is not sent, unlike in directRunShowsEveryAnswer.
        QCOMPARE(int(amo.ExecuteTempBatchWithResult()), 1);
        QCOMPARE(w.sim.ReceivedLines(), QStringList({"FOO-BAR:1;"}));
        TestEnvironment::WriteFile(Program().WorkDir + kTempBatchFile, "EINR-WABE:1,,,TLN;\r\n");
        QCOMPARE(int(amo.ExecuteTempBatchWithResult()), 0);
        // A refused log-on is no success.
        w.link->SetPexonUser("admin");
        w.link->SetPexonPW("wrong");
        QCOMPARE(int(amo.ExecuteTempBatchWithResult()), 1);
    }

    void anotherCopyHoldsTheWorkFiles() {
        World w;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        QLockFile other(BatchWorkLock::LockFileName());
        // A QLockFile held by one object keeps out another even in the same process, so this one
        // can play the second program. A timeout of 0 means that it does not wait for the lock.
        QVERIFY(other.tryLock(0));
        TestEnvironment::WriteFile(Program().WorkDir + kTempBatchFile, "EINR-WABE:1,,,TLN;\r\n");
        // The result is the same 1 as for a refused line; it is the message that tells the user
        // about the other program.
        QCOMPARE(int(amo.ExecuteTempBatchWithResult()), 1);
        QVERIFY(w.sim.ReceivedLines().isEmpty());
        QVERIFY(w.ui.Texts().last().startsWith("Ein anderes laufendes Programm"));
    }

    // The main window's settings save keeps what the runner and the terminal stored when they closed.
    void windowSettingsSurviveTheMainSave() {
        World w;
        TFormMain main;
        TFormAMO amo(nullptr, w.link);
        amo.show();
        amo.resize(520, 300);
        QTest::mouseClick(Child<QCheckBox>(&amo, "CbxPolling"), Qt::LeftButton);
        // Closing the window is what stores its size and the polling box, so both windows are
        // closed before the main window saves.
        amo.close();
        TFormTerminal term(nullptr, w.link);
        term.show();
        term.resize(430, 340);
        term.close();
        // The main window was made before the other two changed anything, so a save from values it
        // had read at its start would overwrite theirs.
        main.WriteIni();
        QCOMPARE(Program().Settings().ReadInteger("Pexon", "PEXON_W"), 520);
        QCOMPARE(Program().Settings().ReadInteger("Pexon", "PEXON_H"), 300);
        QVERIFY(!Program().Settings().ReadBool("Pexon", "Polling"));
        QCOMPARE(Program().Settings().ReadInteger("Terminal", "TERM_W"), 430);
        // A stored width beyond the screen gives the default.
        Program().Settings().WriteInteger("Pexon", "PEXON_W", 50000);
        // The stored size is read for a new window, so the oversized value is written before this
        // one is made.
        TFormAMO again(nullptr, w.link);
        again.show();
        QVERIFY(again.width() < 600);
    }

    // --- Board state query ------------------------------------------------------------------------------

    void boardStateQueryFillsZustand() {
        World w;
        w.MakeNode();
        w.link->SetConnectionName("PBX");
        w.sim.OverrideAnswer("ABFR-BCSU", "BoardStates");
        Feedback fb;
        QueryBoardStates({.nodeFolder = w.node, .link = w.link}, fb);
        QCOMPARE(w.sim.ReceivedLines(), QStringList({"ABFR-BCSU:TAB;"}));
        // The answer fills boards 1, 2 and 4, while board 3 keeps the "old" from MakeNode: a board
        // without a new state is left as it was.
        QCOMPARE(w.States(), QStringList({"READY", "DEFECT", "old", "NPR"}));
        QVERIFY(!w.link->Active); // activated here, not kept
        QVERIFY(IsOwnerOnly(GetProtocolDir() + "/zdv.log"));

        // Offline: the log of the last query is read again, nothing is sent.
        FolderDatabase(w.node).Exec("UPDATE KRMB SET ZUSTAND = NULL WHERE KRMB = 1");
        // Board 1 was emptied just before, so READY can come back from the log alone. The count of
        // received lines stays at 1.
        QueryBoardStates({.nodeFolder = w.node, .offline = true, .link = w.link}, fb);
        QCOMPARE(w.sim.ReceivedLines().size(), 1);
        QCOMPARE(w.States().first(), QString("READY"));

        // A node without a PBX version is never asked.
        FolderDatabase(w.node).Exec("UPDATE GLOBAL SET PEXON_VERS = 0");
        // The query is neither offline nor short of a link here, so it is the version 0 that keeps
        // it from being sent.
        QueryBoardStates({.nodeFolder = w.node, .keepConnection = true, .link = w.link}, fb);
        QCOMPARE(w.sim.ReceivedLines().size(), 1);
    }

    // --- Terminal ---------------------------------------------------------------------------------------

    void terminalSendsAndLogs() {
        World w;
        w.link->SetConnectionName("PBX");
        TFormTerminal term(nullptr, w.link);
        term.show();
        auto* edit = Child<QLineEdit>(&term, "EditAMO");
        // The field opens with the log-on, so no command can be typed before there is a session.
        QVERIFY(!edit->isEnabled());
        Click(&term, "btnPexon");
        QVERIFY(edit->isEnabled());
        QVERIFY(w.link->IsLoggedOn());
        edit->setText("EINR-WABE:7124,,,TLN;");
        QTest::keyClick(edit, Qt::Key_Return);
        edit->setText("FOO-BAR:1;");
        QTest::keyClick(edit, Qt::Key_Return);
        auto* history = Child<QListWidget>(&term, "ListBoxAMO");
        QCOMPARE(history->count(), 2);
        QVERIFY(edit->text().isEmpty());
        // With nothing chosen yet, the first Down takes the oldest entry and the next one the
        // newer; Up then goes back to the oldest.
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QString("EINR-WABE:7124,,,TLN;"));
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QString("FOO-BAR:1;"));
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QString("EINR-WABE:7124,,,TLN;"));
        const QString shown = Child<QPlainTextEdit>(&term, "MemoIn")->toPlainText();
        QVERIFY(shown.startsWith("EINR-WABE:7124,,,TLN;\nAMO-WABE DURCHGEFUEHRT;"));
        QVERIFY(shown.contains("NOUN SYNT"));
        // Ending the terminal writes the end line and gives up the link, so the log is read after
        // this click.
        Click(&term, "BtnEnd");
        const QString log = Program().WorkDir + "ZDVTERM.LOG";
        const QStringList lines = QString::fromUtf8(TestEnvironment::ReadFile(log)).split("\r\n");
        QVERIFY(lines[0].startsWith("***** Protocol start : "));
        QCOMPARE(lines[1], QString(" "));
        QCOMPARE(lines[2], QString("EINR-WABE:7124,,,TLN;"));
        // The file ends with CR LF, so the split leaves an empty last element and the end line is
        // the one before it.
        QVERIFY(lines[lines.size() - 2].startsWith("***** Protocol end : "));
        QVERIFY(IsOwnerOnly(log));
        QVERIFY(!w.link->Active);
    }

    void terminalSaysNoConnection() {
        World w;
        TFormTerminal term(nullptr, w.link);
        term.show();
        // No connection name is set on the link, so the hook from World supplies PBX for this
        // log-on.
        Click(&term, "btnPexon");
        Child<QLineEdit>(&term, "EditAMO")->setText("EINR-WABE:1,,,TLN;");
        QTest::keyClick(Child<QLineEdit>(&term, "EditAMO"), Qt::Key_Return);
        // The connection goes away; the next command reaches nothing.
        w.link->CloseConnection();
        w.link->SetConnectionName("Lab"); // nothing listens there
        term.SendLine("EINR-WABE:2,,,TLN;");
        const QStringList shown = Child<QPlainTextEdit>(&term, "MemoIn")->toPlainText().split('\n');
        QCOMPARE(shown.last(), QString("keine Verbindung")); // no language table: the German text
        // The single answer belongs to the first command; the second one got none and did not
        // reach the simulator.
        QCOMPARE(shown.count("AMO-WABE DURCHGEFUEHRT;"), 1);
        QCOMPARE(w.sim.ReceivedLines(), QStringList({"EINR-WABE:1,,,TLN;"}));
        term.close();
    }

    // --- Batch editor -----------------------------------------------------------------------------------

    void editorNeverLosesAnEdit() {
        World w;
        TFormEdit edit;
        w.ui.AnswerText(QString(), false); // the open dialog at once: cancelled
        edit.show();
        // The editor asks for a file from the event loop, after show() has returned, so the test
        // waits until the queued answer is used up.
        QTRY_COMPARE(w.ui.PendingAnswers(), 0);
        QVERIFY(edit.CurrentFile().isEmpty());
        auto* memo = Child<QPlainTextEdit>(&edit, "MemoEdit");
        QTest::keyClicks(memo, "EINR-WABE:1,,,TLN;");
        QVERIFY(memo->document()->isModified());

        // Yes, save -- and the save dialog cancelled: nothing happens, the text stays.
        w.ui.AnswerButton(BtnYes);
        w.ui.AnswerText(QString(), false);
        // The answers are used in the order asked, the question first and the file dialog second.
        // False means that the old text was not given up.
        QVERIFY(!edit.NewFile());
        QCOMPARE(memo->toPlainText(), QString("EINR-WABE:1,,,TLN;"));
        QVERIFY(memo->document()->isModified());

        // Yes and a name: saved with CR LF, then the new text is empty.
        const QString file = w.env.Root() + "/neu.amo";
        w.ui.AnswerButton(BtnYes);
        w.ui.AnswerText(file);
        QVERIFY(edit.NewFile());
        // The typed text had no line end; saving adds the CR LF.
        QCOMPARE(TestEnvironment::ReadFile(file), QByteArray("EINR-WABE:1,,,TLN;\r\n"));
        QVERIFY(IsOwnerOnly(file));
        QVERIFY(memo->toPlainText().isEmpty());

        // A name that does not exist is created empty and opened.
        const QString fresh = w.env.Root() + "/fresh.amo";
        w.ui.AnswerText(fresh);
        // Nothing is unsaved at this point, so one answer is enough: OpenFile asks for the name
        // and has no question about changes.
        QVERIFY(edit.OpenFile());
        QVERIFY(QFile::exists(fresh));
        QVERIFY(IsOwnerOnly(fresh));
        QCOMPARE(edit.CurrentFile(), fresh);

        // Cancel in the question keeps the window open.
        QTest::keyClicks(memo, "X");
        w.ui.AnswerButton(BtnCancel);
        QVERIFY(!edit.FormCloseQuery());
        w.ui.AnswerButton(BtnNo);
        // No lets the window close although the typed X was not saved, whereas the Cancel before
        // it kept the window open.
        QVERIFY(edit.FormCloseQuery());
        QVERIFY(w.ui.Texts().contains("Änderungen in Datei fresh.amo speichern ?"));
    }

    void editorPrints() {
        World w;
        TFormEdit edit;
        w.ui.AnswerText(w.Batch("EINR-WABE:1,,,TLN;\r\nEINR-WABE:2,,,TLN;\r\n"));
        edit.show();
        QTRY_VERIFY(!edit.CurrentFile().isEmpty());
        // Nothing is selected yet, so printing a selection is not offered; selectAll further down
        // changes that.
        QVERIFY(!edit.CanPrintSelection());
        QPrinter printer;
        // Output to a PDF file needs no printer on the machine, and its size can be checked
        // afterwards.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(w.env.Root() + "/out.pdf");
        edit.PrintTo(printer);
        QVERIFY(QFileInfo(w.env.Root() + "/out.pdf").size() > 0);
        Child<QPlainTextEdit>(&edit, "MemoEdit")->selectAll();
        QVERIFY(edit.CanPrintSelection());
    }
};

// The macro makes the QApplication that the widgets need. The moc file is included below it
// because the class with Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(TestLinkWindows)
#include "tst_linkwindows.moc"
