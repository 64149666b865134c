/*
 * Checks where boards sit (LTG, LTU, slot) and, when jt6100Enabled is set, how their LTUs are
 * spread over the shelf nodes. checklage works through the stored boards and the typed position in
 * a fixed order and reports the first problem with the board it concerns, or 0 when it names no
 * single board. Its later tests rely on the earlier ones having found the stored rows complete.
 * CheckLtuField and CheckSlotField each test one typed value on its own.
 */
#include "core/boards/BoardPositionChecks.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"

#include <QMap>
#include <QSet>

namespace cordavo {

namespace {

// Stored and typed positions compare as numbers when both are numbers (the columns are numeric).
bool SamePart(const QString& stored, const QString& typed) {
    // Stored 02 and typed 2 match as numbers; if either is not a number, the texts must be
    // identical.
    bool ok1 = false, ok2 = false;
    const qint64 a = stored.trimmed().toLongLong(&ok1), b = typed.trimmed().toLongLong(&ok2);
    return ok1 && ok2 ? a == b : stored == typed;
}

bool AtTypedPosition(const CheckedBoard& b, const QString& ltu, const QString& slot) {
    return SamePart(b.ltg, QStringLiteral("1")) && SamePart(b.ltu, ltu) && SamePart(b.slot, slot);
}

// The separators keep 1/12/3 and 1/1/23 apart; joined without them, both would read 1123.
QString PositionKey(const CheckedBoard& b) {
    return b.ltg + u'/' + b.ltu + u'/' + b.slot;
}

} // namespace

int MaxLtu(const BoardCheckSnapshot& s) {
    return s.pexonVers < 6 ? 15 : 99;
}

bool PositionUsedByOtherBoard(const BoardCheckSnapshot& s, const QString& ltu, const QString& slot,
                              const QString& boardKey) {
    // A half-typed position occupies nothing yet, so it cannot clash.
    if (ltu.isEmpty() || slot.isEmpty()) return false;
    for (const CheckedBoard& b : s.boards)
        if (b.Key() != boardKey && AtTypedPosition(b, ltu, slot)) return true;
    return false;
}

CheckReport checklage(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    auto problem = [&](int board, const QString& text) {
        report.board = board;
        report.Box(text);
        return report;
    };
    for (const CheckedBoard& b : s.boards)
        if (b.ltg.isEmpty() || b.ltu.isEmpty() || b.slot.isEmpty())
            return problem(b.krmb, Translate("Lage nicht vollständig!"));

    // The shown board is left out because its edits may differ from its stored position; the typed
    // one is tested right after.
    if (IsInteger(e.boardKey)) {
        QMap<QString, QVector<int>> byPosition;
        for (const CheckedBoard& b : s.boards)
            if (b.Key() != e.boardKey) byPosition[PositionKey(b)].append(b.krmb);
        // The map is ordered by position text, so the lowest board has to be sought: with 1/1/1
        // held by 7 and 8 and 1/1/2 by 5 and 9, board 5 is reported.
        int first = 0;
        for (const QVector<int>& boards : byPosition)
            if (boards.size() > 1 && (first == 0 || boards.first() < first)) first = boards.first();
        if (first) return problem(first, Translate("Lage mehrfach vergeben!"));
    }
    if (PositionUsedByOtherBoard(s, e.ltu, e.slot, e.boardKey))
        return problem(0, Translate("Lage bereits konfiguriert!"));
    if (!s.jt6100Enabled) return report;

    // Must precede the node tests, where a board with a blank node id would count as belonging to
    // another node.
    for (const CheckedBoard& b : s.boards)
        if (b.nodeId.isEmpty()) return problem(b.krmb, Translate("Bitte BRQ-Knoten wählen!"));

    for (const CheckedShelfNode& node : s.shelfNodes) {
        if (node.extShelf != QLatin1String("1")) {
            // A main node's boards must not share an LTU with boards of another node.
            QSet<QString> otherLtus;
            // If this node has boards on LTU 1 and 2 and another node has one on LTU 2, the board
            // here on LTU 2 is reported with a count of 1.
            for (const CheckedBoard& b : s.boards)
                if (b.nodeId != node.nodeNr) otherLtus.insert(b.ltu);
            const CheckedBoard* first = nullptr;
            int count = 0;
            for (const CheckedBoard& b : s.boards) {
                if (b.nodeId != node.nodeNr || !otherLtus.contains(b.ltu)) continue;
                if (!first) first = &b;
                ++count;
            }
            if (first)
                return problem(first->krmb,
                               Translate("Konfigurationsfehler:") + "\n" + Translate("Es gibt") + " " +
                                   QString::number(count) + " " +
                                   Translate("BRQ, einerseits dem Hauptknoten zugeordnet (") + node.nodeNr +
                                   ") , " +
                                   Translate("andererseits der LTU-Nummer eines abgesetzten Shelf!") + "\n" +
                                   "( LTU " + first->ltu + " )");
        } else {
            QSet<QString> ltus;
            for (const CheckedBoard& b : s.boards)
                if (b.nodeId == node.nodeNr) ltus.insert(b.ltu);
            // cordavo3 never reads the shelf type: one LTU on every remote shelf.
            const bool gatrix = !s.olderBuild && node.shelfType == QLatin1String("Gatrix");
            // The set counts distinct LTUs, not boards: 3 and 4 together pass on a Gatrix shelf
            // and fail on others, while 3, 4 and 5 fail on both.
            if (!gatrix && ltus.size() > 1)
                return problem(
                    0, Translate("Konfigurationsfehler:") + "\n" +
                           Translate("Je abgesetztem Knoten muss jeder BRQ dieselbe LTU-Nr. zugewiesen "
                                     "sein!") +
                           "\n" +
                           Translate("Bitte prüfen Sie die Zuweisungen hinsichtlich Knotennummer und "
                                     "LTU."));
            if (gatrix && ltus.size() > 2)
                return problem(
                    0, s.language == 1
                           ? QStringLiteral("Maximum 2 LTUs are allowed on a BRQ node belonging to the "
                                            "same extended Gatrix!")
                           : QStringLiteral("Auf einem BRQ-Knoten der zum selben erweiterten Gatrix "
                                            "gehört sind maximal 2 LTUs erlaubt!"));
        }
    }
    return report;
}

CheckReport CheckLtuField(const BoardCheckSnapshot& s, const QString& ltu, bool focusedAndEmpty) {
    CheckReport report;
    // A blank is tolerated only while the caller passes the flag; without it the blank goes on to
    // the range test.
    if (focusedAndEmpty && ltu.isEmpty()) return report;
    const int max = MaxLtu(s);
    if (!IsInRange(ltu, 1, max))
        report.InputError(QStringLiteral("EditPos2"),
                          Translate("LTU gültig im Bereich 1...") + QString::number(max));
    return report;
}

// Needs no snapshot, since the slot limit is fixed, whereas the LTU limit is 15 or 99 depending on
// pexonVers.
CheckReport CheckSlotField(const QString& slot, bool focusedAndEmpty) {
    CheckReport report;
    if (focusedAndEmpty && slot.isEmpty()) return report;
    if (!IsInRange(slot, 1, 121))
        report.InputError(QStringLiteral("EditPos3"), Translate("Slot gültig im Bereich 1...") + "121");
    return report;
}

} // namespace cordavo
