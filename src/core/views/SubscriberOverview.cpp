/*
 * Reads the subscribers of a node's database as text and presents them as a grid, a printout, a
 * list file and a spreadsheet. ReadGlobal settles first whether the extended columns exist and how
 * long the Pexon PIN is, and the column list, sort entries and layouts follow from that. The rows
 * are kept once, with a second list of indexes for the grid, which leaves the dummies out; the
 * printout of a selection goes through the indexes, the full printout and the list file through
 * all rows. ReadBoards must have run before the grid can tell the kinds of data port apart.
 */
#include "core/views/SubscriberOverview.h"

#include "core/base/Translation.h"
#include "core/views/ListFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace cordavo {

// Names a grid column independently of its position. What is shown, and in which order, is decided
// by makeColumns; Captions, Widths and cell each switch over these values, so a new one needs a
// case in Captions and cell, and in Widths unless the default width fits.
enum class SubscriberOverview::Col {
    RunNo,
    Rufnummer,
    Visitor,
    Home,
    Krmb,
    Port,
    Master,
    Name,
    QmxPin,
    PexonPin,
    StaticPin,
    RegType,
    AuthClass,
    Handset,
    Dps,
    Cos1,
    Cos2,
    Lcoss1,
    Lcoss2,
    Lcosd1,
    Lcosd2,
    Secret,
    Rngi,
    Rngz1,
    Rngz2,
    Wabe,
    Vbz,
    Dereg,
    RegCnt,
    Config,
    Dual,
    Eco,
    Enhanced,
    DevName,
    Ipui
};

namespace {

using F = UserField;
using Col = SubscriberOverview::Col;

constexpr int kRowsPerPage = 35;
constexpr int kFirstRowLine = 16;
// Cuts the name in the printout only; grid and list file show it in full.
constexpr int kNameChars = 22;

// Field names of the query, in UserField order.
constexpr const char* kFieldNames[] = {"Rufnummer",
                                       "PP_LOC",
                                       "KRMB",
                                       "Port",
                                       "Master",
                                       "Name",
                                       "QMX_PIN",
                                       "Pexon_PIN",
                                       "PP_ANMELDE_PIN",
                                       "PP_AC_UAK_SELECT",
                                       "PP_AuthorityClass",
                                       "Handset",
                                       "User_MDC_Config",
                                       "BRQ_CAP",
                                       "COS1",
                                       "COS2",
                                       "LCOSS1",
                                       "LCOSS2",
                                       "LCOSD1",
                                       "LCOSD2",
                                       "SECR_PHONE",
                                       "RNGI",
                                       "RNGZ1",
                                       "RNGZ2",
                                       "WABE",
                                       "VBZ",
                                       "DEREGFLAG",
                                       "REGCNT",
                                       "PT_CAP",
                                       "Eco_PPSC",
                                       "Enhanced_PPSC",
                                       "PP_DEV_NAME",
                                       "IPUI_N",
                                       "Dummy"};
// This catches a missing or extra name, but not two names swapped. readUsers stores the query's
// columns by position, so the order has to be kept by hand.
static_assert(std::size(kFieldNames) == size_t(UserField::Count));

// Shared by the board and the subscriber queries: rows whose Status is 16384 or higher are left
// out, while a NULL in it counts as live.
constexpr const char* kLive = "(Status IS NULL OR Status < 16384)";

// One sort choice: the caption for the user and the field list that goes into ORDER BY. translate
// is false for captions that are the same in both languages.
struct SortDef {
    const char* caption;
    bool translate;
    const char* orderBy;
};
// The position in this table is the entry number that ReadSorted takes, so moving a line changes
// what a given number sorts by.
constexpr SortDef kSortTable[] = {
    {TrNoop("Rufnummer"), true, "Rufnummer"},
    {"KRMB/Port", false, "KRMB, Port"},
    {"Cordless PIN", false, "QMX_PIN"},
    {"Pexon PIN", false, "Pexon_PIN"},
    {TrNoop("Statische Cordless PIN"), true, "PP_ANMELDE_PIN"},
    {"Auth. Class", false, "PP_AuthorityClass"},
    {TrNoop("Angemeldet"), true, "DeregFlag"},
    {TrNoop("Reg.Counter"), true, "REGCNT, Rufnummer"},
};
// Takes the place of index 6 when the extended columns exist; see SortEntries.
constexpr SortDef kExtendedSixth = {TrNoop("Konfiguration"), true, "User_MDC_Config"};

struct ColumnDef {
    Col col;
    const char* caption; // German; translated
    int width;
};

QString Yes() {
    return Translate("ja");
}
QString No() {
    return Translate("nein");
}
QString YesNo(bool yes) {
    return yes ? Yes() : No();
}

// Fills with zeros and never shortens: "1234" at width 8 becomes "00001234", an empty text becomes
// eight zeros, and a text of nine characters stays as it is.
QString PadLeft(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), u'0') + text;
}

QString HandsetText(const OverviewSubscriber& r, bool extended, const QString& data) {
    // A data configuration outranks the handset type, but only with the extended columns;
    // configuration 0 goes on to the type below.
    if (extended && r.Int(F::User_MDC_Config) > 0) return data;
    switch (r.Int(F::Handset)) {
    case 0:
        return QStringLiteral("SMT");
    case 1:
        return QStringLiteral("KMT");
    case 2:
        return QStringLiteral("GAP");
    default:
        return QString();
    }
}

// True for an odd capability from 1 to 255: 3 gives true, 2 and 257 give false. A text that is no
// number converts to 0 and so gives false as well.
bool DualMode(const OverviewSubscriber& r) {
    const QString& cap = r[F::PT_CAP];
    if (cap.isEmpty()) return false;
    const int n = cap.toInt();
    return n >= 1 && n <= 255 && n % 2 == 1;
}

// The RNGI text: the stored value from PBX version 6 on, else yes for "0".
QString RngiText(const OverviewSubscriber& r, int pexonVersion, const QString& yes, const QString& no) {
    // From version 6 on the stored text is shown as it is, so yes and no are not used at all then.
    if (pexonVersion >= 6) return r[F::RNGI];
    return r[F::RNGI] == u"0" ? yes : no;
}

// DEREGFLAG in the printout and the list file: other values than 0, 1 and blank have no text.
QString DeregText(const OverviewSubscriber& r, const QString& yes, const QString& no) {
    // The flag counts the other way round than the column: "0" means registered and gives yes. The
    // grid has its own rule and shows "?" for unknown values too.
    const QString& d = r[F::DEREGFLAG];
    if (d == u"0") return yes;
    if (d == u"1") return no;
    return d.isEmpty() ? QStringLiteral("?") : QString();
}

QString EcoPrintText(const OverviewSubscriber& r) {
    switch (r.Int(F::Eco_PPSC)) {
    case 0:
        return QStringLiteral("Off");
    case 1:
        return QStringLiteral("Eco On");
    case 2:
        return QStringLiteral("Adap. On");
    case 4:
        return QStringLiteral("Not succ.");
    default:
        return QString();
    }
}

// The caller says what an unknown value looks like: the grid passes a blank, the printout and the
// list file pass an empty text.
QString EnhancedText(const OverviewSubscriber& r, const QString& other) {
    switch (r.Int(F::Enhanced_PPSC)) {
    case 0:
        return QStringLiteral("Off");
    case 1:
        return QStringLiteral("On");
    default:
        return other;
    }
}

// The full wording, for the grid and the list file. The grid replaces the text of value 2 by the
// more exact one of dataPortText.
QString ConfigListText(const OverviewSubscriber& r) {
    switch (r.Int(F::User_MDC_Config)) {
    case 0:
        return QStringLiteral("Static Voice");
    case 1:
        return QStringLiteral("Static Data im Voice Band");
    case 2:
        return QStringLiteral("Static Transparent Data");
    case 3:
        return QStringLiteral("Dynamic Service Recognition");
    default:
        return QString();
    }
}

// The same four values in shorter words for the printout, where the next column begins nine units
// further on.
QString ConfigPrintText(const OverviewSubscriber& r) {
    switch (r.Int(F::User_MDC_Config)) {
    case 0:
        return QStringLiteral("Static Voice");
    case 1:
        return QStringLiteral("Static Dat./Voice Bd.");
    case 2:
        return QStringLiteral("Static Transp. Dat.");
    case 3:
        return QStringLiteral("Dynamic Serv. Recogn.");
    default:
        return QString();
    }
}

// Port 12 is shown as "12-M" when Master is 1 and as "12-S" for every other value.
QString PortText(const OverviewSubscriber& r) {
    return r[F::Port] + (r.Int(F::Master) == 1 ? QStringLiteral("-M") : QStringLiteral("-S"));
}

// Empty classes keep their place between the slashes, so the six positions can be told apart:
// "1/2//4/5/6" has no LCOSS1.
QString CosText(const OverviewSubscriber& r) {
    return QStringList{r[F::COS1], r[F::COS2], r[F::LCOSS1], r[F::LCOSS2], r[F::LCOSD1], r[F::LCOSD2]}.join(
        u'/');
}

// A stored value as the record set reads it as text.
QString StoredText(const Field::StoredView& v) {
    // Everything is turned into text here, and the rest of the code compares and converts these
    // texts.
    switch (v.kind) {
    case Field::StoredView::Whole:
        return QString::number(v.bits);
    case Field::StoredView::Floating: {
        double d;
        // bits carries the pattern of the double, not its value. Copying the bytes gets it back; a
        // cast would convert the whole number instead.
        std::memcpy(&d, &v.bits, sizeof d);
        // QString::number gives six significant digits by default, so 1234567 held as a floating
        // value reads "1.23457e+06".
        return QString::number(d);
    }
    case Field::StoredView::Text:
    case Field::StoredView::Bytes:
        // The length is passed along, so the bytes need no terminating zero.
        return QString::fromUtf8(v.bytes, qsizetype(v.length));
    default:
        // Any other kind reads as an empty text, so it can no longer be told from a stored empty
        // text.
        return QString();
    }
}

// --- The printout's columns ---

enum class PrintValue {
    Rufnr,
    Name,
    Krmb,
    Port,
    QmxPin,
    PexonPin,
    StaticPin,
    Handset,
    Dps,
    Cos,
    Secret,
    Rngi,
    Wabe,
    Vbz,
    Dereg,
    RegCnt,
    Config,
    Dual,
    Eco,
    Enhanced
};

// A column of the printout. The caption may take two lines, and captionX and valueX differ where a
// short value is to stand further in under its caption, as WABE does with 79 and 81. Values are
// not clipped to the column, so the distance to the next one has to be wide enough.
struct PrintColumn {
    const char* caption1;
    bool translate1;
    const char* caption2; // nullptr: none
    bool translate2;
    double captionX;
    double valueX;
    PrintValue value;
};

// The columns of the printout; x by the extended columns.
std::vector<PrintColumn> PrintColumns(bool olderBuild, bool extended) {
    std::vector<PrintColumn> c;
    // The DPS column, printed only with the extended columns, pushes all that follows it by 6
    // units: with it the classes of service move from 58 to 64, as DPS stands at 60.
    const double e = extended ? 6 : 0;
    if (!olderBuild) {
        c = {{TrNoop("Rufnr"), true, nullptr, false, 1, 1, PrintValue::Rufnr},
             {TrNoop("Name"), true, nullptr, false, 7, 7, PrintValue::Name},
             {TrNoop("BRQ"), true, nullptr, false, 26, 26, PrintValue::Krmb},
             {TrNoop("Port"), true, nullptr, false, 30, 30, PrintValue::Port},
             {TrNoop("QMX-PIN"), true, nullptr, false, 35, 35, PrintValue::QmxPin},
             {TrNoop("PEX-PIN"), true, nullptr, false, 42, 42, PrintValue::PexonPin},
             {TrNoop("ST-PIN/"), true, TrNoop("Reg.Ty."), true, 48, 48, PrintValue::StaticPin},
             {TrNoop("Mobilteil"), true, nullptr, false, 54, 54, PrintValue::Handset}};
        if (extended) c.push_back({TrNoop("DPS"), true, nullptr, false, 60, 60, PrintValue::Dps});
        c.insert(c.end(), {{TrNoop("COS1/2/S1/"), true, "S2/D1/D2", false, 58 + e, 58 + e, PrintValue::Cos},
                           {TrNoop("geh."), true, TrNoop("Rufnr"), true, 68 + e, 68 + e, PrintValue::Secret},
                           {TrNoop("RNGI/"), true, "RNGZ1/2", false, 73 + e, 73 + e, PrintValue::Rngi},
                           {TrNoop("WABE"), true, nullptr, false, 79 + e, 81 + e, PrintValue::Wabe},
                           {TrNoop("VBZ"), true, nullptr, false, 84 + e, 85 + e, PrintValue::Vbz},
                           {TrNoop("Angem"), true, nullptr, false, 88 + e, 89 + e, PrintValue::Dereg},
                           {TrNoop("Reg.Cnt"), true, nullptr, false, 94 + e, 95 + e, PrintValue::RegCnt}});
        // These positions already include the shift, since the columns exist only together with
        // DPS: Reg.Cnt stands at 94 + 6 = 100 and Konfiguration follows at 106.
        if (extended)
            c.insert(c.end(), {{TrNoop("Konfiguration"), true, nullptr, false, 106, 106, PrintValue::Config},
                               {TrNoop("Dual"), true, TrNoop("Mode"), true, 115, 115, PrintValue::Dual},
                               {"Eco", false, TrNoop("Mode"), true, 120, 120, PrintValue::Eco},
                               {"Enh.", false, TrNoop("Sec."), true, 125, 125, PrintValue::Enhanced}});
        return c;
    }
    // The older build's layout has wider distances and no Eco or Enhanced column. Job turns the
    // page for it, so its positions count on landscape paper.
    c = {{TrNoop("Rufnr"), true, nullptr, false, 1, 1, PrintValue::Rufnr},
         {TrNoop("Name"), true, nullptr, false, 7, 7, PrintValue::Name},
         {TrNoop("BRQ"), true, nullptr, false, 26, 26, PrintValue::Krmb},
         {TrNoop("Port"), true, nullptr, false, 30, 30, PrintValue::Port},
         {TrNoop("QMX-PIN"), true, nullptr, false, 35, 35, PrintValue::QmxPin},
         {TrNoop("PEX-PIN"), true, nullptr, false, 42, 42, PrintValue::PexonPin},
         {TrNoop("ST-PIN/Reg.Ty."), true, nullptr, false, 49, 49, PrintValue::StaticPin},
         {TrNoop("Mobilteil"), true, nullptr, false, 59, 59, PrintValue::Handset}};
    if (extended) c.push_back({TrNoop("DPS"), true, nullptr, false, 65, 65, PrintValue::Dps});
    c.insert(c.end(), {{TrNoop("COS1/2/S1/"), true, "S2/D1/D2", false, 63 + e, 63 + e, PrintValue::Cos},
                       {TrNoop("geh.Rufnr"), true, nullptr, false, 73 + e, 73 + e, PrintValue::Secret},
                       {TrNoop("RNGI/"), true, "RNGZ1/2", false, 81 + e, 81 + e, PrintValue::Rngi},
                       {TrNoop("WABE"), true, nullptr, false, 87 + e, 87 + e, PrintValue::Wabe},
                       {TrNoop("VBZ"), true, nullptr, false, 92 + e, 92 + e, PrintValue::Vbz},
                       {TrNoop("Angem"), true, nullptr, false, 96 + e, 96 + e, PrintValue::Dereg},
                       {TrNoop("Reg.Cnt"), true, nullptr, false, 102 + e, 102 + e, PrintValue::RegCnt}});
    // Fixed positions again: Reg.Cnt is at 102 + 6 = 108 by now.
    if (extended)
        c.insert(c.end(), {{TrNoop("Konfiguration"), true, nullptr, false, 114, 114, PrintValue::Config},
                           {TrNoop("Dual Mode"), true, nullptr, false, 124, 124, PrintValue::Dual}});
    return c;
}

// Captions that are not translated are read as UTF-8 as they stand.
QString Caption(const char* text, bool translate) {
    return translate ? Translate(text) : QString::fromUtf8(text);
}

} // namespace

namespace {

// Tests the bit of value 16 in a decimal text: "16" and "48" (32 + 16) have it, "15" and "32" do
// not. The conversion itself would accept a plus sign and surrounding blanks; the extra conditions
// refuse both, so "+16" gives no.
bool HasDps(const QString& capText) {
    bool ok = false;
    const qlonglong n = capText.toLongLong(&ok);
    const bool integer = ok && !capText.isEmpty() && !capText.startsWith(u'+') && !capText.contains(u' ');
    return integer && (n & 16) != 0;
}

} // namespace

// The answer in the words of the current language; the list file asks HasDps directly and picks
// the words itself.
QString GetDPSCap(const QString& capText) {
    return YesNo(HasDps(capText));
}

// Reads the global settings at once, so columns, captions and sort entries can be used before any
// subscriber is read. The rows stay empty until ReadFirstList or ReadSorted, and the board keys
// until ReadBoards.
SubscriberOverview::SubscriberOverview(const QString& folder, const OverviewOptions& options)
    : folder_(folder), options_(options) {
    sortCaption_ = Translate("Rufnummer");
    ReadGlobal();
}

// Sets everything that depends on the GLOBAL row: the extended columns exist from QMX_VERS 2 on,
// and PIN_LAE becomes the length of the shown Pexon PIN. With an empty table there are no extended
// columns and the length is 0. It runs again with every read of the list, so a changed setting
// takes effect there.
void SubscriberOverview::ReadGlobal() {
    FolderDatabase db(folder_, FolderDatabase::Mode::ReadOnly);
    Query q(db, "SELECT QMX_VERS, PIN_LAE FROM GLOBAL ORDER BY rowid LIMIT 1");
    q.Open();
    extended_ = !q.Eof() && q.FieldByName("QMX_VERS").AsInteger() > 1;
    pinLength_ = q.Eof() ? 0 : int(q.FieldByName("PIN_LAE").AsInteger());
    // Filled by position, so the order here must follow the order of text_'s members.
    text_ = {
        Yes(), No(), Translate("Daten"), Translate("Statisch"), Translate("Dynamisch"), Translate("B-Kanal")};
    // Has to come after extended_ is set, because the column list depends on it.
    makeColumns();
}

// Builds the list that fixes number and order of the grid columns; column numbers used with Cell
// are positions in it. Without the extended columns there are 27 columns, or 26 for the older
// build, which shows one board column instead of two. With them there are 34, or 31 for the older
// build.
void SubscriberOverview::makeColumns() {
    columns_ = {Col::RunNo, Col::Rufnummer};
    if (options_.olderBuild)
        columns_.push_back(Col::Krmb);
    else
        columns_.insert(columns_.end(), {Col::Visitor, Col::Home});
    columns_.insert(columns_.end(), {Col::Port, Col::Master, Col::Name, Col::QmxPin, Col::PexonPin,
                                     Col::StaticPin, Col::RegType, Col::AuthClass, Col::Handset});
    if (extended_) columns_.push_back(Col::Dps);
    columns_.insert(columns_.end(),
                    {Col::Cos1, Col::Cos2, Col::Lcoss1, Col::Lcoss2, Col::Lcosd1, Col::Lcosd2, Col::Secret,
                     Col::Rngi, Col::Rngz1, Col::Rngz2, Col::Wabe, Col::Vbz, Col::Dereg, Col::RegCnt});
    if (extended_) {
        columns_.insert(columns_.end(), {Col::Config, Col::Dual});
        if (!options_.olderBuild) columns_.insert(columns_.end(), {Col::Eco, Col::Enhanced});
        columns_.insert(columns_.end(), {Col::DevName, Col::Ipui});
    }
}

// Turns each live board into text keys that dataPortText looks up. Board 5 with port 12 and number
// 4711 gives "5;B_KANAL_PORT;12" and "5;BS_DATA_RUFNR;4711"; with neither it gives "5;-".
// dataPortText builds the same keys, so their form must be changed in both places.
void SubscriberOverview::ReadBoards() {
    FolderDatabase db(folder_, FolderDatabase::Mode::ReadOnly);
    Query q(db, QStringLiteral("SELECT KRMB, B_KANAL_PORT, BS_DATA_RUFNR FROM KRMB WHERE %1 ORDER BY KRMB")
                    .arg(QLatin1String(kLive)));
    q.Walk([this](const Field::StoredView* v) {
        const QString board = StoredText(v[0]);
        const QString port = StoredText(v[1]);
        const QString number = StoredText(v[2]);
        if (port.isEmpty() && number.isEmpty()) {
            boardKeys_.insert(board + ";-");
            return true;
        }
        // A comparison of texts, which leaves out "" and "0". A board with port "0" and no number
        // therefore gets no key, and dataPortText falls through to its last answer.
        if (port > QLatin1String("0")) boardKeys_.insert(board + ";B_KANAL_PORT;" + port);
        if (!number.isEmpty()) boardKeys_.insert(board + ";BS_DATA_RUFNR;" + number);
        return true;
    });
}

// The list the user chooses from, whose index goes to ReadSorted. With the extended columns seven
// entries are offered: the first six of the table, then Konfiguration at index 6; without them all
// eight of the table.
QList<SortEntry> SubscriberOverview::SortEntries() const {
    QList<SortEntry> entries;
    const int offered = extended_ ? 7 : 8;
    for (int i = 0; i < offered; ++i) {
        const SortDef& d = (extended_ && i == 6) ? kExtendedSixth : kSortTable[i];
        entries << SortEntry{Caption(d.caption, d.translate), QString::fromLatin1(d.orderBy)};
    }
    return entries;
}

// Replaces the rows by those of a new query. where and orderBy are put into the statement as they
// are, so they may only come from constants and the sort table, never from input.
void SubscriberOverview::readUsers(const QString& where, const QString& orderBy) {
    rows_.clear();
    gridRows_.clear();
    QStringList names;
    for (const char* n : kFieldNames)
        names << QString::fromLatin1(n);
    FolderDatabase db(folder_, FolderDatabase::Mode::ReadOnly);
    // rowid last: rows equal in the order's fields keep one order from read to read.
    Query q(db, QStringLiteral("SELECT %1 FROM USER WHERE %2 ORDER BY %3, rowid")
                    .arg(names.join(", "), where, orderBy));
    // The position in the query is the position in UserField, as the names above were joined in
    // that order.
    q.Walk([this](const Field::StoredView* v) {
        OverviewSubscriber row;
        for (size_t i = 0; i < size_t(UserField::Count); ++i)
            row.fields[i] = StoredText(v[i]);
        // The index is taken before the row is appended. A subscriber, a dummy and another
        // subscriber leave three rows and the grid indexes 0 and 2.
        if (!row.IsDummy()) gridRows_.push_back(int(rows_.size()));
        rows_.push_back(std::move(row));
        return true;
    });
}

// The list as it first appears, sorted by number. The extra condition Rufnummer > '0' also drops
// rows in which the number is NULL; ReadSorted does not set it.
void SubscriberOverview::ReadFirstList() {
    sortCaption_ = Translate("Rufnummer");
    ReadGlobal();
    readUsers(QStringLiteral("%1 AND Rufnummer > '0'").arg(QLatin1String(kLive)),
              QStringLiteral("Rufnummer"));
}

// Reads the list again in the order of the chosen entry. An entry out of range is ignored, and
// rows and caption stay as they were.
void SubscriberOverview::ReadSorted(int entry) {
    const QList<SortEntry> entries = SortEntries();
    if (entry < 0 || entry >= entries.size()) return;
    sortCaption_ = entries[entry].caption;
    // The order comes from the fixed table only.
    try {
        readUsers(QLatin1String(kLive), entries[entry].orderBy);
    } catch (...) {
        // A query that breaks off midway may have left part of the rows. They are dropped so that
        // nobody takes them for the whole list, and the error goes on to the caller.
        rows_.clear();
        gridRows_.clear();
        throw;
    }
    // Settings are refreshed only after the rows: the entry number was looked up under the old
    // extended_, and that meaning holds for this read.
    ReadGlobal();
}

// One caption per entry of columns_, in the same order. Each case must add exactly one text, or
// the captions shift against the widths and cells.
QStringList SubscriberOverview::Captions() const {
    QStringList captions;
    for (const Col c : columns_) {
        switch (c) {
        case Col::RunNo:
            captions << Translate("Lfd.Nr.");
            break;
        case Col::Rufnummer:
            captions << Translate("Rufnummer");
            break;
        case Col::Visitor:
            // The two board captions of the newer build are chosen by the language number and not
            // through the translation; 0 is German, any other number gets English.
            captions << (options_.language == 0 ? QStringLiteral("Besucher BRQ")
                                                : QStringLiteral("Visitor BRQ"));
            break;
        case Col::Home:
            captions << (options_.language == 0 ? QStringLiteral("Eigene BRQ") : QStringLiteral("Home BRQ"));
            break;
        case Col::Krmb:
            captions << Translate("KRMB");
            break;
        case Col::Port:
            captions << Translate("Port");
            break;
        case Col::Master:
            captions << Translate("Master");
            break;
        case Col::Name:
            captions << Translate("Name");
            break;
        case Col::QmxPin:
            captions << Translate("Cordless PIN");
            break;
        case Col::PexonPin:
            captions << Translate("Pexon PIN");
            break;
        case Col::StaticPin:
            captions << Translate("Statische Cordless PIN");
            break;
        case Col::RegType:
            captions << Translate("Art der Registrierung");
            break;
        case Col::AuthClass:
            captions << Translate("Auth. Class");
            break;
        case Col::Handset:
            captions << Translate("Mobilteil");
            break;
        case Col::Dps:
            captions << Translate("DPS");
            break;
        case Col::Cos1:
            captions << Translate("COS1");
            break;
        case Col::Cos2:
            captions << Translate("COS2");
            break;
        case Col::Lcoss1:
            captions << Translate("LCOSS1");
            break;
        case Col::Lcoss2:
            captions << Translate("LCOSS2");
            break;
        case Col::Lcosd1:
            captions << Translate("LCOSD1");
            break;
        case Col::Lcosd2:
            captions << Translate("LCOSD2");
            break;
        case Col::Secret:
            captions << Translate("Geheime TLN-Rufnr.");
            break;
        case Col::Rngi:
            captions << Translate("RNGI");
            break;
        case Col::Rngz1:
            captions << Translate("RNGZ1");
            break;
        case Col::Rngz2:
            captions << Translate("RNGZ2");
            break;
        case Col::Wabe:
            captions << Translate("WABE");
            break;
        case Col::Vbz:
            captions << Translate("VBZ");
            break;
        case Col::Dereg:
            captions << Translate("Angemeldet");
            break;
        case Col::RegCnt:
            captions << Translate("Reg.Counter");
            break;
        case Col::Config:
            captions << Translate("Konfiguration");
            break;
        case Col::Dual:
            captions << Translate("Dual Mode");
            break;
        case Col::Eco:
            captions << Translate("Eco Mode");
            break;
        case Col::Enhanced:
            captions << Translate("Enhanced Sec");
            break;
        case Col::DevName:
            captions << Translate("Device Name");
            break;
        case Col::Ipui:
            captions << Translate("IPUI");
            break;
        }
    }
    return captions;
}

// Parallel to Captions: one width per entry of columns_.
QList<int> SubscriberOverview::Widths() const {
    QList<int> widths;
    for (const Col c : columns_) {
        switch (c) {
        case Col::RunNo:
            widths << 40;
            break;
        case Col::Rufnummer:
            widths << 62;
            break;
        case Col::Visitor:
            widths << 72;
            break;
        case Col::Home:
            widths << 65;
            break;
        case Col::Krmb:
            widths << 40;
            break;
        case Col::Port:
            widths << 27;
            break;
        case Col::Master:
            widths << 40;
            break;
        case Col::Name:
            widths << 120;
            break;
        case Col::QmxPin:
        case Col::PexonPin:
            widths << 80;
            break;
        case Col::StaticPin:
            widths << 95;
            break;
        case Col::RegType:
            widths << 90;
            break;
        case Col::AuthClass:
            widths << 60;
            break;
        case Col::Handset:
            widths << 48;
            break;
        case Col::Dps:
            widths << 27;
            break;
        case Col::Secret:
            widths << 94;
            break;
        case Col::Rngi:
            widths << 35;
            break;
        case Col::Dereg:
            widths << 60;
            break;
        case Col::RegCnt:
            widths << 63;
            break;
        case Col::Config:
            widths << 150;
            break;
        case Col::Dual:
            widths << 60;
            break;
        case Col::Eco:
        case Col::Enhanced:
            widths << 75;
            break;
        case Col::DevName:
        case Col::Ipui:
            widths << 100;
            break;
        // This default also takes a column added without a case of its own, so the list keeps its
        // length.
        default:
            widths << 49;
            break; // the classes of service, RNGZ1/2, WABE, VBZ
        }
    }
    return widths;
}

// Brings the PIN to the length set in GLOBAL: with length 4, "123456" becomes "3456" and "12"
// becomes "0012". With length 0 the result is always empty. Grid and printout use it, while the
// list file writes the stored PIN.
QString SubscriberOverview::pexonPin(const OverviewSubscriber& r) const {
    const QString& pin = r[F::Pexon_PIN];
    if (pin.size() > pinLength_) return pinLength_ > 0 ? pin.right(pinLength_) : QString();
    return PadLeft(pin, pinLength_);
}

// Says which kind of data port a subscriber of configuration 2 has, by the keys of ReadBoards. The
// subscriber's number is tried before the port, so a match on both counts as the number. If
// ReadBoards has not run, no key matches and the answer is the general text.
QString SubscriberOverview::dataPortText(const OverviewSubscriber& r) const {
    const QString board = r[F::KRMB];
    if (boardKeys_.contains(board + ";-")) return QStringLiteral("Static Transparent Data");
    if (boardKeys_.contains(board + ";BS_DATA_RUFNR;" + r[F::Rufnummer]))
        return text_.bChannel + QStringLiteral(" RK7-Data");
    if (boardKeys_.contains(board + ";B_KANAL_PORT;" + r[F::Port]))
        return text_.bChannel + QStringLiteral(" BRQ-Data");
    return QStringLiteral("Static Transparent Data");
}

// The text of one field of the grid. It knows nothing about positions; Cell finds row and column
// and passes the running number, which is not stored in the row.
QString SubscriberOverview::cell(const OverviewSubscriber& r, Col col, int runningNumber) const {
    switch (col) {
    case Col::RunNo:
        return QString::number(runningNumber);
    case Col::Rufnummer:
        return r[F::Rufnummer];
    case Col::Visitor:
        return r[F::PP_LOC];
    // Home and Krmb show the same field; makeColumns uses one or the other, never both.
    case Col::Home:
    case Col::Krmb:
        return r[F::KRMB];
    case Col::Port:
        return r[F::Port];
    case Col::Master:
        return YesNo(r.Int(F::Master) == 1);
    case Col::Name:
        return r[F::Name];
    case Col::QmxPin:
        return PadLeft(r[F::QMX_PIN], 8);
    case Col::PexonPin:
        return pexonPin(r);
    case Col::StaticPin:
        return r[F::PP_ANMELDE_PIN];
    case Col::RegType:
        return r.Int(F::PP_AC_UAK_SELECT) == 1 ? Translate("Statisch") : Translate("Dynamisch");
    case Col::AuthClass:
        return r[F::PP_AuthorityClass];
    case Col::Handset:
        return HandsetText(r, extended_, text_.data);
    case Col::Dps:
        return GetDPSCap(r[F::BRQ_CAP]);
    case Col::Cos1:
        return r[F::COS1];
    case Col::Cos2:
        return r[F::COS2];
    case Col::Lcoss1:
        return r[F::LCOSS1];
    case Col::Lcoss2:
        return r[F::LCOSS2];
    case Col::Lcosd1:
        return r[F::LCOSD1];
    case Col::Lcosd2:
        return r[F::LCOSD2];
    // The stored value is inverted here: SECR_PHONE 0 means yes. RNGZ1 below follows the same
    // rule.
    case Col::Secret:
        return YesNo(r.Int(F::SECR_PHONE) == 0);
    case Col::Rngi:
        return RngiText(r, options_.pexonVersion, Yes(), No());
    case Col::Rngz1:
        return YesNo(r.Int(F::RNGZ1) == 0);
    case Col::Rngz2:
        // "0" stands for no entry and is shown blank; other values appear as stored.
        return r[F::RNGZ2] == u"0" ? QString() : r[F::RNGZ2];
    case Col::Wabe:
        return r[F::WABE];
    case Col::Vbz:
        return r[F::VBZ];
    case Col::Dereg: {
        const QString& d = r[F::DEREGFLAG];
        // Only the exact texts "0" and "1" are known; an empty or different flag shows "?".
        return d == u"0" ? text_.yes : d == u"1" ? text_.no : QStringLiteral("?");
    }
    case Col::RegCnt:
        return r[F::REGCNT];
    case Col::Config:
        // Only value 2 needs the board keys; all other values have a fixed text.
        return r.Int(F::User_MDC_Config) == 2 ? dataPortText(r) : ConfigListText(r);
    case Col::Dual:
        return YesNo(DualMode(r));
    case Col::Eco: {
        switch (r.Int(F::Eco_PPSC)) {
        case 1:
            return QStringLiteral("Permanent On");
        case 2:
            return QStringLiteral("Adaptive On");
        case 3:
            return QStringLiteral("Not Successful");
        case 4:
            return QStringLiteral("Detached");
        case 5:
            return QStringLiteral("Just Registered");
        default:
            return QStringLiteral(" ");
        }
    }
    case Col::Enhanced:
        return EnhancedText(r, QStringLiteral(" "));
    case Col::DevName:
        return r[F::PP_DEV_NAME];
    case Col::Ipui:
        return r[F::IPUI_N];
    }
    return QString();
}

// Positions count from 0 without the caption row, and anything outside gives an empty text. With
// the grid indexes 0 and 2, grid row 1 shows the stored row 2 under the running number 2, so the
// numbers have no gaps where dummies are left out.
QString SubscriberOverview::Cell(int gridRow, int column) const {
    if (gridRow < 0 || gridRow >= int(gridRows_.size()) || column < 0 || column >= ColumnCount()) return {};
    return cell(rows_[size_t(gridRows_[size_t(gridRow)])], columns_[size_t(column)], gridRow + 1);
}

// The whole grid as text with the captions as first row, a form that SpreadsheetBytes takes.
QList<QStringList> SubscriberOverview::GridTexts() const {
    QList<QStringList> rows;
    rows.reserve(qsizetype(gridRows_.size()) + 1);
    rows << Captions();
    for (int r = 0; r < int(gridRows_.size()); ++r) {
        QStringList cells;
        cells.reserve(ColumnCount());
        for (int c = 0; c < ColumnCount(); ++c)
            cells << Cell(r, c);
        rows << cells;
    }
    return rows;
}

// --- Printout ---

PrintJob SubscriberOverview::Job() const {
    PrintJob job;
    job.title = Translate("ZDV Teilnehmerübersicht");
    // The positions in PrintColumns and Print are meant for this grid; another grid would scale
    // them all.
    job.grid = PageGrid{135, 94};
    // The older build's wider columns need the page turned, whatever the printer was set to.
    job.orientation = options_.olderBuild ? PageOrientation::Landscape : PageOrientation::AsPrinter;
    return job;
}

// Draws the list page by page on a job that has already begun: it neither starts nor ends it,
// which makes it suitable as the layout of RunPrintJob.
void SubscriberOverview::Print(PageDrawer& drawer, const PrintRequest& request,
                               const std::function<void(const QString&)>& progress) const {
    // The rows to print: with a selection, the subscribers of the selected grid rows (the grid leaves the
    // dummies out, the query does not), else every row of the query.
    std::vector<const OverviewSubscriber*> printed;
    int count = int(rows_.size());
    if (request.selection) {
        count = request.selLastRow - request.selFirstRow + 1;
        // Selected rows count from 1, with 0 being the caption row. The range is cut to the rows
        // that exist, and row g is found through entry g - 1 of the grid's indexes.
        for (int g = std::max(1, request.selFirstRow); g <= request.selLastRow && g <= int(gridRows_.size());
             ++g)
            printed.push_back(&rows_[size_t(gridRows_[size_t(g - 1)])]);
    } else {
        for (const OverviewSubscriber& r : rows_)
            printed.push_back(&r);
    }
    // Rounds up: 70 rows give 2 pages, 71 give 3. An empty list still has its one page.
    const int pages = std::max(1, count / kRowsPerPage + (count % kRowsPerPage ? 1 : 0));
    const std::vector<PrintColumn> columns = PrintColumns(options_.olderBuild, extended_);
    const QString stamp = QLocale::system().toString(request.printedAt, QLocale::ShortFormat);
    const QString of = Translate(" von");

    // Draws the head of the current page and reports progress. The page number comes from the
    // drawer, so it may be called only once the page is open.
    const auto head = [&] {
        const QString page = QString::number(drawer.Page());
        // The progress callback may be left empty.
        if (progress) progress(Translate("Seite") + " " + page + of + " " + QString::number(pages));
        drawer.Text(8, 8,
                    Translate("Übersicht: Teilnehmer (Seite") + " " + page + of + " " +
                        QString::number(pages) + ")",
                    PageFont::Title());
        drawer.Text(51, 8,
                    Translate("von Datenbank \"") + request.nodeName + Translate("\" am") + " " + stamp +
                        " " + Translate("mit") + " " + request.versionText,
                    PageFont::Header());
        drawer.Text(51, 10, Translate("sortiert nach:") + " " + sortCaption_, PageFont::Header());
        for (const PrintColumn& c : columns) {
            drawer.Text(c.captionX, 12, Caption(c.caption1, c.translate1), PageFont::Header());
            if (c.caption2)
                drawer.Text(c.captionX, 14, Caption(c.caption2, c.translate2), PageFont::Header());
        }
    };

    // Page 1 is already open. Drawing its head outside the loop gives an empty list a page with
    // captions too.
    head();
    int line = 0;
    double y = kFirstRowLine;
    const QString &yes = text_.yes, &no = text_.no;
    for (const OverviewSubscriber* r : printed) {
        // The break is made only when a 36th row is really there, so exactly 35 rows leave no
        // empty page behind. NewPage has to come before head, which asks the drawer for the page
        // number, and line restarts at 1 because the current row is already the first of the new
        // page.
        if (++line > kRowsPerPage) {
            drawer.NewPage();
            line = 1;
            head();
            y = kFirstRowLine;
        }
        // The columns carry their own positions and values, so both layouts run through this one
        // switch.
        for (const PrintColumn& c : columns) {
            QString text;
            switch (c.value) {
            case PrintValue::Rufnr:
                text = (*r)[F::Rufnummer];
                break;
            case PrintValue::Name:
                text = (*r)[F::Name].left(kNameChars);
                break;
            case PrintValue::Krmb:
                text = (*r)[F::KRMB];
                break;
            case PrintValue::Port:
                text = PortText(*r);
                break;
            case PrintValue::QmxPin:
                text = PadLeft((*r)[F::QMX_PIN], 8);
                break;
            case PrintValue::PexonPin:
                text = pexonPin(*r);
                break;
            case PrintValue::StaticPin:
                // PIN and kind of registration share a column: "1234-S" is static, "1234-D"
                // dynamic. The grid has two columns for this.
                text = (*r)[F::PP_ANMELDE_PIN] + (r->Int(F::PP_AC_UAK_SELECT) == 1 ? "-S" : "-D");
                break;
            case PrintValue::Handset:
                text = HandsetText(*r, extended_, text_.data);
                break;
            case PrintValue::Dps:
                text = GetDPSCap((*r)[F::BRQ_CAP]);
                break;
            case PrintValue::Cos:
                text = CosText(*r);
                break;
            case PrintValue::Secret:
                text = r->Int(F::SECR_PHONE) == 0 ? yes : no;
                break;
            case PrintValue::Rngi:
                // Three values in one column. RNGZ1 and RNGZ2 appear as stored here, whereas the
                // grid turns RNGZ1 into yes or no and hides a zero in RNGZ2.
                text = RngiText(*r, options_.pexonVersion, yes, no) + "/" + (*r)[F::RNGZ1] + "/" +
                       (*r)[F::RNGZ2];
                break;
            case PrintValue::Wabe:
                text = (*r)[F::WABE];
                break;
            case PrintValue::Vbz:
                text = (*r)[F::VBZ];
                break;
            case PrintValue::Dereg:
                text = DeregText(*r, yes, no);
                break;
            case PrintValue::RegCnt:
                text = (*r)[F::REGCNT];
                break;
            case PrintValue::Config:
                text = ConfigPrintText(*r);
                break;
            case PrintValue::Dual:
                text = DualMode(*r) ? yes : no;
                break;
            case PrintValue::Eco:
                text = EcoPrintText(*r);
                break;
            case PrintValue::Enhanced:
                text = EnhancedText(*r, QString());
                break;
            }
            // An empty text makes no drawing call at all, so a recorded page has no step for it.
            if (!text.isEmpty()) drawer.Text(c.valueX, y, text, PageFont::Body());
        }
        y += 2;
    }
}

// The list as lines for a file, the header first. It covers all rows read, including the dummies
// that the grid leaves out. Header and fields are matched only by their order: 18 are always
// there, the extended columns add 3, and the newer build adds 2 more to those, so a change in one
// needs the same change in the other.
QStringList SubscriberOverview::ListFileLines() const {
    const bool german = options_.language == 0;
    QString header =
        german
            ? QStringLiteral(
                  "Rufnr;Name;KRMB;Port;QMX-PIN;PexonPIN;Handset;COS1;COS2;COSS1;COSS2;COSD1;COSD2;"
                  "geh.Rufnr;RNGI;VBZ;Angem;RegCnt")
            : QStringLiteral("STNO;Name;KRMB;Port;QMX-PIN;PexonPIN;Handset;COS1;COS2;COSS1;COSS2;COSD1;COSD2;"
                             "sec.STNO;RNGI;VBZ;Reg;RegCnt");
    if (extended_) {
        header += german ? QStringLiteral(";Konfiguration;Dual Mode;DPS")
                         : QStringLiteral(";Configuration;Dual Mode;DPS");
        if (!options_.olderBuild) header += QStringLiteral(";Eco Mode;Enh. Sec");
    }
    // The file has its own words for yes and no, chosen by the language number. The DPS field is
    // the exception and takes the translated words of the grid.
    const QString yes = german ? QStringLiteral("Ja") : QStringLiteral("Yes");
    const QString no = german ? QStringLiteral("Nein") : QStringLiteral("No");
    QStringList lines;
    lines.reserve(qsizetype(rows_.size()) + 1);
    lines << header;
    for (const OverviewSubscriber& r : rows_) {
        QStringList f{r[F::Rufnummer],
                      r[F::Name],
                      r[F::KRMB],
                      PortText(r),
                      PadLeft(r[F::QMX_PIN], 8),
                      r[F::Pexon_PIN],
                      HandsetText(r, extended_, text_.data),
                      r[F::COS1],
                      r[F::COS2],
                      r[F::LCOSS1],
                      r[F::LCOSS2],
                      r[F::LCOSD1],
                      r[F::LCOSD2],
                      r[F::SECR_PHONE] == u"0" ? yes : no,
                      RngiText(r, options_.pexonVersion, yes, no),
                      r[F::VBZ],
                      DeregText(r, yes, no),
                      r[F::REGCNT]};
        // Follows the same two conditions as the header, in the same order.
        if (extended_) {
            f << ConfigListText(r) << (DualMode(r) ? yes : no)
              << (HasDps(r[F::BRQ_CAP]) ? text_.yes : text_.no);
            if (!options_.olderBuild) f << EcoPrintText(r) << EnhancedText(r, QString());
        }
        // ListLine joins the fields of one row into a line.
        lines << ListLine(f);
    }
    return lines;
}

// --- Spreadsheet ---

namespace {

// Writes the low 16 bits of a number with the low byte first, so 0x0204 becomes 04 02, and returns
// the place after them. The caller must have reserved the two bytes.
char* Put16(char* out, int value) {
    *out++ = char(value & 0xff);
    *out++ = char((value >> 8) & 0xff);
    return out;
}

} // namespace

// Builds the spreadsheet in memory in two passes: the first adds up the exact size, the second
// fills it through a moving pointer without checking bounds. Both passes must therefore agree on
// the number of cells and the length of each text.
QByteArray SpreadsheetBytes(const QList<QStringList>& rows) {
    // A record's length has 16 bits and includes 8 bytes in front of the text, so the text can
    // take at most 65527. Longer ones are cut.
    constexpr qsizetype kMaxText = 0xffff - 8;
    int columns = 0;
    // The fixed opening of 12 bytes and the closing of 4.
    qsizetype size = 12 + 4;
    for (const QStringList& r : rows) {
        columns = std::max(columns, int(r.size()));
        for (const QString& cell : r)
            size += std::min(cell.size(), kMaxText);
    }
    // Each cell costs 12 bytes besides its text, namely the six 16-bit numbers below. Rows shorter
    // than the widest count with their missing cells: 2 rows at 3 columns give 72, and with the 16
    // fixed bytes 88 plus the texts.
    size += qsizetype(12) * columns * rows.size();
    // Laid out once at its final size: one record per cell, column by column, each from the caption row down.
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    static constexpr char kBof[] = {0x09, 0x08, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
    out = std::copy(std::begin(kBof), std::end(kBof), out);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < int(rows.size()); ++r) {
            // XlsWriteCellLabel: one LABEL record, the text in cp1252.
            const QString empty;
            // A row that is too short gets an empty cell, as counted in the size. empty must
            // outlive the reference, which is why it is a variable of its own.
            const QString& text = c < rows[r].size() ? rows[r][c] : empty;
            // The same limit as in the sum above; a different one would let the pointer run past
            // the buffer or leave bytes unset.
            const int n = int(std::min(text.size(), kMaxText));
            out = Put16(out, 0x0204);
            // The length counts what follows it: four 16-bit numbers and the text.
            out = Put16(out, 8 + n);
            out = Put16(out, r);
            out = Put16(out, c);
            out = Put16(out, 0);
            out = Put16(out, n);
            // The size was reckoned with one byte per UTF-16 unit, so the encoder has to write
            // exactly n bytes here.
            out = EncodeCp1252(QStringView(text).left(n), out);
        }
    }
    static constexpr char kEof[] = {0x0A, 0x00, 0x00, 0x00};
    // Ends exactly at the end of the buffer when both passes agreed; no byte of the uninitialised
    // memory remains.
    std::copy(std::begin(kEof), std::end(kEof), out);
    return bytes;
}

// The bytes are complete before the file is touched.
CommandResult SaveAsExcelFile(const QList<QStringList>& rows, const QString& fileName) {
    return WriteFileWhole(fileName, SpreadsheetBytes(rows));
}

} // namespace cordavo
