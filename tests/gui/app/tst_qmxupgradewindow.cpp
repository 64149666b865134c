// The card-data format upgrade and its undo as the windows run them: the user's message boxes, the method and
// target choices in a box whose buttons carry their own captions, the save dialog for a batch.
#include "core/base/ProgramContext.h"
#include "gui/app/QmxUpgradeCommands.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

class TestQmxUpgradeWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upgradeAsksTheWayInItsOwnBox_data();
    void upgradeAsksTheWayInItsOwnBox();
    void undoWritesTheChosenBatch();
};

void TestQmxUpgradeWindow::upgradeAsksTheWayInItsOwnBox_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("German") << 0 << "Bestätigung"
                            << "Art der des DB-Updates";
    QTest::newRow("English") << 1 << "Confirmation"
                             << "Type of DB update";
}

// "Yes" to the upgrade, "2" for a batch, the save dialog cancelled: nothing written, the version kept.
void TestQmxUpgradeWindow::upgradeAsksTheWayInItsOwnBox() {
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, firstLine);
    StubNodeFixture node;
    node.Exec("UPDATE GLOBAL SET VERQMXDB = '4.00', AMO_LANG = 0");
    Program().LanguageIndex = language;
    ScriptedUserInterface ui;
    ui.AnswerButton(BtnYes);
    ui.AnswerButton(2);
    ui.AnswerText(QString(), false);

    QVERIFY(!CheckNodeDatabaseVersion(node.Session()));
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(ui.Messages().size(), 2);
    QCOMPARE(ui.Messages()[0].kind, MessageKind::Information);
    QCOMPARE(ui.Messages()[0].buttons, BtnYes | BtnNo);
    QCOMPARE(ui.Messages()[1].kind, MessageKind::Confirmation);
    QCOMPARE(ui.Messages()[1].caption, caption);
    QCOMPARE(ui.Messages()[1].text.section('\n', 0, 0), firstLine);
    QCOMPARE(node.Value("SELECT VERQMXDB FROM GLOBAL").toString(), QString("4.00"));
}

// "2" for a batch, "QMX DB V2" as the target, the file chosen: the batch holds the undo and the version
// follows it.
void TestQmxUpgradeWindow::undoWritesTheChosenBatch() {
    StubNodeFixture node;
    node.Exec("UPDATE GLOBAL SET VERQMXDB = '5.00', AMO_LANG = 0");
    const QString file = node.Env().Root() + "/undo.amo";
    ScriptedUserInterface ui;
    ui.AnswerButton(2);
    ui.AnswerButton(3);
    ui.AnswerText(file);

    Feedback fb = QmxUpgradeFeedback();
    UndoDatabaseUpgrade(QmxUpgradeRequestFor(node.Session()), fb);
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(ui.Messages().size(), 2);
    QVERIFY(ui.Messages()[0].text.startsWith("Methodenauswahl zur Rückrüstung der Datenbasis"));
    QVERIFY(ui.Messages()[1].text.startsWith("Zu welcher QMX DB version"));
    QCOMPARE(ui.Messages()[1].caption, QString("Bestätigung"));
    QCOMPARE(StubNode::Lines(file), DowngradeCommandList(2, 0, ReadUpgradeBoards(node.NodeDir()), true));
    QCOMPARE(node.Value("SELECT VERQMXDB FROM GLOBAL").toString(), QString("2.00"));
}

QTEST_MAIN(TestQmxUpgradeWindow)
#include "tst_qmxupgradewindow.moc"
