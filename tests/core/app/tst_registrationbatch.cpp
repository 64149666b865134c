/*
 * Builds a node database with a few subscribers and boards and checks the one command line that is
 * derived from them, both as the string from RegistrationCommand and as the file from
 * WriteRegistrationBatch. The subscriber with the lowest usable number decides the board, and the
 * board's LTU and SLOT go into the command, whose wording follows the node's AMO_LANG. Failures
 * must reach the user as one message and leave an existing file untouched. Most tests go through
 * writeFromWindow with scripted answers, which have to be queued before the call; the last one
 * supplies the file by callback and reads the result from the Feedback.
 */
#include "core/app/RegistrationBatch.h"
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/Settings.h"
#include "core/link/CommandValues.h"
#include "platform/files/IniFile.h"
#include "support/ForbiddenUserInterface.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// Subscribers as "number:board:port:status"; boards 1 (LTU 2, slot 25) and 7 (LTU 17, slot 103).
void fillNode(NodeStoreFixture& store, int language, const QStringList& subscribers) {
    // The boards are the same for every test, so a subscriber on any board but 1 or 7 points to a
    // board that isn't there. Language 0 leads to the German command and 1 to the English one.
    store.AddNode(1, "Node", {{"QMX_VERS", 7}, {"AMO_LANG", language}});
    store.ExecIn(1, "INSERT INTO KRMB (KRMB, LTU, SLOT) VALUES (1, 2, 25), (7, 17, 103)");
    for (const QString& s : subscribers) {
        const QStringList f = s.split(':');
        // The number is stored as text while the other fields become integers, so "020" and "20"
        // stay two different entries.
        store.ExecIn(1, "INSERT INTO USER (Rufnummer, KRMB, Port, Status) VALUES (?, ?, ?, ?)",
                     {f[0], f[1].toInt(), f[2].toInt(), f[3].toInt()});
    }
}

// As the main window runs the command: the file dialog and the message box of the user interface.
bool writeFromWindow(const QString& nodeFolder) {
    RegistrationBatchRequest request;
    request.NodeFolder = nodeFolder;
    request.ChooseFile = [](const FileRequest& file) { return Ui().ChooseFile(file); };
    Feedback fb = UserFeedback();
    return WriteRegistrationBatch(Program(), request, fb);
}
} // namespace

class TestRegistrationBatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandOfTheLowestNumber_data();
    void commandOfTheLowestNumber();
    void batchFileHoldsTheOneLine();
    void noSubscriberLeavesTheFileAlone();
    void missingBoardIsReported();
    void boardPositionThatIsNoNumber_data();
    void boardPositionThatIsNoNumber();
    void unwritableFileIsReported();
    void runsWithoutAnyone();
};

void TestRegistrationBatch::commandOfTheLowestNumber_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("subscribers");
    QTest::addColumn<QString>("command");
    // Both templates take the LTU as %1 and the slot as %2, so the numbers in the result tell
    // which board was picked: 17 and 103 for board 7, 2 and 25 for board 1.
    const QString german =
        "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=%1,EBT=%2,POS=0,FORMAT=HEX,KMDARY=00-5A;";
    const QString english =
        "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=%1,SLOT=%2,POS=0,FORMAT=HEX,CMDARY=00-5A;";
    QTest::newRow("German") << 0 << QStringList{"3100:7:88:1"} << german.arg(17).arg(103);
    QTest::newRow("English") << 1 << QStringList{"3100:7:88:1"} << english.arg(17).arg(103);
    // As text "100" would sort before "20" and lead to board 1. As numbers 20 is the lower, so
    // board 7 is expected.
    QTest::newRow("numbers compare as numbers")
        << 0 << QStringList{"100:1:88:0", "20:7:88:0"} << german.arg(17).arg(103);
    // Four of the five fall out: status 16384, number 0, number -7 and port 12. What remains is
    // 900 on board 1, although it is the highest number; its status 2 doesn't exclude it.
    QTest::newRow("deleted, zero and other ports ignored")
        << 0 << QStringList{"5:7:88:16384", "0:7:88:0", "-7:7:88:0", "6:7:12:0", "900:1:88:2"}
        << german.arg(2).arg(25);
    // Both numbers are 20 in value, so the order of insertion decides: "020" on board 7 was
    // entered first.
    QTest::newRow("equal numbers: the first in table order")
        << 1 << QStringList{"020:7:88:0", "20:1:88:0"} << english.arg(17).arg(103);
}

void TestRegistrationBatch::commandOfTheLowestNumber() {
    QFETCH(int, language);
    QFETCH(QStringList, subscribers);
    NodeStoreFixture store;
    ScriptedUserInterface ui;
    fillNode(store, language, subscribers);
    // Starts as true so that the check below proves the call cleared it.
    bool none = true;
    QString error;
    QTEST(RegistrationCommand(store.NodeDir(1), none, error), "command");
    QVERIFY(!none);
    QVERIFY(error.isEmpty());
}

void TestRegistrationBatch::batchFileHoldsTheOneLine() {
    NodeStoreFixture store;
    ScriptedUserInterface ui;
    fillNode(store, 1, {"3100:7:88:1"});
    // The name is given without an extension; the file read back below is the same name with .amo
    // added.
    const QString file = store.Env().Root() + "/out/anmeld";
    QDir().mkpath(store.Env().Root() + "/out");
    ui.AnswerText(file);
    QVERIFY(writeFromWindow(store.NodeDir(1)));
    // The comparison is on bytes, so it also fixes the CR LF at the end and that nothing else is
    // in the file.
    QCOMPARE(TestEnvironment::ReadFile(file + ".amo"),
             QByteArray("CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=17,SLOT=103,POS=0,FORMAT=HEX,"
                        "CMDARY=00-5A;\r\n"));
    // The folder of the chosen file is remembered without a trailing slash.
    QCOMPARE(Program().Settings().ReadString("SavePath", "Stapel"), store.Env().Root() + "/out");
    QCOMPARE(ui.Texts(), QStringList{"Die Daten wurden in die Datei geschrieben: " + file + ".amo"});
}

// The chosen file is not emptied when there is nothing to write.
void TestRegistrationBatch::noSubscriberLeavesTheFileAlone() {
    NodeStoreFixture store;
    ScriptedUserInterface ui;
    // The one subscriber is on port 12, which doesn't count, so the result is the same as for an
    // empty table.
    fillNode(store, 0, {"3100:7:12:0"});
    const QString file = store.Env().Root() + "/kept.amo";
    TestEnvironment::WriteFile(file, "an older batch\r\n");
    ui.AnswerText(file);
    QVERIFY(!writeFromWindow(store.NodeDir(1)));
    QCOMPARE(ui.Texts(), QStringList{"Keine Teilnehmer vorhanden!"});
    QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    QCOMPARE(TestEnvironment::ReadFile(file), QByteArray("an older batch\r\n"));
    // The folder is remembered as soon as a file is chosen, even though nothing gets written.
    QCOMPARE(Program().Settings().ReadString("SavePath", "Stapel"), store.Env().Root());
}

void TestRegistrationBatch::missingBoardIsReported() {
    NodeStoreFixture store;
    ScriptedUserInterface ui;
    // Board 9 has no row in KRMB. The error is found before the file is created, so no empty file
    // is left behind.
    fillNode(store, 0, {"3100:9:88:0"});
    const QString file = store.Env().Root() + "/none.amo";
    ui.AnswerText(file);
    QVERIFY(!writeFromWindow(store.NodeDir(1)));
    QCOMPARE(ui.Texts(), QStringList{"Baugruppe nicht gefunden: 9"});
    QVERIFY(!QFile::exists(file));
}

void TestRegistrationBatch::boardPositionThatIsNoNumber_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    // The start of the message is the same for all rows and is checked in the test; the reason is
    // its end. A blank value has a reason of its own, as the last row shows.
    const QString noNumber = "ist keine Ziffernfolge";
    QTest::newRow("second command") << "LTU"
                                    << "17;DEL-BRQB" << noNumber;
    QTest::newRow("line break") << "SLOT"
                                << "12\r\nX" << noNumber;
    QTest::newRow("further parameter") << "SLOT"
                                       << "103,POS=5" << noNumber;
    QTest::newRow("negative") << "LTU"
                              << "-3" << noNumber;
    QTest::newRow("letters") << "SLOT"
                             << "abc" << noNumber;
    QTest::newRow("blank") << "LTU"
                           << ""
                           << "ist keine gültige Zahl.";
}

// The position goes literally into the command: anything but a number is refused, the board named, and the
// chosen file stays as it was.
void TestRegistrationBatch::boardPositionThatIsNoNumber() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    NodeStoreFixture store;
    ScriptedUserInterface ui;
    fillNode(store, 0, {"3100:7:88:0"});
    // A column name can't be a bound parameter, so it is joined into the statement. The value is
    // bound and reaches the table unchanged, line breaks and semicolons included.
    store.ExecIn(1, "UPDATE KRMB SET " + field + " = ? WHERE KRMB = 7", {value});
    bool none = false;
    QString error;
    // Called directly, the refusal arrives as a CommandValueError and not through the error
    // argument. Returning normally fails the test at once.
    try {
        RegistrationCommand(store.NodeDir(1), none, error);
        QFAIL("the value was taken");
    } catch (const CommandValueError& e) {
        QVERIFY2(e.Message().startsWith("KRMB, Baugruppe mit der Nummer 7: Der Wert im Feld " + field),
                 qPrintable(e.Message()));
        QVERIFY2(e.Message().endsWith(reason), qPrintable(e.Message()));
    }
    const QString file = store.Env().Root() + "/kept.amo";
    TestEnvironment::WriteFile(file, "an older batch\r\n");
    // The same value once more by way of the window command, where the exception must not get out:
    // it ends as a single error message and a false result.
    ui.AnswerText(file);
    QVERIFY(!writeFromWindow(store.NodeDir(1)));
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    QCOMPARE(TestEnvironment::ReadFile(file), QByteArray("an older batch\r\n"));
}

void TestRegistrationBatch::unwritableFileIsReported() {
    NodeStoreFixture store;
    ScriptedUserInterface ui;
    fillNode(store, 0, {"3100:7:88:0"});
    // The parent folders are not created on the way, so opening the file fails. The message has to
    // begin with the full path, so that the user can tell which file is meant.
    const QString file = store.Env().Root() + "/missing/folder/batch.amo";
    ui.AnswerText(file);
    QVERIFY(!writeFromWindow(store.NodeDir(1)));
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    QVERIFY(ui.Texts().first().startsWith(file + ": "));
}

// Nobody at the screen: the file comes from the request and what happened is in the feedback.
void TestRegistrationBatch::runsWithoutAnyone() {
    NodeStoreFixture store;
    // Takes the place of the scripted interface and records each call, so an empty list proves
    // that no dialog was opened.
    ForbiddenUserInterface forbidden;
    fillNode(store, 0, {"3100:7:88:0"});
    const QString file = store.Env().Root() + "/batch.amo";
    RegistrationBatchRequest request;
    request.NodeFolder = store.NodeDir(1);
    // Gives a path only when asked for a file to save; a request in another mode would get an
    // empty name and the run would not succeed.
    request.ChooseFile = [&file](const FileRequest& asked) {
        return asked.mode == FileRequest::Mode::Save ? file : QString();
    };
    Feedback fb;
    QVERIFY(WriteRegistrationBatch(Program(), request, fb));
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join("; ")));
    QCOMPARE(fb.Texts(), QStringList{"Die Daten wurden in die Datei geschrieben: " + file});
    QVERIFY(TestEnvironment::ReadFile(file).startsWith("AEND-BRQB:CTYP=CDAC"));

    // The request is used again with the table emptied. A fresh Feedback keeps the success text of
    // the first run out of the check.
    store.ExecIn(1, "DELETE FROM USER");
    Feedback none;
    QVERIFY(!WriteRegistrationBatch(Program(), request, none));
    QCOMPARE(none.LastError(), QString("Keine Teilnehmer vorhanden!"));
    QVERIFY(forbidden.Calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestRegistrationBatch)
#include "tst_registrationbatch.moc"
