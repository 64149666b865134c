#pragma once
#include "core/base/CommandResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cordavo {

class Feedback;
class TLinkora;
struct BuildProfile;

inline constexpr int kUploadStatistics = 0x2; // UPLOAD_TYPE: the statistics are read
inline constexpr int kUploadOneBoard = 0x8;   // UPLOAD_TYPE: one board only

// One read-back of a node's configuration from the PBX: what the caller hands in, the node's values the
// queries update, and what the steps leave for the parser. Status lines (the run window's memo) are kept in
// order and handed to OnStatus as they come; messages for the user go through the Feedback of each step.
struct ReadBackRun {
    // --- handed in
    QString NodeFolder;
    TLinkora* Link = nullptr; // the program's link when none is given
    bool Offline = false;     // nothing is sent: the answers an earlier run kept are read
    bool UploadV362 = false;  // switch /UPV362: the board line names "V362"
    QString Ltg, Ltu, Slot;   // the one board of a one-board read-back; all empty for the whole node
    bool ShelfNodes = true;   // the program's switch for shelf nodes (set by default)
    const BuildProfile* Build = nullptr; // what the program reads back; the running program's when none

    // --- the node's values: read from GLOBAL when the run starts, updated by the queries
    int QmxVers = 0;
    int PexonVers = 0;
    int AmoLang = 0;
    bool QmxV23OrHigher = false; // set by the board-state query: a BRQ24 or KRMB board is listed

    // --- what the steps leave
    QString BoardTagUsed;       // the tag written on the board line
    QList<int> NodeLineCounts;  // per "*CI" record (from 1) the "*CN" lines after it; [0] before the first
    QStringList BoardLocations; // "LTG-LTU-SLOT" of every board of the board table (" RXNA" appended)
    QStringList MacAddressList; // "LTG-LTU-SLOT=MAC" of the boards of main shelves
    bool Stopped = false;       // the link lost its connection or was stopped: the run ends
    QString StopReason;         // why a step ended the run without telling (the user chose not to go on)

    // --- the work lists of the parse and its fix-ups (the run window's hidden controls); NodeLineCounts
    // is the grid of node-number line counts, BoardLocations the list of board positions
    QString StagedFolder;          // the copy of the node every step writes (UploadStaging); never the node
    int UploadType = 0;            // UPLOAD_TYPE bits: kUploadStatistics, kUploadOneBoard
    int BoardNumber = 0;           // the one board's number (KRMB) of a one-board run
    int MaxBoardNumber = 511;      // highest board number the node's version allows
    QStringList SakennzMemo;       // hunting codes: "code,LTG,LTU,SLOT" of every link record on port 24
    QStringList SprefixMemo;       // node-number lines of the board record being read
    QStringList ZwischenMemo;      // fields of the line split last
    QStringList PrefixMemo;        // "prefix,LTG,LTU,SLOT" of the base stations, each once
    QStringList HowMuchVlv;        // "LTG,LTU,SLOT" per extension-link record; after counting "L:n"
    QString RegistrationNumber;    // of the registration line or the registration subscriber
    int PinLength = 0;             // of the last PIN read
    bool QmxVersionRaised = false; // the parse raised QMX_VERS for a large board number
    int MultiNodeState = 0;        // 0..3: how the shelf nodes of a multi-node PBX were told apart
    bool MultiShelfNodes = false;  // several shelf nodes: the node's JT6100 mode
    QStringList NodeFilesToRemove; // files of the node folder the run lets go once its tables are the node's

    QStringList StatusLines;
    std::function<void(const QString&)> OnStatus;
    // Progress through each record file (the run window's gauge) and the cancel button: asked once a line,
    // a stop ends the parse with nothing taken.
    std::function<void(qsizetype line, qsizetype lines)> OnProgress;
    std::function<bool()> StopRequested;
    void Status(const QString& line);

    bool OneBoard() const { return !Ltg.isEmpty() || !Ltu.isEmpty() || !Slot.isEmpty(); }
    bool OneBoardUpload() const { return (UploadType & kUploadOneBoard) != 0; }
    bool StatisticsUpload() const { return (UploadType & kUploadStatistics) != 0; }
    TLinkora* link() const;
    const BuildProfile& build() const;
    // The database the steps read and write: the staged copy once there is one, else the node's.
    QString Database() const { return StagedFolder.isEmpty() ? NodeFolder : StagedFolder; }
};

// One PBX session for the whole read-back: the link is activated and logged on once, so every batch of the
// run shares the session; at the end it is given up again unless someone held it before (the user, or an
// outer run holding one session over all its steps).
class ReadBackSession {
public:
    ReadBackSession(TLinkora* link, Feedback& fb);
    ~ReadBackSession();
    ReadBackSession(const ReadBackSession&) = delete;
    ReadBackSession& operator=(const ReadBackSession&) = delete;
    bool Ok() const { return ok_; }

private:
    TLinkora* link_;
    bool activated_ = false;
    bool userHeld_ = false;
    bool held_ = false;
    bool ok_ = false;
};

// Reads QMX_VERS, PEXON_VERS and AMO_LANG of the node's GLOBAL into the run; false (told) on a store error.
bool LoadNodeValues(ReadBackRun& run, Feedback& fb);

// Stores one GLOBAL field of the node; false (told) on a store error.
bool StoreGlobalValue(const ReadBackRun& run, const char* field, const QVariant& value, Feedback& fb);

// Everything a configuration upload reads from the PBX, up to the record files the parser reads: the command
// language, the system version and the board states (offline: from the answers kept by the last run), the
// one board's location checked against the board table, the read-back batch written, run line by line and
// its answers split into the record files. One PBX session is held for the whole run. Fails with nothing
// split when a step fails; the messages went through fb, the status lines into the run.
CommandResult ReadNodeBack(ReadBackRun& run, Feedback& fb);

} // namespace cordavo
