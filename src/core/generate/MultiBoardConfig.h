#pragma once
#include <QString>
#include <functional>

namespace cordavo {

class Feedback;
class NodeSession;

// What the extension-link block dialog shows and gives back: the board, its base-station block and the
// node's QMX version (shown), the block, the hunting code and the five service values of all extension links
// (entered).
struct ExtensionBlockEntry {
    int board = 0;
    QString prefix; // PREFIX of the board
    int qmxVersion = 0;
    QString block;       // SPREFIX; starts empty
    QString huntingCode; // SAKENNZ
    QString cos, lcoss, lcosd, wabe, vbz;
};

// Which field a refused entry sends the focus to.
enum class ExtensionBlockField { None, Block, HuntingCode, Cos, Lcoss, Lcosd, Wabe, Vbz };

struct ExtensionBlockFault {
    ExtensionBlockField field = ExtensionBlockField::None;
    QString message;         // shown as an information; empty: none shown
    bool clearBlock = false; // the block field is emptied
    bool Ok() const { return field == ExtensionBlockField::None; }
};

// The checks of the block (validateRBVLV) and of the hunting code (validateSAKZ) on the node folder's
// virtual nodes; virtualNumbering: the node numbers with access codes. Both must be whole numbers without a
// sign, since they become part of commands.
// colonInNumberFaults: an invalid extension number or access code reads "number: text", else "number text".
ExtensionBlockFault ValidateExtensionBlock(const QString& nodeDir, const ExtensionBlockEntry& entry,
                                           bool virtualNumbering, bool colonInNumberFaults = true);
ExtensionBlockFault ValidateHuntingCode(const QString& nodeDir, const QString& code, bool virtualNumbering);

// The allowed range of a service value (COS, LCOSS, LCOSD 1..1000; WABE, VBZ 0..15) and the message for a
// value outside it ("" when text is in range). An empty or non-numeric text is out of range.
QString ServiceValueFault(ExtensionBlockField field, const QString& text);
// The first service value of entry that is out of range (its field and message), or none.
ExtensionBlockFault ValidateServiceValues(const ExtensionBlockEntry& entry);

// Asks for the block and the values (the dialog); false when the user cancelled.
using AskExtensionBlock = std::function<bool(ExtensionBlockEntry& entry)>;

// The change of a node from one board to several, run by the global settings when they are saved with the
// multiple-board item (configItem 1) while GLOBAL BRQ_CONFIG is still 0: the one board gets its extension
// links 24..87 (24..63 on QMX_VERS 0). Missing block or service values are asked for first. A generated
// board gets the commands of its new links and their hunt group in DELTA.ZDV together with its rows (Status
// 2, VV_Anz); a board never generated only its rows. configItem becomes 1. False when the user cancelled or
// storing failed (told through fb); nothing is stored then. BRQ_CONFIG itself is left to the caller.
bool ChangeToMultiBoardConfig(NodeSession& session, int& configItem, const AskExtensionBlock& ask,
                              Feedback& fb);

} // namespace cordavo
