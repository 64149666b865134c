/*
 * Decides whether a board's edits may be stored and names the control to correct if not.
 * ValidateBoardEdits runs the checks in a fixed order, position, shelf rules, MAC, and stops at
 * the first that fails. The shelf rules combine the edited type with the stored types of the other
 * boards in the snapshot, and look up the shelf's frame type in the node folder itself.
 */
#include "core/boards/BoardValidation.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QRegularExpression>

namespace cordavo {

// Lower-case digits are refused, so the caller must pass upper case. The mask is compared without
// its outer blanks, but a completely empty text is not the mask and fails.
bool IsStorableMac(const QString& mac) {
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{2}(-[0-9A-F]{2}){5}$"));
    return mac.trimmed() == QLatin1String(kEmptyMac).trimmed() || form.match(mac).hasMatch();
}

bool IsStorablePosition(const QString& value) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    return digits.match(value.trimmed()).hasMatch();
}

namespace {

// The frame type of a shelf while the frame table is in use (QDCL not 1); empty otherwise.
QString ShelfFrameType(const QString& folder, const QString& ltu) {
    // A blank LTU would convert to 0 and look up shelf 0.
    if (ltu.trimmed().isEmpty()) return QString();
    try {
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        if (db.QueryValue(QStringLiteral("SELECT QDCL FROM GLOBAL")).toString() == QLatin1String("1"))
            return QString();
        if (!db.TableExists(QStringLiteral("Frames"))) return QString();
        return db
            .QueryValue(QStringLiteral("SELECT Frame_Type FROM Frames WHERE LTU = ?"),
                        {ltu.trimmed().toInt()})
            .toString()
            .trimmed();
    } catch (const StoreError&) {
        // Best effort: without a readable frame table nothing is restricted; the store after it reports the
        // node.
        return QString();
    }
}

} // namespace

// Any frame type other than "VORKAN", including the empty one for an unreadable table, lifts all
// restrictions. Without a selected type the entry is empty and matches none of the names.
bool CheckKlxRestrictions(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits, Feedback& fb) {
    if (ShelfFrameType(snapshot.folder, edits.ltu) != QLatin1String("VORKAN")) return true;
    const QString entry = BoardTypeNames(snapshot.global.qmxVersion).value(edits.typeIndex);
    if (entry == QLatin1String("BRQ24") || entry == QLatin1String("KRMB")) {
        fb.Error("Module type " + entry + " not allowed in KLX configuration!");
        return false;
    }
    int klxBoards = 0;
    bool otherKlx = false, otherKlxM = false;
    for (const BoardRecord& b : snapshot.boards) {
        // The snapshot holds LTU trimmed, so the edit must be trimmed to match.
        if (b.ltu != edits.ltu.trimmed() || b.type.isEmpty()) continue;
        if (b.TypeCode() == 6) ++klxBoards;
        // The edited board is left out of both flags, so that its own stored type does not block
        // keeping it or switching between the two KLX types.
        if (b.krmb != krmb && b.TypeCode() == 6) otherKlx = true;
        if (b.krmb != krmb && b.TypeCode() == 8) otherKlxM = true;
    }
    // No early return from here on: both messages can appear, for example when "KLX BRQ-M" is
    // chosen on a shelf with two other boards of type 6.
    bool result = true;
    if ((otherKlx && entry == QLatin1String("KLX BRQ-M")) ||
        (otherKlxM && entry == QLatin1String("KLX BRQ"))) {
        fb.Error(QStringLiteral("Combination of KLX BRQ and KLX BRQ-M is not allowed is KLX configuration!"));
        result = false;
    }
    if ((otherKlx && entry == QLatin1String("KLX BRQ")) || klxBoards > 1) {
        fb.Error(QStringLiteral("Only one KLX BRQ is allowed per KLX node!"));
        result = false;
    }
    return result;
}

QString ValidateBoardEdits(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                           const BoardEditorMode& mode, bool range, Feedback& fb) {
    // Storing a range does not write position or MAC, so there is nothing to check.
    if (range) return QString();
    if (!IsStorablePosition(edits.ltu) || !IsStorablePosition(edits.slot)) {
        fb.Error(QStringLiteral("Lage nicht vollständig!"));
        // When both parts are wrong the LTU edit is named, as it comes first.
        return IsStorablePosition(edits.ltu) ? QStringLiteral("EditPos3") : QStringLiteral("EditPos2");
    }
    // cordavo3 has no KLX boards and so no KLX rules.
    if (!mode.olderBuild && !CheckKlxRestrictions(snapshot, krmb, edits, fb))
        return QStringLiteral("CmbBRQType");
    if (!IsStorableMac(edits.mac)) {
        fb.Error(QStringLiteral("Ungültige MAC-Adresse."));
        return QStringLiteral("EditMACaddr");
    }
    return QString();
}

} // namespace cordavo
