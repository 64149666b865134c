#pragma once
#include <QString>

namespace cordavo {

// Qt's own texts (standard buttons, file, print and colour dialogs, socket errors) in the UI language: 0
// German, 1 English. Replaces what an earlier call installed; without Qt's translation files the texts stay
// English. True when a translation for German was installed (English needs none).
bool InstallQtTranslations(int language);

// Where Qt's translation files are looked for: the folder Qt was built with.
QString QtTranslationsFolder();

} // namespace cordavo
