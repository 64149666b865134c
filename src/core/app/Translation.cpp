#include "core/app/Translation.h"

#include "core/app/WorkingDir.h"
#include "platform/files/Paths.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace cordavo {

int LanguageIndex = 0;
int PreviousLanguage = 0;

namespace {
const QChar kUmlautLetters[] = {u'ä', u'Ä', u'ü', u'Ü', u'ö', u'Ö', u'ß'};
const QChar kUmlautReplacements[] = {u'a', u'A', u'u', u'U', u'o', u'O', u'#'};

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
    if (germanText.isEmpty()) return germanText;
    return germanText;
}

QString RetranslateText(const QString& text) {
    return text;
}

void SetLanguage(int language) {
    PreviousLanguage = LanguageIndex;
    LanguageIndex = language;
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
    return QLocale::languageToString(QLocale::system().language());
}

void SetSystemLanguageName(const QString& name) {
    g_systemLanguage = name;
}

} // namespace cordavo
