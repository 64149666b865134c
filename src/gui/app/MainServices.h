#pragma once
#include <QString>

class QWidget;

namespace cordavo {

// Services of the shared layers as the main window and its small windows use them.
QString MainTr(const QString& german);
void MainTranslateForm(QWidget* form);
int MainLanguage();
void MainSetLanguage(int language);
QString MainVersionText();
bool MainIsReadOnlyDb();
extern bool MainReadOnlyDb;

} // namespace cordavo
