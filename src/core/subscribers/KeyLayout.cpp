/*
 * Reads the twelve key labels for a cordless version and language from a table, and builds the
 * captions and labels of the key module boxes.
 */
#include "core/subscribers/KeyLayout.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

namespace cordavo {

KeyLayout ReadKeyLayout(const QString& dataFolder, const QString& cordlessVersionName, int language) {
    KeyLayout layout;
    // A missing folder and a missing table both return the initial NoTable outcome, without
    // raising an error.
    if (!FolderDatabase::Exists(dataFolder)) return layout;
    FolderDatabase db(dataFolder, FolderDatabase::Mode::ReadOnly);
    if (!db.TableExists(QStringLiteral("tapro"))) return layout;
    // The fields are read by position: the table's own names of the labels do not matter.
    Query q(db, QStringLiteral("SELECT * FROM tapro WHERE QMX = :qmx AND Lang = :lang"));
    q.Bind(QStringLiteral(":qmx"), cordlessVersionName.left(4));
    q.Bind(QStringLiteral(":lang"), language);
    q.Open();
    q.First();
    if (q.IsEmpty()) {
        layout.outcome = KeyLayout::Outcome::NoRow;
        return layout;
    }
    layout.outcome = KeyLayout::Outcome::Found;
    // Field 0 is skipped. A table with fewer than 13 fields still gives twelve labels, the absent
    // ones empty, so callers can index 0..11 once the outcome is Found.
    for (int field = 1; field <= 12; ++field) // the 2nd to the 13th field
        layout.labels << (field < q.FieldCount() ? q.Fields(field).AsString() : QString());
    return layout;
}

QString KeyModuleCaption(int module, int language) {
    // Any language other than 1 gets the German form.
    return (language == 1 ? QStringLiteral("ZEFIA") : QStringLiteral("ZEFIB")) + QString::number(module);
}

QString KeyModuleLabel(int key, int language) {
    return QString::number(key) + (language == 1 ? QStringLiteral(": NAME") : QStringLiteral(": NA"));
}

} // namespace cordavo
