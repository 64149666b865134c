// The network load dialog: a folder lists its networks, a defective one marked; Lade loads the selected ones,
// shows the report of a defective one in the error window, and reads a network spread over media back.
#include "core/db/DbUpdate.h"
#include "core/db/DiskInterface.h"
#include "core/db/NodeSession.h"
#include "gui/db/FormLoadNet.h"
#include "gui/db/FormLoaddbErrorDump.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/RemovableMedia.h"
#include "support/UiSaveState.h"
#include "support/WindowFeedback.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace cordavo;
using namespace cordavo::test;

namespace {

QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Closes the error window the load shows next and keeps its text.
// Waits for the dump: the load runs beside the windows, so the timer fires before the dump is shown.
void readErrorDump(QString* text, int tries) {
    QTimer::singleShot(10, [text, tries] {
        auto* dump = qobject_cast<TfrmLoaddbErrorDump*>(QApplication::activeModalWidget());
        if (!dump) {
            if (tries > 0) readErrorDump(text, tries - 1);
            return;
        }
        *text = dump->windowTitle() + "\n" + dump->mmoError()->toPlainText();
        dump->reject();
    });
}

// Shows the dialog on folder; false when it did not come up.
bool shownOn(TfrmLoadNet& dialog, const QString& folder) {
    dialog.LoadNetFolder = folder;
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

QString* catchErrorDump() {
    auto* text = new QString;
    readErrorDump(text, 3000);
    return text;
}

} // namespace

class TestFormLoadNet : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetCurrentNode(nullptr); }
    void soundAndDefectiveNetworks();
    void networkSpreadOverMedia();
    void memberNameBreakingTheRulesIsAskedFor_data();
    void memberNameBreakingTheRulesIsAskedFor();
};

void TestFormLoadNet::soundAndDefectiveNetworks() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString folder = fx.Env().Root() + "/nets/";
    WriteRingNetwork(folder);
    // A second network whose member 9 is missing.
    CopyFolderDatabase(Program().ProgramFolder() + "Data/Empty", folder + "Net3.DB");
    WriteInfoFile(folder + "Net3.DB", "net.dat", "Kaputt");
    FolderDatabase(folder + "Net3.DB").Exec("INSERT INTO NETNODE (NodeName, NodeCount) VALUES ('Weg', 9)");

    TdtmDBUpdate dtm(Program().Profile());
    TfrmLoadNet dialog;
    QVERIFY(shownOn(dialog, folder));
    auto* list = dialog.findChild<QListWidget*>("lstNet");
    QCOMPARE(items(list), QStringList({"Ring", "Kaputt   Defekt"}));
    QCOMPARE(dialog.findChild<QLineEdit*>("EdtSelNode")->text(), WithoutTrailingSlash(folder));
    auto* load = dialog.findChild<QPushButton*>("btnLoad");
    QVERIFY(!load->isEnabled());
    list->setCurrentRow(1);
    QVERIFY(dialog.findChild<QPlainTextEdit*>("mmoNet")->toPlainText().contains("USER9.db"));
    QVERIFY(load->isEnabled());
    list->selectAll();
    load->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QString* dump = catchErrorDump();
    LoadChosenNetworks(dtm, dialog);
    QVERIFY2(dump->startsWith("Netz Laden - Fehlerausgabe\n") &&
                 dump->contains("Gefundene Fehler Ausgabe =>>"),
             qPrintable(*dump));
    delete dump;
    QVERIFY(ui.Texts().join("\n").contains("Kaputt kann nicht geladen werden"));
    // The sound one is in the store with its members.
    QCOMPARE(fx.CatalogueRows(), QStringList({"Ost=4", "West=5"}));
    FolderDatabase catalogue(fx.DataDir(), FolderDatabase::Mode::ReadOnly);
    QCOMPARE(catalogue.QueryValue("SELECT group_concat(NET_NAME) FROM NET").toString(), QString("Ring"));
}

void TestFormLoadNet::networkSpreadOverMedia() {
    NodeStoreFixture fx;
    MediaUserInterface ui(fx.Env().Root());
    UiSaveStateScope display;
    const QString source = fx.Env().Root() + "/src/";
    WriteRingNetwork(source);
    const int media = SaveNetworkToFloppies(source + "Net12.DB", 12, "Ring", 150000, ui.Mount(), Shown());
    QVERIFY(media >= 2);
    ui.mount(1);
    // The wrong media first: each is refused until the right one is in.
    for (int k = media; k >= 2; --k)
        ui.readOrder << k;
    for (int k = 2; k <= media; ++k)
        ui.readOrder << k;

    TdtmDBUpdate dtm(Program().Profile());
    TfrmLoadNet dialog;
    QVERIFY(shownOn(dialog, ui.Mount()));
    auto* list = dialog.findChild<QListWidget*>("lstNet");
    QCOMPARE(items(list), QStringList{"Ring   _FRAGMENTED"});
    list->item(0)->setSelected(true);
    dialog.findChild<QPushButton*>("btnLoad")->click();
    LoadChosenNetworks(dtm, dialog);
    QVERIFY2(fx.CatalogueRows() == QStringList({"Ost=4", "West=5"}), qPrintable(ui.Texts().join("\n")));
    QVERIFY(!QDir(TempDir() + "net1.DB").exists());
}

void TestFormLoadNet::memberNameBreakingTheRulesIsAskedFor_data() {
    QTest::addColumn<bool>("given");
    QTest::newRow("renamed") << true;
    QTest::newRow("prompt cancelled: nothing loaded") << false;
}

// A member's name from the loaded network that cannot become a catalogue name is asked for in a prompt.
void TestFormLoadNet::memberNameBreakingTheRulesIsAskedFor() {
    QFETCH(bool, given);
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString folder = fx.Env().Root() + "/nets/";
    WriteRingNetwork(folder);
    FolderDatabase(folder + "Net12.DB").Exec("UPDATE NETNODE SET NodeName = 'Os\"t' WHERE NodeCount = 4");
    WriteInfoFile(folder + "User4.DB", "user.dat", "Os\"t");
    ui.AnswerText("Ost", given);

    TdtmDBUpdate dtm(Program().Profile());
    TfrmLoadNet dialog;
    QVERIFY(shownOn(dialog, folder));
    dialog.findChild<QListWidget*>("lstNet")->item(0)->setSelected(true);
    dialog.findChild<QPushButton*>("btnLoad")->click();
    LoadChosenNetworks(dtm, dialog);
    QCOMPARE(ui.PendingAnswers(), 0);
    QCOMPARE(fx.CatalogueRows(), given ? QStringList({"Ost=4", "West=5"}) : QStringList());
}

QTEST_MAIN(TestFormLoadNet)
#include "tst_formloadnet.moc"
