#include "core/generate/TemplateFiles.h"

#include "core/base/WorkingDir.h"

#include <array>

namespace cordavo {

namespace {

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
constexpr int kLateFromRow10 = 32;

const char* const kRowFolders[kTemplateRows] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                                "UV20",  "UV30",  "UV40",  "UV50",  "UV60",
                                                "UV70",  "UV80",  nullptr, nullptr};
const char* const kVariantFolders[kTemplateVariants] = {nullptr, nullptr,   nullptr, nullptr,  nullptr,
                                                        "V30",   "V30_NUN", "V70",   "V70_NUN"};
const char* const kLanguageFolders[2] = {"Deutsch", "Englisch"};

bool contains(const auto& set, int k) {
    for (int v : set)
        if (v == k) return true;
    return false;
}

// Is template k shipped in the folder of this (row, variant) pair?
bool hasExplicitEntry(int row, int variant, int k) {
    if (!kRowFolders[row] || !kVariantFolders[variant]) return false;
    if (row <= 6 && variant != 5) return false;
    if (contains(kNumberingPlanSet, k)) return variant == 6 || variant == 8;
    if (contains(kLateSetFromRow8, k)) return (variant == 7 || variant == 8) && row >= 8;
    if (k == kLateFromRow10) return (variant == 7 || variant == 8) && row >= 10;
    return true;
}

QString stapelFolder() {
    return GetProgramDir() + "STAPEL/";
}

QString defaultPath(const QString& stapelDir, int language) {
    // The language folder is set as a path component, never by replacing text in the whole path, so a program
    // folder whose name holds "Deutsch" stays intact.
    return stapelDir + "V34/" + kLanguageFolders[language] + "/Default.zdv";
}

// A (row, variant) pair without a file of its own for template k takes that of the row below, and row 0 the
// default.
QString resolve(const QString& stapelDir, int row, int variant, int language, int k,
                const QString& fallback) {
    for (int r = row; r >= 0; --r)
        if (hasExplicitEntry(r, variant, k))
            return stapelDir + kRowFolders[r] + "/" + kVariantFolders[variant] + "/" +
                   kLanguageFolders[language] + "/" + kTemplateNames[k] + ".zdv";
    return fallback;
}

} // namespace

QString TemplateFileName(int k) {
    return k >= 0 && k < kTemplateCount ? QString::fromLatin1(kTemplateNames[k]) : QString();
}

int TemplateRow(int pbxVersionCode) {
    static constexpr int rows[16] = {0, 1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    return pbxVersionCode >= 0 && pbxVersionCode < 16 ? rows[pbxVersionCode] : 0;
}

struct TemplateSet::Paths {
    QString defaultFile;
    std::array<QString, kTemplateCount> own;              // the set's own variant
    std::array<QString, kTemplateCount> virtualNumbering; // variant 8 from row 7 on, else the own
};

TemplateSet::TemplateSet() : TemplateSet(0, 0, 0) {}

TemplateSet::TemplateSet(int pbxVersionCode, int cordlessVersion, int amoLanguage)
    : row_(TemplateRow(pbxVersionCode)),
      variant_(cordlessVersion == 4 ? 2 : cordlessVersion), // "V2.3" shares the standard variant
      language_(amoLanguage) {
    // Values no node holds select the default templates instead of reading outside the table.
    const int language = language_ == 1 ? 1 : 0;
    const int variant = variant_ >= 0 && variant_ < kTemplateVariants ? variant_ : 0;
    const QString stapelDir = stapelFolder();
    auto paths = std::make_shared<Paths>();
    paths->defaultFile = defaultPath(stapelDir, language);
    for (int k = 0; k < kTemplateCount; ++k) {
        paths->own[k] = resolve(stapelDir, row_, variant, language, k, paths->defaultFile);
        // A node with the overlapping numbering plan always takes the newest _NUN templates.
        paths->virtualNumbering[k] =
            row_ >= 7 ? resolve(stapelDir, row_, 8, language, k, paths->defaultFile) : paths->own[k];
    }
    paths_ = std::move(paths);
}

QString TemplateSet::File(int k, bool virtualNumbering) const {
    if (k < 0 || k >= kTemplateCount) return paths_->defaultFile;
    return virtualNumbering ? paths_->virtualNumbering[k] : paths_->own[k];
}

QString TemplateSet::DefaultFile() const {
    return paths_->defaultFile;
}

bool HasTemplateFile(int row, int variant, int k) {
    if (row < 0 || row >= kTemplateRows || variant < 0 || variant >= kTemplateVariants) return false;
    return k >= 0 && k < kTemplateCount && hasExplicitEntry(row, variant, k);
}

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

} // namespace cordavo
