#pragma once
#include "core/base/CommandResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cordavo {

class Feedback;
class TLinkora;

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

    QStringList StatusLines;
    std::function<void(const QString&)> OnStatus;
    void Status(const QString& line);

    bool OneBoard() const { return !Ltg.isEmpty() || !Ltu.isEmpty() || !Slot.isEmpty(); }
    TLinkora* link() const;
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
