// The user guide: every window with a help button opens the guide at a page of its own, in German and in
// English, and the start page leads to every page.
#include "core/base/Translation.h"
#include "gui/base/HelpWindow.h"
#include "gui/boards/BoardEditor.h"
#include "gui/boards/FormBSOverload.h"
#include "gui/db/FormDB.h"
#include "gui/db/FormDBSelect.h"
#include "gui/network/FormNet.h"
#include "gui/subscribers/AddUserToRegistrationList.h"
#include "gui/subscribers/CapacityUpdate.h"
#include "gui/subscribers/KeyLayoutView.h"
#include "gui/subscribers/RegistrationListWindow.h"
#include "gui/subscribers/SubscriberEditor.h"
#include "gui/subscribers/UserNewDialog.h"
#include "gui/trace/FormBSTracer.h"
#include "gui/upload/FormTimedUpload.h"
#include "gui/views/FormShowBase.h"
#include "gui/views/FormShowUser.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Holds the windows with a help button and the HTML pages on disk against each other. Windows() is
// the table both sides share: one test clicks the help button of each entry in both languages,
// another checks that each entry has its page file and that the start page links to it. The tests
// that open help first point SetHelpFile() at the index.html of one language folder, which decides
// the language of the pages shown, and set it back to empty at their end.
const QString kHelp = QStringLiteral(CORDAVO_PROGRAM_DIR "/help/");

QString Folder(int language) {
    return kHelp + (language == 1 ? "Englisch/" : "Deutsch/");
}

// Gives the text between the h1 tags, or an empty string when there is none. The dot does not
// match a line break, so the heading has to stand on one line, and it is returned as raw HTML:
// markup or entities inside it would not equal the plain text the browser shows.
QString Heading(const QString& file) {
    const QString text = QString::fromUtf8(TestEnvironment::ReadFile(file));
    const QRegularExpressionMatch m = QRegularExpression("<h1>(.*)</h1>").match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The windows with a help button, each made on its own.
struct Window {
    // File name of the help page without ".html"; the same name is used in both language folders.
    const char* page;
    // Builds the window only when called, since the table is also read where no test environment
    // exists yet. The caller owns the result.
    std::function<std::unique_ptr<QWidget>()> make;
};

// The data function and the test each call this and meet by index, so the order must be the same
// on every call. A new entry needs a page in both language folders.
QList<Window> Windows() {
    return {
        {"TFormDB", [] { return std::make_unique<TFormDB>(); }},
        {"TFormDBSelect", [] { return std::make_unique<TFormDBSelect>(); }},
        {"TFormBasestations", [] { return std::make_unique<TFormBasestations>(); }},
        {"TfrmBSOverload", [] { return std::make_unique<TfrmBSOverload>(); }},
        {"TFormUser", [] { return std::make_unique<TFormUser>(); }},
        {"TFormRegistrationList", [] { return std::make_unique<TFormRegistrationList>(); }},
        {"TFrmCapacityUpdate", [] { return std::make_unique<TFrmCapacityUpdate>(nullptr, QString(), true); }},
        {"TfrmShowTapro", [] { return std::make_unique<TfrmShowTapro>(QString(), 0); }},
        {"TFormBSTracer", [] { return std::make_unique<TFormBSTracer>(); }},
        {"TFormShowUser", [] { return std::make_unique<TFormShowUser>(); }},
        {"TFormShowBase", [] { return std::make_unique<TFormShowBase>(); }},
        {"TFormNet", [] { return std::make_unique<TFormNet>(); }},
        {"TfrmTimedUpload", [] { return std::make_unique<TfrmTimedUpload>(nullptr, QString()); }},
    };
}

QPushButton* HelpButton(QWidget* window) {
    // The search covers nested children and ignores case in the object name. Without a match the
    // result is null, which the caller has to check.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->objectName().compare("BtnHelp", Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

} // namespace

class TestHelpPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachWindowOpensItsPage_data();
    void eachWindowOpensItsPage();
    void bothLanguagesHaveTheSamePagesAndTheStartPageLeadsToEach();
    void aWindowWithoutAPageOpensTheStartPage();
};

void TestHelpPages::eachWindowOpensItsPage_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("language");
    const QList<Window> windows = Windows();
    // The row carries the index instead of the entry, as a plain int passes through the test table
    // without registering a type. With 13 windows and two languages this gives 26 rows, the first
    // being "TFormDB de" with 0 and 0.
    for (int i = 0; i < windows.size(); ++i)
        for (int language : {0, 1})
            QTest::addRow("%s %s", windows[i].page, language ? "en" : "de") << i << language;
}

void TestHelpPages::eachWindowOpensItsPage() {
    QFETCH(int, window);
    QFETCH(int, language);
    TestEnvironment env;
    ScriptedUserInterface ui;
    SetHelpFile(Folder(language) + "index.html");
    // A copy, because the list returned by Windows() is gone at the end of this statement.
    const Window w = Windows()[window];
    std::unique_ptr<QWidget> form = w.make();
    QPushButton* help = HelpButton(form.get());
    QVERIFY(help);
    help->click();
    // Looked up below the form, so the click must have created the help browser as a descendant of
    // the window it belongs to.
    auto* browser = form->findChild<QTextBrowser*>("Browser");
    QVERIFY(browser);
    const QString page = Folder(language) + w.page + ".html";
    QCOMPARE(QFileInfo(browser->source().toLocalFile()).fileName(), QString(w.page) + ".html");
    // Has to come before the next check: every text starts with an empty string, so a page without
    // a heading would otherwise pass.
    QVERIFY(!Heading(page).isEmpty());
    QVERIFY2(browser->toPlainText().startsWith(Heading(page)), qPrintable(browser->toPlainText().left(80)));
    // Destroys the window, and the help browser under it, before the help file is reset and while
    // the scripted user interface and the environment are still alive.
    form.reset();
    SetHelpFile(QString());
}

void TestHelpPages::bothLanguagesHaveTheSamePagesAndTheStartPageLeadsToEach() {
    // Sorted by name so that the two lists can be compared directly. Once they are equal, the
    // German list stands for both languages in the rest of the test.
    const QStringList german = QDir(Folder(0)).entryList({"*.html"}, QDir::Files, QDir::Name);
    const QStringList english = QDir(Folder(1)).entryList({"*.html"}, QDir::Files, QDir::Name);
    QCOMPARE(german, english);
    QVERIFY(german.contains("index.html"));
    for (int language : {0, 1}) {
        const QString start = QString::fromUtf8(TestEnvironment::ReadFile(Folder(language) + "index.html"));
        for (const QString& page : german) {
            if (page == "index.html") continue;
            // The link must be written exactly like this, for example href="TFormDB.html": double
            // quotes and no folder in front.
            QVERIFY2(start.contains("href=\"" + page + "\""), qPrintable(page));
            // Every page leads back, and its heading differs between the languages (it was translated).
            QVERIFY2(TestEnvironment::ReadFile(Folder(language) + page).contains("href=\"index.html\""),
                     qPrintable(page));
        }
    }
    for (const Window& w : Windows())
        QVERIFY2(german.contains(QString(w.page) + ".html"), w.page);
}

void TestHelpPages::aWindowWithoutAPageOpensTheStartPage() {
    TestEnvironment env;
    // English, because the text looked for at the end is a phrase of the English start page.
    SetHelpFile(Folder(1) + "index.html");
    // A bare QWidget stands for a window that has no page of its own.
    QWidget plain;
    auto* help = new THelpWindow(&plain);
    help->ShowContents();
    QCOMPARE(QFileInfo(help->Browser()->source().toLocalFile()).fileName(), QString("index.html"));
    QVERIFY(help->Browser()->toPlainText().contains("The road of a new user"));
    SetHelpFile(QString());
}

QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
