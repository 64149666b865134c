#include "core/base/Translation.h"

#include "core/base/LanguageState.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include "platform/ui/UserInterface.h"
#include "platform/ui/WorkerRun.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace cordavo {

namespace {
const QChar kUmlautLetters[] = {u'ä', u'Ä', u'ü', u'Ü', u'ö', u'Ö', u'ß'};
const QChar kUmlautReplacements[] = {u'a', u'A', u'u', u'U', u'o', u'O', u'#'};

LanguageState& state() {
    return Program().Language();
}

FolderDatabase& langTable() {
    return state().lang;
}

constexpr const char* kLangTable = "LANG";

bool tableOpen() {
    return langTable().IsOpen();
}

void dropCopy() {
    state().copy = LangCopy();
}

const LangCopy& copy() {
    if (!state().copy.loaded) {
        Query q(langTable(), "SELECT Deutsch, Englisch FROM LANG ORDER BY Deutsch");
        q.Open();
        Field german = q.FieldByName("Deutsch");
        Field english = q.FieldByName("Englisch");
        for (; !q.Eof(); q.Next()) {
            const LangRow row{german.AsString(), english.AsString()};
            state().copy.rows.append(row);
            state().copy.byGerman.insert(row.german, row);
            if (!state().copy.byEnglish.contains(row.english))
                state().copy.byEnglish.insert(row.english, row);
        }
        state().copy.loaded = true;
    }
    return state().copy;
}

QString inLanguage(const LangRow& row) {
    return Program().LanguageIndex == 1 ? row.english : row.german;
}

// Before the copy is read, the first few look-ups ask the table itself: a run that translates a handful of
// texts (an unattended generation) does not read all of it. Only on the thread that opened the table; work
// beside the windows has the copy read before it starts (LoadTranslations).
constexpr int kDirectLookups = 16;

bool lookUpInTable() {
    LangCopy& c = state().copy;
    if (c.loaded || c.directLookups >= kDirectLookups) return false;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    ++c.directLookups;
    return true;
}

// Look-up of a German key; false when there is no such row.
bool findGerman(const QString& german, QString& text) {
    if (lookUpInTable()) {
        const QVariant english = langTable().QueryValue(
            QStringLiteral("SELECT coalesce(Englisch, '') FROM LANG WHERE Deutsch = ?"), {german});
        if (!english.isValid()) return false;
        text = Program().LanguageIndex == 1 ? english.toString() : german;
        return true;
    }
    const auto it = copy().byGerman.constFind(german);
    if (it == copy().byGerman.constEnd()) return false;
    text = inLanguage(*it);
    return true;
}

// The first row (table order) whose Englisch is the text.
bool findEnglish(const QString& english, QString& text) {
    if (english.isEmpty()) return false; // a blank Englisch is no text
    if (lookUpInTable()) {
        const QVariant german = langTable().QueryValue(
            QStringLiteral(
                "SELECT coalesce(Deutsch, '') FROM LANG WHERE Englisch = ? ORDER BY Deutsch LIMIT 1"),
            {english});
        if (!german.isValid()) return false;
        text = Program().LanguageIndex == 1 ? english : german.toString();
        return true;
    }
    const auto it = copy().byEnglish.constFind(english);
    if (it == copy().byEnglish.constEnd()) return false;
    text = inLanguage(*it);
    return true;
}

bool findFolded(const QString& folded, QString& text) {
    if (!state().copy.foldedBuilt) {
        state().copy.byFolded.reserve(copy().rows.size());
        for (const LangRow& row : copy().rows) {
            QString key = row.german;
            FoldUmlauts(key);
            if (!state().copy.byFolded.contains(key)) state().copy.byFolded.insert(key, row);
        }
        state().copy.foldedBuilt = true;
    }
    const auto it = state().copy.byFolded.constFind(folded);
    if (it == state().copy.byFolded.constEnd()) return false;
    text = inLanguage(*it);
    return true;
}

// The text of the UI language (nothing for another), untranslated.
QString inUiLanguage(const QString& germanText, const QString& englishText) {
    const int language = Program().LanguageIndex;
    return language == 0 ? germanText : language == 1 ? englishText : QString();
}

// Developer mode: a text found in neither column is reported and added, so it shows up for translating. The
// report is met inside any translation, with no Feedback at hand: it shows the error box the message box
// would, which itself translates through here.
void reportMissing(const QString& text) {
    if (!Program().IsSwitchSet(Switch::Developer)) return;
    const QString shown =
        inUiLanguage("Sprachdatenbank Eintrag fehlt:" + text, "Language database entry missing:" + text);
    if (!shown.isEmpty()) {
        const bool english = Program().LanguageIndex == 1;
        MessageRequest r;
        r.kind = MessageKind::Error;
        r.caption = english ? QStringLiteral("Error") : QStringLiteral("Fehler");
        r.text = shown.size() > 999 ? shown.left(998) : shown;
        r.buttons = BtnOk;
        r.defaultButton = BtnOk;
        r.languageId = english ? 2057 : 1031;
        Ui().ShowMessage(r);
        Ui().BringAppToFront();
    }
    // The table's connection belongs to the thread that opened it.
    if (langTable().IsReadOnly() || OnWorkerRunThread()) return;
    try {
        langTable().Exec("INSERT INTO LANG (Deutsch, Englisch) VALUES (?, ?)", {text, text});
        dropCopy();
    } catch (const StoreError&) {
        // A developer's aid: a table that takes no row stays as it was; the box has named the text.
    }
}

bool foldsUmlauts() {
    const QString name = SystemLanguageName();
    return !name.contains("English") && !name.contains("German") && !name.contains("Turkish");
}

QString translate(const QString& germanText) {
    QString candidate;
    QString folded = germanText;
    if (foldsUmlauts() && FoldUmlauts(folded)) {
        candidate = folded;
        QString found;
        if (findFolded(folded, found)) candidate = found;
    } else if (!findGerman(germanText, candidate)) {
        candidate = germanText;
        QString english;
        if (!findEnglish(germanText, english)) reportMissing(germanText);
    }
    return candidate.isEmpty() ? germanText : candidate;
}

} // namespace

bool FoldUmlauts(QString& text) {
    // Most texts hold none: found without detaching the shared text (every letter folded is above 0xC3).
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* first = begin;
    while (first != end && first->unicode() < 0xC4)
        ++first;
    if (first == end) return false;
    bool changed = false;
    for (QChar *c = text.data() + (first - begin), *stop = text.data() + text.size(); c != stop; ++c) {
        for (size_t i = 0; i < std::size(kUmlautLetters); ++i) {
            if (*c == kUmlautLetters[i]) {
                *c = kUmlautReplacements[i];
                changed = true;
                break;
            }
        }
    }
    return changed;
}

void LoadTranslations() {
    if (!tableOpen()) return;
    try {
        copy();
        // The folded keys serve only a system language that folds umlauts: built for it alone.
        QString unused;
        if (foldsUmlauts()) findFolded(QString(), unused);
    } catch (const StoreError&) {
        // Not read ahead: each translation reads the table itself then, or gives the German text.
    }
}

QString Translate(const QString& germanText) {
    if (germanText.isEmpty() || !tableOpen()) return germanText;
    try {
        return translate(germanText);
    } catch (const StoreError&) {
        return germanText; // a table that cannot be read is one that is not open: the German text
    }
}

QString RetranslateText(const QString& text) {
    if (text.isEmpty() || !tableOpen()) return text;
    try {
        if (Program().PreviousLanguage == 0) return translate(text);
        QString found;
        if (findEnglish(text, found)) return found;
        // A window made after the switch still holds its German texts.
        return findGerman(text, found) && !found.isEmpty() ? found : text;
    } catch (const StoreError&) {
        return text; // as Translate: the text stays as it is
    }
}

QString LanguageTableFolder() {
    return ResolvePath(Program().ProgramFolder() + "Data");
}

bool OpenLanguageTable(Feedback& fb) {
    langTable().Close();
    dropCopy();
    const QString folder = LanguageTableFolder();
    // Terminal-server users share the program folder: only a developer may add rows there.
    const bool readOnly =
        Program().IsSwitchSet(Switch::TerminalServer) && !Program().IsSwitchSet(Switch::Developer);
    try {
        langTable().Open(folder, readOnly);
        if (!langTable().TableExists(kLangTable)) throw StoreError("no table " + QString(kLangTable));
        return true;
    } catch (const StoreError&) {
        langTable().Close();
        const QString name = folder + "/" + kLangTable;
        const QString shown = inUiLanguage("Fehler beim Öffnen der Datenbank: " + name,
                                           "Error while trying to open the databse: " + name);
        if (!shown.isEmpty()) fb.Error(shown, false);
        return false;
    }
}

void CloseLanguageTable() {
    langTable().Close();
    dropCopy();
}

bool IsLanguageTableOpen() {
    return tableOpen();
}

void SetLanguage(int language, Feedback& fb) {
    Program().PreviousLanguage = Program().LanguageIndex;
    Program().LanguageIndex = language;
    OpenLanguageTable(fb);
    SetHelpFile(HelpFileForLanguage(language));
    SetIniLanguage(language);
}

QString HelpFile() {
    QMutexLocker lock(&state().helpLock);
    return state().helpFile;
}

void SetHelpFile(const QString& fileName) {
    QMutexLocker lock(&state().helpLock);
    state().helpFile = fileName;
}

QString HelpFileForLanguage(int language) {
    return ResolvePath(Program().ProgramFolder() +
                       (language == 1 ? "help/Englisch/index.html" : "help/Deutsch/index.html"));
}

QString SystemLanguageName() {
    if (!state().systemLanguage.isEmpty()) return state().systemLanguage;
    const QLocale::Language language = QLocale::system().language();
    // The POSIX "C" locale of servers and build machines speaks English.
    if (language == QLocale::C || language == QLocale::AnyLanguage) return QStringLiteral("English");
    return QLocale::languageToString(language);
}

void SetSystemLanguageName(const QString& name) {
    state().systemLanguage = name;
}

} // namespace cordavo
