/*
 * Keeps at most one Qt translator installed for the program and swaps it when the language
 * changes. The old one is taken out first, so a switch to English or a failed load leaves Qt's
 * built-in texts.
 */
#include "gui/app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace cordavo {

namespace {
std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations(int language) {
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    if (language == 1 || !QCoreApplication::instance()) return false;
    const QLocale locale(QLocale::German, QLocale::Germany);
    auto translator = std::make_unique<QTranslator>();
    // qt_de is the meta catalogue that pulls in qtbase_de and the other modules' files.
    if (!translator->load(locale, "qt", "_", QtTranslationsFolder()) &&
        !translator->load(locale, "qtbase", "_", QtTranslationsFolder()))
        return false;
    // Qt does not take ownership of the translator, so the static pointer must keep it alive while
    // it is installed.
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

} // namespace cordavo
