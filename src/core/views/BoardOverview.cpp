/*
 * Reads a node's global settings, boards and shelf nodes from its folder database and gives them
 * out as table cells, list-file lines and a paged printout. Read fills the members first; the
 * other methods work from these without touching the database again. The QMX version found in
 * GLOBAL and the node-identification option decide which columns exist, and makeColumns keeps that
 * choice for captions, widths and cells alike. For printing, Job picks grid and orientation, and
 * Print takes its positions from LayoutFor for that same job.
 */
#include "core/views/BoardOverview.h"

#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"
#include "core/views/ListFile.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace cordavo {

namespace {

using Col = BoardOverview::Col;

struct ColumnDef {
    Col col;
    const char* caption; // German; translated except the board's
    int width;           // pixels
};

// The entries must stand in the order of the Col enumerators, because Def uses the enum value as
// the index. The same order is the window's column order, from which makeColumns only leaves
// entries out.
constexpr ColumnDef kColumns[] = {
    {Col::Board, "BRQ", 40},
    {Col::Position, TrNoop("Lage"), 52},
    {Col::Type, TrNoop("BRQ-Typ"), 74},
    {Col::Node, TrNoop("Knoten-Nr."), 64},
    {Col::Dereg, TrNoop("Dereg.-Nummer"), 86},
    {Col::NumberBlock, TrNoop("Rufnummerblock für BS"), 120},
    {Col::ExtLinks, TrNoop("Verl.-Verbindungen"), 108},
    {Col::HuntCode, TrNoop("SA-Kennzahl"), 80},
    {Col::Subscribers, TrNoop("Anz.Teilnehmer"), 80},
    {Col::Ports, TrNoop("Anz.Ports"), 80},
    {Col::DataLinks, TrNoop("Anz.Daten VLV"), 90},
    {Col::Loadware, TrNoop("Loadware Version"), 90},
};

const ColumnDef& Def(Col col) {
    return kColumns[int(col)];
}

// The printout's layout values of one orientation and build.
struct PrintLayout {
    // Horizontal positions are columns of the job's page grid. These defaults are the portrait
    // ones; LayoutFor overrides what differs.
    int leftCaption = 7, leftValue = 26, separator = 47, rightCaption = 49, rightValue = 70,
        extendedValue = 80;
    int breakLine = 129;
    // Holds a width for each Col, hidden ones too, so it is indexed by the enum value and not by
    // the visible column.
    std::array<int, 12> widths{}; // by Col
    std::array<int, 3> shelfWidths{8, 12, 20};
    bool loadware = true;
};

// The older build has to be tested first: its portrait grid is 94 columns wide as well and would
// otherwise be taken for landscape.
PrintLayout LayoutFor(const PrintJob& job, bool olderBuild) {
    PrintLayout l;
    if (olderBuild) {
        l.rightValue = 67;
        l.extendedValue = 73;
        // With the left edge at 7 these widths add up to 94, the right edge of the grid. Loadware
        // has width 0 here and is left out by Print through the flag below.
        l.widths = {5, 7, 11, 5, 8, 13, 13, 7, 6, 6, 6, 0};
        l.shelfWidths = {8, 12, 40};
        l.loadware = false;
    } else if (job.grid.columns == 94) { // landscape
        l.rightValue = 67;
        l.extendedValue = 73;
        // The 107-line page breaks as the 135-line one does at 129: the last row and the closing line stay on
        // it.
        l.breakLine = 101;
        // The sum is 82, so a table with all columns ends at column 89 of 94.
        l.widths = {4, 7, 7, 4, 6, 11, 11, 6, 5, 6, 5, 10};
    } else {
        // The sum is 113, so with the left edge at 7 a full table ends exactly at column 120.
        // Widening one column means narrowing another.
        l.widths = {5, 7, 10, 5, 8, 17, 17, 8, 6, 6, 7, 17};
    }
    return l;
}

QString ValueOf(Query& q, const char* field) {
    return q.FieldByName(QString::fromLatin1(field)).AsString();
}

// Fills up with zeros on the left and never cuts: "12345" at width 10 becomes "0000012345", a
// longer text stays whole.
QString Padded(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), u'0') + text;
}

} // namespace

// Negative values give no text. From 100 on only the remainder counts, so 104 shows as "4" and 100
// as "0"; an empty field converts to 0 and shows "0".
QString DataLinkText(const QString& stored) {
    const int n = stored.toInt();
    if (n < 0) return QString();
    return QString::number(n >= 100 ? n % 100 : n);
}

// The links start at 24, so the last one is count + 23: prefix "71" with 8 links gives "7124 -
// 7131". Below version 1 the count is ignored and the range ends at 63, which is what 40 links
// would give.
QString ExtensionLinkRange(const QString& sprefix, const QString& vvCount, int qmxVersion) {
    const QString end = qmxVersion < 1 ? QStringLiteral("63") : QString::number(vvCount.toInt() + 23);
    return sprefix + QStringLiteral("24 - ") + sprefix + end;
}

// Columns are built here already so that captions and widths can be asked for before Read;
// readGlobal builds them again once the version is known. options.build must be set, since type
// cells, list file and printout dereference it without a test.
BoardOverview::BoardOverview(const QString& folder, const BoardOverviewOptions& options)
    : folder_(folder), options_(options) {
    makeColumns();
}

// readGlobal has to come first: it clears the globals, into which readBoards then writes the board
// count, and it sets hasGlobal_, on which that count depends.
void BoardOverview::Read() {
    readGlobal();
    readBoards();
    readShelfNodes();
}

// Uses the first GLOBAL row only. Without one the version counts as 0, the extended fields are off
// and every global value stays blank.
void BoardOverview::readGlobal() {
    globals_ = {};
    FolderDatabase db(folder_, FolderDatabase::Mode::ReadOnly);
    Query q(db, QStringLiteral("SELECT * FROM GLOBAL ORDER BY rowid LIMIT 1"));
    q.Open();
    hasGlobal_ = !q.Eof();
    qmxVersion_ = hasGlobal_ ? int(q.FieldByName(QStringLiteral("QMX_VERS")).AsInteger()) : 0;
    extended_ = qmxVersion_ > 1;
    // Must follow the new extended_ and precede the early return, so that a node without a GLOBAL
    // row also loses the type and data-link columns.
    makeColumns();
    if (!hasGlobal_) return;
    BoardOverviewGlobals& g = globals_;
    const QString dect = ValueOf(q, "DECT_SYS").trimmed();
    bool number = false;
    // A decimal number is shown in both forms: "255" gives "0000000255" and "FF". Any other text
    // is kept, padded the same way, and has no hex form.
    const qulonglong dectValue = dect.toULongLong(&number);
    if (number) {
        g.dectDecimal = Padded(QString::number(dectValue), 10);
        g.dectHex = QString::number(dectValue, 16).toUpper();
    } else if (!dect.isEmpty()) {
        g.dectDecimal = Padded(dect, 10);
    }
    const QString pexon = ValueOf(q, "PEXON_VERS");
    // An empty field becomes -1 because its conversion would yield 0 and pick the first version
    // name. Codes outside the list leave the name blank.
    const int pexonCode = pexon.isEmpty() ? -1 : pexon.toInt();
    if (pexonCode >= 0 && pexonCode < options_.pbxVersions.size())
        g.pexonVersion = options_.pbxVersions[pexonCode];
    const QString amo = ValueOf(q, "AMO_LANG");
    g.amoLanguage = amo == u"0"   ? Translate("deutsch")
                    : amo == u"1" ? Translate("englisch")
                                  : Translate("(unbekannt)");
    g.qmxDbVersion = ValueOf(q, "VERQMXDB");
    g.regNr = ValueOf(q, "BRQ_REGNR");
    g.tapro = ValueOf(q, "TAPRO");
    g.pinLength = ValueOf(q, "PIN_LAE");
    g.vlvCos = ValueOf(q, "VLV_COS");
    g.vlvLcoss = ValueOf(q, "VLV_LCOSS");
    g.vlvLcosd = ValueOf(q, "VLV_LCOSD");
    // The fields EMC1 to EMC5 land at index 0 to 4.
    for (int i = 0; i < 5; ++i)
        g.emc[size_t(i)] = q.FieldByName(QStringLiteral("EMC%1").arg(i + 1)).AsString();
    const QString handset = ValueOf(q, "HS_LANG");
    // An empty field leaves the language blank instead of being looked up as code 0.
    if (!handset.isEmpty()) {
        QString name;
        HandsetLanguageName(HandsetLanguageIndex(handset.toInt()), name);
        g.handsetLanguage = Translate(name);
    }
    // Only "1" means right; an empty or different value reads as left.
    g.softkey = ValueOf(q, "SOFTKEY") == u"1" ? Translate("rechts") : Translate("links");
    g.extNr = ValueOf(q, "EXT_NR");
    g.extTmr = ValueOf(q, "EXT_TMR");
    // These columns are asked for only above version 1, the same condition under which Print shows
    // them.
    if (extended_) {
        g.mdcSwitch = ValueOf(q, "MDC_Global_Switch");
        g.aclAppl = ValueOf(q, "ACL_APPL");
        g.earlyRoaming = ValueOf(q, "Early_Roaming");
        g.postMortem = ValueOf(q, "Post_Mortem");
    }
    q.Close();
    // Rows with a NULL Status count here but not in the counts per board, so this total can be
    // higher than the sum of the subscriber column.
    g.subscriberCount =
        db
            .QueryValue(QStringLiteral(
                "SELECT COUNT(*) FROM USER WHERE (Status IS NULL OR Status < 16384) AND Rufnummer > '0'"))
            .toString();
}

// Counts the users first and then joins them to the boards in memory, which saves a query for each
// board.
void BoardOverview::readBoards() {
    rows_.clear();
    FolderDatabase db(folder_, FolderDatabase::Mode::ReadOnly);
    // CountuserproBRQ of every board at once: rows without Status do not count here.
    QHash<int, int> counts;
    // In SQL a NULL Status fails the comparison, so such rows drop out without a test of their
    // own.
    Query c(db,
            QStringLiteral("SELECT KRMB, COUNT(*) AS n FROM USER WHERE Status < 16384 AND Rufnummer > '0' "
                           "GROUP BY KRMB"));
    c.Open();
    for (; !c.Eof(); c.Next())
        counts.insert(int(c.FieldByName(QStringLiteral("KRMB")).AsInteger()),
                      int(c.FieldByName(QStringLiteral("n")).AsInteger()));
    c.Close();
    Query q(db, QStringLiteral(
                    "SELECT KRMB, LTG, LTU, SLOT, BRQ_TYPE, BRQ_OWN_NODE_ID, DEREG_NR, PREFIX, SPREFIX, "
                    "VV_Anz, SAKENNZ, Comm_Anz, Daten_VLV_Anz, LOADWARE_VERS FROM KRMB ORDER BY KRMB"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // The row is filled by position: the values must keep the order of BoardOverviewRow's
        // members. A new member in the middle would shift the ones after it without an error where
        // the types agree.
        BoardOverviewRow r{
            ValueOf(q, "KRMB"),          ValueOf(q, "LTG"),          ValueOf(q, "LTU"),
            ValueOf(q, "SLOT"),          ValueOf(q, "BRQ_TYPE"),     ValueOf(q, "BRQ_OWN_NODE_ID"),
            ValueOf(q, "DEREG_NR"),      ValueOf(q, "PREFIX"),       ValueOf(q, "SPREFIX"),
            ValueOf(q, "VV_Anz"),        ValueOf(q, "SAKENNZ"),      ValueOf(q, "Comm_Anz"),
            ValueOf(q, "Daten_VLV_Anz"), ValueOf(q, "LOADWARE_VERS")};
        // The key is compared as a number, as it was inserted. A board without counted users gets
        // the default 0.
        r.subscribers = counts.value(r.krmb.toInt());
        rows_.push_back(std::move(r));
    }
    // Stays blank without a GLOBAL row, like the other global values.
    if (hasGlobal_) globals_.boardCount = QString::number(rows_.size());
}

// The list is cleared before the option is tested, so it ends up empty when node identification is
// off or the table does not exist.
void BoardOverview::readShelfNodes() {
    shelfNodes_.clear();
    if (!options_.nodeIdentification) return;
    FolderDatabase db(folder_, FolderDatabase::Mode::ReadOnly);
    if (!db.TableExists(QStringLiteral("BRQNode"))) return; // a read-only node keeps its tables as they are
    Query q(db, QStringLiteral("SELECT NodeNr, ExtShelf, NodeName FROM BRQNode ORDER BY NodeNr"));
    q.Open();
    for (; !q.Eof(); q.Next())
        shelfNodes_.push_back({ValueOf(q, "NodeNr"), ValueOf(q, "ExtShelf"), ValueOf(q, "NodeName")});
}

// Keeps the visible columns in table order. At version 1 without node identification three of the
// twelve are missing, and Dereg stands at index 2 instead of 4; callers therefore translate
// between index and Col through columns_.
void BoardOverview::makeColumns() {
    columns_.clear();
    for (const ColumnDef& d : kColumns) {
        if ((d.col == Col::Type || d.col == Col::DataLinks) && !extended_) continue;
        if (d.col == Col::Node && !options_.nodeIdentification) continue;
        columns_.push_back(d.col);
    }
}

// Gives -1 for a column that is hidden at present.
int BoardOverview::ColumnOf(Col col) const {
    const auto it = std::find(columns_.begin(), columns_.end(), col);
    return it == columns_.end() ? -1 : int(it - columns_.begin());
}

QStringList BoardOverview::Captions() const {
    QStringList captions;
    for (const Col c : columns_)
        captions << (c == Col::Board ? QString::fromLatin1(Def(c).caption) : Translate(Def(c).caption));
    return captions;
}

QList<int> BoardOverview::Widths() const {
    QList<int> widths;
    for (const Col c : columns_)
        widths << Def(c).width;
    return widths;
}

// Takes the Col itself, so it also answers for columns the window hides; list file and printout
// rely on this. A row outside the list gives an empty text.
QString BoardOverview::CellOf(int row, Col col) const {
    if (row < 0 || row >= int(rows_.size())) return {};
    const BoardOverviewRow& r = rows_[size_t(row)];
    switch (col) {
    case Col::Board:
        return r.krmb;
    case Col::Position:
        return r.ltg + u'-' + r.ltu + u'-' + r.slot;
    case Col::Type: {
        QString name;
        // BoardTypeName hands the name back through its third argument; the version and the build
        // take part in the choice.
        BoardTypeName(r.type.toInt(), qmxVersion_, name, *options_.build);
        return name;
    }
    case Col::Node:
        return r.nodeId;
    case Col::Dereg:
        return r.deregNr;
    case Col::NumberBlock:
        // The block shown here ends at 23, just before the links begin at 24: prefix "70" gives
        // "7000 - 7023". List file and printout write a range up to 99 and so build their own
        // text.
        return r.prefix.isEmpty() ? QStringLiteral("-")
                                  : r.prefix + QStringLiteral("00 - ") + r.prefix + "23";
    case Col::ExtLinks:
        return r.sprefix.isEmpty() ? QStringLiteral("-")
                                   : ExtensionLinkRange(r.sprefix, r.vvCount, qmxVersion_);
    case Col::HuntCode:
        // Without a stored code the first number of the link range stands in: prefix "71" gives
        // "7124".
        return r.huntCode.isEmpty() ? r.sprefix + QStringLiteral("24") : r.huntCode;
    case Col::Subscribers:
        return QString::number(r.subscribers);
    case Col::Ports:
        return r.ports;
    case Col::DataLinks:
        return DataLinkText(r.dataLinks);
    case Col::Loadware:
        return r.loadware;
    }
    return {};
}

// Maps the visible column to its Col; an index outside the visible columns gives an empty text.
QString BoardOverview::Cell(int row, int column) const {
    if (column < 0 || column >= int(columns_.size())) return {};
    return CellOf(row, columns_[size_t(column)]);
}

QList<QStringList> BoardOverview::ShelfTexts() const {
    QList<QStringList> rows;
    const QString yes = Translate("Ja"), no = Translate("Nein");
    for (const OverviewShelfNode& n : shelfNodes_)
        rows << QStringList{n.nodeNr, n.extShelf == u"1" ? yes : no, n.nodeName};
    return rows;
}

// Answers from the rows last read. The board is compared as text, so it must be written as in
// KRMB; an unknown one gives "0".
QString BoardOverview::CountuserproBRQ(const QString& board) const {
    for (const BoardOverviewRow& r : rows_)
        if (r.krmb == board) return QString::number(r.subscribers);
    return QStringLiteral("0");
}

// --- List file ---

QStringList BoardOverview::ListFileLines() const {
    // The captions are chosen here by the language option and do not pass through Translate.
    const bool german = options_.language == 0;
    const bool older = options_.build->IsOlderBuild();
    const bool node = options_.nodeIdentification;
    QString caption = QStringLiteral("BRQ;LTG;LTU;SLOT;");
    if (node) caption += german ? QStringLiteral("KnotenNum;") : QStringLiteral("NodeNum;");
    caption += german
                   ? QStringLiteral("DeregNum;Rufnummernbereich;Verl.Verb.;SA-Kennz.;Anz/BRQ;Anz/Ports")
                   : QStringLiteral("DeregNum;Admin.Num;Ext.Num.;Huntgr.no.;Quantity/BRQ;Quantity/Circuits");
    // The loadware caption in German too, so that the caption has as many fields as the lines.
    if (extended_) {
        // These optional captions follow the same conditions as the fields added to each line
        // below; change both together or the columns shift. The board type is not written, even
        // above version 1.
        caption += german ? QStringLiteral(";Anz.Daten-VLV") : QStringLiteral(";Data prol.conn.");
        if (!older) caption += QStringLiteral(";LW Vers.");
    }
    QStringList lines{caption};
    lines.reserve(qsizetype(rows_.size()) + 1);
    for (int i = 0; i < int(rows_.size()); ++i) {
        const BoardOverviewRow& r = rows_[size_t(i)];
        QStringList f{r.krmb, r.ltg, r.ltu, r.slot};
        if (node) f << r.nodeId;
        // The ranges are written without the window's "-" for an empty prefix, so their text is
        // built here and not taken from CellOf.
        f << r.deregNr << r.prefix + QStringLiteral("00 - ") + r.prefix + QStringLiteral("99")
          << ExtensionLinkRange(r.sprefix, r.vvCount, qmxVersion_) << CellOf(i, Col::HuntCode)
          << CellOf(i, Col::Subscribers) << CellOf(i, Col::Ports);
        if (extended_) {
            f << CellOf(i, Col::DataLinks);
            if (!older) f << CellOf(i, Col::Loadware);
        }
        lines << ListLine(f);
    }
    return lines;
}

// --- Printout ---

PrintJob BoardOverview::Job(bool landscape) const {
    PrintJob job;
    job.title = Translate("Übersicht: Baugruppen");
    if (options_.build->IsOlderBuild()) {
        // The older build's one layout is portrait, whatever the printer was set to.
        job.grid = PageGrid{94, 135};
        job.orientation = PageOrientation::Portrait;
    } else if (landscape) {
        // LayoutFor recognises landscape by these 94 columns, so a change of the width has to be
        // made there too.
        job.grid = PageGrid{94, 107};
        job.orientation = PageOrientation::Landscape;
    } else {
        job.grid = PageGrid{120, 135};
        job.orientation = PageOrientation::Portrait;
    }
    return job;
}

void BoardOverview::Print(PageDrawer& drawer, const PrintJob& job, const PrintRequest& request) const {
    const bool older = options_.build->IsOlderBuild();
    const PrintLayout l = LayoutFor(job, older);
    const PageFont regular{10, false, false}, bold{10, true, false};
    const QString stamp = QLocale::system().toString(request.printedAt, QLocale::ShortFormat);
    // The current vertical position, shared by reference with the helpers below. Most of them move
    // it, so the order of the calls is the layout.
    double line = 4;

    // Writes at the current line and leaves it 4 further down; the caller sets it to 4 first on
    // each new page.
    const auto header = [&] {
        drawer.Text(45, line, Translate("Seite") + " " + QString::number(drawer.Page()), regular);
        line += 3;
        drawer.Text(7, line, Translate("Übersicht: Baugruppen"), PageFont{14, true, true});
        line += 1;
        drawer.Text(37, line,
                    Translate("von DB \"") + request.nodeName + Translate("\" am") + " " + stamp + " " +
                        Translate("mit") + " " + request.versionText,
                    bold);
    };
    // A framed table: captions of two lines, vertical lines at every column edge.
    struct Table {
        // Holds one edge more than there are columns; column i lies between edges i and i + 1.
        std::vector<int> edges; // columns of the edges, left to right
        double top = 0;
    };
    // Expects one text pair for each column. It notes the top for a later close, draws a box 6
    // lines high and leaves the line at its lower edge, where the rows begin.
    const auto caption = [&](Table& t, const QList<QStringList>& texts) {
        t.top = line;
        drawer.Line(t.edges.front(), line, t.edges.back(), line);
        for (size_t i = 0; i + 1 < t.edges.size(); ++i) {
            drawer.Text(t.edges[i] + 1, line + 1, texts[qsizetype(i)].value(0), bold);
            drawer.Text(t.edges[i] + 1, line + 3, texts[qsizetype(i)].value(1), bold);
        }
        line += 6;
        drawer.Line(t.edges.front(), line, t.edges.back(), line);
        for (const int e : t.edges)
            drawer.Line(e, t.top, e, line);
    };
    // Draws the vertical lines from the given line to the current one and the bottom line there,
    // so the position must already be past the last row.
    const auto close = [&](const Table& t, double from) {
        for (const int e : t.edges)
            drawer.Line(e, from, e, line);
        drawer.Line(t.edges.front(), line, t.edges.back(), line);
    };
    // Turns widths into running edges from column 7: widths 5, 7, 10 give 7, 12, 19, 29.
    const auto edgesOf = [](const std::vector<int>& widths) {
        std::vector<int> edges{7};
        for (const int w : widths)
            edges.push_back(edges.back() + w);
        return edges;
    };

    header();
    // The global block.
    const BoardOverviewGlobals& g = globals_;
    line += 5;
    // Does not move the line, so caption and value share it; an empty value is not drawn.
    const auto pair = [&](int captionColumn, int valueColumn, const QString& text, const QString& value,
                          const PageFont& font) {
        drawer.Text(captionColumn, line, text, font);
        if (!value.isEmpty()) drawer.Text(valueColumn, line, value, font);
    };
    pair(l.leftCaption, l.leftValue, Translate("EIC-Kennung:"), g.dectDecimal, bold);
    drawer.Text(l.leftCaption + 11, line, QStringLiteral("(dec)"), bold);
    line += 2;
    pair(l.leftCaption + 11, l.leftValue, QStringLiteral("(hex)"), g.dectHex, bold);
    line += 4;
    // Both columns of the block start here. The left one is written first, then the line goes back
    // for the right one.
    const double blockTop = line;
    // Moves down before writing, hence the 0 in the first call.
    const auto left = [&](double down, const char* text, const QString& value) {
        line += down;
        pair(l.leftCaption, l.leftValue, Translate(text), value, regular);
    };
    left(0, TrNoop("Pexon Version:"), g.pexonVersion);
    left(2, TrNoop("AMO-Sprache:"), g.amoLanguage.isEmpty() ? QString() : Translate(g.amoLanguage));
    left(3, TrNoop("Registriernummer:"), g.regNr);
    left(2, TrNoop("Tastenstandard:"), g.tapro);
    left(2, TrNoop("PIN-Länge:"), g.pinLength);
    left(3, "COS1:", g.vlvCos);
    left(2, "COS2:", g.vlvCos);
    left(2, "LCOSS1:", g.vlvLcoss);
    left(2, "LCOSS2:", g.vlvLcoss);
    left(2, "LCOSD1:", g.vlvLcosd);
    left(2, "LCOSD2:", g.vlvLcosd);
    const double leftEnd = line;
    line = blockTop;
    const auto right = [&](double down, const char* text, const QString& value, int valueColumn) {
        line += down;
        pair(l.rightCaption, valueColumn, Translate(text), value, regular);
    };
    for (int i = 0; i < 5; ++i) {
        line += i ? 2 : 0;
        pair(l.rightCaption, l.rightValue, Translate(QStringLiteral("EMC%1:").arg(i + 1)), g.emc[size_t(i)],
             regular);
    }
    right(3, TrNoop("Menüsprache Mobilteil:"), g.handsetLanguage, l.rightValue);
    right(2, TrNoop("Position Softkeytaste:"), g.softkey, l.rightValue);
    right(3, TrNoop("externes Ansagegerät:"), g.extNr, l.rightValue);
    right(2, TrNoop("Rufweiterschaltung in s:"), g.extTmr, l.rightValue);
    if (extended_) {
        right(3, TrNoop("MDC Schalter:"), g.mdcSwitch, l.extendedValue);
        right(2, TrNoop("ACL Appl. Abschaltung (Sek.):"), g.aclAppl, l.extendedValue);
        right(2, TrNoop("Early Roaming:"), g.earlyRoaming, l.extendedValue);
        right(2, TrNoop("Post Mortem Dump:"), g.postMortem, l.extendedValue);
    }
    right(3, TrNoop("Anzahl BRQ:"), g.boardCount, l.rightValue);
    right(2, TrNoop("Anzahl Teilnehmer:"), g.subscriberCount, l.rightValue);
    // Continue below the longer column. The left one ends 22 lines below the block's top, the
    // right one 23, or 32 with the extended values. The separator can only be drawn now that the
    // height is known.
    line = std::max(line, leftEnd) + 2;
    drawer.Line(l.separator, blockTop, l.separator, line);

    // The shelf nodes.
    if (options_.nodeIdentification) {
        line += 2;
        Table t{edgesOf({l.shelfWidths.begin(), l.shelfWidths.end()})};
        caption(t, {{Translate("Knoten-"), Translate("nummer")},
                    {Translate("Abgesetztes"), Translate("Shelf")},
                    {Translate("Knoten-"), Translate("name")}});
        // The caption has already drawn the vertical lines down to here, so closing starts from
        // this line.
        const double from = line;
        line += 1;
        const QString yes = Translate("Ja"), no = Translate("Nein");
        for (const OverviewShelfNode& n : shelfNodes_) {
            drawer.Text(t.edges[0] + 3, line, n.nodeNr, regular);
            drawer.Text(t.edges[1] + 3, line, n.extShelf == u"1" ? yes : no, regular);
            drawer.Text(t.edges[2] + 1, line, n.nodeName, regular);
            line += 2;
        }
        line += 1;
        close(t, from);
    }

    // The boards.
    std::vector<Col> columns;
    // Drops the loadware column where the layout has no width for it. From here on columns,
    // widths, texts and edges share one index, which is not that of columns_.
    for (const Col c : columns_)
        if (c != Col::Loadware || l.loadware) columns.push_back(c);
    std::vector<int> widths;
    QList<QStringList> texts;
    const bool german = options_.language == 0;
    for (const Col c : columns) {
        widths.push_back(l.widths[size_t(c)]);
        switch (c) {
        case Col::Board:
            texts << QStringList{Translate("BRQ"), QString()};
            break;
        case Col::Position:
            texts << QStringList{Translate("Lage"), QString()};
            break;
        case Col::Type:
            texts << QStringList{Translate("BRQ-Typ"), QString()};
            break;
        case Col::Node:
            texts << (german ? QStringList{"Kno-", "ten"} : QStringList{"Node", "num."});
            break;
        case Col::Dereg:
            texts << QStringList{Translate("Dereg.-"), Translate("nummer")};
            break;
        case Col::NumberBlock:
            texts << QStringList{Translate("Rufnummern-"), Translate("bereich")};
            break;
        case Col::ExtLinks:
            texts << QStringList{Translate("Verlängerungs-"), Translate("verbindungen")};
            break;
        case Col::HuntCode:
            texts << QStringList{Translate("SA-"), Translate("Kennz.")};
            break;
        case Col::Subscribers:
            texts << QStringList{Translate("Anz."), Translate("Teiln.")};
            break;
        case Col::Ports:
            texts << QStringList{Translate("Anz."), Translate("Ports")};
            break;
        case Col::DataLinks:
            texts << QStringList{Translate("Anz."), Translate("DVLV")};
            break;
        case Col::Loadware:
            texts << QStringList{"LW", "Vers."};
            break;
        }
    }
    Table t{edgesOf(widths)};
    line += 2;
    caption(t, texts);
    line += 1;
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (line >= l.breakLine) {
            // The page is full and another row follows.
            line += 1;
            close(t, t.top);
            drawer.NewPage();
            line = 4;
            header();
            line += 5;
            // Sets the table's top anew for this page; the next close needs it.
            caption(t, texts);
            line += 1;
        }
        const BoardOverviewRow& r = rows_[size_t(i)];
        for (size_t c = 0; c < columns.size(); ++c) {
            QString text;
            switch (columns[c]) {
            case Col::NumberBlock:
                // The printout leaves an empty prefix blank where the window shows "-".
                if (!r.prefix.isEmpty())
                    text = r.prefix + QStringLiteral("00 - ") + r.prefix + QStringLiteral("99");
                break;
            case Col::ExtLinks:
                if (!r.sprefix.isEmpty()) text = ExtensionLinkRange(r.sprefix, r.vvCount, qmxVersion_);
                break;
            case Col::DataLinks:
                // A negative count prints as "0" here, whereas the window's cell stays empty.
                text = r.dataLinks.toInt() < 0 ? QStringLiteral("0") : DataLinkText(r.dataLinks);
                break;
            case Col::Loadware:
                text = r.loadware.isEmpty() ? QStringLiteral("N.A") : r.loadware;
                break;
            default:
                text = CellOf(i, columns[c]);
            }
            if (!text.isEmpty()) drawer.Text(t.edges[c] + 1, line, text, regular);
        }
        line += 2;
    }
    // Closes the table on the last page. Without boards this still gives a complete frame below
    // the captions.
    line += 1;
    close(t, t.top);
}

} // namespace cordavo
