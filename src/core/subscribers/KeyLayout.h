#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// The key labels of a key-layout standard, read from the shipped read-only table tapro of the program's Data
// folder: one row per cordless version (its first four characters) and language (0 German, 1 English), the
// 2nd to 13th field the labels of the keys 1 to 12.
struct KeyLayout {
    enum class Outcome { Found, NoTable, NoRow };
    Outcome outcome = Outcome::NoTable;
    QStringList labels; // twelve when found
};

// The first matching row of the table in dataFolder. Opens the folder read-only; raises StoreError on a
// database error.
KeyLayout ReadKeyLayout(const QString& dataFolder, const QString& cordlessVersionName, int language);

// The caption of key module box n (1..4) and the text of its label k (1..15) for the language.
QString KeyModuleCaption(int module, int language);
QString KeyModuleLabel(int key, int language);

} // namespace cordavo
