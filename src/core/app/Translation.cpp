#include "core/app/Translation.h"

#include "core/app/MessageBox.h"
#include "core/app/Switches.h"
#include "core/app/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace cordavo {

int LanguageIndex = 0;
int PreviousLanguage = 0;

namespace {
const QChar kUmlautLetters[] = {u'ä', u'Ä', u'ü', u'Ü', u'ö', u'Ö', u'ß'};
const QChar kUmlautReplacements[] = {u'a', u'A', u'u', u'U', u'o', u'O', u'#'};

// The language table LANG in the program's Data folder, open from the first SetLanguage on.
FolderDatabase g_lang;
constexpr const char* kLangTable = "LANG";

// The column that holds the text for the current language. Fixed names only: never from outside input.
QString languageColumn() {
    return LanguageIndex == 1 ? QStringLiteral("Englisch") : QStringLiteral("Deutsch");
}

bool tableOpen() {
    return g_lang.IsOpen();
}

// Indexed lookup of a German key; false when there is no such row.
bool findGerman(const QString& german, QString& text) {
    const QVariant v = g_lang.QueryValue(
        "SELECT COALESCE(" + languageColumn() + ", '') FROM LANG WHERE Deutsch = ? LIMIT 1", {german});
    if (!v.isValid()) return false;
    text = v.toString();
    return true;
}

// The first row (table order) whose Englisch is the text.
bool findEnglish(const QString& english, QString& text) {
    const QVariant v = g_lang.QueryValue("SELECT COALESCE(" + languageColumn() +
                                             ", '') FROM LANG WHERE Englisch = ? ORDER BY Deutsch LIMIT 1",
                                         {english});
    if (!v.isValid()) return false;
    text = v.toString();
    return true;
}

// Folded German key -> both columns of the first row (table order) with that folded key. Built on the first
// folded look-up, so the table is read once and not for every text with an umlaut; dropped when the table is
// (re)opened or a row is added.
struct FoldedRow {
    QString german;
    QString english;
};
QHash<QString, FoldedRow> g_folded;
bool g_foldedBuilt = false;

void dropFolded() {
    g_folded.clear();
    g_foldedBuilt = false;
}

bool findFolded(const QString& folded, QString& text) {
    if (!g_foldedBuilt) {
        Query q(g_lang, "SELECT Deutsch, Englisch FROM LANG ORDER BY Deutsch");
        q.Open();
        Field german = q.FieldByName("Deutsch");
        Field english = q.FieldByName("Englisch");
        for (; !q.Eof(); q.Next()) {
            QString key = german.AsString();
            FoldUmlauts(key);
            if (!g_folded.contains(key))
                g_folded.insert(key, FoldedRow{german.AsString(), english.AsString()});
        }
        g_foldedBuilt = true;
    }
    const auto it = g_folded.constFind(folded);
    if (it == g_folded.constEnd()) return false;
    text = LanguageIndex == 1 ? it->english : it->german;
    return true;
}

// Developer mode: a text found in neither column is reported and added, so it shows up for translating.
void reportMissing(const QString& text) {
    if (!IsSwitchSet(1)) return;
    ShowBilingualMsg("Sprachdatenbank Eintrag fehlt:" + text, "Language database entry missing:" + text,
                     MsgError);
    if (g_lang.IsReadOnly()) return;
    try {
        g_lang.Exec("INSERT INTO LANG (Deutsch, Englisch) VALUES (?, ?)", {text, text});
        dropFolded();
    } catch (const StoreError&) {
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

QMutex g_helpLock;
QString g_helpFile;
QString g_systemLanguage;
} // namespace

bool FoldUmlauts(QString& text) {
    bool changed = false;
    for (QChar& c : text) {
        for (size_t i = 0; i < std::size(kUmlautLetters); ++i) {
            if (c == kUmlautLetters[i]) {
                c = kUmlautReplacements[i];
                changed = true;
                break;
            }
        }
    }
    return changed;
}

QString Translate(const QString& germanText) {
    if (germanText.isEmpty() || !tableOpen()) return germanText;
    try {
        return translate(germanText);
    } catch (const StoreError&) {
        return germanText;
    }
}

QString RetranslateText(const QString& text) {
    if (text.isEmpty() || !tableOpen()) return text;
    try {
        if (PreviousLanguage == 0) return translate(text);
        QString found;
        return findEnglish(text, found) ? found : text;
    } catch (const StoreError&) {
        return text;
    }
}

QString LanguageTableFolder() {
    return ResolvePath(ProgramFolder() + "Data");
}

bool OpenLanguageTable() {
    g_lang.Close();
    dropFolded();
    const QString folder = LanguageTableFolder();
    // Terminal-server users share the program folder: only a developer may add rows there.
    const bool readOnly = IsSwitchSet(2) && !IsSwitchSet(1);
    try {
        g_lang.Open(folder, readOnly);
        if (!g_lang.TableExists(kLangTable)) throw StoreError("no table " + QString(kLangTable));
        return true;
    } catch (const StoreError&) {
        g_lang.Close();
        const QString name = folder + "/" + kLangTable;
        ShowBilingualMsg("Fehler beim Öffnen der Datenbank: " + name,
                         "Error while trying to open the databse: " + name, MsgError);
        return false;
    }
}

void CloseLanguageTable() {
    g_lang.Close();
}

bool IsLanguageTableOpen() {
    return tableOpen();
}

void SetLanguage(int language) {
    PreviousLanguage = LanguageIndex;
    LanguageIndex = language;
    OpenLanguageTable();
    SetHelpFile(HelpFileForLanguage(language));
    SetIniLanguage(language);
}

QString HelpFile() {
    QMutexLocker lock(&g_helpLock);
    return g_helpFile;
}

void SetHelpFile(const QString& fileName) {
    QMutexLocker lock(&g_helpLock);
    g_helpFile = fileName;
}

QString HelpFileForLanguage(int language) {
    return ResolvePath(ProgramFolder() +
                       (language == 1 ? "help/Englisch/index.html" : "help/Deutsch/index.html"));
}

QString SystemLanguageName() {
    if (!g_systemLanguage.isEmpty()) return g_systemLanguage;
    const QLocale::Language language = QLocale::system().language();
    // The POSIX "C" locale of servers and build machines speaks English.
    if (language == QLocale::C || language == QLocale::AnyLanguage) return QStringLiteral("English");
    return QLocale::languageToString(language);
}

void SetSystemLanguageName(const QString& name) {
    g_systemLanguage = name;
}

} // namespace cordavo
