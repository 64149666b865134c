/*
 * Reads the first GLOBAL row into a value struct, turns the stored PBX code and PIN type into list
 * positions, and writes a choice back. A position of -1 means the list cannot show the stored
 * value. The choice uses -1 in turn for a column to leave alone. Loading passes StoreError on to
 * the caller, while storing turns it into a failed CommandResult.
 */
#include "core/environment/PbxSettings.h"

#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <algorithm>

namespace cordavo {

PbxSettingsValues LoadPbxSettings(const QString& nodeDir) {
    FolderDatabase db(nodeDir, FolderDatabase::Mode::ReadOnly);
    Query q(db, QStringLiteral("SELECT PEXON_VERS, AMO_LANG, QMX_VERS, PIN_ART FROM GLOBAL"));
    q.Open();
    PbxSettingsValues v;
    if (q.IsEmpty()) return v;
    v.pexonCode = int(q.FieldByName("PEXON_VERS").AsInteger());
    v.language = int(q.FieldByName("AMO_LANG").AsInteger());
    v.qmxCode = int(q.FieldByName("QMX_VERS").AsInteger());
    v.pinType = q.FieldByName("PIN_ART").AsInteger();
    return v;
}

int PbxSettingsEntry(const QStringList& offered, int firstOfferedCode, int clampedCode) {
    // With first code 3 and clamped code 5 the entry is 2, which needs at least three names.
    const int entry = clampedCode - firstOfferedCode;
    return entry >= 0 && entry < offered.size() ? entry : -1;
}

int PbxSettingsPinEntry(const QStringList& pinItems, qint64 stored) {
    // With 11 items, 10 to 15 map to 5 to 10, so 12 shows item 7, while 16 gives 15 and thus -1.
    // Zero or a negative number stays at item 0.
    qint64 entry = 0;
    if (stored >= 10 && stored <= 15)
        entry = stored - 5;
    else if (stored >= 1)
        entry = stored - 1;
    return entry < pinItems.size() ? int(entry) : -1;
}

CommandResult StorePbxSettings(const QString& nodeDir, bool readOnly, const PbxSettingsChoice& choice) {
    if (readOnly || NodeHeldReadOnly(nodeDir))
        return CommandResult::Failure(Translate("Die Datenbank ist schreibgeschützt.") + "\n" + nodeDir);
    try {
        FolderDatabase db(nodeDir);
        Transaction tx(db);
        db.Exec(QStringLiteral("UPDATE GLOBAL SET AMO_LANG = ?"), {choice.language});
        // What the dialog could not show stays as it is stored.
        if (choice.pexonCode >= 0)
            db.Exec(QStringLiteral("UPDATE GLOBAL SET PEXON_VERS = ?"), {choice.pexonCode});
        if (choice.qmxCode >= 0) db.Exec(QStringLiteral("UPDATE GLOBAL SET QMX_VERS = ?"), {choice.qmxCode});
        if (choice.pinType >= 0) db.Exec(QStringLiteral("UPDATE GLOBAL SET PIN_ART = ?"), {choice.pinType});
        tx.Commit();
    } catch (const StoreError& e) {
        return CommandResult::Failure(Translate("Datenbankfehler") + "\n" + e.Message());
    }
    return {};
}

} // namespace cordavo
