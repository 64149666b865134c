#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

struct BuildProfile;
class TVer;
struct GenerationRequest;

// --- The rules of the upgrade dialog ---

// The PBX versions with which the overlapping numbering plan (VNR) can be switched on.
bool UpgradeOffersVnr(const QString& target);
// Whether "VNR" is enabled: a target that offers it, unless the node runs "Talvex V4.0" with the plan
// already.
bool UpgradeVnrEnabled(const QString& current, const QString& target);
// Whether OK is enabled. current: the current PBX version as the dialog shows it (with "  NUNP" while the
// plan is active); target: the chosen PBX version; vnr: "VNR" ticked.
bool UpgradeOkEnabled(const TVer& versions, const QString& current, const QString& target, bool vnr,
                      const QString& currentCordless, const QString& targetCordless);
// Whether the warning about data subscribers before a downgrade is shown.
bool UpgradeInfoShown(int mdcGlobalSwitch, int cordlessCode, const QString& targetCordless,
                      const QString& currentCordless);

enum class UpgradePath { HandOver, VnrActivation, VersionChange };
UpgradePath ChooseUpgradePath(const TVer& versions, const QString& current, const QString& target, bool vnr,
                              const QString& currentCordless, const QString& targetCordless);

// The same rules as the build of profile applies them, over its own version names (cordavo3's end at
// "Norvane V7.0"); the forms above are cordavo7's.
bool UpgradeOffersVnr(const BuildProfile& profile, const QString& target);
bool UpgradeVnrEnabled(const BuildProfile& profile, const QString& current, const QString& target);
bool UpgradeOkEnabled(const BuildProfile& profile, const TVer& versions, const QString& current,
                      const QString& target, bool vnr, const QString& currentCordless,
                      const QString& targetCordless);
UpgradePath ChooseUpgradePath(const BuildProfile& profile, const TVer& versions, const QString& current,
                              const QString& target, bool vnr, const QString& currentCordless,
                              const QString& targetCordless);

// --- Checks on the node database (its folder, with or without a trailing '/') ---

// The extension-link codes (SAKENNZ) whose next code another board uses; empty: no conflict.
QStringList UpgradeV23Conflicts(const QString& nodeFolder);
// True when every board has a VNAC.
bool IsVnacAssignmentComplete(const QString& nodeFolder);
// The first board whose number block equals its extension-link block (its KRMB number); 0 when none.
int BoardWithPrefixEqualSprefix(const QString& nodeFolder);

// --- The upgrade's batches and conversions ---

// Outcome of a command below.
struct UpgradeOutcome {
    bool done = false;
    QString error; // shown to the user when not done (empty: the generator has told it already)
};

// The version change: the erase batch (the pending journal and the macro prompt) with the current
// versions' templates, the new-configuration batch with the target versions' templates, and the target
// versions. Both batches are written beside their names, synced and only then renamed; the versions are
// stored after that, and the journal DELTA.ZDV goes last. Nothing changes when anything fails.
UpgradeOutcome RunUpgradeVersionChange(const QString& nodeFolder, const QString& eraseFile,
                                       const QString& newFile, int pbxCode, int cordlessCode,
                                       GenerationRequest& request);

// The erase batch with the full deletion (every generated subscriber and board) with the current versions'
// templates, written whole and synced before the journal goes. Versions and database are left alone.
UpgradeOutcome WriteFullEraseBatch(const QString& nodeFolder, const QString& eraseFile,
                                   GenerationRequest& request);

// Stores the target versions and converts the node to the overlapping numbering plan in one transaction:
// the default VNAC before the registration number, each board's VNAC before its number blocks, each
// subscriber's number behind its board's VNAC (the default one without a board). A new number that is
// taken already stops it with nothing changed (error names the number).
UpgradeOutcome ActivateOverlappingNumbering(const QString& nodeFolder, int pbxCode, int cordlessCode);

// The VNR activation as one unit: the erase batch with the full deletion, the conversion above and the first
// generation, which generate runs (true: its changes stand in the node, sent whole or kept by the user).
// When the conversion is refused or the generation does not stand, the conversion is undone and the erase
// batch removed; the journal DELTA.ZDV stays unless the generation took it. error is empty when the
// generation has told its failure already.
UpgradeOutcome RunUpgradeVnrActivation(const QString& nodeFolder, const QString& eraseFile, int pbxCode,
                                       int cordlessCode, GenerationRequest& request,
                                       const std::function<bool()>& generate);

} // namespace cordavo
