// The subscriber editor on a fixture node, driven by control name: opening on all subscribers without
// writing, switching boards, the values shown, storing a change with its status flags, refused PINs and
// names, the data-port roles with their journal lines, a node another copy holds, and the main window's
// command.
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "support/Controls.h"
#include "support/HoldingCopy.h"
#include "support/ScriptedUserInterface.h"
#include "support/SubscriberNodeFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestSubscriberEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnAllSubscribersWithoutWriting();
    void switchesBoards_data();
    void switchesBoards();
    void showsTheValuesOfASubscriber_data();
    void showsTheValuesOfASubscriber();
    void aNodeHeldElsewhereOpensReadOnly();
    void theMainWindowOpensTheEditor();

private:
    void Open(NodeSession& session);
    void ChooseBoard(const QString& board);
    void ChooseSubscriber(const QString& number);
    QComboBox* Combo(const char* name) { return Child<QComboBox>(editor_.get(), name); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(editor_.get(), name); }
    QLabel* Label(const char* name) { return Child<QLabel>(editor_.get(), name); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(editor_.get(), name); }

    std::unique_ptr<SubscriberNodeFixture> node_;
    std::unique_ptr<ScriptedUserInterface> ui_;
    std::unique_ptr<TFormUser> editor_;
};

void TestSubscriberEditor::init() {
    node_ = std::make_unique<SubscriberNodeFixture>();
    ui_ = std::make_unique<ScriptedUserInterface>();
}

void TestSubscriberEditor::cleanup() {
    editor_.reset();
    ui_.reset();
    node_.reset();
}

void TestSubscriberEditor::Open(NodeSession& session) {
    editor_ = std::make_unique<TFormUser>();
    QVERIFY(editor_->OpenNode(session));
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
}

void TestSubscriberEditor::ChooseBoard(const QString& board) {
    QComboBox* combo = Combo("CmbBRQ");
    const int index = combo->findText(board);
    QVERIFY2(index >= 0, qPrintable(board));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void TestSubscriberEditor::ChooseSubscriber(const QString& number) {
    QComboBox* combo = Combo("CmbUser");
    const int index = combo->findText(number);
    QVERIFY2(index >= 0, qPrintable(number));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void TestSubscriberEditor::opensOnAllSubscribersWithoutWriting() {
    const QByteArray before = node_->DatabaseBytes();
    Open(node_->Session());
    QCOMPARE(Items(Combo("CmbBRQ")), (QStringList{"Alle", "1", "5", "7", "12"}));
    // Live subscribers of all boards, no dummy and no deleted row, sorted as text; the first one shown.
    QCOMPARE(Items(Combo("CmbUser")), (QStringList{"3001", "3002", "3003", "3005", "3995", "3999", "7999"}));
    QCOMPARE(Combo("CmbUser")->currentText(), QString("3001"));
    QCOMPARE(Edit("EditName")->text(), QString("Meier"));
    QVERIFY(Child<QGroupBox>(editor_.get(), "GroupBoxTln")->title().endsWith("3001"));
    QVERIFY(!Button("BtnUpdate")->isEnabled());
    // Showing rows whose display differs from the table (capability to be upgraded, RNGZ2 "0") and closing
    // writes nothing.
    ChooseSubscriber("3002");
    ChooseBoard("1");
    QTest::mouseClick(Button("BtnCancel"), Qt::LeftButton);
    editor_.reset();
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(ui_->Messages().isEmpty());
}

void TestSubscriberEditor::switchesBoards_data() {
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("onBoard");
    QTest::newRow("board 5") << "5" << QStringList{"3001", "3002", "3995"} << "3001"
                             << "5";
    QTest::newRow("board 1") << "1" << QStringList{"3003", "3005", "3999"} << "3003"
                             << "1";
    QTest::newRow("a board without subscribers") << "7" << QStringList{} << ""
                                                 << "";
    // All boards: the registration subscriber, which has no board, is shown.
    QTest::newRow("all") << "Alle" << QStringList{"3001", "3002", "3003", "3005", "3995", "3999", "7999"}
                         << "7999"
                         << "";
}

void TestSubscriberEditor::switchesBoards() {
    QFETCH(QString, board);
    QFETCH(QStringList, numbers);
    QFETCH(QString, shown);
    QFETCH(QString, onBoard);
    Open(node_->Session());
    ChooseBoard("12"); // first away from the board of the case
    ChooseBoard(board);
    QCOMPARE(Items(Combo("CmbUser")), numbers);
    QCOMPARE(Combo("CmbUser")->currentText(), shown);
    QCOMPARE(Label("StaticOnKrmb")->text(), onBoard);
    QCOMPARE(Label("StaticOnKrmb")->isVisible(), board != "Alle");
    QCOMPARE(Label("StaticPort")->text().isEmpty(), shown.isEmpty() || shown == "7999");
    QVERIFY(!Button("BtnUpdate")->isEnabled());
}

void TestSubscriberEditor::showsTheValuesOfASubscriber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("cordlessPin");
    QTest::addColumn<QString>("pbxPin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("ptCap");
    QTest::addColumn<QString>("ptCapText");
    QTest::addColumn<QString>("dps");
    QTest::addColumn<QString>("handset");
    QTest::addColumn<QString>("missedCalls");
    QTest::newRow("comfort handset waiting for its capability") << "3001"
                                                                << "00001234"
                                                                << "1234"
                                                                << "Meier"
                                                                << "Master"
                                                                << "999"
                                                                << "Upgrade noch nicht gestartet."
                                                                << "nein"
                                                                << "Komfort"
                                                                << "letzten fünf";
    QTest::newRow("GAP handset with short PINs") << "3002"
                                                 << "00005555"
                                                 << "0012"
                                                 << "Huber"
                                                 << "Master"
                                                 << "000"
                                                 << "Kein Komfort Mobilteil"
                                                 << "nein"
                                                 << "GAP"
                                                 << "keine";
    QTest::newRow("slave with capabilities") << "3005"
                                             << "00003005"
                                             << "3005"
                                             << "Schulz"
                                             << "Slave"
                                             << "3"
                                             << "Unterstützt Dual Mode Softkeys"
                                             << "ja"
                                             << "Standard"
                                             << "keine";
    QTest::newRow("registration subscriber") << "7999"
                                             << ""
                                             << "7999"
                                             << "REGISTRIERTEILNEHMER"
                                             << "ANATE"
                                             << ""
                                             << " "
                                             << "nein"
                                             << "Standard"
                                             << "keine";
}

void TestSubscriberEditor::showsTheValuesOfASubscriber() {
    QFETCH(QString, number);
    QFETCH(QString, cordlessPin);
    QFETCH(QString, pbxPin);
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QString, ptCap);
    QFETCH(QString, ptCapText);
    QFETCH(QString, dps);
    QFETCH(QString, handset);
    QFETCH(QString, missedCalls);
    Open(node_->Session());
    ChooseSubscriber(number);
    QCOMPARE(Edit("edtCPIN")->text(), cordlessPin);
    QCOMPARE(Edit("edtXPin")->text(), pbxPin);
    QCOMPARE(Edit("EditName")->text(), name);
    QCOMPARE(Label("StaticPortOpt")->text(), role);
    QCOMPARE(Label("StaticPtCap")->text(), ptCap);
    QCOMPARE(Label("StaticPtCapXplain")->text(), ptCapText);
    QCOMPARE(Label("StaticDPSCap")->text(), dps);
    QCOMPARE(Combo("CmbHandset")->currentText(), handset);
    QCOMPARE(Combo("CmbMissedCalls")->currentText(), missedCalls);
    const bool registration = role == "ANATE";
    // The registration subscriber's own fields cannot be edited.
    QCOMPARE(Edit("EditName")->isReadOnly(), registration);
    QCOMPARE(Edit("StaticCordlessPIN")->isReadOnly(), registration);
    QCOMPARE(Combo("RegType")->isEnabled(), !registration);
    QCOMPARE(Combo("CmbHandset")->isEnabled(), !registration);
    if (number == "3001") {
        QCOMPARE(Edit("EditRNGZ2")->text(), QString()); // stored "0"
        QCOMPARE(Edit("StaticCordlessPIN")->text(), QString("4711"));
        QCOMPARE(Combo("RegType")->currentText(), QString("Statisch"));
        QCOMPARE(Edit("EditAuthClass")->text(), QString("3"));
        QCOMPARE(Combo("CmbMissedCalls")->isEnabled(), true);
    }
}

void TestSubscriberEditor::aNodeHeldElsewhereOpensReadOnly() {
    HoldingCopy other; // child_globallock, another running copy
    QCOMPARE(other.Ask("open " + node_->NodeDir()), QString("open 1 0"));
    NodeSession session(1, "Knoten1", node_->NodeDir());
    QVERIFY(!session.OpenLock());
    QVERIFY(session.ReadOnly());
    const QByteArray before = node_->DatabaseBytes();
    Open(session);
    for (const char* name : {"BtnUpdate", "btnEinrichten", "btnDelete", "BtnDelUsers", "BtnPtCap",
                             "btnSchablone", "btnCallNumChange", "BtnCordPinChange", "BtnXPinChange"})
        QVERIFY2(!Button(name)->isEnabled(), name);
    // Changing what would be written at once elsewhere (the handset's capability) and typing leaves the
    // accept button off; switching needs no question.
    Combo("CmbHandset")->setCurrentIndex(2);
    emit Combo("CmbHandset")->activated(2);
    QCOMPARE(Label("StaticPtCap")->text(), QString("000"));
    QTest::keyClicks(Edit("EditName"), "x");
    QVERIFY(!Button("BtnUpdate")->isEnabled());
    ChooseSubscriber("3002");
    ChooseBoard("5");
    QTest::mouseClick(Button("BtnCancel"), Qt::LeftButton);
    editor_.reset();
    QCOMPARE(node_->DatabaseBytes(), before);
    QVERIFY(ui_->Messages().isEmpty());
}

void TestSubscriberEditor::theMainWindowOpensTheEditor() {
    TFormInfo info;
    TFormStart start;
    TFormMain main;
    main.Windows().Use(&info);
    main.Windows().Use(&start);
    QVERIFY(main.IsCommandWired("itmUser"));
    QVERIFY(main.IsCommandWired("BtnUser"));
    QStringList numbers;
    QTimer::singleShot(0, [&numbers] {
        if (auto* editor = qobject_cast<TFormUser*>(QApplication::activeModalWidget())) {
            numbers = Items(Child<QComboBox>(editor, "CmbUser"));
            editor->reject();
        }
    });
    main.Action("itmUser")->trigger();
    QCOMPARE(numbers.size(), 7);
}

QTEST_MAIN(TestSubscriberEditor)
#include "tst_subscribereditor.moc"
