#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// One target of the card-data layout downgrade: the button that offers it, the batch file it proposes and
// the major version it leaves behind.
struct DowngradeTarget {
    const char* button;    // "QMX DB V3"
    const char* batchFile; // "QMX_DB_V40_TO_V30.AMO"
    int major;             // 3: VERQMXDB "3.00"
};

// A release of the PBX as the digit group in its system part number names it, with the PEXON_VERS code and
// the version name the upload shows.
struct ReleaseCode {
    const char* digits; // "4900"
    int code;           // 12
    const char* name;   // "Norvane V7.0"
};

// What tells the two programs of the one source tree apart. Each program installs its own before anything
// else (ProgramScope) and nothing changes it afterwards: no switch, setting or file. Shared code keeps asking
// the older-generation switch for older-generation mode (the newer program started with /V30 means that
// too); questions about the program's own generation ask this.
struct BuildProfile {
    const char* ProgramName;            // "cordavo7": the file in the program folder, the --help text
    int OwnQmxVersion;                  // GLOBAL QMX_VERS of the nodes this program lists, uploads, generates
    int OwnGenerationSwitch;            // the switch bit the parser always sets (19 newer, 18 older)
    int DbStructureVersion;             // dbVers stamped by every conversion; current from this value on
    const char* ProgramTitle;           // caption without a database, in the program's own generation mode
    const char* OtherGenerationProgram; // started in the program folder for nodes of the other generation
    const char* OtherGenerationTag;     // behind a handed-over node in a network generation's result

    // Capabilities read by the shared code.
    bool ReadsV3ToV7;              // a launch file's v3ToV7 asks for the loadware change batch
    bool StoresPrinterOrientation; // ZDV.INI [Properties] PrinterOrientation is read and written
    bool FirstInstallPrefix;       // the first start's working-directory notice begins "First Install ..."
    bool BilingualRegistrationWarning;  // the missing registration subscriber: German/English dialog, not
                                        // the translated message box
    bool AsksBoardRestartAfterAdaption; // layout upgrade: switching the boards on again is asked first
    const char* AboutBlank;             // between "QMX V3.0" and "Enhanced Network" in the about box
    const char* AboutNewerFamily;       // the about box's family line outside older-generation mode
    int ProtocolKinds;                  // protocol file kinds 0 .. ProtocolKinds-1
    int HighestBoardType;               // board types with a name: 1 .. HighestBoardType
    int BoardTypeCodes;                 // KRMB BRQ_TYPE codes 0 .. BoardTypeCodes-1
    int TemplateCount;                  // templates of the program's catalogue
    int NewestPexonVersion;             // highest PEXON_VERS code of the version lists
    const DowngradeTarget* DowngradeTargets; // offered in this order
    int DowngradeTargetCount;

    // The upload.
    int UploadPexonPreset;           // PEXON_VERS an upload starts from until the PBX tells its own
    const char* UploadButton;        // caption of the upload dialog's start button
    const ReleaseCode* ReleaseCodes; // the releases known, tried in this order
    int ReleaseCodeCount;
    const char* const* NewerReleaseCodes; // releases of PBXes newer than this program knows
    int NewerReleaseCodeCount;
    bool ExtendedStationStatistics;           // BSDC counters from byte 36 by the record's fill length
    bool CentralClockSource;                  // CDAC byte 69 from 32 on: the shelf node's central clock
    bool FollowsUploadWithEnvironment;        // closing the run window: dereg check and environment dialog
    const char* OtherGenerationUploadRefusal; // behind "Node <name>" for a timed upload of another node

    // What the editors offer.
    int MissedCallEntries;           // "Anrufe speichern": the first n entries of MissedCallsItems()
    bool ChecksBulkCapacity;         // a bulk creation is held against the board's free subscriber places
    int ExternalNumberMaxLength;     // global settings: most characters of the external announcement number
    bool HasNewerGlobalGroups;       // Eco mode, Enhanced DECT security, Easy services: global settings,
                                     // the boards' CDAC from 966 and the handsets' PPSC 75 and 76
    bool FrameGatewayColumns;        // gateway shelves: XGTXID and XGTXSHLF shown, read back and written
    int FramePartNumbers;            // frame table: the first n part numbers of the pick list
    bool ChecksServiceClassOnChange; // extension-link block: range checks run on every change, not on leaving
    bool ColonInExtensionMessages;   // extension-link block: "number: text" rather than "number text"
    int OverloadPartNumbers;         // overload scanner: the first n board part numbers

    // The caption without a database: older-generation mode is the switch's, whichever program runs.
    static QString TitleFor(bool olderGenerationMode);
    // The downgrade's buttons in their order.
    QStringList DowngradeButtons() const;
    // The target of a major version (2, 3, 4); nullptr when this program does not offer it.
    const DowngradeTarget* DowngradeTargetOf(int major) const;
    // KRMB and KLX KRMB boards (board type codes 7 and 8).
    bool KnowsKrmbBoards() const { return BoardTypeCodes > 7; }
    bool IsOlderBuild() const { return OwnQmxVersion != NewerBuild().OwnQmxVersion; }

    // The two programs.
    static const BuildProfile& NewerBuild(); // cordavo7
    static const BuildProfile& OlderBuild(); // cordavo3
};

} // namespace cordavo
