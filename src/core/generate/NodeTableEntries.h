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

// The GAC lines of board's entry at position. A value that is not of its kind (LTU and slot digits of one
// byte, a node id of two bytes, a hunting code of up to 12 digits) raises CommandValueError naming the board;
// nothing of the entry is written then.
void WriteNodeTableEntry(TSectionContext& ctx, int amoLang, int position, const QString& board,
                         const NodeTableEntry& entry);

} // namespace cordavo
