#pragma once
#include "core/base/CommandResult.h"
#include "core/boards/ShelfUploads.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace cordavo {

struct BuildProfile;
class FolderDatabase;

// What a planning file (".mml") holds for the node. Every value taken passed the kind checks of the editors;
// a line that did not is named in refused and nothing of it is taken.
struct PlanningFile {
    QStringList eics;     // EIC system ids in file order, each once
    QStringList boards;   // "LTG-LTU-SLOT/ports/part number", each once
    int versionCode = -1; // PBX version code 0..6 of the last version line that gave one; -1 none
    QString versionName;  // the name shown: of the last version line with a known code
    QString bsPorts;      // maximum base-station ports, decimal; "" when no line gave it
    QList<FrameRecord> frames;
    QStringList refused; // "<line number>: <line> - <why>"
};

// The board type code of a part number (exact comparison); "0" for any other.
QString BoardTypeFromPartNumber(const QString& partNumber);
// The findings of the lines of a planning file; versionNames: the PBX version list by code.
PlanningFile ReadPlandorLines(const QStringList& lines, const QStringList& versionNames);
// ReadPlandorLines of a file; a file that cannot be read is a failure.
Result<PlanningFile> ReadPlandorFile(const QString& path, const QStringList& versionNames);
// The same as the build of profile reads them: a board line names a part number of a board type the build
// knows (cordavo3: neither M7397-X nor M7409-X); other lines naming boards are passed over.
PlanningFile ReadPlandorLines(const QStringList& lines, const QStringList& versionNames,
                              const BuildProfile& profile);
Result<PlanningFile> ReadPlandorFile(const QString& path, const QStringList& versionNames,
                                     const BuildProfile& profile);

struct PlanningBoard {
    QString entry; // as in PlanningFile::boards
    QString location, ltg, ltu, slot, ports, partNumber;
};
// The parts of a board entry.
PlanningBoard SplitPlanningBoard(const QString& entry);

// Where the node and the file disagree: what the window asks before anything is written.
struct PlanningImportPlan {
    QString currentEic;
    bool eicDiffers = false;        // both set and different: ask
    QList<PlanningBoard> newBoards; // locations the node has no board at: ask a number for each
    QSet<int> usedNumbers;          // board numbers of the node
    int currentVersion = -1;        // PEXON_VERS, -1 when empty
    bool versionDiffers = false;
    int currentPorts = -1; // BS_PORTS, -1 when empty
    bool portsDiffers = false;
};
// The node folder must not be read-only or held by another copy (raises CommandError when it is).
void RefusePlanningImportTarget(const QString& folder, bool readOnly);
// The plan for importing file with the chosen EIC into the folder's node.
Result<PlanningImportPlan> PlanPlanningImport(const QString& folder, const PlanningFile& file);

struct PlanningImportAnswers {
    QString eic;                                 // the chosen EIC ("" takes none)
    bool takeEic = false;                        // the file's EIC over a different one
    QList<std::pair<PlanningBoard, int>> boards; // new boards and their numbers (a skipped board is absent)
    bool takeVersion = false;
    bool takePorts = false;
};
// The shelves of the file into the folder's frame table (the others stay), as one unit.
CommandResult StorePlanningFrames(const QString& folder, bool readOnly, const PlanningFile& file);
// EIC, boards, PBX version and base-station ports as the answers say, as one unit; nothing is written when
// any of it fails (a number taken meanwhile, a location taken meanwhile is left as it is).
CommandResult ApplyPlanningImport(const QString& folder, bool readOnly, const PlanningFile& file,
                                  const PlanningImportAnswers& answers);

} // namespace cordavo
