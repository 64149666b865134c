#pragma once
#include "core/base/Feedback.h"
#include "core/boards/BoardTable.h"
#include "core/boards/DeregSubscriber.h"

#include <QString>

namespace cordavo {

// The board editor's controls as values: what the user sees and may store. Texts are the edits' texts;
// a combo box without selection is -1 / empty.
struct BoardEdits {
    QString ltu, slot;
    int typeIndex = -1; // CmbBRQType: type = index + 4 (QMX_VERS 0: the list is empty)
    QString nodeId;     // the selected node (combo) or EdtNodeNr; empty when none
    QString ports;      // EditPortAnz
    QString deregNr, prefix, sprefix, sakennz;
    QString vvAnz; // EditVVAnz
    bool vvAnzVisible = false;
    QString dataLinks;     // edtDatenVLV, the configured count
    QString eachWabe;      // EditEachWabe (per-board WABE)
    QString mac;           // EditMACaddr as shown, kEmptyMac when nothing was entered
    bool diagPort = false; // ChkRK7DataPort
    QString bsDataNumber;  // EditBSData
    bool overloadOn = false;
    QString overloadMax, overloadMin, overloadInterval;
    bool disconnOn = false;
    QString disconnInterval;
    // The group "Für alle VLV".
    bool serviceGroupVisible = false;
    bool groupWabeVisible = false; // EditWABE shown (else the per-board EditEachWabe)
    QString cos, lcoss, lcosd, wabe, vbz;
    std::array<QString, 16> lineDelay; // EditLtg1..16
};

// The edits a board shows: the record's values as ShowKRMB puts them into the controls (a 24-port board's
// port count only where it is computed: switch bit 15 and PEXON_VERS above 5).
BoardEdits EditsOfBoard(const BoardSnapshot& snapshot, const BoardRecord& board, const BoardEditorMode& mode);

// What storing one board does besides writing the controls.
struct BoardStoreOptions {
    bool range = false;          // part of a range selection: only node, type, port count and data links
    bool quietPortsHint = false; // the focus is on the port-distribution button: no hint on extra ports
    // Makes the deregistration subscriber when the port count reaches 152; without it such a store fails.
    DeregSubscriberMaker createDeregSubscriber;
};

// Stores the edits into the board krmb (UpdateKRMB), together with what showing the boards implies for the
// table (ApplyShowDefaults: the pending shelf-node row, deregistration numbers of boards below 152 ports
// with their subscribers, the board's default node). One transaction: when anything fails (fb is told
// what) nothing is written and the result is false. Refused on a read-only node.
bool StoreBoard(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits, const BoardEditorMode& mode,
                Feedback& fb, const BoardStoreOptions& options = {});

// Writes only what showing the board implied (as StoreBoard does first), for a board accepted unchanged.
bool StoreShowDefaults(const BoardSnapshot& snapshot, int krmb, const BoardEditorMode& mode, Feedback& fb);

// UpdateCOS: the five service values of the group "Für alle VLV" into GLOBAL (with per-board WABE also the
// board's WABE_VV and the WABE of its deregistration subscribers). False (told to fb) when it failed.
bool StoreServiceValues(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                        const BoardEditorMode& mode, Feedback& fb);

// The ZAND_LW text UpdateZAND writes for the node's QMX version; the stored value when it must stay.
QString ZandForBoardType(const QString& stored, int qmxVersion);

} // namespace cordavo
