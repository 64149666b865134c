#pragma once
#include "core/base/Feedback.h"
#include "core/environment/ShelfNodes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cordavo {

class NodeSession;

// The cordless environment of a node: the defaults new subscribers take, PIN length and type, command
// language, PBX and cordless versions, node number or shelf nodes, key standard and the overlapping numbering
// plan, all in GLOBAL. The dialog reads them with LoadEnvironment and stores them with AcceptEnvironment,
// which writes everything of one OK (GLOBAL, the boards' marks, BRQNode, the subscribers' RNGI and the lines
// of DELTA.ZDV) as one unit, or nothing.

// An edit checked when it is left: a whole number within min..max, or empty.
struct EnvironmentTextField {
    const char* field; // GLOBAL field
    int min;
    int max;
    const char* message; // German, translated when shown
};
// In the order the dialog shows them.
const QList<EnvironmentTextField>& EnvironmentTextFields();
// Why text cannot be stored in the field ("" when it can; also for a field without a check).
QString EnvironmentFieldFault(const QString& field, const QString& text);

// PIN types offered for a PBX version code: "1".."5", and "10".."15" for codes 6..15.
QStringList PinTypeItems(int pbxCode);
// The item of a stored PIN_ART (below 1: the first; 10..15: their item; other v: item v - 1), clamped to the
// list; and the value an item index stores (index + 1 for the first five, index + 5 for the others).
int PinTypeIndex(qint64 stored, int itemCount);
int PinTypeValue(int index);

// The RNGI a subscriber's value becomes when the node's PBX version code is set to pexonCode.
QString ConvertedRngi(const QString& rngi, int pexonCode);

struct EnvironmentValues {
    QHash<QString, QString> texts; // the checked edits by GLOBAL field; RNGZ2 "0" reads as empty
    QString nodeNumber;            // NODE_NR
    int rngz1 = 0;                 // item index (0 "ja")
    qint64 pinType = 0;            // PIN_ART as stored
    int language = 0;              // AMO_LANG
    int pexonCode = 0;             // PEXON_VERS as stored
    int qmxCode = 0;               // QMX_VERS as stored (4 read as 2)
    int storeCall = 0;             // STORECALL
    int mdcSwitch = 0;             // MDC_Global_Switch
    int boardConfig = 0;           // BRQ_CONFIG
    bool virtualNumbering = false; // NUNP_ACTIVE = 1
    bool markerStarred = false;    // ZAND_LW is "********"
    bool found = false;            // GLOBAL has its record
};
// Raises StoreError.
EnvironmentValues LoadEnvironment(const QString& nodeDir);

// What OK hands over besides the values.
struct EnvironmentForm {
    EnvironmentValues values;
    int pexonCode = -1;         // the chosen PBX version code; -1 keeps the stored one
    int qmxCode = -1;           // the chosen cordless version code; -1 keeps the stored one
    int pinTypeIndex = 0;       // item index of the PIN type box
    bool vnrChecked = false;    // the VNR box
    bool shelfNodeMode = false; // boards belong to shelf nodes (the grid is shown, switch bit 9)
    QList<ShelfNodeRow> shelfNodes;
    bool markerStarred = false;  // the ZAND_LW marker to write
    bool keyStdModified = false; // reminders before storing
    bool keyStdSetUp = false;
    bool pinLengthModified = false;
    bool olderBuild = false;    // cordavo3: "Shelf abgesetzt" rows, no clock-source commands
    std::optional<bool> jt6100; // CONFIG_FLAGS bit 0 from the JT6100 box; unset: the shelf-node mode
};

struct EnvironmentOutcome {
    bool stored = false;
    QString failedField; // a GLOBAL field whose edit failed its check; "NodeGrid:<row>" for a grid row
    QStringList journal; // the lines DELTA.ZDV received
};

// The OK of the dialog on session's node: checks every edit and grid row first (a failure is told and
// nothing is stored), reminds of the key standard and PIN length, then stores everything as one unit with
// its journal lines; tells about a missing default virtual node and unset extension-link values. Everything
// it says goes to fb. Refused on a read-only node. On success the session takes the new versions, shelf-node
// flag and numbering plan; form.shelfNodes hold the padded numbers.
EnvironmentOutcome AcceptEnvironment(NodeSession& session, EnvironmentForm& form, Feedback& fb);

// The key standard set-up batch (template Tapro of the set of the chosen versions and language) for key
// standard tapro, written to file. The node keeps its stored key standard: OK stores it. Raises StoreError or
// TextFileError; the file is then incomplete and the caller discards it.
void WriteKeyStandardBatch(const QString& nodeDir, int pexonCode, int qmxCode, int language,
                           const QString& tapro, const QString& file);

} // namespace cordavo
