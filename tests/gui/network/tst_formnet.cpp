// The network window driven by its controls: a new network and its name rules, members added and removed,
// the numbering stored on the next button, the marked buttons by generation, opening and deleting networks,
// and the backup with its two folders and its refusal when the medium is too small.
#include "core/base/Settings.h"
#include "core/db/NetAdmin.h"
#include "gui/network/FormAddNode.h"
#include "gui/network/FormDeleteNet.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetNew.h"
#include "gui/network/FormSelectNet.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/RemovableMedia.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowSteps.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Replaces the selection instead of adding to it. A name that is not in the list is skipped
// silently, so a wrong name shows up only in the checks that follow.
void select(QListWidget* list, const QStringList& names) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (names.contains(list->item(i)->text())) list->item(i)->setSelected(true);
}

// Qt also reports a widget as disabled when one of its parents is, so false does not prove that
// the widget itself was switched off.
bool enabled(QWidget* w, const char* name) {
    return Child<QWidget>(w, name)->isEnabled();
}

// Opens the named network through "Öffnen".
QString openNetwork(TFormNet& w, const QString& name) {
    // The result is the fault text, empty when all went well. A failed QVERIFY inside the lambda
    // leaves only the lambda, so the caller has to check the returned text.
    return DriveModal<TFormSelectNet>(&w, "BtnOpen", [name](TFormSelectNet* d) {
        QVERIFY(d->SelectName(name));
        Click(d, "BtnOK");
    });
}

// Every action there, so the buttons of the later parts follow their rules.
NetWindowActions allActions(QStringList* ran = nullptr) {
    // Each slot gets a recorder that appends its own name to the list. With a null list the slots
    // are still filled, so the buttons can be enabled but a click records nothing. The list is
    // held by pointer and has to outlive the window.
    NetWindowActions a;
    const auto note = [ran](const char* what) {
        return [ran, what](TFormNet&) {
            if (ran) *ran << what;
        };
    };
    a.Quer = note("Quer");
    a.Check = note("Check");
    a.Generate = note("Generate");
    a.GenerateDelta = note("GenerateDelta");
    a.TlnDelta = note("TlnDelta");
    a.NodeTable = note("NodeTable");
    a.MarkedDelta = note("MarkedDelta");
    a.GenSingleNode = note("GenSingleNode");
    a.MarkedNodeTable = note("MarkedNodeTable");
    a.NetUpload = note("NetUpload");
    return a;
}

} // namespace

class TestFormNet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newNetwork();
    void membersAndNumbering();
    void buttonsWithoutTheirPartsStayOff();
    void openingAndDeleting();
    void backup();
    void olderBuildMarksItsOwnGeneration();
};

void TestFormNet::newNetwork() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNetwork(1, "Ring");
    TFormNet w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // One network exists but none is open: opening and deleting are possible, while everything
    // that works on a current network is off.
    QVERIFY(enabled(&w, "BtnOpen") && enabled(&w, "BtnDelete"));
    QVERIFY(!enabled(&w, "BtnAddNode") && !enabled(&w, "RadioGroupNum"));

    bool stayed = false;
    const QString fault = DriveModal<TFormNetNew>(&w, "BtnNew", [&](TFormNetNew* d) {
        QVERIFY(!enabled(d, "BtnOK"));
        Type(d, "EditName", "Ri/");
        QCOMPARE(d->EditName()->text(), QString("Ri")); // the slash is not taken
        // Differs from the existing "Ring" only in case, and has to be refused all the same.
        Type(d, "EditName", "ring");
        Click(d, "BtnOK");
        // Noted between the two OK clicks, because the second one closes the dialog. It shows that
        // the refused name left the same dialog open for another try.
        stayed = d->isVisible();
        Type(d, "EditName", "Stern");
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(stayed);
    QCOMPARE(ui.Texts(), QStringList{"Eine Datenbank mit dem Namen \"ring\" existiert bereits."});
    QCOMPARE(Child<QLabel>(&w, "LabelNetName")->text(), QString("Stern"));
    // Folder Net1.DB belongs to "Ring", so the new network gets number 2.
    QCOMPARE(w.CurrentNetDir, fx.DataDir() + "Net2.DB");
    QVERIFY(Child<QRadioButton>(&w, "RbNumVerdeckt")->isChecked());
    QVERIFY(enabled(&w, "BtnAddNode") && enabled(&w, "RadioGroupNum"));
    QCOMPARE(NetworkNames(), QStringList({"Ring", "Stern"}));
    // The numbering is stored by the next button.
    Click(&w, "BtnExit");
    // Without a stored record the fallback -1 makes the comparison fail instead of reading an
    // empty optional.
    QCOMPARE(ReadNumbering(fx.DataDir() + "Net2.DB").value_or(-1), int(NumberingHidden));
}

void TestFormNet::membersAndNumbering() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eigen");
    fx.AddNode(2, "Alt", {{"QMX_VERS", 3}});
    fx.AddNode(3, "Erzeugt", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    // Points to network 8, which does not exist here. The node therefore counts as free and is
    // offered for adding, unlike "Erzeugt", whose network 1 is real.
    fx.AddNode(4, "Verwaist", {{"QMX_VERS", 7}, {"NETZ", "8"}});
    const QString dir = fx.AddNetwork(1, "Ring", {"Erzeugt=3:1"});
    {
        // The block closes this connection before the window opens the same folder.
        FolderDatabase net(dir);
        net.Exec("UPDATE NETGLOB SET NUMERIERUNG = 2");
        // Both directions of the pair 1 and 3 start with numbering 1, so the later change to 0 is
        // visible in each row. FROM and TO are SQL keywords and need the quotes.
        net.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBERING) VALUES (1, 3, 1), (3, 1, 1)");
    }
    QStringList ran;
    TFormNet w(nullptr, allActions(&ran));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(openNetwork(w, "Ring").isEmpty());
    QVERIFY(Child<QRadioButton>(&w, "RbNumIndividuell")->isChecked());
    // The caption follows the numbering: the long text belongs to individual numbering, and the
    // switch to open numbering below shortens it.
    QCOMPARE(Child<QPushButton>(&w, "BtnQuer")->text(),
             QString("Nummerierung, Zielknotennummern und Querwahlen"));

    QString fault = DriveModal<TFormAddNode>(&w, "BtnAddNode", [](TFormAddNode* d) {
        // "Erzeugt" is missing because it is already a member; the names come sorted, not in the
        // order they were created.
        QCOMPARE(ItemTexts(d->ListBoxNodes()), QStringList({"Alt", "Eigen", "Verwaist"}));
        QVERIFY(!enabled(d, "BtnOK"));
        select(d->ListBoxNodes(), {"Alt", "Eigen"});
        QVERIFY(enabled(d, "BtnOK"));
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(fx.ValueIn(4, "SELECT NETZ FROM GLOBAL").toString().isEmpty()); // cleared on show
    auto* list = w.ListBoxNodes();
    QCOMPARE(ItemTexts(list), QStringList({"Alt", "Eigen", "Erzeugt"}));

    // One member of each generation: the marked generations, not the node table.
    select(list, {"Alt", "Eigen"});
    QVERIFY(enabled(&w, "BtnMarkedDelta") && enabled(&w, "BtnGenSingleNode") && enabled(&w, "BtnDelNode"));
    QVERIFY(!enabled(&w, "BtnMarkedNodeTable"));
    // "Alt" with version 3 was what blocked the node table; with "Eigen" alone the button comes
    // on.
    select(list, {"Eigen"});
    QVERIFY(enabled(&w, "BtnMarkedNodeTable"));
    Click(&w, "BtnMarkedDelta");
    // Exactly one entry: the click reached its own action once and no other.
    QCOMPARE(ran, QStringList{"MarkedDelta"});

    // "individuell" to "offen", then any button: every pair carries 0.
    QTest::mouseClick(Child<QRadioButton>(&w, "RbNumOffen"), Qt::LeftButton);
    QCOMPARE(Child<QPushButton>(&w, "BtnQuer")->text(), QString("Querwahlen"));
    // The removal is refused, yet the click still stores the numbering chosen before it. That
    // separates the two effects: the pairs go from 1,1 to 0,0 while the members stay.
    ui.AnswerButton(BtnNo);
    select(list, {"Erzeugt", "Eigen"});
    Click(&w, "BtnDelNode");
    // Stays open for the rest of the test, so the later queries also show that what the window
    // writes is visible to a second connection.
    FolderDatabase net(dir, FolderDatabase::Mode::ReadOnly);
    QCOMPARE(net.QueryValue("SELECT group_concat(NUMBERING) FROM QUER").toString(), QString("0,0"));
    QCOMPARE(ReadNumbering(dir).value_or(-1), int(NumberingOpen));

    // Removed now: the generated one stays marked removed, the other goes.
    ui.AnswerButton(BtnYes);
    // The selection made before the refused attempt still stands, so the same two members are
    // removed now.
    Click(&w, "BtnDelNode");
    QCOMPARE(ItemTexts(list), QStringList{"Alt"});
    // "Erzeugt" came in with status 1 and changes to 2, keeping its row; "Eigen", added only in
    // this session, loses its row. The inner query sorts by name so that the joined text has a
    // fixed order.
    QCOMPARE(net.QueryValue("SELECT group_concat(NodeName || ':' || NodeStatus) FROM "
                            "(SELECT * FROM NETNODE ORDER BY NodeName)")
                 .toString(),
             QString("Alt:0,Erzeugt:2"));
    // Both pairs name node 3, so they go with "Erzeugt" even though its member row stays.
    QCOMPARE(net.QueryValue("SELECT count(*) FROM QUER").toInt(), 0);

    // Taken in again.
    fault = DriveModal<TFormAddNode>(&w, "BtnAddNode", [](TFormAddNode* d) {
        select(d->ListBoxNodes(), {"Erzeugt"});
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(ItemTexts(list), QStringList({"Alt", "Erzeugt"}));
    // The kept row is used again: its status goes from 2 to 0, not back to the 1 it started with.
    QCOMPARE(net.QueryValue("SELECT NodeStatus FROM NETNODE WHERE NodeName = 'Erzeugt'").toInt(), 0);
}

// Until their parts exist the matrix, check, generation and upload buttons stay off.
void TestFormNet::buttonsWithoutTheirPartsStayOff() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    fx.AddNetwork(1, "Ring", {"Eins=1:0"});
    // No actions are passed, which is the one condition under test. The open network and the
    // selected member rule out the other reasons for a button to be off.
    TFormNet w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(openNetwork(w, "Ring").isEmpty());
    select(w.ListBoxNodes(), {"Eins"});
    QVERIFY(enabled(&w, "BtnDelNode") && enabled(&w, "BtnAddNode"));
    // The button name is passed as the failure text, since the loop would otherwise not tell which
    // one was enabled.
    for (const char* b : {"BtnQuer", "BtnCheck", "BtnGenerate", "BtnGenerateDelta", "BtnTlnDelta",
                          "BtnNodeTable", "BtnMarkedDelta", "BtnGenSingleNode", "BtnMarkedNodeTable",
                          "BtnCancel", "btnNetzUpload", "CbxCheckNet"})
        QVERIFY2(!enabled(&w, b), b);
}

void TestFormNet::openingAndDeleting() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    fx.AddNetwork(1, "Ring", {"Eins=1:1"});
    const QString ohne = fx.AddNetwork(2, "Ohne");
    // The temporary object closes the folder again at the end of the statement. The network stays
    // listed but has no numbering record of its own.
    FolderDatabase(ohne).Exec("DELETE FROM NETGLOB");
    fx.AddNetwork(3, "Weg");
    TFormNet w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(openNetwork(w, "Ring").isEmpty());
    QVERIFY(Child<QRadioButton>(&w, "RbNumOffen")->isChecked());
    QTest::mouseClick(Child<QRadioButton>(&w, "RbNumIndividuell"), Qt::LeftButton);
    // Without a NETGLOB record the item stays; the next button makes the record.
    QVERIFY(openNetwork(w, "Ohne").isEmpty());
    QVERIFY(Child<QRadioButton>(&w, "RbNumIndividuell")->isChecked());
    // Opening another network is itself a next button: the choice made for "Ring" goes to Net1.DB,
    // not to the network being opened.
    QCOMPARE(ReadNumbering(fx.DataDir() + "Net1.DB").value_or(-1), int(NumberingIndividual));
    Click(&w, "BtnExit");
    QCOMPARE(ReadNumbering(ohne).value_or(-1), int(NumberingIndividual));

    // A network whose folder went: out of the list, the dialog stays.
    QDir(fx.DataDir() + "Net3.DB").removeRecursively();
    // Drops the earlier texts, so that index 0 below is the first message of the second window.
    ui.Clear();
    TFormNet again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(NetworkNames(), QStringList({"Ohne", "Ring"})); // the show reconciled it
    QVERIFY(ui.Texts().value(0).contains("Datenbank fehlt -> Weg"));
    QVERIFY(openNetwork(again, "Ring").isEmpty());

    // Deleting another network leaves the shown one; deleting the shown one forgets it.
    ui.AnswerButton(BtnOk);
    // "Ring" is open while "Ohne" is deleted, so the window has to compare the two networks and
    // not simply empty itself.
    QString fault = DriveModal<TFormDeleteNet>(&again, "BtnDelete", [](TFormDeleteNet* d) {
        select(d->ListBoxNet(), {"Ohne"});
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(Child<QLabel>(&again, "LabelNetName")->text(), QString("Ring"));
    ui.AnswerButton(BtnOk);
    fault = DriveModal<TFormDeleteNet>(&again, "BtnDelete", [](TFormDeleteNet* d) {
        select(d->ListBoxNet(), {"Ring"});
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(Child<QLabel>(&again, "LabelNetName")->text(), QString());
    QVERIFY(again.CurrentNetDir.isEmpty());
    QVERIFY(ItemTexts(again.ListBoxNodes()).isEmpty());
    // With "Weg" dropped and the other two deleted no network is left, so opening goes off
    // together with the member buttons.
    QVERIFY(!enabled(&again, "BtnOpen") && !enabled(&again, "BtnAddNode"));
    QVERIFY(!QDir(fx.DataDir() + "Net1.DB").exists());
    // The member's node is released too; otherwise it would go on pointing to a network that no
    // longer exists.
    QVERIFY(fx.ValueIn(1, "SELECT NETZ FROM GLOBAL").toString().isEmpty());
}

void TestFormNet::backup() {
    NodeStoreFixture fx;
    MediaUserInterface ui(fx.Env().Root());
    fx.AddNode(1, "Eins", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    fx.AddNode(2, "Zwei", {{"QMX_VERS", 7}, {"NETZ", "1"}});
    fx.AddNetwork(1, "Ring", {"Eins=1:1", "Zwei=2:2"});
    const QString target = fx.Env().Root() + "/sicherung";
    QDir().mkpath(target);
    TFormNet w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The second pass meets the folders of the first one. It has to succeed as well and leave the
    // same two folders, not add further ones. The folder question comes up in each pass, so an
    // answer is queued each time.
    for (int i = 0; i < 2; ++i) {
        ui.AnswerText(target + "/");
        const QString fault = DriveModal<TFormSelectNet>(&w, "BtnSichern", [](TFormSelectNet* d) {
            QVERIFY(d->SelectName("Ring"));
            Click(d, "BtnOK");
        });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // One backup makes both folders: the first holds the network's database, the second those of
    // its two members.
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"net1.DB", "net2.DB"}));
    for (const char* part : {"net1.DB/Net1.db", "net2.DB/User1.db", "net2.DB/User2.db"})
        QVERIFY2(QDir(target + "/" + part).exists(), part);
    QCOMPARE(ui.Texts().last(), QString("Das Netz wurde erfolgreich gesichert."));
    // The answer ended in a slash; the path is remembered without it.
    QCOMPARE(Program().Settings().ReadString("SavePath", "ZdvDBFiles"), target);

    // A medium in use and too small: the message, and nothing written.
    ui.Use(1000);
    TestEnvironment::WriteFile(ui.Mount() + "/alt.txt", "x");
    ui.AnswerText(ui.Mount() + "/");
    const QString fault = DriveModal<TFormSelectNet>(&w, "BtnSichern", [](TFormSelectNet* d) {
        QVERIFY(d->SelectName("Ring"));
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(ui.Texts().last().startsWith("Nicht genügend Speicherplatz auf der Diskette."),
             qPrintable(ui.Texts().last()));
    // The file placed there before is still the only entry, so the refusal came before either
    // folder was created.
    QCOMPARE(QDir(ui.Mount()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"alt.txt"});
}

// In the second build the marked members' node table is for its own generation (QMX V3.0) alone.
void TestFormNet::olderBuildMarksItsOwnGeneration() {
    // The fixture is given the build profile before the nodes and the window are made, so both
    // work under it.
    NodeStoreFixture fx(BuildProfile::OlderBuild());
    ScriptedUserInterface ui;
    fx.AddNode(1, "Alt", {{"QMX_VERS", 5}});
    fx.AddNode(2, "Neu", {{"QMX_VERS", 7}});
    fx.AddNetwork(1, "Ring", {"Alt=1:0", "Neu=2:0"});
    // All actions are present, so the node table button depends on the selection alone.
    TFormNet w(nullptr, allActions());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(openNetwork(w, "Ring").isEmpty());
    auto* list = w.ListBoxNodes();
    select(list, {"Alt", "Neu"});
    QVERIFY(enabled(&w, "BtnGenSingleNode"));
    QVERIFY(!enabled(&w, "BtnMarkedNodeTable"));
    // Version 7 on its own is refused too: it is not the mixture that blocks the button but the
    // generation.
    select(list, {"Neu"});
    QVERIFY(!enabled(&w, "BtnMarkedNodeTable"));
    select(list, {"Alt"});
    QVERIFY(enabled(&w, "BtnMarkedNodeTable"));
}

QTEST_MAIN(TestFormNet)
#include "tst_formnet.moc"
