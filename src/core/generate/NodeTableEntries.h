#pragma once
#include <QString>

namespace cordavo {

struct TSectionContext;

// The node-table entry of one board as the single-node and the network node table write it.
struct NodeTableEntry {
    bool withPosition = false; // LTU and slot code, else "00" and "00"
    QString ltu, slot, slotCode;
    QString ownId;
    bool withKey = false; // the hunting-code field
    QString key;
    QString keyField; // the field the key comes from, for the report
};

extern const QString kGapMarker;
extern const QString kEndMarker;

// The GAC lines of the entry at position.
void WriteNodeTableEntry(TSectionContext& ctx, int amoLang, int position, const NodeTableEntry& entry);
// False (and the board named in ctx.Skipped) when a value that goes into the entry is not a digit string.
bool CheckEntryValues(TSectionContext& ctx, const QString& board, const NodeTableEntry& entry);

} // namespace cordavo
