/*
 * Compares the typed edits of a board with its stored record and the global values and names the
 * one kind of change that counts. ClassifyBoardChange sets three flags on its way and picks the
 * kind by precedence: a move first, then the type, then the remaining fields in the order of its
 * else-if chain; a changed diagnostic port is the result when nothing else matches. The other
 * public functions are plain yes-or-no comparisons, and OverloadOutputChanged also serves as the
 * last test of that chain.
 */
#include "core/boards/BoardChange.h"

namespace cordavo {

namespace {

// The integer an edit stands for: empty or not a number counts as 0.
int EditNumber(const QString& text) {
    return text.trimmed().toInt();
}

bool ServiceGroupDiffers(const BoardGlobals& g, const BoardRecord& stored, const BoardEdits& e) {
    // Compared as numbers, so "07" equals "7" and a blank edit equals a stored 0;
    // ServiceValuesChanged compares these values as text and sees a difference there.
    if (EditNumber(e.cos) != g.vlvCos.toInt() || EditNumber(e.lcoss) != g.vlvLcoss.toInt() ||
        EditNumber(e.lcosd) != g.vlvLcosd.toInt() || EditNumber(e.vbz) != g.vlvVbz.toInt())
        return true;
    // With the group field hidden, the board's own value is the one to compare with, not the
    // global one.
    if (e.groupWabeVisible) return e.wabe.trimmed() != g.vlvWabe;
    return e.eachWabe.trimmed() != stored.wabeVV;
}

} // namespace

BoardChange ClassifyBoardChange(const BoardSnapshot& snapshot, const BoardRecord& stored,
                                const BoardEdits& edits, const BoardEditorMode& mode, bool range) {
    BoardChange change;
    if (mode.readOnly || snapshot.boards.isEmpty()) return change;
    const BoardGlobals& g = snapshot.global;
    if (g.qmxVersion > 0 && g.boardConfig > 0)
        change.serviceGroupChanged = ServiceGroupDiffers(g, stored, edits);

    const bool storedDiagPort = stored.bsDataPort > 0 && !stored.bsDataNumber.isEmpty();
    change.diagPortChanged = storedDiagPort != edits.diagPort;
    // Provisional: a later match overwrites the kind, while diagPortChanged keeps the finding.
    if (change.diagPortChanged) change.kind = BoardChangeKind::DiagnosticPort;

    bool moved = false;
    // One LTU and slot cannot fit several boards, so for a range these two are left out. A blank
    // port count means no change in both cases.
    if (!range)
        moved = stored.ltu != edits.ltu.trimmed() || stored.slot != edits.slot.trimmed() ||
                (!edits.ports.trimmed().isEmpty() && stored.ports != edits.ports.trimmed());
    else
        moved = !edits.ports.trimmed().isEmpty() && stored.ports != edits.ports.trimmed();
    if (mode.nodeIdentification && !edits.nodeId.isEmpty() && stored.nodeId != edits.nodeId) moved = true;
    if (moved) {
        change.kind = BoardChangeKind::Moved;
        // Returning here leaves dataLinkCountChanged false; the other two flags are already set.
        return change;
    }
    if (edits.typeIndex >= 0) {
        // Turns the list index into a type code: entry 0 stands for code 0 in version 0 and for
        // kFirstListedBoardType otherwise.
        const int offset = g.qmxVersion == 0 ? 0 : kFirstListedBoardType;
        if (stored.type.isEmpty() || stored.TypeCode() != edits.typeIndex + offset) {
            change.kind = BoardChangeKind::Type;
            return change;
        }
    }
    const bool dataLinksTested = g.mdcSwitch == 1 && !edits.dataLinks.trimmed().isEmpty();
    if (dataLinksTested)
        change.dataLinkCountChanged = stored.ConfiguredDataLinks() != EditNumber(edits.dataLinks);
    // For a range the number fields and the overload output below are not compared at all.
    if (range) {
        if (change.dataLinkCountChanged)
            change.kind = BoardChangeKind::DataLinks;
        else if (change.serviceGroupChanged)
            change.kind = BoardChangeKind::ServiceValues;
        return change;
    }
    if (stored.sprefix != edits.sprefix.trimmed())
        change.kind = BoardChangeKind::ExtensionBlock;
    else if (stored.sakennz != edits.sakennz.trimmed())
        change.kind = BoardChangeKind::HuntingCode;
    else if (change.dataLinkCountChanged)
        change.kind = BoardChangeKind::DataLinks;
    else if (stored.prefix != edits.prefix.trimmed() ||
             (stored.HasDeregSubscriber() && stored.deregNr != edits.deregNr.trimmed()) ||
             (edits.vvAnzVisible && stored.vvAnz != edits.vvAnz.trimmed()))
        change.kind = BoardChangeKind::NumberFields;
    else if (change.serviceGroupChanged)
        change.kind = BoardChangeKind::ServiceValues;
    else if (OverloadOutputChanged(stored, edits))
        change.kind = BoardChangeKind::OverloadOutput;
    return change;
}

bool OverloadOutputChanged(const BoardRecord& stored, const BoardEdits& e) {
    return stored.overloadMode != (e.overloadOn ? 1 : 0) || e.overloadMax.trimmed() != stored.overloadMax ||
           e.overloadMin.trimmed() != stored.overloadMin ||
           e.overloadInterval.trimmed() != stored.overloadInterval ||
           e.disconnInterval.trimmed() != stored.disconnInterval ||
           stored.disconnMode != (e.disconnOn ? 1 : 0);
}

bool ServiceValuesChanged(const BoardGlobals& g, const BoardEdits& e) {
    return g.vlvCos != e.cos.trimmed() || g.vlvLcoss != e.lcoss.trimmed() ||
           g.vlvLcosd != e.lcosd.trimmed() || g.vlvWabe != e.wabe.trimmed() || g.vlvVbz != e.vbz.trimmed();
}

bool MacAddressChanged(const BoardRecord& stored, const BoardEdits& edits) {
    QString mac = stored.mac;
    // A MAC that differs from kEmptyMac just by outer blanks is made equal to it on both sides, so
    // lost blanks are no change. Other values are compared exactly, blanks and case included.
    if (mac.trimmed() == QLatin1String(kEmptyMac).trimmed()) mac = kEmptyMac;
    QString edit = edits.mac;
    if (edit.trimmed() == QLatin1String(kEmptyMac).trimmed()) edit = kEmptyMac;
    return mac != edit;
}

bool LineDelaysChanged(const BoardGlobals& g, const BoardRecord& stored, const BoardEdits& edits) {
    if (g.qmxVersion != 0) return false;
    for (int i = 0; i < 16; ++i)
        if (stored.lineDelay[i].trimmed() != edits.lineDelay[i].trimmed()) return true;
    return false;
}

} // namespace cordavo
