#pragma once
#include "core/base/BuildProfile.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class FolderDatabase;
class TLinkora;

// What a container parser did with the records of its protocol file.
struct ContainerParseReport {
    int Records = 0;             // records read
    int Stored = 0;              // records whose fields went into a row
    QStringList Skipped;         // one line per record not taken, with its location and why
    QStringList MissingRows;     // "LTU-slot-port" of records whose board and port hold no subscriber
    int WithoutEnhancedData = 0; // PPSC records that end before byte 75
    QString Failure;             // a database error: nothing of the file was stored
    QStringList Notices;         // advice of the card parsers, shown after the file

    // The lines to show the user: counts, skipped records, advice.
    QString Text(const QString& container) const;
};

// The handset type of a PPSC type code: "32" gives "3", "01" "0", "16" "1", "00" "2", any other "1".
QString HandsetTypeFromCode(const QString& code);

// Read the handset containers of a protocol file (display answers of PPAC or PPSC, one record per handset
// port) into the live USER row on that board and port: PPAC the PINs, data-terminal, messaging and authority
// fields; PPSC handset type, registration counters, IPUI, capabilities, location, key and device name. A
// field is written only when its byte is set and the record holds the whole field; a record that is no
// clean hex dump or whose header names no board of the node is skipped and reported. All rows of one file
// are written together or not at all. PPSC bytes 75 and 76 (eco mode, enhanced security) only for a program
// that knows them.
ContainerParseReport ParsePpacLog(FolderDatabase& db, int amoLang, const QString& fileName);
ContainerParseReport ParsePpscLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                  const BuildProfile& build = BuildProfile::NewerBuild());

// The display commands of all handset containers of the node.
QString PpacDisplayCommand(int amoLang);
QString PpscDisplayCommand(int amoLang);

// Refreshes the handset data of the node's USER table from the PBX: both handset containers are displayed
// through the work file (offline: the protocol files of an earlier run are read) and parsed. Nothing is
// written on a read-only node. Returns the text that tells the user what happened.
struct HandsetRefreshResult {
    bool Ran = false;     // the PBX was asked (not offline, link there)
    bool Changed = false; // rows of USER were written
    // The data could not be read: a display did not come back in full (or the link was not there), the work
    // file or the rows could not be written, or the node is read-only. Offline, a missing protocol file is
    // no failure: there is nothing of an earlier run to read.
    bool Failed = false;
    QString Text;
};
HandsetRefreshResult RefreshHandsetData(const QString& nodeFolder, bool offline, TLinkora* link = nullptr);

} // namespace cordavo
