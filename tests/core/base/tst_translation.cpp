/*
 * Checks how German source texts become the texts shown to the user: the LANG table look-up,
 * umlaut folding, translating again after a language change, and the reports for a missing row or
 * table. Around each test, init builds and opens a table from kRows in a new environment, and
 * cleanup closes it. The tests set the shared state the look-ups depend on, namely
 * Program().LanguageIndex (0 German, 1 English), PreviousLanguage, the Developer switch and the
 * system language name, then call Translate or RetranslateText. A ScriptedUserInterface collects
 * the messages, so silence can be checked too.
 */
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestTranslation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void foldUmlauts_data();
    void foldUmlauts();
    void tableNotOpen();
    void lookup_data();
    void lookup();
    void englishColumnHitIsNotReported();
    void developerModeAppendsOnce_data();
    void developerModeAppendsOnce();
    void missingWithoutDeveloperMode();
    void textIsABoundValue();
    void umlautFolding_data();
    void umlautFolding();
    void retranslate_data();
    void retranslate();
    void setLanguage();
    void openFailureIsReported_data();
    void openFailureIsReported();
    void shippedRows();
    void tableAndCopyAnswerAlike();

private:
    void buildLang(const QByteArray& rows);
    qint64 langRows();
    TestEnvironment* env = nullptr;
};

namespace {
// Five rows under the header line, the count langRows() gives as long as nothing is appended. "Nur
// Deutsch" has an empty English column, and "Kunde's Name" carries an apostrophe for
// textIsABoundValue.
const QByteArray kRows = "Deutsch\tEnglisch\n"
                         "Datei\tFile\n"
                         "Öffnen\tOpen\n"
                         "Schließen\tClose\n"
                         "Nur Deutsch\t\n"
                         "Kunde's Name\tCustomer's name\n";
}

void TestTranslation::init() {
    env = new TestEnvironment;
    Program().WorkDirCache = env->Root() + "/work/";
    QDir().mkpath(Program().WorkDirCache);
    GetWorkingDir();
    // On a German system no folding takes place (see umlautFolding_data), so tests that set no
    // system name look texts up as written.
    SetSystemLanguageName("German");
    buildLang(kRows);
}

// Closes the table before env goes, because its file lies in that environment's program folder,
// and takes back the system name set by init or umlautFolding.
void TestTranslation::cleanup() {
    CloseLanguageTable();
    SetSystemLanguageName(QString());
    delete env;
    env = nullptr;
}

// Replaces the whole LANG table with the given tab-separated rows and opens it. A test may call
// this again while the table from init is open, so it is closed before its file is rebuilt. A
// failing QVERIFY returns from this helper only; during init, Qt Test then skips the test
// function.
void TestTranslation::buildLang(const QByteArray& rows) {
    CloseLanguageTable();
    const QString rowsDir = env->Root() + "/rows";
    QDir(rowsDir).removeRecursively();
    TestEnvironment::WriteFile(rowsDir + "/LANG.tsv", rows);
    const Schema schema = Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR) + "/data/schema");
    BuildFolderDatabase(schema, {FolderKind::Program}, rowsDir, env->ProgramDir() + "Data");
    Feedback fb;
    QVERIFY(OpenLanguageTable(fb));
}

// Opens a database object of its own on each call, so the count comes from the Data folder and not
// from what the translation code holds in memory.
qint64 TestTranslation::langRows() {
    FolderDatabase db(env->ProgramDir() + "Data");
    return db.RowCount("LANG");
}

void TestTranslation::foldUmlauts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::addColumn<bool>("changed");
    QTest::newRow("all seven") << "äÄüÜöÖß"
                               << "aAuUoO#" << true;
    QTest::newRow("sharp s is #") << "Größe"
                                  << "Gro#e" << true;
    QTest::newRow("none") << "Datei"
                          << "Datei" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

// FoldUmlauts edits its argument in place and returns whether it changed anything, so the result
// is compared first and the same variable after it.
void TestTranslation::foldUmlauts() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QFETCH(bool, changed);
    QCOMPARE(FoldUmlauts(text), changed);
    QCOMPARE(text, folded);
}

// With the table closed, both calls hand the text back as it came. Developer mode is on because a
// text without a row would be reported under it; here no message may appear.
void TestTranslation::tableNotOpen() {
    ScriptedUserInterface ui;
    Program().AddSwitch(Switch::Developer);
    CloseLanguageTable();
    Program().LanguageIndex = 1;
    QCOMPARE(Translate("Datei"), QString("Datei"));
    QCOMPARE(RetranslateText("Datei"), QString("Datei"));
    QCOMPARE(Translate(""), QString());
    QVERIFY(ui.Messages().isEmpty());
}

void TestTranslation::lookup_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("english") << 1 << "Datei"
                             << "File";
    QTest::newRow("english umlaut") << 1 << "Öffnen"
                                    << "Open";
    QTest::newRow("german") << 0 << "Datei"
                            << "Datei";
    // The row is found but has no English, so the German key is shown rather than an empty text.
    QTest::newRow("empty column gives german") << 1 << "Nur Deutsch"
                                               << "Nur Deutsch";
    QTest::newRow("empty text") << 1 << ""
                                << "";
    QTest::newRow("case matters") << 1 << "datei"
                                  << "datei";
}

void TestTranslation::lookup() {
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, result);
    ScriptedUserInterface ui;
    Program().LanguageIndex = language;
    QCOMPARE(Translate(text), result);
}

// "File" is no German key, yet it stands in the English column and so counts as found: even in
// developer mode there is no message, and the table keeps its 5 rows.
void TestTranslation::englishColumnHitIsNotReported() {
    ScriptedUserInterface ui;
    Program().AddSwitch(Switch::Developer);
    Program().LanguageIndex = 1;
    QCOMPARE(Translate("File"), QString("File"));
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(langRows(), qint64(5));
}

void TestTranslation::developerModeAppendsOnce_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("german") << 0 << "Sprachdatenbank Eintrag fehlt:Neuer Text";
    QTest::newRow("english") << 1 << "Language database entry missing:Neuer Text";
}

// The first look-up misses, reports one error and appends the text, taking the table from 5 rows
// to 6. The second must add neither a message nor a row, or a text shown often would fill the
// table with duplicates.
void TestTranslation::developerModeAppendsOnce() {
    QFETCH(int, language);
    QFETCH(QString, message);
    ScriptedUserInterface ui;
    Program().AddSwitch(Switch::Developer);
    Program().LanguageIndex = language;
    QCOMPARE(Translate("Neuer Text"), QString("Neuer Text"));
    QCOMPARE(ui.Texts(), QStringList{message});
    QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    QCOMPARE(langRows(), qint64(6));
    // Found from now on, unchanged and unreported.
    QCOMPARE(Translate("Neuer Text"), QString("Neuer Text"));
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(langRows(), qint64(6));
}

void TestTranslation::missingWithoutDeveloperMode() {
    ScriptedUserInterface ui;
    Program().LanguageIndex = 1;
    QCOMPARE(Translate("Unbekannt"), QString("Unbekannt"));
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(langRows(), qint64(5));
}

// Texts with quotes must reach the query as data. Joined into the SQL, the apostrophe in "Kunde's
// Name" would end the literal early, and the OR text would match every row instead of coming back
// as itself. The count of 5 and the last look-up show that the table is still whole.
void TestTranslation::textIsABoundValue() {
    ScriptedUserInterface ui;
    Program().LanguageIndex = 1;
    QCOMPARE(Translate("Kunde's Name"), QString("Customer's name"));
    QCOMPARE(Translate("x' OR '1'='1"), QString("x' OR '1'='1"));
    QCOMPARE(Translate("Datei'; DELETE FROM LANG; --"), QString("Datei'; DELETE FROM LANG; --"));
    QCOMPARE(langRows(), qint64(5));
    QCOMPARE(Translate("Datei"), QString("File"));
}

void TestTranslation::umlautFolding_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("greek finds folded key") << "Greek" << 1 << "Öffnen"
                                            << "Open";
    QTest::newRow("greek folds the query too") << "Greek" << 1 << "Offnen"
                                               << "Offnen"; // no umlaut: indexed
    QTest::newRow("greek sharp s") << "Greek" << 1 << "Schließen"
                                   << "Close";
    // The answer is the row's own German column, so the umlaut comes back although the search used
    // a folded text.
    QTest::newRow("greek german UI gives the row's German") << "Greek" << 0 << "Öffnen"
                                                            << "Öffnen";
    // With no row to take a spelling from, the folded text itself is returned: ö becomes o and ß
    // becomes #.
    QTest::newRow("greek no match gives folded") << "Greek" << 1 << "Größe"
                                                 << "Gro#e";
    QTest::newRow("greek without umlaut indexed") << "Greek" << 1 << "Datei"
                                                  << "File";
    QTest::newRow("german system no folding") << "German" << 1 << "Größe"
                                              << "Größe";
    QTest::newRow("turkish system no folding") << "Turkish" << 1 << "Größe"
                                               << "Größe";
    QTest::newRow("english system no folding") << "English" << 1 << "Größe"
                                               << "Größe";
}

void TestTranslation::umlautFolding() {
    QFETCH(QString, system);
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, result);
    ScriptedUserInterface ui;
    SetSystemLanguageName(system);
    Program().LanguageIndex = language;
    QCOMPARE(Translate(text), result);
}

void TestTranslation::retranslate_data() {
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("german to english") << 0 << 1 << "Datei"
                                       << "File";
    // With English shown before, the text on screen is English, so it is found through the English
    // column and the row's German is returned.
    QTest::newRow("english back to german") << 1 << 0 << "File"
                                            << "Datei";
    QTest::newRow("english without row stays") << 1 << 0 << "Some English"
                                               << "Some English";
    QTest::newRow("english shown again in english") << 1 << 1 << "File"
                                                    << "File";
    QTest::newRow("already english, german previous") << 0 << 1 << "Open"
                                                      << "Open";
    // A window made after the switch still carries its German source texts, so German keys must be
    // found even when the previous language is English.
    QTest::newRow("new window's german text, english previous") << 1 << 1 << "Datei"
                                                                << "File";
}

// Developer mode is on so that a reported miss would show up as a message. "Some English" has no
// row at all and must still pass silently.
void TestTranslation::retranslate() {
    QFETCH(int, previous);
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, result);
    ScriptedUserInterface ui;
    Program().AddSwitch(Switch::Developer);
    Program().PreviousLanguage = previous;
    Program().LanguageIndex = language;
    QCOMPARE(RetranslateText(text), result);
    QVERIFY(ui.Messages().isEmpty()); // English texts with a row are never reported
}

// Switches to English and back, starting with the table closed so that SetLanguage has to open it.
// Each call moves the old index to PreviousLanguage (0, then 1), which RetranslateText depends on,
// and writes the new index to the INI file.
void TestTranslation::setLanguage() {
    ScriptedUserInterface ui;
    Feedback fb;
    CloseLanguageTable();
    SetLanguage(1, fb);
    QVERIFY(IsLanguageTableOpen());
    QCOMPARE(Program().PreviousLanguage, 0);
    QCOMPARE(Program().LanguageIndex, 1);
    QCOMPARE(Translate("Datei"), QString("File"));
    QCOMPARE(HelpFile(), env->ProgramDir() + "help/Englisch/index.html");
    // The default of -1 is no language index used here, so a key that was never written fails the
    // comparison instead of passing as 0.
    QCOMPARE(IniFile(Program().WorkDir + "ZDV.INI").ReadInteger("Properties", "LANGUAGE", -1), 1);
    SetLanguage(0, fb);
    QCOMPARE(Program().PreviousLanguage, 1);
    QCOMPARE(HelpFile(), env->ProgramDir() + "help/Deutsch/index.html");
    QCOMPARE(IniFile(Program().WorkDir + "ZDV.INI").ReadInteger("Properties", "LANGUAGE", -1), 0);
    QVERIFY(ui.Messages().isEmpty());
    QVERIFY(fb.Notices().isEmpty());
}

// The failure goes to the caller's feedback in the new language, as it stands; the window shows it.
void TestTranslation::openFailureIsReported_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("german") << 0 << "Fehler beim Öffnen der Datenbank: ";
    QTest::newRow("english") << 1 << "Error while trying to open the databse: ";
}

// The Data folder is removed while the table is closed, so the opening inside SetLanguage has to
// fail. The single notice ends with the path of the table that could not be opened.
void TestTranslation::openFailureIsReported() {
    QFETCH(int, language);
    QFETCH(QString, text);
    ScriptedUserInterface ui;
    CloseLanguageTable();
    QDir(env->ProgramDir() + "Data").removeRecursively();
    Feedback fb;
    SetLanguage(language, fb);
    QVERIFY(!IsLanguageTableOpen());
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(fb.Notices().size(), 1);
    QCOMPARE(fb.Notices().first().kind, MessageKind::Error);
    QVERIFY(!fb.Notices().first().translate);
    QCOMPARE(fb.Texts(), QStringList{text + env->ProgramDir() + "Data/LANG"});
    QCOMPARE(Translate("Datei"), QString("Datei")); // the program goes on in German
}

void TestTranslation::shippedRows() {
    // The build's program folder holds the rows of data/rows.
    CloseLanguageTable();
    // Must come before OpenLanguageTable, which reads the Data folder below the program folder;
    // init had opened the small test table instead.
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR));
    Feedback fb;
    QVERIFY(OpenLanguageTable(fb));
    Program().LanguageIndex = 1;
    QCOMPARE(Translate("Abbrechen"), QString("Cancel"));
    QCOMPARE(Translate("Fehler beim Öffnen der Datei"), QString("Error while opening the file"));
}

// The first texts of a run are looked up in the table itself, later ones in the copy read whole: both give
// the same answers (the first row in German order for an English text that several rows share).
void TestTranslation::tableAndCopyAnswerAlike() {
    ScriptedUserInterface ui;
    // One text per case: an ordinary key, an English text two rows share, a row without English,
    // and a text in no row.
    const QStringList texts{"Datei", "Same", "Nur Deutsch", "Fehlt"};
    for (int language : {0, 1}) {
        // Reopened: the look-ups start again from the table (fewer than the copy is read after).
        buildLang("Deutsch\tEnglisch\n"
                  "Datei\tFile\n"
                  "Zeile B\tSame\n"
                  "Zeile A\tSame\n"
                  "Nur Deutsch\t\n");
        Program().LanguageIndex = language;
        Program().PreviousLanguage = 1 - language;
        auto answers = [&texts] {
            QStringList all;
            for (const QString& text : texts)
                all << Translate(text) << RetranslateText(text);
            return all;
        };
        const QStringList fromTable = answers();
        LoadTranslations();
        QCOMPARE(answers(), fromTable);
        // Two answers per text, Translate then RetranslateText. In German, "Same" is no key and
        // stays, while RetranslateText finds it in the English column of two rows and gives "Zeile
        // A": A sorts before B although B was written first. In English it is already in the right
        // language and stays both times.
        const QStringList expected =
            language == 0
                ? QStringList{"Datei",       "Datei",       "Same",  "Zeile A",
                              "Nur Deutsch", "Nur Deutsch", "Fehlt", "Fehlt"}
                : QStringList{"File", "File", "Same", "Same", "Nur Deutsch", "Nur Deutsch", "Fehlt", "Fehlt"};
        QCOMPARE(fromTable, expected);
    }
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
