#pragma once
#include "core/base/ProgramContext.h"

#include "core/base/Feedback.h"

#include <QString>

namespace cordavo {

// The UI language is Program().LanguageIndex (0 German, 1 English), the one before the last SetLanguage
// Program().PreviousLanguage.

// Marks a German text that is translated later (kept in a table, passed on as a variable). The language-row
// check collects these as it collects the literal arguments of Translate and ShowMsg.
constexpr const char* TrNoop(const char* germanText) {
    return germanText;
}

// The German text in the current UI language, looked up in the language table (LANG, key Deutsch). A text
// without a row, a row with an empty column and a language table that is not open all give the German text.
QString Translate(const QString& germanText);
// Reads the language table into memory now, so that translating needs no database until the table or the
// language changes: long work on another thread then only reads what this thread read.
void LoadTranslations();

// A text written in the previous language turned into the current UI language; unchanged when it cannot be.
QString RetranslateText(const QString& text);

// Replaces ä Ä ü Ü ö Ö ß by a A u U o O #; true when anything was replaced.
bool FoldUmlauts(QString& text);

// Makes 0 (German) or 1 (English) the UI language: remembers the previous one, (re)opens the language table,
// chooses the help file and stores the language in ZDV.INI. The main window sets its language items and
// re-translates itself afterwards.
void SetLanguage(int language, Feedback& fb);

// The language table: <program folder>Data, table LANG. SetLanguage (re)opens it; a failure is told to fb in
// the UI language (untranslated) and the program goes on in German texts. Read-only in terminal-server mode
// unless /DEV.
QString LanguageTableFolder();
bool OpenLanguageTable(Feedback& fb);
void CloseLanguageTable();
bool IsLanguageTableOpen();

// The help file of the current language (an HTML page of the program folder's help/ tree). Read by the help
// viewer and the help index clean-up thread, so it is guarded.
QString HelpFile();
void SetHelpFile(const QString& fileName);
// The help page for a language: <program folder>help/Deutsch/index.html or help/Englisch/index.html.
QString HelpFileForLanguage(int language);

// English name of the system's language ("German", "English", "Greek", ...). Umlauts are folded before the
// lookup when it names none of English, German and Turkish. Tests may replace it; empty restores the
// system's.
QString SystemLanguageName();
void SetSystemLanguageName(const QString& name);

} // namespace cordavo
