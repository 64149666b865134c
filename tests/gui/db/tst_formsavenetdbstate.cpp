// The backup status window: it follows a spread medium by medium, shows the lists of a backup of several
// databases, stops between databases on its Abbrechen button and stays for reading after a cancel.
#include "core/base/Settings.h"
#include "core/db/DbAdmin.h"
#include "core/db/NodeSession.h"
#include "gui/db/FormSaveNetDBState.h"
#include "platform/store/FolderDatabase.h"
#include "platform/ui/WorkerRun.h"
#include "support/NodeStoreFixture.h"
#include "support/RemovableMedia.h"
#include "support/WindowFeedback.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <functional>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Runs BackupDatabases() with the status window installed and looks at that window while the
// backup is under way. The way in is WatchingUi: a message from the backup calls its onMessage
// hook, which finds the window through stateWindow() and reads its labels or presses its button.
// The window factory is installed before each test and removed after it. When the backup has
// returned, stateWindow() tells whether the window closed itself or, after a cancel, stayed.
TfrmSaveNetDBState* stateWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmSaveNetDBState*>(w); window && window->isVisible()) return window;
    return nullptr;
}

QString text(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(name)->text();
}

QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Media, and a look at the status window whenever a message comes.
class WatchingUi : public MediaUserInterface {
public:
    using MediaUserInterface::MediaUserInterface;
    // Returns the button to answer with, or 0 to leave the message to MediaUserInterface. A
    // message answered by the hook does not reach the base class.
    std::function<int(const MessageRequest&)> onMessage;
    int ShowMessage(const MessageRequest& request) override {
        if (onMessage) {
            const int answer = onMessage(request);
            if (answer) return answer;
        }
        return MediaUserInterface::ShowMessage(request);
    }
};

} // namespace

class TestFormSaveNetDBState : public QObject {
    Q_OBJECT
private slots:
    void init() { InstallSaveStateWindow(); }
    void cleanup() {
        SetSaveStateDisplayFactory({});
        SetCurrentNode(nullptr);
    }
    void followsTheSpreadMediumByMedium();
    void cancelStopsBetweenDatabasesAndStays_data();
    void cancelStopsBetweenDatabasesAndStays();
    void oneDatabaseClosesItWhenDone();
};

void TestFormSaveNetDBState::followsTheSpreadMediumByMedium() {
    NodeStoreFixture fx;
    WatchingUi ui(fx.Env().Root());
    fx.AddNode(1, "Eins");
    TestEnvironment::WriteFile(fx.NodeDir(1) + "/DELTA.ZDV", QByteArray(120000, 'j'));
    // A medium holds the larger file plus 30000 bytes. With a database of 100000 bytes that is
    // 150000, less than the 220000 of both files together, so a second medium is asked for. The
    // template argument is needed because size() is a qint64 and the literal an int.
    ui.Use(std::max<qint64>(QFileInfo(FolderDatabase::FileIn(fx.NodeDir(1))).size(), 120000) + 30000);
    QStringList seen;
    ui.onMessage = [&](const MessageRequest& request) {
        // The request for medium 2 is the moment to look: the first one is written, and lblDisk
        // still shows 1.
        if (request.text.contains("NR 2")) {
            QWidget* w = stateWindow();
            seen << w->windowTitle() << text(w, "lblNetCaption") << text(w, "lblNet") << text(w, "lblDisk")
                 << text(w, "lblState");
        }
        return 0;
    };
    QCOMPARE(BackupDatabases(AdminDialog().ctx(), {"Eins"}, ui.Mount()).copied, QStringList{"Eins"});
    QCOMPARE(seen,
             QStringList({"Datenbank sichern", "Datenbank:", "Eins", "1", "Speichere auf die Diskette."}));
    QVERIFY(!stateWindow());
}

void TestFormSaveNetDBState::cancelStopsBetweenDatabasesAndStays_data() {
    QTest::addColumn<bool>("onWorker");
    QTest::newRow("on the window's thread") << false;
    QTest::newRow("on a worker thread") << true;
}

// On a worker thread (as the database window runs it) the window and the questions stay on the window's
// thread, which the work does not hold.
void TestFormSaveNetDBState::cancelStopsBetweenDatabasesAndStays() {
    QFETCH(bool, onWorker);
    NodeStoreFixture fx;
    WatchingUi ui(fx.Env().Root());
    // This also has to supply "Gross" and "Klein", since no node is added here.
    PrepareMediumInUse(fx, ui);
    // Asked for an empty medium, the user presses the window's Abbrechen instead and then OK.
    bool askedOnWindowThread = false;
    ui.onMessage = [&](const MessageRequest& request) {
        if (!request.text.startsWith("Nicht genügend Speicherplatz")) return 0;
        // Noted now and checked after the run, because QVERIFY returns without a value and this
        // lambda returns int.
        askedOnWindowThread = QThread::currentThread() == qApp->thread();
        // The click comes while the question is still open, so the cancel must win over the OK
        // that answers it.
        stateWindow()->findChild<QPushButton*>("btnCancel")->click();
        return int(BtnOk);
    };
    BackupResult result;
    bool workedOnWorker = false;
    const auto backup = [&] {
        // The lambda writes to locals of the test by reference, so Run() must not return before it
        // has finished.
        workedOnWorker = QThread::currentThread() != qApp->thread();
        result = BackupDatabases(AdminDialog().ctx(), {"Gross", "Klein"}, ui.Mount());
    };
    if (onWorker)
        WorkerRun().Run(backup);
    else
        backup();
    QCOMPARE(workedOnWorker, onWorker);
    QVERIFY(askedOnWindowThread);
    QVERIFY(result.cancelled);
    QVERIFY(ui.Texts().contains("Bearbeitung abgebrochen"));
    TfrmSaveNetDBState* window = stateWindow();
    QVERIFY(window);
    QVERIFY(text(window, "lblState").startsWith("Datenbanksicherung abgebrochen. --> "));
    // "Klein" is complete and "Gross" still waiting, although "Gross" was named first. The counter
    // below matches the one finished entry.
    QCOMPARE(items(window->findChild<QListWidget*>("LstCopiedDBs")), QStringList{"Klein"});
    QCOMPARE(items(window->findChild<QListWidget*>("LstDBsForCopy")), QStringList{"Gross"});
    QCOMPARE(text(window, "StaticCntCopiedDB"), QString("1"));
    auto* cancel = window->findChild<QPushButton*>("btnCancel");
    // The cancel button has become the close button: its first click stopped the backup, the next
    // one closes the window.
    QCOMPARE(cancel->text(), QString("Schließen"));
    cancel->click();
    QVERIFY(!stateWindow());
}

void TestFormSaveNetDBState::oneDatabaseClosesItWhenDone() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    fx.AddNode(1, "Eins");
    const QString target = fx.Env().Root() + "/sicherung";
    QDir().mkpath(target);
    // A plain folder needs no change of medium, so the scripted interface without media is enough.
    QCOMPARE(BackupDatabases(AdminDialog().ctx(), {"Eins"}, target).destinations,
             QStringList{target + "/USER1.DB"});
    QVERIFY(!stateWindow());
    QCOMPARE(ui.Texts().last(), QString("Datenbanksicherung beendet."));
}

QTEST_MAIN(TestFormSaveNetDBState)
#include "tst_formsavenetdbstate.moc"
