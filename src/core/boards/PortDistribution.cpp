/*
 * Keeps the base-station ports of a node's boards as a table of states that is edited in memory
 * and written back on request. LoadPortDistribution fills BoardRows and PortStates in step, so one
 * row index serves both. Apply moves a port into or out of the pending states PortCreate and
 * PortRemove; the two store functions write through ForEachBoardRow, and Settle turns pending
 * states into lasting ones without touching the database.
 */
#include "core/boards/PortDistribution.h"

#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <functional>

namespace cordavo {

namespace {

// Ports count from 0, the fields from 1: port 15 is SD16.
QString SdField(int port) {
    return QStringLiteral("SD%1").arg(port + 1);
}

bool Pending(int state) {
    return state == PortRemove || state == PortCreate;
}

// Runs write for the row of every board of the distribution in the node's KRMB, as one unit.
CommandResult ForEachBoardRow(const QString& nodeDir, const PortDistribution& distribution,
                              const std::function<void(RecordSet& boards, int row)>& write) {
    FolderDatabase db;
    // Opened outside the journaled part, so a failed open returns its own result before a write
    // has begun.
    const CommandResult opened = Attempt([&] { db.Open(nodeDir); });
    if (!opened) return opened;
    return ApplyWithJournal(db, {}, [&] {
        RecordSet boards(db, QStringLiteral("KRMB"));
        boards.Open();
        for (int row = 0; row < distribution.BoardCount(); ++row) {
            // By number, not by position: a board added or removed meanwhile shifts no other board's states.
            if (!boards.FindKey({distribution.BoardRows[row].BoardNumber})) continue;
            write(boards, row);
        }
    });
}

} // namespace

int PortDistribution::UsedPortCount() const {
    // Counts the ports as they will be once the pending changes are done: 3 present, 2 to create
    // and 1 to remove give 5.
    int used = 0;
    for (const auto& states : PortStates)
        for (int state : states)
            if (state == PortPresent || state == PortCreate) ++used;
    return used;
}

bool PortDistribution::HasPort(int row, int port) const {
    // Must agree with LoadPortDistribution, which gives boards of a type below 4 only 16 ports.
    return port < 16 || BoardRows[row].BoardType > 3;
}

QString PortDistribution::CellText(int row, int port) const {
    // A port marked for removal no longer reads as occupied, while one still to be created already
    // does.
    const int state = State(row, port);
    if (state == PortPresent || state == PortCreate) return Translate("bel.");
    if (!HasPort(row, port)) return QStringLiteral("-");
    return QString();
}

PortDistribution::Outcome PortDistribution::Apply(Action action, int row, int port) {
    int& state = PortStates[row][port];
    // Releasing never needs a block; putting a port back from PortRemove does.
    const bool needsBlock =
        action == Action::Assign || (action == Action::Toggle && (state == PortFree || state == PortRemove));
    if (needsBlock && BoardRows[row].BsBlock.trimmed().isEmpty()) return Outcome::NoBlock;
    int next = state;
    // Undoing a pending change leads back to the earlier state instead of adding another change:
    // PortPresent toggled twice goes through PortRemove to PortPresent, PortFree through
    // PortCreate to PortFree.
    switch (state) {
    case PortFree:
        if (action != Action::Release) next = PortCreate;
        break;
    case PortPresent:
        if (action != Action::Assign) next = PortRemove;
        break;
    case PortRemove:
        if (action != Action::Release) next = PortPresent;
        break;
    case PortCreate:
        if (action != Action::Assign) next = PortFree;
        break;
    default:
        break;
    }
    if (next == state) return Outcome::Unchanged;
    state = next;
    return Outcome::Changed;
}

void PortDistribution::Settle() {
    for (auto& states : PortStates)
        for (int& state : states) {
            if (state == PortCreate) state = PortPresent;
            if (state == PortRemove) state = PortFree;
        }
}

int PortDistribution::RowOfBoard(int boardNumber) const {
    for (int row = 0; row < BoardCount(); ++row)
        if (BoardRows[row].BoardNumber == boardNumber) return row;
    return -1;
}

PortDistribution LoadPortDistribution(const QString& nodeDir) {
    FolderDatabase db(nodeDir, FolderDatabase::Mode::ReadOnly);
    PortDistribution d;
    d.BsPortLimit = db.QueryValue(QStringLiteral("SELECT BS_PORTS FROM GLOBAL")).toInt();
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    for (boards.First(); !boards.Eof(); boards.Next()) {
        TBRQType row;
        row.BoardNumber = int(boards.FieldByName("KRMB").AsInteger());
        row.BoardType = int(boards.FieldByName("BRQ_TYPE").AsInteger());
        row.BsBlock = boards.FieldByName("PREFIX").AsString().trimmed();
        const int ports = row.BoardType < 4 ? 16 : kBaseStationPorts;
        // One board with the full port count widens the table for the others.
        if (ports == kBaseStationPorts) d.PortColumnCount = kBaseStationPorts;
        std::array<int, kBaseStationPorts> states{};
        for (int p = 0; p < kBaseStationPorts; ++p) {
            const int stored = int(boards.FieldByName(SdField(p)).AsInteger());
            // Beyond the board's port count the stored value is ignored; within it a stored
            // PortAbsent becomes PortFree, so the port can be assigned.
            states[p] = p >= ports ? PortAbsent : stored == PortAbsent ? PortFree : stored;
        }
        d.BoardRows << row;
        d.PortStates << states;
    }
    return d;
}

CommandResult StorePortDistribution(const QString& nodeDir, const PortDistribution& distribution) {
    return ForEachBoardRow(nodeDir, distribution, [&distribution](RecordSet& boards, int row) {
        const auto& states = distribution.PortStates[row];
        bool pending = false;
        boards.Edit();
        for (int p = 0; p < kBaseStationPorts; ++p) {
            // Settled and absent states are written too, not just the pending ones.
            boards.FieldByName(SdField(p)).SetAsInteger(states[p]);
            pending = pending || Pending(states[p]);
        }
        boards.Post();
        // Runs after Post, once for a board with pending ports. SetRecordStatus reports failure by
        // its result, so the throw is what makes the whole unit fail.
        if (pending && !SetRecordStatus(boards, 8))
            throw StoreError(Translate("Der Status der Baugruppe konnte nicht gesetzt werden") + ": " +
                             QString::number(distribution.BoardRows[row].BoardNumber));
    });
}

// Leaves settled ports as the database has them and sets no record status. changed turns true
// while rows are being written, so it must be read together with the result.
CommandResult StorePendingPortStates(const QString& nodeDir, const PortDistribution& distribution,
                                     bool& changed) {
    changed = false;
    return ForEachBoardRow(nodeDir, distribution, [&distribution, &changed](RecordSet& boards, int row) {
        const auto& states = distribution.PortStates[row];
        boards.Edit();
        for (int p = 0; p < kBaseStationPorts; ++p)
            if (Pending(states[p])) {
                boards.FieldByName(SdField(p)).SetAsInteger(states[p]);
                changed = true;
            }
        boards.Post();
    });
}

} // namespace cordavo
