// The board overview on a node built here: the grid's cells and columns, the panels of the first GLOBAL
// record (and of none), the subscriber counts, the list file in both languages and programs with and without
// node identification and extended columns, and the printout laid out on a recording drawer (pages, page
// breaks in both orientations, the older build's portrait page, the frame, the values of the printed rows).
#include "core/base/ProgramContext.h"
#include "core/views/BoardOverview.h"
#include "core/views/PageLayout.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

using Col = BoardOverview::Col;

// Gives each test its own node folder and a second handle on the same database. A test fills the
// tables first and then calls Open, which reads them into a new overview; after a further change
// to the tables it opens again rather than looking at the earlier overview.
class BoardNode : public StubNodeFixture {
public:
    // The base class is constructed before the members, so NodeDir() can already be used to open
    // db_.
    explicit BoardNode(const BuildProfile& profile = BuildProfile::NewerBuild())
        : StubNodeFixture(profile), db_(NodeDir()) {
        // SQLite then stops waiting for the disk after every commit, which counts because an
        // insert made outside Boards is a transaction of its own.
        db_.Exec("PRAGMA synchronous = OFF");
        // With both tables emptied, the counts a test expects come solely from the rows it inserts
        // itself, such as the printed 0 of a node without boards.
        db_.Exec("DELETE FROM USER");
        db_.Exec("DELETE FROM KRMB");
        // There is no WHERE, so every GLOBAL record gets version 7. Tests of another version
        // overwrite it before they call Open.
        db_.Exec("UPDATE GLOBAL SET QMX_VERS = 7");
    }
    // A board: KRMB, then field = value pairs.
    void Board(int krmb, const QVariantMap& fields = {}) {
        // The two lists run in parallel: the value at an index is bound to the column name at that
        // index. By default board 1 stands at 1-2-3, because its slot is its number plus 2.
        QStringList names{"KRMB", "LTG", "LTU", "SLOT"};
        QVariantList values{krmb, 1, 2, krmb + 2};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // A field that is among the defaults replaces the default value, since naming a column
            // twice would spoil the INSERT. {"SLOT", 25} overwrites the fourth value and adds no
            // fifth name. The comparison is case-sensitive, so keys must be spelled as in the list
            // above.
            const qsizetype at = names.indexOf(it.key());
            if (at >= 0) {
                values[at] = it.value();
                continue;
            }
            names << it.key();
            values << it.value();
        }
        // Column names cannot be bound as parameters, so they go into the SQL text and must exist
        // in KRMB. There is one question mark for each name: with one extra field, five of each.
        db_.Exec(QString("INSERT INTO KRMB (%1) VALUES (%2)")
                     .arg(names.join(", "), QStringList(QList<QString>(names.size(), "?")).join(", ")),
                 values);
    }
    void Boards(int n, const QVariantMap& fields = {}) {
        // One transaction spans all the inserts instead of one for each board. Boards are numbered
        // from 1, so they take the slots 3 to n + 2.
        Transaction t(db_);
        for (int i = 1; i <= n; ++i)
            Board(i, fields);
        t.Commit();
    }
    void Exec(const QString& sql, const QVariantList& params = {}) { db_.Exec(sql, params); }
    std::unique_ptr<BoardOverview> Open(bool nodeIdentification = false, int language = 0) {
        BoardOverviewOptions options;
        // This is a pointer into the program's profile, not a copy, so that profile has to stay
        // alive as long as the overview uses it.
        options.build = &Program().Profile();
        options.language = language;
        options.nodeIdentification = nodeIdentification;
        // PEXON_VERS picks from this list counting from 0, so a stored 2 shows "PBX-C".
        options.pbxVersions = {"PBX-A", "PBX-B", "PBX-C"};
        auto o = std::make_unique<BoardOverview>(NodeDir(), options);
        // The overview is returned already read, so callers can ask for rows, globals and columns
        // at once. It is not tied to later calls of Open; each makes a new one.
        o->Read();
        return o;
    }

private:
    // As a member of the derived class, this handle is destroyed before the base fixture.
    FolderDatabase db_;
};

// Empty fields count too, since split keeps them: "a;;b" has three. That makes the result
// comparable between a caption and a line with blank values.
int Fields(const QString& line) {
    return int(line.split(';').size());
}

RecordingPageDrawer Printed(const BoardOverview& o, bool landscape) {
    RecordingPageDrawer d;
    // The orientation passed in is a request. The job decides the real page and grid, and the same
    // job goes both to the run and to Print so that drawing and page agree.
    const PrintJob job = o.Job(landscape);
    // A fixed time and program name keep the printed header the same on every run.
    BoardOverview::PrintRequest request{"Knoten1", QDateTime(QDate(2026, 5, 4), QTime(10, 30)), "Cordavo V7"};
    const CommandResult done = RunPrintJob(d, job, [&](PageDrawer& p) { o.Print(p, job, request); });
    // A failed run is reported as a warning, and the drawer comes back with whatever it had
    // recorded by then. The checks in the calling test have to notice what is absent.
    if (!done) qWarning() << done.Error();
    return d;
}

// The furthest line and column anything reaches, per page.
struct Reach {
    double line = 0, column = 0;
};
// Takes one maximum over the steps of all pages together. A text counts with its starting point,
// not with its width.
Reach Furthest(const RecordingPageDrawer& d) {
    Reach r;
    for (const auto& s : d.Steps()) {
        // The second end point is taken into account for lines alone; for other steps 0.0 stands
        // in, which cannot raise the maximum.
        r.line = std::max({r.line, s.line, s.kind == RecordingPageDrawer::Step::Kind::Line ? s.line2 : 0.0});
        r.column =
            std::max({r.column, s.column, s.kind == RecordingPageDrawer::Step::Kind::Line ? s.column2 : 0.0});
    }
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the ending. Every test builds its own BoardNode, so their
// order does not matter.
class TestBoardOverview : public QObject {
    Q_OBJECT
private slots:
    void cells_data();
    void cells();
    void columnsFollowExtendedAndNodeIdentification();
    void panels();
    void emptyGlobalLeavesPanelsEmpty();
    void countsSubscribers();
    void listFile_data();
    void listFile();
    void printsPagesInPortrait();
    void printsWithoutBoards();
    void printedValues();
    void landscapeBreaksOnItsPage();
    void olderBuildPrintsPortraitWithoutLoadware();
    void shelfNodes();
};

void TestBoardOverview::cells_data() {
    QTest::addColumn<int>("qmxVers");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // The column travels through the data table as an int, which needs no registration with Qt's
    // type system, and cells() casts it back.
    const auto c = [](Col col) { return int(col); };
    // Hundreds are dropped, so 105 shows 5, while 42 stays as it is and a negative value leaves
    // the cell blank.
    QTest::newRow("data links 105") << 7 << QVariantMap{{"Daten_VLV_Anz", 105}} << c(Col::DataLinks) << "5";
    QTest::newRow("data links 42") << 7 << QVariantMap{{"Daten_VLV_Anz", 42}} << c(Col::DataLinks) << "42";
    QTest::newRow("data links -1") << 7 << QVariantMap{{"Daten_VLV_Anz", -1}} << c(Col::DataLinks) << "";
    // The range starts at SPREFIX followed by 24. With version 0, ten links span 40 numbers, 424
    // to 463; with version 7 they span ten, 24 to 33. The prefix "S" shows that it is joined as
    // text and not added as a number.
    QTest::newRow("links QMX 0") << 0 << QVariantMap{{"SPREFIX", "4"}, {"VV_Anz", 10}} << c(Col::ExtLinks)
                                 << "424 - 463";
    QTest::newRow("links QMX 7") << 7 << QVariantMap{{"SPREFIX", "S"}, {"VV_Anz", 10}} << c(Col::ExtLinks)
                                 << "S24 - S33";
    QTest::newRow("no SPREFIX") << 7 << QVariantMap{} << c(Col::ExtLinks) << "-";
    // Without SPREFIX the link range is a dash, but the hunt code still falls back to the bare 24.
    QTest::newRow("hunt code from SPREFIX") << 7 << QVariantMap{} << c(Col::HuntCode) << "24";
    QTest::newRow("hunt code SPREFIX 5") << 7 << QVariantMap{{"SPREFIX", "5"}} << c(Col::HuntCode) << "524";
    // A stored SAKENNZ takes precedence over the code formed from SPREFIX, which would have been
    // 524.
    QTest::newRow("hunt code stored")
        << 7 << QVariantMap{{"SPREFIX", "5"}, {"SAKENNZ", "77"}} << c(Col::HuntCode) << "77";
    // In the grid the block ends in 23. The list file and the printout end the same block in 99,
    // so the expectations of the three differ on purpose of the output, not of the data.
    QTest::newRow("number block") << 7 << QVariantMap{{"PREFIX", "P"}} << c(Col::NumberBlock) << "P00 - P23";
    QTest::newRow("no number block") << 7 << QVariantMap{} << c(Col::NumberBlock) << "-";
    QTest::newRow("position") << 7 << QVariantMap{{"LTG", 1}, {"LTU", 3}, {"SLOT", 25}} << c(Col::Position)
                              << "1-3-25";
    QTest::newRow("type") << 7 << QVariantMap{{"BRQ_TYPE", 4}} << c(Col::Type) << "BRQ24";
    QTest::newRow("loadware") << 7 << QVariantMap{{"LOADWARE_VERS", "LW1.2"}} << c(Col::Loadware) << "LW1.2";
    QTest::newRow("ports") << 7 << QVariantMap{{"Comm_Anz", 216}} << c(Col::Ports) << "216";
}

void TestBoardOverview::cells() {
    QFETCH(int, qmxVers);
    QFETCH(QVariantMap, fields);
    QFETCH(int, column);
    QFETCH(QString, expected);
    BoardNode node;
    // The version has to be in the table before Open, because the overview picks its rules while
    // reading.
    node.Exec("UPDATE GLOBAL SET QMX_VERS = ?", {qmxVers});
    node.Board(1, fields);
    const auto o = node.Open();
    QCOMPARE(o->CellOf(0, Col(column)), expected);
}

void TestBoardOverview::columnsFollowExtendedAndNodeIdentification() {
    BoardNode node;
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 1");
    node.Board(1, {{"Daten_VLV_Anz", 3}, {"BRQ_OWN_NODE_ID", "12"}});
    auto o = node.Open();
    // Version 1 without node identification gives nine columns. This is the base set against which
    // the twelve below are compared.
    QCOMPARE(o->Captions(),
             QStringList({"BRQ", "Lage", "Dereg.-Nummer", "Rufnummerblock für BS", "Verl.-Verbindungen",
                          "SA-Kennzahl", "Anz.Teilnehmer", "Anz.Ports", "Loadware Version"}));
    QCOMPARE(o->Widths().first(), 40);
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 2");
    // Both switches change together here: the version rises to 2 and node identification is turned
    // on. The node column then takes index 3, counted from 0.
    o = node.Open(true);
    QCOMPARE(o->Columns().size(), size_t(12));
    QCOMPARE(o->ColumnOf(Col::Node), 3);
    QCOMPARE(o->Cell(0, o->ColumnOf(Col::Node)), QString("12"));
    QCOMPARE(o->Cell(0, o->ColumnOf(Col::DataLinks)), QString("3"));
    int sum = 0;
    for (const int w : o->Widths())
        sum += w;
    // The total, 964, is compared, not the single widths.
    QCOMPARE(sum, 40 + 52 + 74 + 64 + 86 + 120 + 108 + 80 + 80 + 80 + 90 + 90);
}

void TestBoardOverview::panels() {
    BoardNode node;
    node.Exec("UPDATE GLOBAL SET DECT_SYS = '305419896', AMO_LANG = 1, SOFTKEY = 1, PEXON_VERS = 2, "
              "BRQ_REGNR = '7999', EMC3 = '123', HS_LANG = NULL, MDC_Global_Switch = 1, ACL_APPL = '240'");
    auto o = node.Open();
    const BoardOverviewGlobals& g = o->Globals();
    // The decimal form is filled with a leading zero to ten digits. 305419896 is 0x12345678, so
    // the hexadecimal form is easy to check by eye.
    QCOMPARE(g.dectDecimal, QString("0305419896"));
    QCOMPARE(g.dectHex, QString("12345678"));
    QCOMPARE(g.amoLanguage, QString("englisch"));
    QCOMPARE(g.softkey, QString("rechts"));
    QCOMPARE(g.pexonVersion, QString("PBX-C"));
    QCOMPARE(g.regNr, QString("7999"));
    // The array counts from 0, so EMC3 is found at index 2.
    QCOMPARE(g.emc[2], QString("123"));
    // A NULL in the table becomes an empty text. QCOMPARE treats null and empty QStrings as equal,
    // so this does not tell the two apart.
    QCOMPARE(g.handsetLanguage, QString());
    QCOMPARE(g.mdcSwitch, QString("1"));
    QCOMPARE(g.aclAppl, QString("240"));
    // Other values of the language and the softkey; the extended values stay empty below QMX_VERS 2.
    const struct {
        QVariant amo, softkey;
        const char *language, *side;
    } cases[] = {{0, 0, "deutsch", "links"},
                 {2, 2, "(unbekannt)", "links"},
                 {QVariant(), QVariant(), "(unbekannt)", "links"}};
    for (const auto& c : cases) {
        // MDC_Global_Switch still holds the 1 written above, so the empty mdcSwitch expected below
        // comes from the version and not from absent data.
        node.Exec("UPDATE GLOBAL SET AMO_LANG = ?, SOFTKEY = ?, QMX_VERS = 1", {c.amo, c.softkey});
        o = node.Open();
        QCOMPARE(o->Globals().amoLanguage, QString(c.language));
        QCOMPARE(o->Globals().softkey, QString(c.side));
        QCOMPARE(o->Globals().mdcSwitch, QString());
    }
}

void TestBoardOverview::emptyGlobalLeavesPanelsEmpty() {
    BoardNode node;
    node.Boards(3, {{"PREFIX", "2"}});
    // The boards stay in the table, so the test shows that they are read even when there is no
    // GLOBAL record to go with them.
    node.Exec("DELETE FROM GLOBAL");
    const auto o = node.Open();
    QVERIFY(!o->HasGlobal());
    QCOMPARE(o->Globals().dectDecimal, QString());
    QCOMPARE(o->Globals().amoLanguage, QString());
    QCOMPARE(o->Globals().softkey, QString());
    // Even the board count stays empty, though three boards were read: it belongs to the panel,
    // which is not filled without a record.
    QCOMPARE(o->Globals().boardCount, QString());
    QCOMPARE(o->Rows().size(), size_t(3));
    QCOMPARE(o->CellOf(2, Col::NumberBlock), QString("200 - 223"));
}

void TestBoardOverview::countsSubscribers() {
    BoardNode node;
    node.Boards(2);
    const char* insert = "INSERT INTO USER (Rufnummer, KRMB, Status) VALUES (?, ?, ?)";
    node.Exec(insert, {"1001", 1, 1});
    node.Exec(insert, {"1002", 1, 0});
    node.Exec(insert, {"1003", 1, QVariant()}); // counts in the panel, not on its board
    node.Exec(insert, {"1004", 1, 16384});      // deleted
    node.Exec(insert, {"-1005", 1, 1});         // no call number
    node.Exec(insert, {"2001", 2, 1});
    const auto o = node.Open();
    // The four are 1001, 1002, 1003 and 2001. The row with status 16384 and the one with a
    // negative call number drop out.
    QCOMPARE(o->Globals().subscriberCount, QString("4"));
    QCOMPARE(o->Globals().boardCount, QString("2"));
    // This call takes the board number as text, while CellOf below takes a row index, so index 1
    // there means board 2. Board 1 counts 1001 and 1002.
    QCOMPARE(o->CountuserproBRQ("1"), QString("2"));
    QCOMPARE(o->CellOf(1, Col::Subscribers), QString("1"));
}

void TestBoardOverview::listFile_data() {
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("nodeIdentification");
    QTest::addColumn<int>("qmxVers");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("line");
    const QString de = "BRQ;LTG;LTU;SLOT;", tail = ";3;216";
    // PREFIX is not set, yet the file writes the block 00 - 99 where the grid would show a dash.
    // Version 1 ends the line after the ports.
    QTest::newRow("de") << false << 0 << false << 1
                        << de + "DeregNum;Rufnummernbereich;Verl.Verb.;SA-Kennz.;Anz/BRQ;Anz/Ports"
                        << "1;1;2;3;3999;00 - 99;924 - 933;924;1;216";
    // The node number goes in directly after the slot, and version 7 adds data links and loadware
    // at the end. The stored 105 appears as 5, as in the grid.
    QTest::newRow("de extended node") << false << 0 << true << 7
                                      << de + "KnotenNum;DeregNum;Rufnummernbereich;Verl.Verb.;SA-Kennz.;Anz/"
                                              "BRQ;Anz/Ports;Anz.Daten-VLV;LW Vers."
                                      << "1;1;2;3;17;3999;00 - 99;924 - 933;924;1;216;5;LW1";
    QTest::newRow("en extended")
        << false << 1 << false << 7
        << de + "DeregNum;Admin.Num;Ext.Num.;Huntgr.no.;Quantity/BRQ;Quantity/Circuits;"
                "Data prol.conn.;LW Vers."
        << "1;1;2;3;3999;00 - 99;924 - 933;924;1;216;5;LW1";
    // The older build writes the data links but no loadware field, so the line ends after the 5.
    QTest::newRow("older en extended node")
        << true << 1 << true << 7
        << de +
               "NodeNum;DeregNum;Admin.Num;Ext.Num.;Huntgr.no.;Quantity/BRQ;Quantity/Circuits;Data prol.conn."
        << "1;1;2;3;17;3999;00 - 99;924 - 933;924;1;216;5";
    QTest::newRow("older de extended") << true << 0 << false << 7
                                       << de + "DeregNum;Rufnummernbereich;Verl.Verb.;SA-Kennz.;Anz/BRQ;Anz/"
                                               "Ports;Anz.Daten-VLV"
                                       << "1;1;2;3;3999;00 - 99;924 - 933;924;1;216;5";
    Q_UNUSED(tail);
}

void TestBoardOverview::listFile() {
    QFETCH(bool, older);
    QFETCH(int, language);
    QFETCH(bool, nodeIdentification);
    QFETCH(int, qmxVers);
    QFETCH(QString, caption);
    QFETCH(QString, line);
    BoardNode node(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    node.Exec("UPDATE GLOBAL SET QMX_VERS = ?", {qmxVers});
    node.Board(1, {{"DEREG_NR", "3999"},
                   {"SPREFIX", "9"},
                   {"VV_Anz", 10},
                   {"Comm_Anz", 216},
                   {"Daten_VLV_Anz", 105},
                   {"LOADWARE_VERS", "LW1"},
                   {"BRQ_OWN_NODE_ID", "17"}});
    // Board 2 leaves many fields unset and brings a negative data-link value, to check that blanks
    // keep their separators. Without SPREFIX its link range starts at a bare 24, unlike the dash
    // in the grid.
    node.Board(2, {{"PREFIX", "55"}, {"SAKENNZ", "88"}, {"Daten_VLV_Anz", -1}});
    node.Exec("INSERT INTO USER (Rufnummer, KRMB, Status) VALUES ('1001', 1, 1)");
    const auto o = node.Open(nodeIdentification, language);
    const QStringList lines = o->ListFileLines();
    // One caption line and one line for each of the two boards.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], caption);
    QCOMPARE(lines[1], line);
    for (const QString& l : lines)
        QCOMPARE(Fields(l), Fields(caption));
    // The second board: its number block and hunt-group code; the range below QMX_VERS 1 is not asked here.
    QVERIFY(lines[2].contains(";5500 - 5599;24 - ") && lines[2].contains(";88;0;"));
}

void TestBoardOverview::printsPagesInPortrait() {
    BoardNode node;
    node.Exec("UPDATE GLOBAL SET QMX_VERS = 1");
    node.Boards(40, {{"PREFIX", "2"}});
    const auto o = node.Open();
    const RecordingPageDrawer d = Printed(*o, false);
    QVERIFY(d.Ended());
    QCOMPARE(d.Jobs().first().grid.columns, 120);
    QCOMPARE(d.Jobs().first().grid.lines, 135);
    QCOMPARE(d.Pages(), 2);
    QVERIFY(d.Find("Seite 1", 1));
    QVERIFY(d.Find("Seite 2", 2));
    QVERIFY(d.Find("Übersicht: Baugruppen", 2));
    QVERIFY(d.Find("Rufnummern-", 2));
    QVERIFY(!d.Find("EIC-Kennung:", 2)); // the global block on page 1 only
    // 38 rows on page 1, their last above the break line; the frame closes under it.
    int first = 0;
    // Column 8 is where the board numbers start. Captions in that column are filtered out because
    // toInt gives 0 for them.
    for (const auto& s : d.Steps())
        if (s.kind == RecordingPageDrawer::Step::Kind::Text && s.column == 8 && s.text.toInt() > 0)
            first += s.page == 1;
    // With 40 boards this leaves numbers 39 and 40 for page 2.
    QCOMPARE(first, 38);
    const RecordingPageDrawer::Step* last = d.Find("38", 1);
    QVERIFY(last && last->line < 129);
    QVERIFY(Furthest(d).line <= 135);
    // The left edge at 7 and the widths of the nine columns add up to 98, inside the grid of 120.
    QCOMPARE(Furthest(d).column, 7.0 + 5 + 7 + 8 + 17 + 17 + 8 + 6 + 6 + 17);
}

void TestBoardOverview::printsWithoutBoards() {
    BoardNode node;
    const auto o = node.Open();
    const RecordingPageDrawer d = Printed(*o, false);
    QCOMPARE(d.Pages(), 1);
    QVERIFY(d.Find("Seite 1", 1));
    QVERIFY(d.Find("EIC-Kennung:", 1));
    QVERIFY(d.Find("Anzahl BRQ:", 1));
    QVERIFY(d.Find("0", 1)); // its value
    QVERIFY(d.Find("LW", 1));
    // The caption's frame: its bottom line and, one line below, the table's closing line.
    const RecordingPageDrawer::Step* caption = d.Find("LW", 1);
    // Lines that start and end at the same height are counted, from just above the caption
    // downwards, so the frames higher up the page stay out. The check for "LW" above guarantees
    // that caption is not null.
    int horizontal = 0;
    for (const auto& s : d.Steps())
        if (s.kind == RecordingPageDrawer::Step::Kind::Line && s.line == s.line2 &&
            s.line > caption->line - 2)
            ++horizontal;
    QCOMPARE(horizontal, 3); // top, caption bottom, bottom
}

void TestBoardOverview::printedValues() {
    BoardNode node;
    // No loadware is given for board 1, so its row prints "N.A", and the test uses that text to
    // find the height of the row.
    node.Board(1, {{"Daten_VLV_Anz", -3}, {"PREFIX", "7"}, {"SPREFIX", "8"}, {"VV_Anz", 4}});
    node.Board(2, {{"Daten_VLV_Anz", 250}, {"LOADWARE_VERS", "V9"}});
    const auto o = node.Open(true);
    const RecordingPageDrawer d = Printed(*o, false);
    const RecordingPageDrawer::Step* na = d.Find("N.A", 1);
    QVERIFY(na);
    QVERIFY(d.Find("V9", 1));
    QVERIFY(d.Find("700 - 799", 1)); // the printout's block ends in 99
    // 8 followed by 24 starts the range, and four links at version 7 end it at 27.
    QVERIFY(d.Find("824 - 827", 1));
    QVERIFY(d.Find("Kno-", 1));
    // The data-link column of board 1 prints 0, of board 2 50.
    const QStringList row1 = d.TextsOn(1, na->line);
    QVERIFY2(row1.contains("0") && row1.contains("1"), qPrintable(row1.join('|')));
    QVERIFY(d.Find("50", 1));
}

void TestBoardOverview::landscapeBreaksOnItsPage() {
    BoardNode node;
    node.Boards(60, {{"LOADWARE_VERS", "V1"}});
    const auto o = node.Open(true);
    const RecordingPageDrawer d = Printed(*o, true);
    QCOMPARE(d.Jobs().first().orientation, PageOrientation::Landscape);
    QCOMPARE(d.Jobs().first().grid.lines, 107);
    QVERIFY(d.Pages() >= 2);
    QVERIFY(Furthest(d).line <= 103);
    QCOMPARE(Furthest(d).column, 89.0);
    for (int page = 2; page <= d.Pages(); ++page)
        QVERIFY(d.Find("Seite " + QString::number(page), page));
    // Finding the last board on the last page guards against rows lost at a page break.
    QVERIFY(d.Find("60", d.Pages()));
}

void TestBoardOverview::olderBuildPrintsPortraitWithoutLoadware() {
    BoardNode node(BuildProfile::OlderBuild());
    node.Boards(40, {{"LOADWARE_VERS", "V1"}});
    const auto o = node.Open(true);
    const RecordingPageDrawer d = Printed(*o, true); // the printer stands in landscape
    // The older build prints in portrait whatever orientation is asked for, and on a narrower grid
    // of 94 columns.
    QCOMPARE(d.Jobs().first().orientation, PageOrientation::Portrait);
    QCOMPARE(d.Jobs().first().grid.columns, 94);
    QCOMPARE(d.Jobs().first().grid.lines, 135);
    QVERIFY(!d.Find("LW", 1));
    QVERIFY(!d.Find("N.A", 1));
    QVERIFY(!d.Find("V1", 1));
    // The table reaches exactly the last grid column, so a wider column would run off this page.
    QCOMPARE(Furthest(d).column, 94.0);
    QCOMPARE(d.Pages(), 2);
    // The window keeps its loadware column.
    QVERIFY(o->ColumnOf(Col::Loadware) >= 0);
}

void TestBoardOverview::shelfNodes() {
    BoardNode node;
    node.Exec("DELETE FROM BRQNode");
    // The nodes are inserted in descending order, so the result below also proves the sorting by
    // NodeNr. ExtShelf 0 and 1 turn into "Nein" and "Ja", and the name moves to the end.
    node.Exec("INSERT INTO BRQNode (NodeNr, NodeName, ExtShelf) VALUES (2, 'Halle', 1), (1, 'Haus', 0)");
    auto o = node.Open(true);
    QCOMPARE(o->ShelfTexts(), QList<QStringList>({{"1", "Nein", "Haus"}, {"2", "Ja", "Halle"}}));
    const RecordingPageDrawer d = Printed(*o, false);
    QVERIFY(d.Find("Halle", 1));
    QVERIFY(d.Find("Abgesetztes", 1));
    // Without node identification neither table nor column.
    o = node.Open(false);
    QVERIFY(o->ShelfTexts().isEmpty());
    QCOMPARE(o->ColumnOf(Col::Node), -1);
    // A database without this table must still open, with an empty shelf list instead of a
    // failure.
    node.Exec("DROP TABLE BRQNode");
    o = node.Open(true);
    QVERIFY(o->ShelfTexts().isEmpty());
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestBoardOverview)
#include "tst_boardoverview.moc"
