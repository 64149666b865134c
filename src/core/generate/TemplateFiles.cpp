/*
 * Turns a template number, PBX version, cordless version and language into the path of a template
 * file below STAPEL/. A TemplateSet reduces the versions to a row and a variant once, then works
 * out each path on first request and keeps it for all its copies. The newer profile computes an
 * entry by rule, walking down the rows until one has the template; the older profile reads a table
 * that is built once from packed text and rules. An empty entry stands for the default file
 * throughout, and entries stay German until the last step swaps the language folder.
 */
#include "core/generate/TemplateFiles.h"

#include "core/base/BuildProfile.h"
#include "core/base/WorkingDir.h"

#include <QMap>
#include <array>
#include <mutex>

namespace cordavo {

namespace {

// The position in this list is the template number, and the number sets below refer to it. A name
// inserted in the middle would shift every number after it, so the sets would then pick the wrong
// templates. The spelling goes into the path unchanged, including its upper and lower case.
const std::array<const char*, kTemplateCount> kTemplateNames = {
    "Base",
    "BaseStat",
    "Pin",
    "Resetbs",
    "Resetbrq",
    "Resetcho",
    "Sa1",
    "Sa1NUN",
    "Sakz1",
    "Sakz1NUN",
    "Sakz1NUNWabe",
    "Krmb",
    "KrmbQMXDBV3",
    "KrmbWabe",
    "KrmbwabeExtend",
    "Krmblwabe",
    "KrmblwabeExtend",
    "KrmblwabeExtendNUN",
    "BS",
    "BSTracerPort",
    "BSTracerData",
    "BSTracerCheckTRCONTR",
    "BSWABE",
    "BSName",
    "BSSLAVE",
    "BSChange",
    "BSUPGR",
    "BSSWDeflt",
    "LBS",
    "LBSSLAVE",
    "BRQLWChange",
    "BRQ24LWChange",
    "BRQULWChange",
    "BRQTypeChan",
    "Krmbchange",
    "Krmb23Up24",
    "KrmbSwitches",
    "KrmbSwitchesQMXDBV3",
    "Krmbl",
    "KrmblExtend",
    "KrmblExtend2",
    "KrmblExtendNull",
    "KrmblExtendNull2",
    "Stat",
    "Sync",
    "Tapro",
    "Tlnlm",
    "Tlnlreg",
    "TlnlregNUN",
    "TlnlregNUNWabe",
    "Tlnls",
    "Tlnm",
    "TlnmQMXDBV3",
    "tlnmErw",
    "tlnmErwQMXDBV3",
    "TlnmRufnuChange",
    "TlnmRuChaNUNAddWabe",
    "TlnmRuChaNUN",
    "TlnmRuChaNUNDelWabe",
    "Tlnmempty",
    "TlnsRufnuChange",
    "TlnsRuChaNUNAddWabe",
    "TlnsRuChaNUN",
    "TlnsRuChaNUNDelWabe",
    "SETLPORT",
    "tlnwabe",
    "tlnwabeNUN",
    "tlnwabeNUNWabe",
    "tlnlwabe",
    "tlnlwabeNUN",
    "setdummy",
    "replacedummy",
    "replacedummynoname",
    "tlnreg",
    "tlnregNUN",
    "tlnregNUNWabe",
    "Tlnregchange",
    "Tlns",
    "TlnsQMXDBV3",
    "Tlnchange",
    "TlnOPChange",
    "TlnOPChangeQMXDBV3",
    "TlnchaZiel",
    "TLNSCHANGE",
    "TLNSOPChange",
    "TLNSCHAZiel",
    "UpgrToXv10",
    "Vv",
    "VvNUN",
    "VvNUNWabe",
    "Vvsa",
    "Vv1",
    "VvCOS",
    "VvCosChange",
    "BSCosChange",
    "Vvlsa",
    "VvlsaNUN",
    "Vvl",
    "Vvl2",
    "VvlNUNFirst",
    "VvlNUNFirstPilot",
    "VvlNUNWabe",
    "VvlNUNGac",
    "Vvlsakz",
    "Vvlsakz2",
    "VvlsakzNUNFirst",
    "Vvlsakzsa",
    "VvlsakzsaNUN",
    "VvlsakzsaNUNWabe",
    "VvlsakzNUNMWI",
    "VvSakz",
    "VvSakzNUN",
    "VvSakzNUNWabe",
    "VvSakzNUNSA",
    "VvSakzNUNSAWabe",
    "VvSakzsa",
    "VvWABE",
    "VvWABENUN",
    "VvWABENUNWabe",
    "VVSAUPGR",
    "VVSAKZUPGR",
    "Sakzldee",
    "SakzldeeNUN",
    "SakzldeeNUNWabe",
    "SalDee",
    "SalDeeNUN",
    "TlnDas",
    "TlnDasMsn",
    "TlnDee",
    "TlnDeeMsn",
    "TlnDeeMsnNUN",
    "TlnDeeMsnNUNFirst",
    "Tln1Dee",
    "TlnlDee",
    "VlvDee",
    "VlVlDee",
    "VlVlSaDee",
    "VLVSADEE",
    "VLVSAKZDEE",
    "VlvDeeCos",
    "MWI",
    "MWINUN",
    "MWIKZ",
    "MWIKZNUN",
    "MWIKZNUNWabe",
    "MSNLDEE",
    "MSNLDEENUNFIRST",
    "MSNLDEENUNWABE",
    "MSNLDEENUN",
    "MSNDEE",
    "MSNDEENUNWabe",
    "MSNDEENUN",
    "MDC",
    "VvlExtend",
    "VvlsakzExtend",
    "DSSUAusEin",
    "LinkoraPrompt",
    "GACMain",
    "NewBSWabe",
    "NewBSWabeNUN",
    "NewBSWabeNUNWabe",
    "QMXInit",
    "QMXInitDBVer3",
    "QMXInitDBVer4",
    "QMXInitDBVer5",
    "RegisterSubscriber",
    "RegisterSubscriberResult",
    "ChaDimsu",
    "TroubleReport",
    "TR_GlobalConfig",
    "TR_StatusRequest",
    "TR_StopFilter",
    "TR_TraceFilter",
    "BSSC",
    "BRQTracerPort",
};

// Templates of the overlapping numbering plan: only in the _NUN variants.
constexpr std::array<int, 49> kNumberingPlanSet = {
    7,   9,   10,  17,  48,  49,  56,  57,  58,  61,  62,  63,  66,  67,  69,  74,  75,
    88,  89,  96,  99,  100, 101, 102, 105, 107, 108, 109, 111, 112, 113, 114, 117, 118,
    122, 123, 125, 130, 131, 141, 143, 144, 146, 147, 148, 150, 151, 159, 160};
// Templates that came with later PBX versions, in variants 7 and 8 only.
constexpr std::array<int, 4> kLateSetFromRow8 = {40, 42, 98, 104};
// Template 32 is BRQULWChange in the list above; it is a single number, so it is compared directly
// instead of through a set.
constexpr int kLateFromRow10 = 32;
// The templates cordavo3 lacks, in number order.
constexpr std::array<int, 5> kNewerOnly = {TplBRQULWChange, TplKrmblExtend2, TplKrmblExtendNull2, TplVvl2,
                                           TplVvlsakz2};

// A null row has no folder of its own. Rows 12 and 13 therefore end up with the files of row 11,
// UV80, while rows 0 to 4 have nothing below them to fall back on and give the default file.
const char* const kRowFolders[kTemplateRows] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                                "UV20",  "UV30",  "UV40",  "UV50",  "UV60",
                                                "UV70",  "UV80",  nullptr, nullptr};
// Variants 0 to 4 have no folder here, so in the newer catalogue every template of theirs resolves
// to the default file. The older catalogue fills some of them from its own cells.
const char* const kVariantFolders[kTemplateVariants] = {nullptr, nullptr,   nullptr, nullptr,  nullptr,
                                                        "V30",   "V30_NUN", "V70",   "V70_NUN"};
// Indexed by the language code without a check, so callers must first reduce the code to 0 or 1.
const char* const kLanguageFolders[2] = {"Deutsch", "Englisch"};

// From UV20 to UV70 the row numbers 5 to 10 mean the same in both catalogues, which lets one
// version table and one "row 7 or later" test serve both.
constexpr int kOlderRows = 11;
const char* const kOlderRowFolders[kOlderRows] = {"V34",  "V35",  "V36WP3", "V37",  "UV10", "UV20",
                                                  "UV30", "UV40", "UV50",   "UV60", "UV70"};

// cordavo3's own entries of its older rows (and of UV20's variants V23 and V24): per cell, the folders
// (without "/Deutsch") with cordavo3's template numbers and the file names as that catalogue spells them.
struct OlderCell {
    // Row and variant name the cell being filled, not the folder: cell 4/3 takes template 88 from
    // "UV10/V23" because its own folder holds no such file.
    int row;
    int variant;
    // Groups are separated by "; ", a folder ends at ": ", and items are separated by ", ", each
    // being a number, one space and a file name. No name may contain these separators. The numbers
    // become table positions without a check, so each must be one that TemplateOfOlderNumber
    // accepts.
    const char* entries;
};
// A cell lists only what differs from the row before it; whatever it leaves out is filled in by
// Inherit. An entry removed here thus falls back to an earlier row's file, not straight to the
// default.
const OlderCell kOlderCells[] = {
    {0, 0,
     "V34: 0 Base, 1 BaseStat, 2 Pin.Zdv, 3 Resetbs, 4 Resetbrq, 11 Krmb, 13 Krmbwabe, 15 Krmblwabe, 18 BS, "
     "25 BSChange, 28 LBS, 35 KrmbSwitches, 37 Krmbl, 40 Stat, 41 Sync, 42 Tapro, 43 Tlnlm, 44 Tlnlreg, 47 "
     "Tlnls, 48 Tlnm, 52 TlnmRufnuChange, 56 Tlnmempty, 57 TlnsRufnuChange, 61 SETLPORT, 62 tlnwabe, 65 "
     "tlnlwabe, 67 setdummy, 68 replacedummy, 69 replacedummynoname, 70 Tlnreg, 73 Tlnregchange, 74 Tlns, 76 "
     "Tlnchange, 77 TlnOPChange, 80 TLNSCHANGE, 81 TLNSOPChange, 84 Vv, 94 Vvl, 151 LinkoraPrompt; V35/V22: "
     "23 BSName"},
    {1, 0, "V35/V21: 37 Krmbl, 44 Tlnlreg, 70 Tlnreg, 84 Vv"},
    {1, 1,
     "V35/V22: 6 Sa1, 8 Sakz1, 11 Krmb, 13 Krmbwabe, 14 KrmbwabeExtend, 15 Krmblwabe, 16 KrmblwabeExtend, 18 "
     "BS, 22 BSWABE, 23 BSName, 25 BSChange, 28 LBS, 32 BRQTypeChan, 35 KrmbSwitches, 37 Krmbl, 38 "
     "KrmblExtend, 48 Tlnm, 52 TlnmRufnuChange, 56 Tlnmempty, 57 TlnsRufnuChange, 62 tlnwabe, 67 setdummy, "
     "68 replacedummy, 69 replacedummynoname, 70 Tlnreg, 74 Tlns, 76 Tlnchange, 77 TlnOPChange, 80 "
     "TLNSCHANGE, 81 TLNSOPChange, 84 Vv, 88 Vv1, 92 Vvlsa, 94 Vvl, 99 Vvlsakz, 101 Vvlsakzsa, 105 VvSakz, "
     "111 VvWABE; V34: 0 Base, 1 BaseStat, 2 Pin.Zdv, 3 Resetbs, 4 Resetbrq, 40 Stat, 41 Sync, 42 Tapro, 43 "
     "Tlnlm, 47 Tlnls, 61 SETLPORT, 65 tlnlwabe, 73 Tlnregchange; V35/V21: 44 Tlnlreg"},
    {1, 2,
     "V35/V23: 0 Base, 1 BaseStat, 3 Resetbs, 4 Resetbrq, 5 Resetcho, 6 Sa1, 11 Krmb, 18 BS, 19 "
     "BSTracerPort, 20 BSTracerData, 21 BSTracerCheckTRCONTR, 22 BSWABE, 26 BSUPGR, 30 BRQLWChange, 31 "
     "BRQ24LWChange, 33 Krmbchange, 35 KrmbSwitches, 40 Stat, 42 Tapro, 48 Tlnm, 52 TlnmRufnuChange, 56 "
     "Tlnmempty, 57 TlnsRufnuChange, 67 setdummy, 68 replacedummy, 69 replacedummynoname, 74 Tlns, 76 "
     "Tlnchange, 77 TlnOPChange, 79 TlnchaZiel, 80 TLNSCHANGE, 81 TLNSOPChange, 82 TLNSCHAZiel, 84 Vv, 87 "
     "Vvsa, 90 VvCosChange, 91 BSCosChange, 92 Vvlsa, 94 Vvl, 99 Vvlsakz, 101 Vvlsakzsa, 105 VvSakz, 110 "
     "VvSakzsa, 114 VVSAUPGR, 115 VVSAKZUPGR, 116 Sakzldee, 119 SalDee, 121 TlnDas, 122 TlnDasMsn, 123 "
     "TlnDee, 124 TlnDeeMsn, 127 Tln1Dee, 128 TlnlDee, 129 VlvDee, 130 VlVlDee, 131 VlVlSaDee, 132 VLVSADEE, "
     "133 VLVSAKZDEE, 134 VlvDeeCos, 135 MWI, 137 MWIKZ, 140 MSNLDEE, 144 MSNDEE, 147 MDC, 150 DSSUAusEin; "
     "V35/V22: 8 Sakz1, 13 Krmbwabe, 14 KrmbwabeExtend, 15 Krmblwabe, 16 KrmblwabeExtend, 25 BSChange, 28 "
     "LBS, 32 BRQTypeChan, 37 Krmbl, 38 KrmblExtend, 62 tlnwabe, 70 Tlnreg, 88 Vv1, 111 VvWABE; V34: 2 "
     "Pin.Zdv, 41 Sync, 43 Tlnlm, 47 Tlnls, 61 SETLPORT, 65 tlnlwabe, 73 Tlnregchange; V35/V21: 44 Tlnlreg"},
    {2, 0, "V36WP3/V21: 70 Tlnreg"},
    {2, 1, "V36WP3/V22: 70 Tlnreg"},
    {2, 2, "V36WP3/V24: 24 BSSLAVE, 29 LBSSLAVE; V36WP3/V22: 70 Tlnreg"},
    {2, 3,
     "V36WP3/V24: 0 Base, 1 BaseStat, 3 Resetbs, 4 Resetbrq, 5 Resetcho, 6 Sa1, 11 Krmb, 13 Krmbwabe, 14 "
     "KrmbwabeExtend, 16 KrmblwabeExtend, 18 BS, 19 BSTracerPort, 22 BSWABE, 24 BSSLAVE, 26 BSUPGR, 27 "
     "BSSWDeflt, 29 LBSSLAVE, 30 BRQLWChange, 31 BRQ24LWChange, 33 Krmbchange, 34 Krmb23Up24, 35 "
     "KrmbSwitches, 40 Stat, 42 Tapro, 48 Tlnm, 52 TlnmRufnuChange, 56 Tlnmempty, 57 TlnsRufnuChange, 67 "
     "setdummy, 68 replacedummy, 69 replacedummynoname, 70 Tlnreg, 74 Tlns, 76 Tlnchange, 77 TlnOPChange, 79 "
     "TlnchaZiel, 80 TLNSCHANGE, 81 TLNSOPChange, 82 TLNSCHAZiel, 84 Vv, 87 Vvsa, 90 VvCosChange, 91 "
     "BSCosChange, 92 Vvlsa, 94 Vvl, 99 Vvlsakz, 101 Vvlsakzsa, 105 VvSakz, 110 VvSakzsa, 114 VVSAUPGR, 115 "
     "VVSAKZUPGR, 116 Sakzldee, 119 SalDee, 121 TlnDas, 122 TlnDasMsn, 123 TlnDee, 124 TlnDeeMsn, 127 "
     "Tln1Dee, 128 TlnlDee, 129 VlvDee, 130 VlVlDee, 131 VlVlSaDee, 132 VLVSADEE, 133 VLVSAKZDEE, 134 "
     "VlvDeeCos, 135 MWI, 137 MWIKZ, 140 MSNLDEE, 144 MSNDEE, 147 MDC, 148 VvlExtend, 149 VvlsakzExtend, 150 "
     "DSSUAusEin, 151 LinkoraPrompt; V35/V22: 8 Sakz1, 15 Krmblwabe, 23 BSName, 25 BSChange, 28 LBS, 32 "
     "BRQTypeChan, 37 Krmbl, 38 KrmblExtend, 62 tlnwabe, 88 Vv1, 111 VvWABE; V34: 2 Pin.Zdv, 41 Sync, 43 "
     "Tlnlm, 47 Tlnls, 61 SETLPORT, 65 tlnlwabe, 73 Tlnregchange; V36wp3/V24: 20 BSTracerData, 21 "
     "BSTracerCheckTRCONTR; V35/V21: 44 Tlnlreg"},
    {3, 1, "V37/V22: 11 Krmb, 18 BS, 22 BSWABE, 84 Vv, 88 Vv1, 89 VvCOS, 105 VvSakz"},
    {3, 2, "V37/V23: 11 Krmb, 84 Vv, 89 VvCOS, 105 VvSakz; V37/V22: 88 Vv1"},
    {3, 3, "V37/V24: 11 Krmb, 84 Vv, 105 VvSakz; V36WP3/V24: 0 Base; V37/V22: 88 Vv1"},
    {4, 2,
     "UV10/V23: 11 Krmb, 50 tlnmErw, 70 tlnreg, 83 UpgrToXv10, 84 Vv, 88 Vv1, 89 VvCOS, 105 VvSakz, 123 "
     "TlnDee, 124 TlnDeeMsn, 127 Tln1Dee, 128 TlnlDee, 129 VlvDee, 134 VlvDeeCos, 150 DSSUAusEin"},
    {4, 3,
     "UV10/V24: 11 Krmb, 50 tlnmErw, 70 tlnreg, 83 UpgrToXv10, 84 Vv, 89 VvCOS, 105 VvSakz, 123 TlnDee, 124 "
     "TlnDeeMsn, 127 Tln1Dee, 128 TlnlDee, 129 VlvDee, 134 VlvDeeCos, 150 DSSUAusEin; V36WP3/V24: 0 Base; "
     "UV10/V23: 88 Vv1"},
    {5, 2,
     "UV20/V23: 11 Krmb, 50 tlnmErw, 70 tlnreg, 83 UpgrToXv10, 84 Vv, 88 Vv1, 89 VvCOS, 105 VvSakz, 123 "
     "TlnDee, 124 TlnDeeMsn, 127 Tln1Dee, 128 TlnlDee, 129 VlvDee, 134 VlvDeeCos, 150 DSSUAusEin"},
    {5, 3,
     "UV20/V24: 11 Krmb, 50 tlnmErw, 70 tlnreg, 83 UpgrToXv10, 84 Vv, 89 VvCOS, 105 VvSakz, 123 TlnDee, 124 "
     "TlnDeeMsn, 127 Tln1Dee, 128 TlnlDee, 129 VlvDee, 134 VlvDeeCos, 150 DSSUAusEin; V36WP3/V24: 0 Base; "
     "UV20/V23: 88 Vv1"},
};

// A linear search, so the sets need no order for this. kNewerOnly must still stay ascending for
// TemplateOfOlderNumber.
bool contains(const auto& set, int k) {
    for (int v : set)
        if (v == k) return true;
    return false;
}

// Is template k shipped in the folder of this (row, variant) pair of cordavo7?
bool hasExplicitEntry(int row, int variant, int k) {
    // Also guards the callers: after a true result both folder names are known to be non-null and
    // can be joined into a path.
    if (!kRowFolders[row] || !kVariantFolders[variant]) return false;
    // UV20 and UV30 have only the V30 folder. This test comes before the set tests, so no
    // numbering plan template is ever found in these two rows.
    if (row <= 6 && variant != 5) return false;
    // Example: template 7, Sa1NUN, in row 7 exists for variants 6 and 8 but not for 5 or 7. There
    // newerEntry finds it in no lower row either, and the default file answers.
    if (contains(kNumberingPlanSet, k)) return variant == 6 || variant == 8;
    // A late template asked for in row 7 gives false there and in each lower row, so it ends at
    // the default file; row 9 has its own.
    if (contains(kLateSetFromRow8, k)) return (variant == 7 || variant == 8) && row >= 8;
    if (k == kLateFromRow10) return (variant == 7 || variant == 8) && row >= 10;
    return true;
}

// cordavo3's own entries of its rows UV20..UV70 in the variants V30..V70_NUN.
bool hasOlderUvEntry(int row, int variant, int k) {
    // Rows below UV20 get their entries from kOlderCells alone. The templates unknown to this
    // catalogue are refused here because the callers loop over the newer numbers.
    if (row < 5 || contains(kNewerOnly, k)) return false;
    const bool numberingPlan = contains(kNumberingPlanSet, k);
    switch (variant) {
    case 5:
        // QMXInitDBVer5 starts with UV40. In UV20 and UV30 it stays empty here and then inherits
        // whatever the earlier rows hold.
        return !numberingPlan && (row >= 7 || k != TplQMXInitDBVer5);
    case 6:
        return row >= 7;
    case 7:
        // The V70 folders exist in this catalogue only for UV70. Earlier rows of variants 7 and 8
        // keep what they inherit from V34.
        return row == 10 && !numberingPlan;
    case 8:
        return row == 10;
    default:
        return false;
    }
}

QString ownEntry(const QString& folder, const QString& fileName) {
    // A catalogue name that carries its extension keeps it as spelled ("Pin.Zdv").
    const QString file =
        fileName.endsWith(QLatin1String(".zdv"), Qt::CaseInsensitive) ? fileName : fileName + ".zdv";
    // Example: folder "UV40/V30" and name "Krmb" give "UV40/V30/Deutsch/Krmb.zdv".
    return folder + "/Deutsch/" + file;
}

// One program's catalogue, German entries relative to STAPEL/, resolved: empty where the default answers.
class Catalogue {
public:
    // One flat block of empty strings, ordered by row, then variant, then template. Both At
    // methods must use the same formula, and neither checks its arguments.
    explicit Catalogue(int rows) : rows_(rows), entries_(size_t(rows) * kTemplateVariants * kTemplateCount) {}
    int Rows() const { return rows_; }
    QString& At(int row, int variant, int k) {
        return entries_[(size_t(row) * kTemplateVariants + size_t(variant)) * kTemplateCount + size_t(k)];
    }
    const QString& At(int row, int variant, int k) const {
        return entries_[(size_t(row) * kTemplateVariants + size_t(variant)) * kTemplateCount + size_t(k)];
    }
    // An entry still empty takes the one of the row below; row 0 keeps the default.
    void Inherit() {
        // Rows must be visited upwards: each row copies from one that is already complete, so an
        // entry can travel over several rows. Template 11 of variant 1, set in row 3 as "V37/V22",
        // reaches row 4 and from there row 5 and beyond. Run it only after all own entries are
        // set, since it fills just the empty ones.
        for (int row = 1; row < rows_; ++row)
            for (int variant = 0; variant < kTemplateVariants; ++variant)
                for (int k = 0; k < kTemplateCount; ++k)
                    if (At(row, variant, k).isEmpty()) At(row, variant, k) = At(row - 1, variant, k);
    }

private:
    int rows_;
    std::vector<QString> entries_;
};

// cordavo7's entry of a (row, variant) pair: its own where shipped, else the nearest row below that has one.
// Resolved on demand: a run asks for a few dozen entries of the thousands the table holds.
QString newerEntry(int row, int variant, int k) {
    // Example: row 13, variant 5, template 0 finds nothing in rows 13 and 12 and stops at row 11
    // with "UV80/V30/Deutsch/Base.zdv".
    for (int r = row; r >= 0; --r)
        if (hasExplicitEntry(r, variant, k))
            return ownEntry(QString(kRowFolders[r]) + "/" + kVariantFolders[variant], kTemplateNames[k]);
    // Reached when no row down to 0 has the template for this variant; fileOf turns the empty
    // result into the default path.
    return QString();
}

// The order of steps matters: cells first, then V34 spread over its variants, then the UV folders
// by rule, and inheritance last. Inheriting earlier would fill later rows before V34's entries had
// reached all variants.
Catalogue olderCatalogue() {
    Catalogue c(kOlderRows);
    for (const OlderCell& cell : kOlderCells) {
        // Traced for "V35/V22: 23 BSName": the folder is "V35/V22", older number 23 is also 23 in
        // the newer count, and the entry becomes "V35/V22/Deutsch/BSName.zdv".
        for (const QString& group : QString::fromLatin1(cell.entries).split(QLatin1String("; "))) {
            const qsizetype colon = group.indexOf(QLatin1String(": "));
            const QString folder = group.left(colon);
            for (const QString& item : group.mid(colon + 2).split(QLatin1String(", "))) {
                const qsizetype space = item.indexOf(u' ');
                // The table is indexed by the newer numbers although the text uses the older ones,
                // so that callers can use one numbering for both profiles. Older 99, Vvlsakz, is
                // stored at 103.
                const int k = TemplateOfOlderNumber(item.left(space).toInt());
                c.At(cell.row, cell.variant, k) = ownEntry(folder, item.mid(space + 1));
            }
        }
    }
    // Row V34's entries serve every variant of it.
    for (int variant = 1; variant < kTemplateVariants; ++variant)
        for (int k = 0; k < kTemplateCount; ++k)
            c.At(0, variant, k) = c.At(0, 0, k);
    // No cell above uses variants 5 and up, so this overwrites none of the packed entries.
    for (int row = 5; row < kOlderRows; ++row)
        for (int variant = 5; variant < kTemplateVariants; ++variant)
            for (int k = 0; k < kTemplateCount; ++k)
                if (hasOlderUvEntry(row, variant, k))
                    c.At(row, variant, k) = ownEntry(
                        QString(kOlderRowFolders[row]) + "/" + kVariantFolders[variant], kTemplateNames[k]);
    c.Inherit();
    return c;
}

// The table is built on the first call, and the language guarantees that threads arriving together
// wait for that one build. The reference stays valid until the program ends.
const Catalogue& olderCatalogueOnce() {
    static const Catalogue older = olderCatalogue();
    return older;
}

// Joined without a separator, so the program directory has to end with one.
QString stapelFolder() {
    return GetProgramDir() + "STAPEL/";
}

QString defaultPath(const QString& stapelDir, int language) {
    // The language folder is set in the part below STAPEL/, never by replacing text in the whole path, so a
    // program folder whose name holds "Deutsch" stays intact.
    return stapelDir + "V34/" + kLanguageFolders[language] + "/Default.zdv";
}

// The entry is kept in German and translated only here, so one catalogue serves both languages.
// The fallback already carries its language and is returned untouched.
QString fileOf(const QString& stapelDir, const QString& entry, int language, const QString& fallback) {
    if (entry.isEmpty()) return fallback;
    return stapelDir + (language == 1 ? EnglishTemplateEntry(entry) : entry);
}

} // namespace

QString TemplateFileName(int k) {
    return k >= 0 && k < kTemplateCount ? QString::fromLatin1(kTemplateNames[k]) : QString();
}

// Several codes can share a row: 1 and 2 give row 1, 4 and 5 give row 3. Code 9 gives row 7, UV40.
// A code outside 0 to 15 gives row 0.
int TemplateRow(int pbxVersionCode) {
    static constexpr int rows[16] = {0, 1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    return pbxVersionCode >= 0 && pbxVersionCode < 16 ? rows[pbxVersionCode] : 0;
}

// A version the profile has no row for goes to row 0, not to its last row: code 13 gives row 11,
// which the older build's eleven rows do not reach.
int TemplateRow(int pbxVersionCode, const BuildProfile& profile) {
    const int row = TemplateRow(pbxVersionCode);
    return row < TemplateRowCount(profile) ? row : 0;
}

int TemplateRowCount(const BuildProfile& profile) {
    return profile.IsOlderBuild() ? kOlderRows : kTemplateRows;
}

// These are the _NUN folders: V30_NUN for the older build, V70_NUN for the newer. In the older
// catalogue V30_NUN starts at row 7, the same row from which TemplateSet::File applies the forced
// variant.
int ForcedTemplateVariant(const BuildProfile& profile) {
    return profile.IsOlderBuild() ? 6 : 8;
}

// Subtracts the newer-only templates that lie before k. For 97, Vvl, these are 32, 40 and 42, so
// the older number is 94. A newer-only template has no older number and gives -1.
int OlderTemplateNumber(int k) {
    if (k < 0 || k >= kTemplateCount || contains(kNewerOnly, k)) return -1;
    int gaps = 0;
    for (int missing : kNewerOnly)
        gaps += missing < k ? 1 : 0;
    return k - gaps;
}

// The inverse of OlderTemplateNumber. The list must be ascending because k grows during the loop
// and each later gap is compared with the shifted value: 94 becomes 95, 96 and 97, and 98 is then
// beyond it, leaving 97.
int TemplateOfOlderNumber(int olderNumber) {
    if (olderNumber < 0 || olderNumber >= kTemplateCount - int(kNewerOnly.size())) return -1;
    int k = olderNumber;
    for (int missing : kNewerOnly)
        if (missing <= k) ++k;
    return k;
}

bool InTemplateCatalogue(const BuildProfile& profile, int k) {
    if (k < 0 || k >= kTemplateCount) return false;
    return !profile.IsOlderBuild() || !contains(kNewerOnly, k);
}

// An empty result has two meanings, arguments outside the catalogue and a template that only the
// default file answers. TemplateSet treats both alike.
QString TemplateCatalogueEntry(const BuildProfile& profile, int row, int variant, int k) {
    if (row < 0 || row >= TemplateRowCount(profile) || variant < 0 || variant >= kTemplateVariants ||
        !InTemplateCatalogue(profile, k))
        return QString();
    return profile.IsOlderBuild() ? olderCatalogueOnce().At(row, variant, k) : newerEntry(row, variant, k);
}

// The files are named when first asked for: a delta reads a few of the 175 templates, a first generation
// each one many times. Copies of a set share the names, whichever thread asks.
struct TemplateSet::Paths {
    // Only a pointer is kept and it is read again at each first request, so the profile must
    // outlive the set and all its copies.
    const BuildProfile* profile = nullptr;
    int row = 0;
    int variant = -1; // the set's own variant, -1 for one no catalogue holds
    int forced = 0;   // the variant of the overlapping numbering plan
    int language = 0;
    QString stapelDir;
    QString defaultFile;
    struct Entry {
        // A once_flag cannot be copied, which is why the sets share one Paths through a pointer
        // instead of each holding its own.
        std::once_flag once;
        QString file;
    };
    // Two tables are needed because virtual numbering is chosen per call: one set can be asked for
    // the same template both ways, and a single slot would keep whichever answer came first.
    std::array<Entry, kTemplateCount> own;              // the set's own variant
    std::array<Entry, kTemplateCount> virtualNumbering; // variant 8 from row 7 on, else the own
};

TemplateSet::TemplateSet() : TemplateSet(0, 0, 0) {}

TemplateSet::TemplateSet(int pbxVersionCode, int cordlessVersion, int amoLanguage)
    : TemplateSet(GetProgramProfile(), pbxVersionCode, cordlessVersion, amoLanguage) {}

TemplateSet::TemplateSet(const BuildProfile& profile, int pbxVersionCode, int cordlessVersion,
                         int amoLanguage)
    : profile_(&profile), row_(TemplateRow(pbxVersionCode, profile)),
      variant_(cordlessVersion == 4 ? 2 : cordlessVersion), // "V2.3" shares the standard variant
      language_(amoLanguage) {
    // The program folder and the default path are fixed at this point; later requests build on
    // these stored strings.
    auto paths = std::make_shared<Paths>();
    paths->profile = &profile;
    paths->row = row_;
    // Values no node holds select the default templates instead of reading outside the table.
    paths->language = language_ == 1 ? 1 : 0;
    // With -1 the catalogue lookup fails its range check, so every template of the set's own
    // variant resolves to the default file.
    paths->variant = variant_ >= 0 && variant_ < kTemplateVariants ? variant_ : -1;
    paths->forced = ForcedTemplateVariant(profile);
    paths->stapelDir = stapelFolder();
    paths->defaultFile = defaultPath(paths->stapelDir, paths->language);
    paths_ = std::move(paths);
}

// The method is const yet fills the shared table through the pointer, so the first request by any
// copy serves them all.
QString TemplateSet::File(int k, bool virtualNumbering) const {
    if (k < 0 || k >= kTemplateCount) return paths_->defaultFile;
    Paths& p = *paths_;
    // A node with the overlapping numbering plan takes the program's _NUN templates from UV40 on.
    const bool forced = virtualNumbering && p.row >= 7;
    Paths::Entry& entry = forced ? p.virtualNumbering[size_t(k)] : p.own[size_t(k)];
    // Threads asking for the same template wait for one of them to build the name, and each sees
    // the finished string afterwards. If building it throws, the flag stays unset and the next
    // call tries again. Newer profile, row 7, template 0 with virtual numbering gives
    // "UV40/V70_NUN/Deutsch/Base.zdv" for German.
    std::call_once(entry.once, [&] {
        entry.file =
            fileOf(p.stapelDir, TemplateCatalogueEntry(*p.profile, p.row, forced ? p.forced : p.variant, k),
                   p.language, p.defaultFile);
    });
    return entry.file;
}

QString TemplateSet::DefaultFile() const {
    return paths_->defaultFile;
}

// Asks about the newer catalogue only, and about the row's own folder without inheritance. Row 12
// is therefore false for every template, although TemplateCatalogueEntry still finds files for it
// in UV80.
bool HasTemplateFile(int row, int variant, int k) {
    if (row < 0 || row >= kTemplateRows || variant < 0 || variant >= kTemplateVariants) return false;
    return k >= 0 && k < kTemplateCount && hasExplicitEntry(row, variant, k);
}

// A row without a folder holds a null pointer, which fromLatin1 turns into a null string, the same
// answer as for a row outside the table.
QString TemplateRowFolder(int row) {
    return row >= 0 && row < kTemplateRows ? QString::fromLatin1(kRowFolders[row]) : QString();
}

QString TemplateVariantFolder(int variant) {
    return variant >= 0 && variant < kTemplateVariants ? QString::fromLatin1(kVariantFolders[variant])
                                                       : QString();
}

QString TemplateLanguageFolder(int language) {
    return language == 0 || language == 1 ? QString::fromLatin1(kLanguageFolders[language]) : QString();
}

QString DefaultTemplatePath(int amoLanguage) {
    return defaultPath(stapelFolder(), amoLanguage == 1 ? 1 : 0);
}

// Expects an entry relative to STAPEL/, where the first "Deutsch" is the language folder. Only
// that one is replaced, and an entry without it comes back unchanged.
QString EnglishTemplateEntry(const QString& germanEntry) {
    QString english = germanEntry;
    const qsizetype at = english.indexOf(QLatin1String("Deutsch"));
    if (at >= 0) english.replace(at, 7, QLatin1String("Englisch"));
    return english;
}

std::vector<ShippedTemplate> ShippedTemplateFiles() {
    QMap<QString, ShippedTemplate> files;
    const auto add = [&files](const QString& entry, int k) {
        // The first template number seen for a path is kept. The repeats that inheritance produces
        // are dropped here.
        if (entry.isEmpty() || files.contains(entry)) return;
        // The folder below the row names the source; files outside the variant folders are the older
        // generation's.
        QString source = QStringLiteral("V30");
        // The second path part decides: "UV40/V70_NUN/Deutsch/Base.zdv" gives V70_NUN, while
        // "V34/Deutsch/Base.zdv" gives "Deutsch", matches no variant and keeps V30.
        for (int variant = 5; variant < kTemplateVariants; ++variant)
            if (entry.section(u'/', 1, 1) == QLatin1String(kVariantFolders[variant]))
                source = kVariantFolders[variant];
        files.insert(entry, ShippedTemplate{entry, k, source});
    };
    // The newer catalogue goes first, so its template number and source stand for a path that both
    // catalogues name.
    const BuildProfile& newer = BuildProfile::NewerBuild();
    for (int row = 0; row < kTemplateRows; ++row)
        for (int variant = 5; variant < kTemplateVariants; ++variant)
            for (int k = 0; k < kTemplateCount; ++k)
                if (hasExplicitEntry(row, variant, k)) add(TemplateCatalogueEntry(newer, row, variant, k), k);
    const BuildProfile& older = BuildProfile::OlderBuild();
    // Inherited entries are passed in too, as the older table no longer tells them from own ones.
    // V34's files also arrive this way, because row 0 was copied to each variant.
    for (int row = 0; row < kOlderRows; ++row)
        for (int variant : {5, 7, ForcedTemplateVariant(older)})
            for (int k = 0; k < kTemplateCount; ++k)
                add(TemplateCatalogueEntry(older, row, variant, k), k);
    // The map is ordered by its key, so the list comes out sorted by path and does not depend on
    // the order of the loops above.
    std::vector<ShippedTemplate> list;
    for (const ShippedTemplate& t : std::as_const(files))
        list.push_back(t);
    return list;
}

} // namespace cordavo
