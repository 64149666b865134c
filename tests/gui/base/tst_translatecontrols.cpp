/*
 * Checks that the texts of a dialog follow the program language when TranslateControls runs over
 * it. The init slot builds a language database from kRows inside a fresh test environment, and
 * cleanup closes the language table before that environment goes. Form builds a dialog with German
 * texts on several kinds of control, and its texts() reads them back in the order in which kGerman
 * and kEnglish list them. A test picks a language with SetLanguage, calls TranslateControls and
 * compares; SetLanguage alone is not expected to change a form.
 */
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "gui/base/TranslateControls.h"
#include "platform/store/Schema.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestTranslateControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void switchingLanguages();
    void captionsKeptForMainWindowAndBatchRunner_data();
    void captionsKeptForMainWindowAndBatchRunner();

private:
    TestEnvironment* env = nullptr;
};

namespace {
// Tab-separated: the first line is the header, each further line a German text and its English
// one. "Inhalt" has a row although the line edit holding it must keep it, so translating an edit's
// contents would fail the comparison. "Already English" has no row and must stay as it is.
const QByteArray kRows = "Deutsch\tEnglisch\n"
                         "Teilnehmer\tSubscribers\n"
                         "&Speichern\t&Save\n"
                         "Rufnummer:\tCall number:\n"
                         "Aktiv\tActive\n"
                         "Einstellungen\tSettings\n"
                         "Allgemein\tGeneral\n"
                         "Zeigt die Liste\tShows the list\n"
                         "&Datei\t&File\n"
                         "&Öffnen\t&Open\n"
                         "Öffnet eine Datei\tOpens a file\n"
                         "Inhalt\tContents\n";

struct Form {
    // Held by value and declared first, so it exists before the controls are made. The pointers
    // below own nothing: the controls are children of the dialog or of something inside it and are
    // deleted with it.
    QDialog dialog;
    QPushButton* button;
    QLabel* label;
    QCheckBox* check;
    QRadioButton* radio;
    QGroupBox* group;
    QTabWidget* tabs;
    QLineEdit* edit;
    QAction* action;
    QMenu* menu;
    QLabel* english;

    explicit Form(const QString& name) {
        dialog.setObjectName(name);
        dialog.setWindowTitle("Teilnehmer");
        button = new QPushButton("&Speichern", &dialog);
        button->setToolTip("Zeigt die Liste");
        label = new QLabel("Rufnummer:", &dialog);
        group = new QGroupBox("Einstellungen", &dialog);
        check = new QCheckBox("Aktiv", group);
        radio = new QRadioButton("Aktiv", group);
        tabs = new QTabWidget(&dialog);
        // The page is made without a parent; addTab hands it over to the tab widget.
        tabs->addTab(new QWidget, "Allgemein");
        edit = new QLineEdit("Inhalt", &dialog);
        menu = new QMenu("&Datei", &dialog);
        action = menu->addAction("&Öffnen");
        action->setStatusTip("Öffnet eine Datei");
        english = new QLabel("Already English", &dialog);
    }

    // The order here is the order of kGerman and kEnglish. A control added to Form needs an entry
    // at the same place in both lists.
    QStringList texts() const {
        return {dialog.windowTitle(), button->text(),      button->toolTip(), label->text(), group->title(),
                check->text(),        radio->text(),       tabs->tabText(0),  edit->text(),  menu->title(),
                action->text(),       action->statusTip(), english->text()};
    }
};

// "Aktiv" stands twice, once for the check box and once for the radio button.
const QStringList kGerman = {
    "Teilnehmer",     "&Speichern", "Zeigt die Liste", "Rufnummer:", "Einstellungen", "Aktiv",
    "Aktiv",          "Allgemein",  "Inhalt",          "&Datei",     "&Öffnen",       "Öffnet eine Datei",
    "Already English"};
const QStringList kEnglish = {"Subscribers", "&Save",        "Shows the list", "Call number:", "Settings",
                              "Active",      "Active",       "General",        "Inhalt",       "&File",
                              "&Open",       "Opens a file", "Already English"};
} // namespace

void TestTranslateControls::init() {
    env = new TestEnvironment;
    // The working directory lies below the environment's root, so each test gets its own.
    Program().WorkDirCache = env->Root() + "/work/";
    QDir().mkpath(Program().WorkDirCache);
    GetWorkingDir();
    SetSystemLanguageName("English");
    TestEnvironment::WriteFile(env->Root() + "/rows/LANG.tsv", kRows);
    // Reads the rows folder, so LANG.tsv has to be written before this call.
    BuildFolderDatabase(Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR) + "/data/schema"),
                        {FolderKind::Program}, env->Root() + "/rows", env->ProgramDir() + "Data");
}

void TestTranslateControls::cleanup() {
    CloseLanguageTable();
    // Takes back the name set in init, so that it does not carry over into the next test.
    SetSystemLanguageName(QString());
    delete env;
    env = nullptr;
}

void TestTranslateControls::switchingLanguages() {
    ScriptedUserInterface ui;
    Form form("TFormUser");
    // Goes through TranslateControls only once, after the language is German again.
    Form neverShown("TFormOther");
    Feedback fb;

    SetLanguage(0, fb); // German start: nothing changes
    TranslateControls(&form.dialog);
    QCOMPARE(form.texts(), kGerman);

    SetLanguage(1, fb);
    TranslateControls(&form.dialog);
    QCOMPARE(form.texts(), kEnglish);
    TranslateControls(&form.dialog); // a second show changes nothing
    QCOMPARE(form.texts(), kEnglish);

    // Back to German: the form shown in English turns German on its next show; a form that was never shown in
    // English keeps its German texts.
    SetLanguage(0, fb);
    TranslateControls(&form.dialog);
    QCOMPARE(form.texts(), kGerman);
    TranslateControls(&neverShown.dialog);
    QCOMPARE(neverShown.texts(), kGerman);
    QVERIFY(ui.Messages().isEmpty());
}

// Only the window title depends on the object name. "TFormAMOX" is expected to keep its title like
// "TFormAMO", so the exception reaches beyond the exact name.
void TestTranslateControls::captionsKeptForMainWindowAndBatchRunner_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("translated");
    QTest::newRow("main window") << "TFormMain" << false;
    QTest::newRow("main window variable name") << "FormMain" << false;
    QTest::newRow("batch runner") << "TFormAMO" << false;
    QTest::newRow("other") << "TFormAMOX" << false;
    QTest::newRow("dialog") << "TFormUser" << true;
}

void TestTranslateControls::captionsKeptForMainWindowAndBatchRunner() {
    QFETCH(QString, name);
    QFETCH(bool, translated);
    ScriptedUserInterface ui;
    Form form(name);
    Feedback fb;
    SetLanguage(1, fb);
    TranslateControls(&form.dialog);
    QCOMPARE(form.dialog.windowTitle(), QString(translated ? "Subscribers" : "Teilnehmer"));
    // Holds for every row: a form that keeps its title still has its controls translated.
    QCOMPARE(form.button->text(), QString("&Save"));
}

QTEST_MAIN(TestTranslateControls)
#include "tst_translatecontrols.moc"
