#pragma once
#include <QString>
#include <functional>

namespace cordavo {

struct BuildProfile;
struct GenerationRequest;
class Feedback;

// The upgrade of a node to the cordless generation of the other build, which only that build generates: the
// node is kept as it was in a copy, its erase batch is written, it is marked as a node of the other
// generation and handed to the other build through a launch file; that build writes its first generation.

// Whether an upgrade to cordless code targetCode hands the node over: the older build upgrading to the newer
// build's own generation.
bool UpgradeHandsToOtherGeneration(const BuildProfile& profile, int targetCode);

// The node database that keeps the node as it was before the upgrade: "<node>_QMXV30".
QString UpgradeCopyName(const QString& nodeName);

// Copies node database nodeName to the new node database copyName. False with fb told when a database of
// that name exists (in any case of letters), the name is no valid database name, or the copy failed: the
// upgrade must not go on then, and nothing was made.
bool CopyNodeForUpgrade(const QString& nodeName, const QString& copyName, Feedback& fb);

struct UpgradeHandOverRequest {
    QString nodeFolder;
    QString nodeName;
    QString eraseFile;    // chosen by the user
    int pbxCode = 0;      // the chosen PBX version
    int cordlessCode = 0; // the other generation's own code
    QString programFile;  // the other build
    QString workDir;      // shared with the other build, with trailing '/'
    QString mainPosition; // "top x left" of the main window
    QString newBatchFile; // the last new-configuration batch chosen in this run, or empty
    // Drops the open node (its lock above all) before the other build opens it.
    std::function<void()> releaseNode;
    // Run while the other build works (keeps the windows painted).
    std::function<void()> whileWaiting;
};

struct UpgradeHandOverOutcome {
    bool erased = false;   // the erase batch was written (and stays, unless the versions were restored)
    bool started = false;  // the other build ran; the node is one of its nodes now
    bool restored = false; // the other build could not be started: versions, journal as before, batch gone
    int exitCode = -1;
    QString error; // for the user when not Ok()
    bool Ok() const { return started && exitCode == 0; }
};

// The erase batch of the whole configuration (the journal's lines first), then PEXON_VERS, QMX_VERS and
// the card-data format the other build works with in one unit, the launch file (GENERATE First, Upgrade,
// v3ToV7) and the other build, waited for. When the other build cannot be started the node gets its former
// versions, format and journal back and the erase batch is removed. Raises StoreError only where nothing
// was changed yet.
UpgradeHandOverOutcome HandUpgradeToOtherGeneration(const UpgradeHandOverRequest& request,
                                                    GenerationRequest& generation);

} // namespace cordavo
