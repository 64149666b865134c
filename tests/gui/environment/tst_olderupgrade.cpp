// cordavo3's upgrade dialog: the upgrade to QMX V7.0 handed to the other build (played by
// child_siblingstandin in the program folder), the copy kept of the node, what stops it before anything
// changes, what is put back when the other build cannot start; and the upgrade within its own generation.
#include "core/app/LaunchFile.h"
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "gui/environment/FormUpgrade.h"
#include "platform/store/FolderDatabase.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A small program built with the tests; init copies it to the place where the dialog looks for the
// other build.
const QString kStandIn = QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_siblingstandin");
const char* const kEnv[] = {"CORDAVO_SIBLING_RECORD", "CORDAVO_SIBLING_LAUNCH_COPY",
                            "CORDAVO_SIBLING_NO_BATCH", "CORDAVO_SIBLING_EXIT"};

// Messages and file dialogs in the order they came.
class OrderedUi : public ScriptedUserInterface {
public:
    QStringList Events;
    // The event is noted before the base class supplies the scripted answer. Messages and file
    // dialogs share one list, so a test can check their order across both kinds.
    int ShowMessage(const MessageRequest& request) override {
        Events << "message: " + request.text;
        return ScriptedUserInterface::ShowMessage(request);
    }
    QString ChooseFile(const FileRequest& request) override {
        // What is noted is the name the dialog suggests, such as "file: ERASE.AMO", not the path
        // the script answers with.
        Events << "file: " + request.fileName;
        return ScriptedUserInterface::ChooseFile(request);
    }
};

// findText gives -1 for an unknown text. The check then returns before setCurrentIndex, which
// would clear the selection when given -1.
void Select(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
}

} // namespace

class TestOlderUpgrade : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogOfTheOlderBuild();
    void upgradeToTheNewerGeneration();
    void cancelledEraseDialogKeepsCopyAndVersions();
    void takenCopyNameStops_data();
    void takenCopyNameStops();
    void otherBuildMissingChangesNothing_data();
    void otherBuildMissingChangesNothing();
    void otherBuildThatCannotStartPutsTheNodeBack();
    void otherBuildThatFailsKeepsTheNodeThere();
    void upgradeWithinTheOwnGenerationStartsNothing();

private:
    // The dialog on the node, V7.0 chosen on "Norvane V7.0"; OK pressed.
    void upgradeToV70(bool releaseAsked = true);
    // The two parts are joined without a separator, so WorkDir has to end with one.
    QString Work(const QString& name) const { return Program().WorkDir + name; }
    QStringList CatalogueNames() const;
    QVariantList Versions() const;

    std::unique_ptr<StubNodeFixture> node_;
    std::unique_ptr<OrderedUi> ui_;
    // Set by the ReleaseNode callback, through which the dialog asks its owner to let go of the
    // node.
    bool released_ = false;
};

void TestOlderUpgrade::init() {
    node_ = std::make_unique<StubNodeFixture>(BuildProfile::OlderBuild());
    Program().AddSwitch(Switch::OlderGeneration);
    Program().RemoveSwitch(Switch::NewerGeneration);
    ui_ = std::make_unique<OrderedUi>();
    // This is the state that Versions() gives as 11, 5 and "4.00" wherever a test expects the node
    // to be unchanged or put back.
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = 5, PEXON_VERS = 11, VERQMXDB = '4.00'");
    node_->WriteStubTemplates();
    node_->AddBoard(1, "30", {}, 1);
    node_->AddSubscriber("3001", 1, 1, 1, 1);
    // A line that can be recognised again shows whether the journal was left alone, moved to the
    // top of the erase batch or restored.
    TestEnvironment::WriteFile(node_->NodeFile("DELTA.ZDV"), "JOURNAL LINE;\r\n");
    {
        // The catalogue gets the table from the program's own data and one entry for the test
        // node. The block closes both databases before a dialog opens the catalogue itself.
        FolderDatabase program(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data"), FolderDatabase::Mode::ReadOnly);
        FolderDatabase catalogue(Work("Data"), FolderDatabase::Mode::Create);
        CopyTable(program, "ZDV", catalogue);
        catalogue.Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES ('Knoten1', 1)");
    }
    QVERIFY(QFile::copy(kStandIn, Program().ProgramFolder() + "cordavo7"));
    qputenv("CORDAVO_SIBLING_RECORD", Work("arguments.txt").toUtf8());
    qputenv("CORDAVO_SIBLING_LAUNCH_COPY", Work("launch-seen.xml").toUtf8());
    qputenv("CORDAVO_SIBLING_NO_BATCH", "1");
    released_ = false;
}

void TestOlderUpgrade::cleanup() {
    for (const char* v : kEnv)
        qunsetenv(v);
    ui_.reset();
    node_.reset();
}

// The names are sorted by DB_COUNT, so the node comes before a copy added later. The catalogue is
// opened anew on each call and shows what is stored at that moment.
QStringList TestOlderUpgrade::CatalogueNames() const {
    FolderDatabase catalogue(Program().WorkDir + "Data", FolderDatabase::Mode::ReadOnly);
    return catalogue
        .QueryValue("SELECT group_concat(DB_NAME, ',') FROM (SELECT DB_NAME FROM ZDV ORDER BY DB_COUNT)")
        .toString()
        .split(',');
}

// The order is PEXON_VERS, QMX_VERS, VERQMXDB. Each value is converted to a fixed type so that the
// lists compare equal to the literals in the tests.
QVariantList TestOlderUpgrade::Versions() const {
    return {node_->Value("SELECT PEXON_VERS FROM GLOBAL").toInt(),
            node_->Value("SELECT QMX_VERS FROM GLOBAL").toInt(),
            node_->Value("SELECT VERQMXDB FROM GLOBAL").toString()};
}

// The dialog is gone when this returns, so callers check only what remains: the node, the files
// and the recorded events. Answers for its questions have to be queued before the call.
void TestOlderUpgrade::upgradeToV70(bool releaseAsked) {
    TFormUpgrade dialog(nullptr, node_->Session());
    if (releaseAsked) dialog.ReleaseNode = [this] { released_ = true; };
    // The PBX version has to be chosen first, because V7.0 is offered for QMX only together with
    // "Norvane V7.0".
    Select(dialog.lstPexon, "Norvane V7.0");
    Select(dialog.lstQMX, "V7.0");
    QVERIFY(dialog.BtnOK->isEnabled());
    dialog.BtnOKClick();
}

void TestOlderUpgrade::dialogOfTheOlderBuild() {
    TFormUpgrade dialog(nullptr, node_->Session());
    QStringList labels;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    // The label text appears twice, and the newer program's wording does not appear at all.
    QCOMPARE(labels.count("Pexon-Version:"), 2);
    QVERIFY(!labels.contains("NRVX-Version:"));
    QCOMPARE(dialog.LabelPexon->text(), "Talvex V6.0");
    QCOMPARE(dialog.lstPexon->itemText(0), "Talvex V2.0");
    QCOMPARE(dialog.lstPexon->itemText(dialog.lstPexon->count() - 1), "Norvane V7.0");
    // V7.0 only with "Norvane V7.0"; the own version with the others.
    QCOMPARE(dialog.lstQMX->itemText(0), "V3.0");
    Select(dialog.lstPexon, "Norvane V7.0");
    // Choosing the PBX version has already moved the QMX list to V7.0; nothing was selected there
    // by hand.
    QCOMPARE(dialog.lstQMX->currentText(), "V7.0");
    QVERIFY(dialog.BtnOK->isEnabled());
    QVERIFY(dialog.chbNUNP->isEnabled()); // the overlapping numbering's versions end at "Norvane V7.0"
}

void TestOlderUpgrade::upgradeToTheNewerGeneration() {
    ui_->AnswerText(Work("ERASE.AMO"));
    upgradeToV70();
    // The order matters: the copy is reported before the file dialog opens, so it already exists
    // when the user can still cancel.
    QCOMPARE(ui_->Events, (QStringList{"message: Datenbank ist kopiert zu Knoten1_QMXV30", "file: ERASE.AMO",
                                       "message: Generierung abgeschlossen"}));
    QVERIFY(released_);
    // The copy keeps the node as it was.
    QCOMPARE(CatalogueNames(), (QStringList{"Knoten1", "Knoten1_QMXV30"}));
    // The catalogue number leads to the copy's folder: an entry with DB_COUNT 2 is stored in
    // Data/User2.DB.
    const int copy = FolderDatabase(Work("Data"), FolderDatabase::Mode::ReadOnly)
                         .QueryValue("SELECT DB_COUNT FROM ZDV WHERE DB_NAME = 'Knoten1_QMXV30'")
                         .toInt();
    FolderDatabase kept(Work(QString("Data/User%1.DB").arg(copy)), FolderDatabase::Mode::ReadOnly);
    QCOMPARE(kept.QueryValue("SELECT QMX_VERS FROM GLOBAL").toInt(), 5);
    QCOMPARE(kept.QueryValue("SELECT VERQMXDB FROM GLOBAL").toString(), "4.00");
    // The node itself has moved on, from 11, 5 and "4.00", while the copy read above still has the
    // old values.
    QCOMPARE(Versions(), (QVariantList{12, 7, "5.00"}));
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
    const QStringList erase = StubNode::Lines(Work("ERASE.AMO"));
    // The journal is not lost when its file goes: its line opens the erase batch, and the
    // generated commands follow.
    QCOMPARE(erase.value(0), "JOURNAL LINE;");
    QVERIFY(erase.size() > 1);

    // The other build got a launch file of its own, owner-only, as a plain argument; it is gone now.
    const QStringList arguments =
        QString::fromUtf8(TestEnvironment::ReadFile(Work("arguments.txt"))).split('\n');
    // The recorded text splits into exactly two arguments. The second is a bare file name without
    // a folder, which is why Work() is put before it below.
    QCOMPARE(arguments.size(), 2);
    QCOMPARE(arguments[0], "/SilentMode");
    QVERIFY2(arguments[1].startsWith("Launch_") && arguments[1].endsWith(".xml"), qPrintable(arguments[1]));
    QVERIFY(!QFile::exists(Work(arguments[1])));
    QVERIFY(!QFile::exists(Work("Launch.xml")));
    // The mask 0x0077 covers the read, write and execute bits of group and others; none of them
    // may be set.
    QCOMPARE(QFile::permissions(Work("launch-seen.xml")) & 0x0077, QFileDevice::Permissions());
    TLaunchXMLFile launch;
    QVERIFY(launch.LoadFromFile(Work("launch-seen.xml")));
    QString name, command;
    launch.GetDatabaseName(name);
    launch.GetCommandName(command);
    QCOMPARE(name, "Knoten1");
    QCOMPARE(command, "GENERATE");
    // Names and values are two lists matched by position, so Upgrade belongs to "True", Net to
    // "False" and v3ToV7 to "True".
    QCOMPARE(launch.GetArgumentNames(), (QStringList{"Type", "Upgrade", "Net", "FileName", "v3ToV7"}));
    QCOMPARE(launch.GetArgumentValues(), (QStringList{"First", "True", "False", "", "True"}));
}

void TestOlderUpgrade::cancelledEraseDialogKeepsCopyAndVersions() {
    // The second argument makes the file dialog come back as cancelled.
    ui_->AnswerText({}, false);
    upgradeToV70();
    // The copy was made before the file dialog and is not taken back. The versions and the journal
    // are untouched, and with no arguments.txt the other build was not started.
    QCOMPARE(CatalogueNames(), (QStringList{"Knoten1", "Knoten1_QMXV30"}));
    QCOMPARE(Versions(), (QVariantList{11, 5, "4.00"}));
    QVERIFY(QFile::exists(node_->NodeFile("DELTA.ZDV")));
    QVERIFY(!QFile::exists(Work("arguments.txt")));
    QVERIFY(!released_);
}

void TestOlderUpgrade::takenCopyNameStops_data() {
    QTest::addColumn<QString>("taken");
    QTest::newRow("same name") << "Knoten1_QMXV30";
    // Differs from the copy's name only in upper and lower case and must count as taken all the
    // same.
    QTest::newRow("other case") << "KNOTEN1_qmxv30";
}

void TestOlderUpgrade::takenCopyNameStops() {
    QFETCH(QString, taken);
    // The name is entered with number 2 before the dialog runs, so the dialog finds it when it is
    // about to make the copy.
    FolderDatabase(Work("Data")).Exec("INSERT INTO ZDV (DB_NAME, DB_COUNT) VALUES (?, 2)", {taken});
    upgradeToV70();
    QCOMPARE(ui_->Events.size(), 1);
    QVERIFY2(ui_->Events[0].contains("existiert bereits"), qPrintable(ui_->Events[0]));
    QCOMPARE(CatalogueNames(), (QStringList{"Knoten1", taken}));
    // With 1 and 2 in use, a copy would have been stored under 3; no such folder means that the
    // stop came before any data was copied.
    QVERIFY(!QDir(Work("Data/User3.DB")).exists());
    QCOMPARE(Versions(), (QVariantList{11, 5, "4.00"}));
    QVERIFY(!QFile::exists(Work("arguments.txt")));
}

void TestOlderUpgrade::otherBuildMissingChangesNothing_data() {
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void TestOlderUpgrade::otherBuildMissingChangesNothing() {
    QFETCH(bool, present);
    const QString program = Program().ProgramFolder() + "cordavo7";
    // Taking away the execute right leaves the file in place, so this row fails on the right to
    // run it and the other on the missing file.
    if (present)
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else
        QFile::remove(program);
    upgradeToV70();
    QCOMPARE(ui_->Events.size(), 1);
    QVERIFY(ui_->Events[0].contains("konnte nicht gestartet werden"));
    QVERIFY(ui_->Events[0].contains(program));
    // No copy is listed, so the program file is checked before the copy is made.
    QCOMPARE(CatalogueNames(), (QStringList{"Knoten1"}));
    QCOMPARE(Versions(), (QVariantList{11, 5, "4.00"}));
    QVERIFY(QFile::exists(node_->NodeFile("DELTA.ZDV")));
}

// A program file that is there but cannot be run: the node gets its versions, format and journal back and
// the erase batch goes; the copy stays.
void TestOlderUpgrade::otherBuildThatCannotStartPutsTheNodeBack() {
    const QString program = Program().ProgramFolder() + "cordavo7";
    QFile::remove(program);
    TestEnvironment::WriteFile(program, "no program\n");
    // The execute right lets the file pass the early check, but its content cannot be run. The
    // failure thus comes only at the start, when the node has already been changed and has to be
    // put back.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ui_->AnswerText(Work("ERASE.AMO"));
    upgradeToV70();
    // The copy message, the file dialog and the failure message, which is therefore at index 2.
    QCOMPARE(ui_->Events.size(), 3);
    QVERIFY2(ui_->Events[2].contains("konnte nicht gestartet werden"), qPrintable(ui_->Events[2]));
    QCOMPARE(Versions(), (QVariantList{11, 5, "4.00"}));
    QCOMPARE(StubNode::Lines(node_->NodeFile("DELTA.ZDV")), (QStringList{"JOURNAL LINE;"}));
    QVERIFY(!QFile::exists(Work("ERASE.AMO")));
    QCOMPARE(CatalogueNames(), (QStringList{"Knoten1", "Knoten1_QMXV30"}));
    // The launch file is removed as well, although no other build was there to use it.
    QCOMPARE(QDir(Program().WorkDir).entryList({"Launch*.xml"}), QStringList());
}

// The other build ran and failed: the node is one of its nodes now and keeps the new versions.
void TestOlderUpgrade::otherBuildThatFailsKeepsTheNodeThere() {
    qputenv("CORDAVO_SIBLING_EXIT", "3");
    ui_->AnswerText(Work("ERASE.AMO"));
    upgradeToV70();
    QVERIFY2(ui_->Events.last().contains("hat die Anlage nicht generiert: cordavo7 ended with 3"),
             qPrintable(ui_->Events.last()));
    QCOMPARE(Versions(), (QVariantList{12, 7, "5.00"}));
    QVERIFY(QFile::exists(Work("ERASE.AMO")));
}

// Target code 5: the erase and the new-configuration batch are written here; nothing is started.
void TestOlderUpgrade::upgradeWithinTheOwnGenerationStartsNothing() {
    // One step below "Talvex V6.0", which is stored as 11. The PBX version can therefore rise
    // while QMX stays at 5, which keeps the node in its own generation.
    node_->Exec("UPDATE GLOBAL SET PEXON_VERS = 10");
    node_->WriteStubTemplates();
    TFormUpgrade dialog(nullptr, node_->Session());
    dialog.ReleaseNode = [this] { released_ = true; };
    Select(dialog.lstPexon, "Talvex V6.0");
    QCOMPARE(dialog.lstQMX->currentText(), "V3.0");
    QVERIFY(dialog.BtnOK->isEnabled());
    // Two file names are needed here, first for the erase batch and then for the new
    // configuration, and they are queued in that order.
    ui_->AnswerText(Work("ERASE.AMO"));
    ui_->AnswerText(Work("NEW.AMO"));
    dialog.BtnOKClick();
    // No message about a copy comes first, and the catalogue check at the end confirms that none
    // was made.
    QCOMPARE(ui_->Events,
             (QStringList{"file: ERASE.AMO", "file: NEW.AMO", "message: Generierung abgeschlossen"}));
    QVERIFY(QFile::exists(Work("NEW.AMO")));
    // The session names its folder without a trailing slash: the journal still leads the erase batch and
    // goes.
    QCOMPARE(StubNode::Lines(Work("ERASE.AMO")).value(0), "JOURNAL LINE;");
    QVERIFY(!QFile::exists(node_->NodeFile("DELTA.ZDV")));
    // The path of the new batch is also kept in the program-wide context.
    QCOMPARE(Program().NewBatchFile, Work("NEW.AMO"));
    QCOMPARE(Versions(), (QVariantList{11, 5, "4.00"}));
    QVERIFY(!QFile::exists(Work("arguments.txt")));
    // The callback was set but not called: the node is handed to no other program and need not be
    // released.
    QVERIFY(!released_);
    QCOMPARE(CatalogueNames(), (QStringList{"Knoten1"}));
}

QTEST_MAIN(TestOlderUpgrade)
#include "tst_olderupgrade.moc"
