#pragma once
#include "core/base/Feedback.h"
#include "core/generate/MultiBoardConfig.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace cordavo {

class NodeSession;

// The node-wide cordless settings of GLOBAL as the global settings dialog shows them. The radio groups hold
// the item index: 0 the first item ("ja" / "ein"), 1 the second ("nein" / "aus"), -1 none selected.
struct GlobalSettingsForm {
    int handsetLanguage = 1; // index in the 18 handset languages
    QString eicDec;
    QString eicHex;
    std::array<QString, 5> emc;
    // Carrier k (0..9) is check box k + 1; stored as bit 9 - k of FP_FREQ.
    std::array<bool, 10> carrierChecked{};
    std::array<bool, 10> carrierEnabled{};
    int band = 0; // 0 Europa/Welt, 1 Lateinamerika, 2 China/Brasilien, 3 Thailand; -1 none
    QString extNr;
    QString extTmr;
    QString regNr;
    QString aclAppl;
    int brqConfig = 0; // 0 Mono BRQ, 1 Multi BRQ
    bool brqConfigEnabled = true;
    int qdcl = 0;
    bool qdclEnabled = true;
    int encryption = 0;
    int earlyRoaming = 1;
    int postMortem = 0;
    int dps = 0;
    int noInterHwLwId = 1;
    int mirvane = 1;
    int devCtrl = 1;
    int enhancedSecurity = 1;
    bool enhancedSecurityEnabled = true;
    int ecoOn = 1;
    int ecoAdaptive = 1;
    std::array<int, 10> easyServices{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // the code shown in each row
    int escSignal = 0;
    int mwiSignal = 0; // item index 0..5, 5 "keine"
    int echoSuppressor = 1;
    int echoArtificial = 0;
    int echoCanceller = 1;
};

// What loading found besides the controls' values.
struct GlobalSettingsNode {
    QString folder;
    bool hasRecord = false;
    bool format3 = false;          // VERQMXDB major 3 or more: the newer board switches exist
    bool thaiBand = false;         // switch bit 14: the fourth band is offered
    bool virtualNumbering = false; // switch bit 23
    int brq24Count = 0;            // boards of type 4 or 6 (QMX_VERS > 1)
    // The program's own: Eco mode, Enhanced DECT security and Easy services are edited and stored, the boards
    // are switched off and on around an encryption change, a handset-language change is noted. Without them
    // those fields keep what the database holds and an empty ENCRYPT counts as a change.
    bool newerGroups = true;
    int pexonVersion = 0;
    int qmxVersion = 0;
    int amoLanguage = 0;
    QString storedRegNr;
    // Early roaming was found on for a node of a network: the information is shown once and "nein" taken.
    bool earlyRoamingNotice = false;
};

// The handset language names (translated), the band names offered, the easy services by code.
QStringList HandsetLanguageNames();
QStringList FrequencyBandNames(bool thaiBand);
QString EasyServiceName(int code);
QStringList EscSignalItems();
QStringList MwiSignalItems();

// Reads GLOBAL, the boards and the network of the node folder into the form. Raises StoreError.
GlobalSettingsForm LoadGlobalSettings(const QString& nodeDir, bool thaiBand, bool virtualNumbering,
                                      GlobalSettingsNode& node);

// --- The carriers ---
// The carriers of a FP_FREQ mask (1023 for blank or no number) into the form's check boxes.
void LoadCarrierMask(GlobalSettingsForm& form, const QString& storedMask);
int CarrierMask(const GlobalSettingsForm& form);
int CheckedCarriers(const GlobalSettingsForm& form);
// The hint of carrier k in band ("1897,344 MHz"); "" where the band has none.
QString CarrierHint(int band, int k);
// "Frequenzkanäle " and the band whose carrier table is shown; "" without a band.
QString CarrierTableLabel(int band);
// Enables (and with setChecked checks) the carriers as the band allows.
void SetCarrierStates(GlobalSettingsForm& form, bool enabled, bool setChecked);
// A new band chosen: the stored mask comes back, then the band's carriers are set.
void ChangeBand(GlobalSettingsForm& form, int band, const QString& storedMask);

// --- The EIC pair ---
struct EicChange {
    enum Action { Show, Keep, Refused } action = Show;
    QString text; // the other field's new text (Show)
};
// The decimal field changed: the hex text to show, the text kept unconverted (too long), or refused.
EicChange EicFromDecimal(const QString& decimal);
// The hex field changed: the decimal text, or refused (both fields emptied).
EicChange EicFromHex(const QString& hex);
// The pair is a valid EIC: 268435456..536870911 (eight hex digits starting with "1").
bool EicValid(const QString& decimal, const QString& hex);

// --- Checks on leaving a field ---
struct FieldFault {
    QString message; // German, translated when shown; "" when the field passes
    bool refocus = false;
    bool Ok() const { return message.isEmpty(); }
};
FieldFault EmcFault(const QString& text);
FieldFault ExternFault(const QString& text, const QString& regNr, int maxLength = 22);
FieldFault WaitFault(const QString& text);
FieldFault AclFault(const QString& text);
// Leaving the registration number: an integer first (an empty text included).
FieldFault RegistrationFormatFault(const QString& text);

// --- The registration number ---
struct RegistrationCheck {
    bool ok = false;
    bool rename = false;  // the user agreed to rename the generated registration subscriber (done by OK)
    QString restoredText; // the user declined: the field shows the stored number again
};
// The checks of a registration number with their messages told to fb; a change of a generated registration
// subscriber's number asks fb first unless confirmedRename already holds that number.
RegistrationCheck CheckRegistrationNumber(const GlobalSettingsNode& node, const QString& number,
                                          const QString& extNr, Feedback& fb,
                                          const QString& confirmedRename = QString());
// The overlap part alone (boards' deregistration numbers, blocks and hunting codes, virtual nodes).
bool CheckRegistrationNumberOverlap(const GlobalSettingsNode& node, const QString& number, Feedback& fb);

// --- Saving ---
struct GlobalSaveHooks {
    AskExtensionBlock askExtensionBlock;                             // the change from one board to several
    std::function<void(int qmx, int mdc, int config)> updateMdcMenu; // the main window's MDC item
    QString confirmedRename; // a registration number whose rename the user already agreed to
    int language = 0;        // the user interface's (0 German, 1 English): the notices written in it
};
struct GlobalSaveOutcome {
    bool ok = false;
    QString focusField; // the control to focus when OK stopped
    bool waitCleared = false;
};
// OK of the dialog: checks and questions first, then every field, status mark and journal line of the change
// as one unit (nothing when a check stops or storing fails), then what the change means for the PBX. Refused
// on a read-only node. Messages and questions go to fb.
GlobalSaveOutcome SaveGlobalSettings(NodeSession& session, const GlobalSettingsNode& node,
                                     GlobalSettingsForm& form, const GlobalSaveHooks& hooks, Feedback& fb);

// --- Eco mode batch ---
// Eco_Mode of the pair: 254 both "aus", 252 On "ein", 250 Adaptive "ein"; 0 when a group has no selection.
int EcoModeValue(int ecoOn, int ecoAdaptive);
// The lines of the eco batch: one position-966 card-data write per board. Raises StoreError (the tables, a
// board value that is no number) or CommandError (a line that cannot be made).
QStringList EcoBatchLines(const QString& nodeDir, int ecoMode);
struct EcoBatchRequest {
    QString nodeDir;
    int ecoMode = 0;
    // Where the batch goes, asked once the lines are made; "" when the user cancelled.
    std::function<QString()> chooseFile;
};
// Makes the lines, asks for the file and writes the eco batch (".amo" added to a name without suffix);
// nothing in DELTA.ZDV, no record status. False when cancelled or failed (told to fb).
bool CreateEcoBatch(const EcoBatchRequest& request, Feedback& fb);

} // namespace cordavo
