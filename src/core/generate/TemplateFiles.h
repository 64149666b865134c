#pragma once
#include <QString>

#include <memory>
#include <vector>

namespace cordavo {

struct BuildProfile;

// The template catalogue: a template number (0..174) and a node's template set give the path of one template
// file under STAPEL/ of the program folder, by PBX version row, cordless variant and command language.
// Each program has a catalogue of its own (BuildProfile): cordavo7 has 175 templates in 14 rows, cordavo3
// 170 in 11 rows, with rows and folders of its own. The code names a template by its cordavo7 number (the
// enum below); cordavo3 lacks five of them and numbers the others without the gaps (OlderTemplateNumber).

inline constexpr int kTemplateCount = 175;
inline constexpr int kTemplateRows = 14;
inline constexpr int kTemplateVariants = 9;

// Template numbers, named after their files.
enum TemplateNumber : int {
    TplBase = 0,
    TplBaseStat,
    TplPin,
    TplResetbs,
    TplResetbrq,
    TplResetcho,
    TplSa1,
    TplSa1NUN,
    TplSakz1,
    TplSakz1NUN,
    TplSakz1NUNWabe,
    TplKrmb,
    TplKrmbQMXDBV3,
    TplKrmbWabe,
    TplKrmbwabeExtend,
    TplKrmblwabe,
    TplKrmblwabeExtend,
    TplKrmblwabeExtendNUN,
    TplBS,
    TplBSTracerPort,
    TplBSTracerData,
    TplBSTracerCheckTRCONTR,
    TplBSWABE,
    TplBSName,
    TplBSSLAVE,
    TplBSChange,
    TplBSUPGR,
    TplBSSWDeflt,
    TplLBS,
    TplLBSSLAVE,
    TplBRQLWChange,
    TplBRQ24LWChange,
    TplBRQULWChange,
    TplBRQTypeChan,
    TplKrmbchange,
    TplKrmb23Up24,
    TplKrmbSwitches,
    TplKrmbSwitchesQMXDBV3,
    TplKrmbl,
    TplKrmblExtend,
    TplKrmblExtend2,
    TplKrmblExtendNull,
    TplKrmblExtendNull2,
    TplStat,
    TplSync,
    TplTapro,
    TplTlnlm,
    TplTlnlreg,
    TplTlnlregNUN,
    TplTlnlregNUNWabe,
    TplTlnls,
    TplTlnm,
    TplTlnmQMXDBV3,
    TpltlnmErw,
    TpltlnmErwQMXDBV3,
    TplTlnmRufnuChange,
    TplTlnmRuChaNUNAddWabe,
    TplTlnmRuChaNUN,
    TplTlnmRuChaNUNDelWabe,
    TplTlnmempty,
    TplTlnsRufnuChange,
    TplTlnsRuChaNUNAddWabe,
    TplTlnsRuChaNUN,
    TplTlnsRuChaNUNDelWabe,
    TplSETLPORT,
    Tpltlnwabe,
    TpltlnwabeNUN,
    TpltlnwabeNUNWabe,
    Tpltlnlwabe,
    TpltlnlwabeNUN,
    Tplsetdummy,
    Tplreplacedummy,
    Tplreplacedummynoname,
    Tpltlnreg,
    TpltlnregNUN,
    TpltlnregNUNWabe,
    TplTlnregchange,
    TplTlns,
    TplTlnsQMXDBV3,
    TplTlnchange,
    TplTlnOPChange,
    TplTlnOPChangeQMXDBV3,
    TplTlnchaZiel,
    TplTLNSCHANGE,
    TplTLNSOPChange,
    TplTLNSCHAZiel,
    TplUpgrToXv10,
    TplVv,
    TplVvNUN,
    TplVvNUNWabe,
    TplVvsa,
    TplVv1,
    TplVvCOS,
    TplVvCosChange,
    TplBSCosChange,
    TplVvlsa,
    TplVvlsaNUN,
    TplVvl,
    TplVvl2,
    TplVvlNUNFirst,
    TplVvlNUNFirstPilot,
    TplVvlNUNWabe,
    TplVvlNUNGac,
    TplVvlsakz,
    TplVvlsakz2,
    TplVvlsakzNUNFirst,
    TplVvlsakzsa,
    TplVvlsakzsaNUN,
    TplVvlsakzsaNUNWabe,
    TplVvlsakzNUNMWI,
    TplVvSakz,
    TplVvSakzNUN,
    TplVvSakzNUNWabe,
    TplVvSakzNUNSA,
    TplVvSakzNUNSAWabe,
    TplVvSakzsa,
    TplVvWABE,
    TplVvWABENUN,
    TplVvWABENUNWabe,
    TplVVSAUPGR,
    TplVVSAKZUPGR,
    TplSakzldee,
    TplSakzldeeNUN,
    TplSakzldeeNUNWabe,
    TplSalDee,
    TplSalDeeNUN,
    TplTlnDas,
    TplTlnDasMsn,
    TplTlnDee,
    TplTlnDeeMsn,
    TplTlnDeeMsnNUN,
    TplTlnDeeMsnNUNFirst,
    TplTln1Dee,
    TplTlnlDee,
    TplVlvDee,
    TplVlVlDee,
    TplVlVlSaDee,
    TplVLVSADEE,
    TplVLVSAKZDEE,
    TplVlvDeeCos,
    TplMWI,
    TplMWINUN,
    TplMWIKZ,
    TplMWIKZNUN,
    TplMWIKZNUNWabe,
    TplMSNLDEE,
    TplMSNLDEENUNFIRST,
    TplMSNLDEENUNWABE,
    TplMSNLDEENUN,
    TplMSNDEE,
    TplMSNDEENUNWabe,
    TplMSNDEENUN,
    TplMDC,
    TplVvlExtend,
    TplVvlsakzExtend,
    TplDSSUAusEin,
    TplLinkoraPrompt,
    TplGACMain,
    TplNewBSWabe,
    TplNewBSWabeNUN,
    TplNewBSWabeNUNWabe,
    TplQMXInit,
    TplQMXInitDBVer3,
    TplQMXInitDBVer4,
    TplQMXInitDBVer5,
    TplRegisterSubscriber,
    TplRegisterSubscriberResult,
    TplChaDimsu,
    TplTroubleReport,
    TplTR_GlobalConfig,
    TplTR_StatusRequest,
    TplTR_StopFilter,
    TplTR_TraceFilter,
    TplBSSC,
    TplBRQTracerPort
};

// The file name (without ".zdv") of template k, spelled as shipped; empty outside 0..174.
QString TemplateFileName(int k);

// The PBX version row of a PEXON_VERS code: 0..15 as listed, anything else 0.
int TemplateRow(int pbxVersionCode);
// The same in a program's catalogue: cordavo3 has rows for the codes 1..12 only.
int TemplateRow(int pbxVersionCode, const BuildProfile& profile);
int TemplateRowCount(const BuildProfile& profile);
// The variant a lookup takes with virtual numbering from row 7 (UV40) on: V70_NUN, in cordavo3 V30_NUN.
int ForcedTemplateVariant(const BuildProfile& profile);

// cordavo3's number of template k (-1 for the five it lacks), and the template of a cordavo3 number (-1
// outside 0..169).
int OlderTemplateNumber(int k);
int TemplateOfOlderNumber(int olderNumber);
// Does the program's catalogue have template k?
bool InTemplateCatalogue(const BuildProfile& profile, int k);
// The catalogue's entry for template k in (row, variant), German, relative to STAPEL/ and spelled as the
// catalogue stores it, after the inheritance from the rows below; empty where the default answers.
QString TemplateCatalogueEntry(const BuildProfile& profile, int row, int variant, int k);

// The template set of one node: the shipped folder its templates come from, by PBX version row, cordless
// variant and command language, resolved against the program folder when the set is made. Each generator
// holds its own set (TGenerateParam::Templates), so generations of nodes of different versions in one process
// never read each other's templates. Copies are cheap and share the resolved paths.
class TemplateSet {
public:
    // The set of no node: every template is the German default.
    TemplateSet();
    // Callers pass PEXON_VERS, QMX_VERS and AMO_LANG of the node's GLOBAL.DB; the catalogue is the running
    // program's.
    TemplateSet(int pbxVersionCode, int cordlessVersion, int amoLanguage);
    TemplateSet(const BuildProfile& profile, int pbxVersionCode, int cordlessVersion, int amoLanguage);

    // The path of template k. With virtual numbering a row of 7 or higher takes the forced variant. The file
    // may not exist; whoever opens it reports that (its capitals may differ from the disk's: it is opened
    // without regard to case). A k outside 0..174 or one the catalogue lacks gives the default template of
    // the language.
    QString File(int k, bool virtualNumbering) const;
    // The file every template without one of its own resolves to (no command in it).
    QString DefaultFile() const;
    int Row() const { return row_; }
    int Variant() const { return variant_; }
    int Language() const { return language_; }
    const BuildProfile& Profile() const { return *profile_; }

private:
    struct Paths;
    const BuildProfile* profile_;
    int row_ = 0;
    int variant_ = 0;
    int language_ = 0;
    std::shared_ptr<Paths> paths_; // named on first use (see File)
};

// The layout of cordavo7's catalogue: whether the folder of a (row, variant) pair holds template k, and the
// folder names (empty for rows and variants without a folder of their own).
bool HasTemplateFile(int row, int variant, int k);
QString TemplateRowFolder(int row);
QString TemplateVariantFolder(int variant);
QString TemplateLanguageFolder(int language);

// The path every cell without a file of its own holds: STAPEL/V34/Deutsch (or Englisch)/Default.zdv.
QString DefaultTemplatePath(int amoLanguage);
// The English form of a German entry: its first "Deutsch" becomes "Englisch".
QString EnglishTemplateEntry(const QString& germanEntry);

// A file of the shipped set: where it lies (German, relative to STAPEL/), the template it holds and the
// template source its lines come from (a variant folder's own, else the older generation's V30).
struct ShippedTemplate {
    QString entry;
    int k = 0;
    QString sourceVariant;
};
// Every file that either program's catalogue points at for the cordless codes they generate (5 and 7, and
// the variants virtual numbering forces), and every own file of cordavo7's rows UV20..UV80; in entry order.
std::vector<ShippedTemplate> ShippedTemplateFiles();

} // namespace cordavo
