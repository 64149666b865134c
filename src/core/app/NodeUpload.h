#pragma once
#include "core/upload/ReadBackRun.h" // kUploadStatistics, kUploadOneBoard

#include <QString>
#include <QStringList>

#include <functional>

namespace cordavo {

class Feedback;
class TLinkora;
struct BuildProfile;

// UPLOAD_TYPE bits beside the statistics and one-board bits of ReadBackRun.h.
inline constexpr int kUploadConfiguration = 0x1;
inline constexpr int kUploadResetStatistics = 0x4; // named in the header line only
inline constexpr int kUploadOffline = 0x10;
inline constexpr int kUploadNameFromPbx = 0x20; // named in the header line only

// One upload of one node from the PBX (offline: from the answers an earlier run kept), as the run window
// starts it or an unattended network upload does. Nothing waits for a person: an unattended run's messages
// become lines of its result list, an interactive run's go through the Feedback handed in.
struct NodeUploadRequest {
    QString NodeFolder;
    int UploadType = kUploadConfiguration;
    bool Unattended = false;
    QString Ltg, Ltu, Slot;   // the one board (bit 0x8): its location (configuration)
    int BoardNumber = 0;      // or its number (statistics)
    TLinkora* Link = nullptr; // the program's link when none is given
    bool UploadV362 = false;
    bool ShelfNodes = true;
    bool ReadAsNetworkNode = true; // "Als Netzknoten lesen": the network flag stays
    // > 0: the upload dialog's start values go into the staged copy first (the program's PEXON_VERS preset,
    // AMO_LANG 0, its own QMX_VERS and this PIN_ART); the queries then find the PBX's own.
    int PinArt = 0;
    const BuildProfile* Build = nullptr; // the program whose generation is read; the running one when none
    std::function<void(const QString&)> OnStatus;
    std::function<void(qsizetype line, qsizetype lines)> OnProgress;
    std::function<bool()> StopRequested; // asked between the steps and once a line of the parse
};

struct NodeUploadOutcome {
    int Result = 2; // 1: the node holds what the PBX gave, 2: the run failed and the node is as it was
    QString Error;  // why it failed
    QStringList StatusLines;
    QStringList ResultList; // the log lines of an unattended run
    bool Ok() const { return Result == 1; }
};

// The upload dialog's choices: "Konfiguration" (0), "Konfiguration + Statistik" (1), "Statistik" (2).
int ComposeUploadType(int choice, bool oneBoard, bool fromPbx);
// PIN_ART of the dialog's PIN list position (0..4: 1..5, 5..10: 10..15) and back (a node without PBX version
// or a value below 1: position 0).
int PinArtOfPosition(int position);
int PositionOfPinArt(int pinArt, bool versionKnown);
// The slots of the one-board picker: "1".."17", then "19", "25" .. "121" in steps of six.
QStringList UploadSlotItems();
// The board at LTG/LTU/SLOT of the node; 0 when there is none. Raises StoreError.
int BoardNumberAt(const QString& nodeFolder, const QString& ltg, const QString& ltu, const QString& slot);

// The header line of a run: the chosen functions, upper-cased, between "-- ".
QString UploadHeaderLine(int uploadType, const QString& ltg, const QString& ltu, const QString& slot);

// Runs the configuration flow (bit 0x1; with 0x2 the statistics after it) or the statistics flow alone on a
// staged copy of the node; the copy becomes the node in one step when every read and the parse came
// through, together with what the queries found. A node held read-only or by another copy is refused.
NodeUploadOutcome RunNodeUpload(const NodeUploadRequest& request, Feedback& fb);

// The boards whose deregistration number is no subscriber of the node: the warning the run window shows at
// its close; empty when none is missing.
QString MissingDeregNumbersReport(const QString& nodeFolder);

} // namespace cordavo
