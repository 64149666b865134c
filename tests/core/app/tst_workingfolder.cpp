/*
 * Moves the program's working directory from one temporary folder to another with
 * ChangeWorkingFolder and checks what is copied, asked, reported and remembered. Fixture prepares
 * the old directory and makes it current, and the tests then queue the answers for folder picker
 * and question in the order in which the command will ask. A successful change shows in
 * Program().WorkDir and in the registry value; after a refusal, a cancel or an error both must
 * still hold the old path, which VerifyUnchanged checks. A folder that already has catalogues is
 * taken as it is, otherwise the user is asked whether to set it up.
 */
#include "core/app/WorkingFolder.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "platform/files/IniFile.h"
#include "platform/os/Registry.h"
#include "support/CurrentNodeScope.h"
#include "support/ForbiddenUserInterface.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// A working directory "old" with its language file, and a program folder with the empty catalogues.
struct Fixture {
    // The environment is declared first, so it is destroyed last and outlives the user interface.
    TestEnvironment env;
    ScriptedUserInterface ui;
    QString old;
    // The registry value has to be there before GetWorkingDir is called at the end, because that
    // call makes the old folder the current one. The two catalogue files differ in content, so a
    // test can tell which of them was copied.
    Fixture() {
        old = env.Root() + "/old/";
        QDir().mkpath(old + "Data");
        TestEnvironment::WriteFile(old + "Data/tables.sqlite", "old catalogues");
        TestEnvironment::WriteFile(old + "ZdvLang.txt", "engl");
        TestEnvironment::WriteFile(env.ProgramDir() + "Data/tables.sqlite", "empty catalogues");
        Registry::WriteString(kSettingsKey, kWorkDirValue, old);
        Program().SetSwitchWord(ProgramContext::kStartSwitches);
        GetWorkingDir();
    }
    // Returns the path without a trailing slash; the working directory itself is kept with one,
    // which is why the tests add it when they compare.
    QString Folder(const QString& name) const {
        const QString f = env.Root() + "/" + name;
        QDir().mkpath(f);
        return f;
    }
    // As the main window runs the command: the folder picker and the message box of the user interface, and
    // leave when a database is open.
    static bool ChangeFromWindow(const std::function<void()>& leave = {}) {
        WorkingFolderChange change;
        change.ChooseFolder = [](const QString& caption, const QString& start) {
            return Ui().ChooseFolder(caption, start);
        };
        // The count of calls stands for databases left, so the callback passes the call on only
        // while a node is open. The test for leave is needed too, as calling an empty
        // std::function throws.
        change.LeaveDatabase = [leave] {
            if (CurrentNode() && leave) leave();
        };
        Feedback fb = UserFeedback();
        return ChangeWorkingFolder(Program(), change, fb);
    }
    // Nothing of the old working directory changed.
    void VerifyUnchanged() const {
        QCOMPARE(Program().WorkDir, old);
        QCOMPARE(Registry::ReadString(kSettingsKey, kWorkDirValue), old);
    }
};
} // namespace

class TestWorkingFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newFolderIsSetUp();
    void folderWithCataloguesIsTakenWithoutAsking();
    void answeringNoAsksForAnotherFolder();
    void terminalServerRefusesTheProgramFolder_data();
    void terminalServerRefusesTheProgramFolder();
    void folderThatCannotBeCreatedEndsTheCommand();
    void failedCopyIsReported();
    void runsWithoutAnyone();
};

void TestWorkingFolder::newFolderIsSetUp() {
    Fixture f;
    const QString chosen = f.Folder("new");
    // Chosen with a trailing slash, yet the question and the closing message show the path without
    // one.
    f.ui.AnswerText(chosen + "/");
    f.ui.AnswerButton(BtnYes);
    int left = 0;
    {
        // Makes a node current for the duration of the change, so that leaving the database
        // happens and is counted once.
        CurrentNodeScope open(Program(), 1, "N", "/some/node");
        QVERIFY(f.ChangeFromWindow([&left] { ++left; }));
    }
    QCOMPARE(left, 1);
    QVERIFY(QDir(chosen + "/prtkl").exists());
    // The catalogues come from the program folder, not from the old working directory, whereas the
    // language file does come from the old one. Both copies get lower-case names, whatever the
    // case of the source.
    QCOMPARE(TestEnvironment::ReadFile(chosen + "/data/tables.sqlite"), QByteArray("empty catalogues"));
    QCOMPARE(TestEnvironment::ReadFile(chosen + "/zdvlang.txt"), QByteArray("engl"));
    // The old working directory keeps what it had.
    QCOMPARE(TestEnvironment::ReadFile(f.old + "Data/tables.sqlite"), QByteArray("old catalogues"));
    QCOMPARE(Program().WorkDir, chosen + "/");
    QCOMPARE(Registry::ReadString(kSettingsKey, kWorkDirValue), chosen + "/");
    // The folder for batch files moves along: it is written to the new ZDV.INI and GetBatchDir
    // returns it.
    QCOMPARE(IniFile(chosen + "/ZDV.INI").ReadString("SavePath", "Stapel", ""), chosen + "/");
    QCOMPARE(GetBatchDir(), chosen + "/");
    QCOMPARE(f.ui.Texts().first(),
             "Soll ein neues Cordavo-Arbeitsverzeichnis eingerichtet werden?\n" + chosen);
    QCOMPARE(f.ui.Texts().last(), "Das neue Cordavo-Arbeitsverzeichnis ist:\n" + chosen);
    // The next start finds it.
    ResetWorkingDirCache();
    QCOMPARE(GetWorkingDir(), chosen + "/");
}

void TestWorkingFolder::folderWithCataloguesIsTakenWithoutAsking() {
    Fixture f;
    const QString chosen = f.Folder("existing");
    // The folder is written in upper case to show that existing catalogues are recognised
    // regardless of case; no second folder "data" may appear beside it.
    TestEnvironment::WriteFile(chosen + "/DATA/tables.sqlite", "its own");
    f.ui.AnswerText(chosen);
    int left = 0;
    QVERIFY(f.ChangeFromWindow([&left] { ++left; }));
    // No node is open in this test, so the callback has nothing to leave.
    QCOMPARE(left, 0);
    QCOMPARE(TestEnvironment::ReadFile(chosen + "/DATA/tables.sqlite"), QByteArray("its own"));
    QVERIFY(!QDir(chosen + "/data").exists());
    QCOMPARE(Program().WorkDir, chosen + "/");
    QCOMPARE(f.ui.Texts(), QStringList{"Das neue Cordavo-Arbeitsverzeichnis ist:\n" + chosen});
}

void TestWorkingFolder::answeringNoAsksForAnotherFolder() {
    Fixture f;
    const QString chosen = f.Folder("new");
    f.ui.AnswerText(chosen);
    // After No the picker comes up again, so a third answer is queued to end the command. That no
    // answer is left over proves the second picker was really shown.
    f.ui.AnswerButton(BtnNo);
    f.ui.AnswerText(QString(), false); // the picker is cancelled
    QVERIFY(!f.ChangeFromWindow());
    QCOMPARE(f.ui.PendingAnswers(), 0);
    QVERIFY(QDir(chosen).isEmpty());
    f.VerifyUnchanged();
}

void TestWorkingFolder::terminalServerRefusesTheProgramFolder_data() {
    QTest::addColumn<QString>("folder"); // under the program folder's parent
    QTest::addColumn<bool>("refused");
    QTest::newRow("the program folder") << "program" << true;
    // Folder creates this path literally, so where file names are case-sensitive it is a different
    // folder from "program" and is refused all the same.
    QTest::newRow("inside it, other case") << "PROGRAM/sub" << true;
    // Begins with the same letters but is a neighbour, so comparing the bare beginning of the path
    // would wrongly refuse it.
    QTest::newRow("a folder whose name only begins alike") << "program-data" << false;
}

void TestWorkingFolder::terminalServerRefusesTheProgramFolder() {
    QFETCH(QString, folder);
    QFETCH(bool, refused);
    Fixture f;
    // Added after the fixture is built, because its constructor sets the switch word.
    Program().AddSwitch(Switch::TerminalServer);
    const QString chosen = f.Folder(folder);
    // With catalogues present the set-up question is skipped, so the folder check alone decides
    // the outcome.
    TestEnvironment::WriteFile(chosen + "/Data/tables.sqlite", "its own");
    f.ui.AnswerText(chosen);
    // A refusal leads back to the picker, which is cancelled here; an accepted folder needs no
    // second answer.
    if (refused) f.ui.AnswerText(QString(), false);
    QCOMPARE(f.ChangeFromWindow(), !refused);
    const QString refusal =
        "WTS-Modus: Das Cordavo-Programmverzeichnis ist nicht als Arbeitsverzeichnis zugelassen.";
    QCOMPARE(f.ui.Texts().contains(refusal), refused);
    if (refused) f.VerifyUnchanged();
}

void TestWorkingFolder::folderThatCannotBeCreatedEndsTheCommand() {
    Fixture f;
    const QString chosen = f.Folder("blocked");
    // A plain file has the name of the folder to be made, so creating the folder must fail. This
    // error ends the command at once, and therefore no second picker answer is queued.
    TestEnvironment::WriteFile(chosen + "/prtkl", "a file where the folder belongs");
    f.ui.AnswerText(chosen);
    f.ui.AnswerButton(BtnYes);
    QVERIFY(!f.ChangeFromWindow());
    QCOMPARE(f.ui.Messages().last().kind, MessageKind::Error);
    QCOMPARE(f.ui.Texts().last(), "Could not create " + chosen + "/prtkl");
    f.VerifyUnchanged();
}

void TestWorkingFolder::failedCopyIsReported() {
    Fixture f;
    // Removes the source of the copy. Unlike a folder that can't be created, this error leads back
    // to the picker, hence the cancel queued as the third answer.
    QFile::remove(f.env.ProgramDir() + "Data/tables.sqlite");
    const QString chosen = f.Folder("new");
    f.ui.AnswerText(chosen);
    f.ui.AnswerButton(BtnYes);
    f.ui.AnswerText(QString(), false);
    QVERIFY(!f.ChangeFromWindow());
    QCOMPARE(f.ui.Messages().last().kind, MessageKind::Error);
    QVERIFY(f.ui.Texts().last().startsWith("Funktion fehlgeschlagen.\nCould not copy "));
    QVERIFY(!QFile::exists(chosen + "/data/tables.sqlite"));
    f.VerifyUnchanged();
}

// Nobody at the screen: the folder comes from the request, the question takes its default (set it up) and
// what happened is in the feedback.
void TestWorkingFolder::runsWithoutAnyone() {
    Fixture f;
    // Created after the fixture, which brings a scripted interface of its own, so that calls made
    // during the change are recorded here.
    ForbiddenUserInterface forbidden;
    const QString chosen = f.Folder("new");
    WorkingFolderChange change;
    change.ChooseFolder = [&chosen](const QString&, const QString&) { return chosen; };
    Feedback fb;
    QVERIFY(ChangeWorkingFolder(Program(), change, fb));
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join("; ")));
    // The question is kept among the answers with the button taken for it, and not among the
    // texts, which hold just the closing message.
    QCOMPARE(fb.Answers().size(), 1);
    QCOMPARE(fb.Answers().first().answer, int(BtnYes));
    QCOMPARE(fb.Texts(), QStringList{"Das neue Cordavo-Arbeitsverzeichnis ist:\n" + chosen});
    QCOMPARE(Program().WorkDir, chosen + "/");
    QVERIFY(QDir(chosen + "/prtkl").exists());
}

QTEST_GUILESS_MAIN(TestWorkingFolder)
#include "tst_workingfolder.moc"
