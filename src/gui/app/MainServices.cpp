/*
 * Supplies the main window's text, language and version services; texts pass through untranslated,
 * and the language number is only remembered.
 */
#include "gui/app/MainServices.h"

namespace cordavo {

bool MainReadOnlyDb = false;
namespace {
int language = 0;
}

QString MainTr(const QString& german) { return german; }
void MainTranslateForm(QWidget*) {}
int MainLanguage() { return language; }
void MainSetLanguage(int l) { language = l; }
QString MainVersionText() { return QStringLiteral("Cordavo V" CORDAVO_VERSION); }
bool MainIsReadOnlyDb() { return MainReadOnlyDb; }

} // namespace cordavo
