// The subscriber overview on a node built here: the grid's value mappings and columns in both builds, the
// sort list and its queries, the printout laid out on a recording drawer (pages, header, the row texts and
// their places, the selection of grid rows, a failing printer), the list file (fields, cp1252, CR LF,
// quoting, owner-only, a failed write keeps the old file) and the spreadsheet's bytes.
#include "core/base/ProgramContext.h"
#include "core/views/ListFile.h"
#include "core/views/PageLayout.h"
#include "core/views/SubscriberOverview.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// A node whose USER holds only what a case adds.
class OverviewNode : public StubNodeFixture {
public:
    // One connection held for the cases, without waiting for the disk: the node is thrown away.
    OverviewNode() : db_(NodeDir()) {
        db_.Exec("PRAGMA synchronous = OFF");
        Reset();
    }
    // Puts the node back to QMX_VERS 1 and a PIN length of 4, so a case that calls no SetGlobal
    // gets the columns without the extended ones. Rows left by an earlier case would shift the row
    // numbers that the cases compare.
    void Reset() {
        Exec("DELETE FROM USER");
        Exec("DELETE FROM KRMB");
        SetGlobal(1, 4);
    }
    void SetGlobal(int qmxVers, int pinLength) {
        // An UPDATE without a condition adds nothing, so the node must already hold a GLOBAL row
        // for the values to arrive.
        Exec("UPDATE GLOBAL SET QMX_VERS = ?, PIN_LAE = ?", {qmxVers, pinLength});
    }
    // A subscriber: its call number, then field = value pairs.
    void Add(const QString& number, const QVariantMap& fields = {}) {
        // Names and values grow in the same loop, which keeps each value at the place of its
        // column. A field that a case leaves out is not named in the INSERT at all, so the column
        // keeps its default; the cases for blank fields rely on that.
        QStringList names{"Rufnummer"};
        QVariantList values{number};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << it.key();
            values << it.value();
        }
        // Column names cannot be bound, so they are written into the statement, while the values
        // go through placeholders. With KRMB and Port given it reads INSERT INTO USER (Rufnummer,
        // KRMB, Port) VALUES (?, ?, ?).
        Exec(QString("INSERT INTO USER (%1) VALUES (%2)")
                 .arg(names.join(", "), QStringList(QList<QString>(names.size(), "?")).join(", ")),
             values);
    }
    // The last two parameters are variants so that a case can pass an empty one and store NULL,
    // which dataPortTexts needs to tell a blank field from the value "0".
    void AddBoard(int krmb, const QVariant& bKanalPort, const QVariant& dataNumber) {
        Exec("INSERT INTO KRMB (KRMB, B_KANAL_PORT, BS_DATA_RUFNR) VALUES (?, ?, ?)",
             {krmb, bKanalPort, dataNumber});
    }
    void Exec(const QString& sql, const QVariantList& params = {}) { db_.Exec(sql, params); }
    FolderDatabase& Db() { return db_; }
    // Boards and first list are read here, so a case sets its globals and adds its rows before
    // calling this. Rows added later show up only after another read.
    std::unique_ptr<SubscriberOverview> Open(bool olderBuild = false, int pexonVersion = 12) {
        OverviewOptions options;
        options.olderBuild = olderBuild;
        options.pexonVersion = pexonVersion;
        auto o = std::make_unique<SubscriberOverview>(NodeDir(), options);
        o->ReadBoards();
        o->ReadFirstList();
        return o;
    }

private:
    // As a member it is built after the base class and destroyed before it, so the node folder
    // exists for as long as the connection is open.
    FolderDatabase db_;
};

// Columns move with the build and with QMX_VERS, so the cases look them up by caption. An unknown
// caption gives -1, which gridValues rules out before it reads a cell.
int ColumnOf(const SubscriberOverview& o, const QString& caption) {
    return int(o.Captions().indexOf(caption));
}

QString CellOf(const SubscriberOverview& o, int row, const QString& caption) {
    return o.Cell(row, ColumnOf(o, caption));
}

// n plain subscribers 1001, 1002, ...
void AddMany(OverviewNode& node, int n, int from = 1001) {
    // One transaction around the loop spares a commit for each row. Numbers and ports rise
    // together on board 1, so the rows stand in the same order by number and by port.
    Transaction t(node.Db());
    for (int i = 0; i < n; ++i)
        node.Add(QString::number(from + i), {{"KRMB", 1}, {"Port", i}, {"Name", "N"}});
    t.Commit();
}

// The time and the version text are fixed, because printPagesAndHeader calls this a second time to
// build the header line it expects.
SubscriberOverview::PrintRequest Request() {
    SubscriberOverview::PrintRequest r;
    r.nodeName = "Knoten1";
    r.printedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6));
    r.versionText = "Cordavo V7.0.50";
    return r;
}

} // namespace

class TestSubscriberOverview : public QObject {
    Q_OBJECT
    std::unique_ptr<OverviewNode> node_;
    // The node, emptied for the case (one node for all cases keeps the test fast).
    OverviewNode& Fresh() {
        node_->Reset();
        return *node_;
    }
private slots:
    void initTestCase() { node_ = std::make_unique<OverviewNode>(); }
    void cleanupTestCase() { node_.reset(); }
    void gridValues_data();
    void gridValues();
    void dataPortTexts();
    void columnsAndSortList_data();
    void columnsAndSortList();
    void sortListsEveryLiveRow();
    void dummiesLeftOutOfTheGrid();
    void printPagesAndHeader_data();
    void printPagesAndHeader();
    void printRowTexts();
    void printSelectionTakesTheGridRows();
    void olderBuildPrintsLandscapeAtItsOwnPlaces();
    void failingPrinterEndsTheJob();
    void listFileFields();
    void listFileQuotesAndEncodes();
    void listFileFailureKeepsOldFile();
    void spreadsheetBytes();
};

// Each row stores one subscriber and names the column to look at. Rows on extended columns such as
// Eco Mode or DPS set QMX_VERS 2, since those columns do not exist with 1.
void TestSubscriberOverview::gridValues_data() {
    QTest::addColumn<int>("qmxVers");
    QTest::addColumn<int>("pinLength");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("QMX_PIN padded") << 1 << 4 << QVariantMap{{"QMX_PIN", 1234567}} << "Cordless PIN"
                                    << "01234567";
    QTest::newRow("QMX_PIN of 8") << 1 << 4 << QVariantMap{{"QMX_PIN", 87654321}} << "Cordless PIN"
                                  << "87654321";
    // The PIN is brought to PIN_LAE characters from the right: with 4, "123456" becomes "3456" and
    // "12" becomes "0012". Length 0 leaves an empty text.
    QTest::newRow("Pexon PIN cut") << 1 << 4 << QVariantMap{{"Pexon_PIN", "123456"}} << "Pexon PIN"
                                   << "3456";
    QTest::newRow("Pexon PIN padded") << 1 << 4 << QVariantMap{{"Pexon_PIN", "12"}} << "Pexon PIN"
                                      << "0012";
    QTest::newRow("PIN_LAE 0") << 1 << 0 << QVariantMap{{"Pexon_PIN", "123456"}} << "Pexon PIN"
                               << "";
    // A blank flag must stay apart from 0: NULL shows "?", while 0 shows "ja". Reading the field
    // as a plain number would turn the first into the second.
    QTest::newRow("DEREGFLAG blank") << 1 << 4 << QVariantMap{} << "Angemeldet"
                                     << "?";
    QTest::newRow("DEREGFLAG 0") << 1 << 4 << QVariantMap{{"DEREGFLAG", 0}} << "Angemeldet"
                                 << "ja";
    QTest::newRow("DEREGFLAG 1") << 1 << 4 << QVariantMap{{"DEREGFLAG", 1}} << "Angemeldet"
                                 << "nein";
    // The two RNGZ fields treat 0 differently: RNGZ2 shows nothing for it, RNGZ1 shows "ja".
    QTest::newRow("RNGZ2 0") << 1 << 4 << QVariantMap{{"RNGZ2", "0"}} << "RNGZ2"
                             << "";
    QTest::newRow("RNGZ2 5") << 1 << 4 << QVariantMap{{"RNGZ2", "5"}} << "RNGZ2"
                             << "5";
    QTest::newRow("RNGZ1 0") << 1 << 4 << QVariantMap{{"RNGZ1", 0}} << "RNGZ1"
                             << "ja";
    // The expected text is one blank, not an empty string, and the same holds for Enhanced Sec
    // with the unknown value 7.
    QTest::newRow("Eco 255") << 2 << 4 << QVariantMap{{"Eco_PPSC", 255}} << "Eco Mode"
                             << " ";
    QTest::newRow("Eco 4") << 2 << 4 << QVariantMap{{"Eco_PPSC", 4}} << "Eco Mode"
                           << "Detached";
    QTest::newRow("Enhanced 1") << 2 << 4 << QVariantMap{{"Enhanced_PPSC", 1}} << "Enhanced Sec"
                                << "On";
    QTest::newRow("Enhanced 7") << 2 << 4 << QVariantMap{{"Enhanced_PPSC", 7}} << "Enhanced Sec"
                                << " ";
    // The value 16 counts as a bit: 17 is 16 + 1 and -16 has the bit set in two's complement, so
    // both give "ja", while 15 has the four bits below it and gives "nein". Texts that are no
    // number give "nein" too.
    for (const char* cap : {"16", "17", "-16"})
        QTest::addRow("BRQ_CAP %s", cap) << 2 << 4 << QVariantMap{{"BRQ_CAP", cap}} << "DPS"
                                         << "ja";
    for (const char* cap : {"15", "", "x", "1x"})
        QTest::addRow("BRQ_CAP '%s'", cap) << 2 << 4 << QVariantMap{{"BRQ_CAP", cap}} << "DPS"
                                           << "nein";
    QTest::newRow("PT_CAP 3") << 2 << 4 << QVariantMap{{"PT_CAP", "3"}} << "Dual Mode"
                              << "ja";
    // 257 has its lowest bit set just as 3 has, yet it gives "nein", so that bit alone does not
    // decide.
    for (const char* cap : {"2", "257", ""})
        QTest::addRow("PT_CAP '%s'", cap) << 2 << 4 << QVariantMap{{"PT_CAP", cap}} << "Dual Mode"
                                          << "nein";
    QTest::newRow("handset GAP") << 1 << 4 << QVariantMap{{"Handset", 2}} << "Mobilteil"
                                 << "GAP";
    QTest::newRow("handset other") << 1 << 4 << QVariantMap{{"Handset", 3}} << "Mobilteil"
                                   << "";
    // With the extended columns, configuration 1 overrides the handset type: handset 2 would show
    // "GAP" but shows "Daten". The next row has QMX_VERS 1, where the configuration is ignored and
    // handset 1 shows "KMT".
    QTest::newRow("data handset") << 2 << 4 << QVariantMap{{"Handset", 2}, {"User_MDC_Config", 1}}
                                  << "Mobilteil"
                                  << "Daten";
    QTest::newRow("config 1 not extended")
        << 1 << 4 << QVariantMap{{"Handset", 1}, {"User_MDC_Config", 1}} << "Mobilteil"
        << "KMT";
    QTest::newRow("config 3") << 2 << 4 << QVariantMap{{"User_MDC_Config", 3}} << "Konfiguration"
                              << "Dynamic Service Recognition";
    QTest::newRow("config 9") << 2 << 4 << QVariantMap{{"User_MDC_Config", 9}} << "Konfiguration"
                              << "";
    QTest::newRow("master") << 1 << 4 << QVariantMap{{"Master", 1}} << "Master"
                            << "ja";
    // The flag runs against its caption: 1 shows "nein", and in the list file 0 shows "Ja".
    QTest::newRow("secret") << 1 << 4 << QVariantMap{{"SECR_PHONE", 1}} << "Geheime TLN-Rufnr."
                            << "nein";
    QTest::newRow("static registration")
        << 1 << 4 << QVariantMap{{"PP_AC_UAK_SELECT", 1}} << "Art der Registrierung"
        << "Statisch";
    QTest::newRow("visitor board") << 1 << 4 << QVariantMap{{"PP_LOC", "12"}} << "Besucher BRQ"
                                   << "12";
}

void TestSubscriberOverview::gridValues() {
    QFETCH(int, qmxVers);
    QFETCH(int, pinLength);
    QFETCH(QVariantMap, fields);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    OverviewNode& node = Fresh();
    node.SetGlobal(qmxVers, pinLength);
    node.Add("4711", fields);
    const auto o = node.Open();
    QVERIFY(ColumnOf(*o, caption) >= 0);
    QCOMPARE(CellOf(*o, 0, caption), shown);
}

// The four subscribers share configuration 2, so only their board can make the texts differ. A
// match of the subscriber's number with BS_DATA_RUFNR gives the RK7 text, a match of its port with
// B_KANAL_PORT gives the BRQ text, and otherwise the static text stays.
void TestSubscriberOverview::dataPortTexts() {
    OverviewNode& node = Fresh();
    node.SetGlobal(2, 4);
    node.AddBoard(1, QVariant(), QVariant()); // neither field
    node.AddBoard(2, QVariant(), "4002");     // the data subscriber's number
    node.AddBoard(3, "7", QVariant());        // a B-channel port
    node.AddBoard(4, "0", "9999");            // port "0" is no key, another number
    node.Add("4001", {{"KRMB", 1}, {"Port", 7}, {"User_MDC_Config", 2}});
    node.Add("4002", {{"KRMB", 2}, {"Port", 7}, {"User_MDC_Config", 2}});
    node.Add("4003", {{"KRMB", 3}, {"Port", 7}, {"User_MDC_Config", 2}});
    // Port 0 equals the board's stored "0", so a plain comparison would find a B-channel here. The
    // text has to stay static.
    node.Add("4004", {{"KRMB", 4}, {"Port", 0}, {"User_MDC_Config", 2}});
    const auto o = node.Open();
    QCOMPARE(CellOf(*o, 0, "Konfiguration"), QString("Static Transparent Data"));
    QCOMPARE(CellOf(*o, 1, "Konfiguration"), QString("B-Kanal RK7-Data"));
    QCOMPARE(CellOf(*o, 2, "Konfiguration"), QString("B-Kanal BRQ-Data"));
    QCOMPARE(CellOf(*o, 3, "Konfiguration"), QString("Static Transparent Data"));
    // A key is made of board, field and value joined by semicolons; a board with neither field
    // gets "1;-" instead.
    QVERIFY(o->BoardKeys().contains("1;-"));
    QVERIFY(!o->BoardKeys().contains("4;B_KANAL_PORT;0"));
}

// The older build has one column less at the front, as it lacks "Besucher BRQ", and no Eco Mode or
// Enhanced Sec behind: 26 against 27, and 31 against 34. The sort list goes from eight entries to
// seven once the extended columns are on.
void TestSubscriberOverview::columnsAndSortList_data() {
    QTest::addColumn<bool>("olderBuild");
    QTest::addColumn<int>("qmxVers");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("sortEntries");
    QTest::addColumn<QStringList>("last");
    QTest::newRow("QMX_VERS 1") << false << 1 << 27 << 8 << QStringList{"Angemeldet", "Reg.Counter"};
    QTest::newRow("QMX_VERS 2") << false << 2 << 34 << 7
                                << QStringList{"Konfiguration", "Dual Mode",   "Eco Mode",
                                               "Enhanced Sec",  "Device Name", "IPUI"};
    QTest::newRow("older build, QMX_VERS 1")
        << true << 1 << 26 << 8 << QStringList{"Angemeldet", "Reg.Counter"};
    QTest::newRow("older build, QMX_VERS 5")
        << true << 5 << 31 << 7 << QStringList{"Konfiguration", "Dual Mode", "Device Name", "IPUI"};
}

void TestSubscriberOverview::columnsAndSortList() {
    QFETCH(bool, olderBuild);
    QFETCH(int, qmxVers);
    QFETCH(int, columns);
    QFETCH(int, sortEntries);
    QFETCH(QStringList, last);
    OverviewNode& node = Fresh();
    node.SetGlobal(qmxVers, 4);
    const auto o = node.Open(olderBuild);
    QCOMPARE(o->ColumnCount(), columns);
    QCOMPARE(o->Widths().size(), columns);
    // Taking the tail from the end keeps the comparison free of the column count: with 34 columns
    // and six names it starts at column 28.
    QCOMPARE(o->Captions().mid(columns - last.size()), last);
    QCOMPARE(o->Captions().mid(0, 3), olderBuild ? QStringList({"Lfd.Nr.", "Rufnummer", "KRMB"})
                                                 : QStringList({"Lfd.Nr.", "Rufnummer", "Besucher BRQ"}));
    const QList<SortEntry> sort = o->SortEntries();
    QCOMPARE(sort.size(), sortEntries);
    // Entry 6 changes its meaning with QMX_VERS, so an index into the sort list holds only for the
    // node it was read from. The size check above makes sure that entry 6 exists.
    QCOMPARE(sort[6].orderBy, QString(qmxVers > 1 ? "User_MDC_Config" : "DeregFlag"));
    QCOMPARE(sort[6].caption, QString(qmxVers > 1 ? "Konfiguration" : "Angemeldet"));
    QCOMPARE(sort[1].caption, QString("KRMB/Port"));
}

// The five rows are added out of order. The first list takes just the two with a usable call
// number; a sort also brings the blank one and "0", but not the deleted one.
void TestSubscriberOverview::sortListsEveryLiveRow() {
    OverviewNode& node = Fresh();
    node.Add("3002", {{"KRMB", 2}, {"Port", 1}, {"REGCNT", 5}});
    node.Add("3001", {{"KRMB", 1}, {"Port", 9}, {"REGCNT", 5}});
    node.Add("", {{"KRMB", 1}, {"Port", 2}}); // no call number: only after a sort
    node.Add("0", {{"KRMB", 3}, {"Port", 2}});
    node.Add("-3003", {{"KRMB", 1}, {"Port", 3}, {"Status", 16385}}); // deleted
    const auto o = node.Open();
    // Reads the grid anew on each call, so it gives the order after the latest ReadSorted.
    const auto numbers = [&] {
        QStringList n;
        for (int r = 0; r < int(o->GridRows().size()); ++r)
            n << CellOf(*o, r, "Rufnummer");
        return n;
    };
    QCOMPARE(numbers(), QStringList({"3001", "3002"}));
    // The running number counts the rows as shown: 3002 was added first but stands second.
    QCOMPARE(CellOf(*o, 1, "Lfd.Nr."), QString("2"));
    o->ReadSorted(1); // KRMB/Port
    // By board and port the rows run 1/2, 1/9, 2/1, 3/2. The deleted subscriber on 1/3 would stand
    // second if it were let in.
    QCOMPARE(numbers(), QStringList({"", "3001", "3002", "0"}));
    QCOMPARE(o->SortCaption(), QString("KRMB/Port"));
    // Entry 7 exists because the node has QMX_VERS 1. The two rows without REGCNT come first, and
    // 3001 and 3002, both with 5, are ordered by number.
    o->ReadSorted(7); // Reg.Counter, then call number
    QCOMPARE(numbers(), QStringList({"", "0", "3001", "3002"}));
}

void TestSubscriberOverview::dummiesLeftOutOfTheGrid() {
    OverviewNode& node = Fresh();
    node.Add("5001", {{"Dummy", 1}});
    auto o = node.Open();
    // The dummy is read and kept in Rows, and only the grid drops it. The printout and the list
    // file still contain it, so it must not be filtered out in the query.
    QCOMPARE(int(o->Rows().size()), 1);
    QVERIFY(o->GridRows().empty());
    QCOMPARE(o->GridTexts().size(), 1); // the caption row only
}

// A page takes 35 rows. With 70 the second page is exactly full and no empty third one may follow;
// 71 puts a single row on page three.
void TestSubscriberOverview::printPagesAndHeader_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("35") << 35 << 1;
    QTest::newRow("70") << 70 << 2;
    QTest::newRow("71") << 71 << 3;
}

void TestSubscriberOverview::printPagesAndHeader() {
    QFETCH(int, rows);
    QFETCH(int, pages);
    OverviewNode& node = Fresh();
    AddMany(node, rows);
    const auto o = node.Open();
    RecordingPageDrawer drawer;
    QStringList progress;
    // RunPrintJob opens and closes the job, and Print inside it only draws. That is why the drawer
    // can be asked for its end right after the call.
    QVERIFY(RunPrintJob(drawer, o->Job(), [&](PageDrawer& d) {
        o->Print(d, Request(), [&](const QString& t) { progress << t; });
    }));
    QVERIFY(drawer.Ended());
    QCOMPARE(drawer.Pages(), pages);
    QCOMPARE(drawer.Jobs().first().title, QString("ZDV Teilnehmerübersicht"));
    QCOMPARE(drawer.Jobs().first().orientation, PageOrientation::AsPrinter);
    // The total stands on page 1 already, so Print has to know the number of pages before it draws
    // the first one.
    const QString of = QString(" von %1").arg(pages);
    const auto* title = drawer.Find("Übersicht: Teilnehmer (Seite 1" + of + ")", 1);
    QVERIFY(title);
    QCOMPARE(title->column, 8.0);
    QCOMPARE(title->line, 8.0);
    QCOMPARE(title->font, PageFont::Title());
    QVERIFY(drawer.Find("Übersicht: Teilnehmer (Seite " + QString::number(pages) + of + ")", pages));
    QCOMPARE(progress.size(), pages);
    QCOMPARE(progress.first(), "Seite 1" + of);
    const auto* sorted = drawer.Find("sortiert nach: Rufnummer", 1);
    QVERIFY(sorted);
    QCOMPARE(sorted->column, 51.0);
    QCOMPARE(sorted->line, 10.0);
    // Built with the system locale, as the expected header has to match on machines with different
    // date formats.
    const QString stamp = QLocale::system().toString(Request().printedAt, QLocale::ShortFormat);
    QVERIFY(drawer.Find("von Datenbank \"Knoten1\" am " + stamp + " mit Cordavo V7.0.50", 1));
    // 35 rows a page from line 16 in steps of 2; the last page holds the rest.
    QCOMPARE(drawer.TextsOn(1, 84).first(), QString("1035"));
    QVERIFY(drawer.TextsOn(1, 86).isEmpty());
    const int onLast = rows - (pages - 1) * 35;
    QCOMPARE(drawer.TextsOn(pages, 16 + 2 * (onLast - 1)).first(), QString::number(1000 + rows));
    // Without the extended columns the second caption line holds four texts.
    QCOMPARE(drawer.TextsOn(1, 14), QStringList({"Reg.Ty.", "S2/D1/D2", "Rufnr", "RNGZ1/2"}));
}

// One subscriber has nearly all printed fields set, each with a value that can be told from the
// others, so a swapped column shows up in the text or in its place. It runs with version 5, not
// the default 12.
void TestSubscriberOverview::printRowTexts() {
    OverviewNode& node = Fresh();
    node.SetGlobal(2, 4);
    node.Add("2001", {{"Name", QString(30, 'n')},
                      {"Pexon_PIN", "123456"},
                      {"Eco_PPSC", 4},
                      {"KRMB", 3},
                      {"Port", 5},
                      {"Master", 1},
                      {"PP_ANMELDE_PIN", "4711"},
                      {"PP_AC_UAK_SELECT", 1},
                      {"COS1", 1},
                      {"COS2", 2},
                      {"LCOSS1", 3},
                      {"LCOSS2", 4},
                      {"LCOSD1", 5},
                      {"LCOSD2", 6},
                      {"RNGI", "0"},
                      {"RNGZ1", 0},
                      {"RNGZ2", "7"},
                      {"DEREGFLAG", 0},
                      {"User_MDC_Config", 1}});
    node.Add("2002", {{"Eco_PPSC", 3}, {"Dummy", 1}, {"DEREGFLAG", 5}});
    const auto o = node.Open(false, 5);
    RecordingPageDrawer drawer;
    QVERIFY(RunPrintJob(drawer, o->Job(), [&](PageDrawer& d) { o->Print(d, Request()); }));
    // Text, place and font must all agree. Find gives null for a text that was not drawn, which is
    // why the pointer is tested first.
    const auto at = [&](const QString& text, double column, double line) {
        const auto* s = drawer.Find(text);
        return s && s->column == column && s->line == line && s->font == PageFont::Body();
    };
    // The print cuts the name at 22 of its 30 characters; the list file writes it in full.
    QVERIFY(at(QString(22, 'n'), 7, 16));
    QVERIFY(at("3456", 42, 16));
    // A master gets "-M" behind its port; the list file shows "-S" for one that is not. In the
    // next check the "-S" behind 4711 comes from the static registration.
    QVERIFY(at("5-M", 30, 16));
    QVERIFY(at("4711-S", 48, 16));
    QVERIFY(at("Daten", 54, 16));
    QVERIFY(at("1/2/3/4/5/6", 64, 16));
    // RNGI and RNGZ1 are both 0 here, yet one prints as "ja" and the other as the bare digit.
    QVERIFY(at("ja/0/7", 79, 16));
    QVERIFY(at("Static Dat./Voice Bd.", 106, 16));
    // This is the text for Eco value 4 at version 5, while the grid case at version 12 shows
    // "Detached" for the same value.
    QVERIFY(at("Not succ.", 120, 16));
    // The dummy is printed; its Eco 3 and DEREGFLAG 5 have no text.
    QVERIFY(at("2002", 1, 18));
    const QStringList dummy = drawer.TextsOn(1, 18);
    QVERIFY(!dummy.contains("Not succ."));
    QVERIFY(!dummy.contains("?"));
    QVERIFY(drawer.Find("Konfiguration", 1)->column == 106);
}

// The selection counts subscriber rows from 1, so 3 to 5 mean the cells of rows 2 to 4. The dummy
// makes the case sharp: counted over Rows, which starts with 1000, the same selection would print
// 1002 to 1004.
void TestSubscriberOverview::printSelectionTakesTheGridRows() {
    OverviewNode& node = Fresh();
    node.Add("1000", {{"Dummy", 1}}); // ahead of the selection, not in the grid
    AddMany(node, 6);
    const auto o = node.Open();
    auto request = Request();
    request.selection = true;
    request.selFirstRow = 3;
    request.selLastRow = 5;
    RecordingPageDrawer drawer;
    QVERIFY(RunPrintJob(drawer, o->Job(), [&](PageDrawer& d) { o->Print(d, request); }));
    QVERIFY(drawer.Find("Übersicht: Teilnehmer (Seite 1 von 1)"));
    QStringList printed;
    for (double line : {16, 18, 20, 22})
        if (!drawer.TextsOn(1, line).isEmpty()) printed << drawer.TextsOn(1, line).first();
    QCOMPARE(printed, QStringList({CellOf(*o, 2, "Rufnummer"), CellOf(*o, 3, "Rufnummer"),
                                   CellOf(*o, 4, "Rufnummer")}));
    QCOMPARE(printed, QStringList({"1003", "1004", "1005"}));
}

void TestSubscriberOverview::olderBuildPrintsLandscapeAtItsOwnPlaces() {
    OverviewNode& node = Fresh();
    node.SetGlobal(5, 4);
    // Eco value 4 is stored on purpose. The older build has no Eco column, so neither the caption
    // nor the text for 4 may appear.
    node.Add("2001", {{"PT_CAP", "1"}, {"Eco_PPSC", 4}});
    const auto o = node.Open(true);
    RecordingPageDrawer drawer;
    QVERIFY(RunPrintJob(drawer, o->Job(), [&](PageDrawer& d) { o->Print(d, Request()); }));
    QCOMPARE(drawer.Jobs().first().orientation, PageOrientation::Landscape);
    QCOMPARE(drawer.Find("ST-PIN/Reg.Ty.")->column, 49.0);
    QCOMPARE(drawer.Find("Dual Mode")->column, 124.0);
    QCOMPARE(drawer.Find("Reg.Cnt")->column, 108.0);
    QCOMPARE(drawer.TextsOn(1, 14), QStringList({"S2/D1/D2", "RNGZ1/2"}));
    QVERIFY(!drawer.Find("Not succ."));
    QVERIFY(!drawer.Find("Eco"));
}

// 40 rows need two pages, so the failure comes after page 1 is complete. The job must then end as
// aborted and hand back the message, not count as printed.
void TestSubscriberOverview::failingPrinterEndsTheJob() {
    OverviewNode& node = Fresh();
    AddMany(node, 40);
    const auto o = node.Open();
    RecordingPageDrawer drawer;
    drawer.FailAtPage(2);
    const CommandResult done = RunPrintJob(drawer, o->Job(), [&](PageDrawer& d) { o->Print(d, Request()); });
    QVERIFY(!done);
    QVERIFY(drawer.Aborted());
    QCOMPARE(done.Error(), QString("Fehler beim Drucken."));
}

// The same subscribers are written by both builds, whose lines differ in the last two fields: 21
// against 23. The file keeps the whole name and the whole PIN, where grid and print cut them.
void TestSubscriberOverview::listFileFields() {
    for (const bool olderBuild : {false, true}) {
        OverviewNode& node = Fresh();
        node.SetGlobal(2, 4);
        node.Add("2001", {{"Name", QString(30, 'n')},
                          {"Pexon_PIN", "123456"},
                          {"SECR_PHONE", 0},
                          {"Port", 3},
                          {"Eco_PPSC", 3},
                          {"BRQ_CAP", "16"},
                          {"User_MDC_Config", 2}});
        // The dummy has a line of its own in the file, hence three lines with the captions.
        node.Add("2002", {{"Dummy", 1}});
        const QStringList lines = node.Open(olderBuild)->ListFileLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0],
                 QString("Rufnr;Name;KRMB;Port;QMX-PIN;PexonPIN;Handset;COS1;COS2;COSS1;COSS2;COSD1;COSD2;"
                         "geh.Rufnr;RNGI;VBZ;Angem;RegCnt;Konfiguration;Dual Mode;DPS") +
                     (olderBuild ? "" : ";Eco Mode;Enh. Sec"));
        // A plain split works because none of these values holds a semicolon or a quote, so
        // ListLine adds no quotes.
        const QStringList f = lines[1].split(';');
        QCOMPARE(f.size(), olderBuild ? 21 : 23);
        QCOMPARE(f[1], QString(30, 'n'));
        QCOMPARE(f[3], QString("3-S"));
        // A blank QMX_PIN is padded like a short one and comes out as eight zeros.
        QCOMPARE(f[4], QString("00000000"));
        QCOMPARE(f[5], QString("123456"));
        QCOMPARE(f[6], QString("Daten"));
        QCOMPARE(f[13], QString("Ja"));
        QCOMPARE(f[16], QString("?"));
        QCOMPARE(f[18], QString("Static Transparent Data"));
        QCOMPARE(f[20], QString("ja"));
        // With the older build the list ends at place 20, so reading place 21 has to stay behind
        // this condition.
        if (!olderBuild) QCOMPARE(f[21], QString()); // Eco 3 has no text
        QCOMPARE(lines[2].section(';', 0, 0), QString("2002"));
    }
    // Not extended, English: 18 fields.
    OverviewNode& node = Fresh();
    Program().LanguageIndex = 1;
    node.Add("2001");
    node.Add("2002");
    OverviewOptions options;
    options.language = 1;
    // Built directly, since Open offers no language. The case adds no boards and therefore skips
    // ReadBoards.
    SubscriberOverview o(node.NodeDir(), options);
    o.ReadFirstList();
    const QStringList lines = o.ListFileLines();
    // The index is shared by the whole program. It goes back to 0 ahead of the comparisons,
    // because a failing one leaves the function and the later cases would then run in English.
    Program().LanguageIndex = 0;
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("STNO;"));
    for (const QString& l : lines)
        QCOMPARE(l.count(';'), 17);
    QCOMPARE(lines[1].section(';', 13, 13), QString("No"));
}

void TestSubscriberOverview::listFileQuotesAndEncodes() {
    // Only fields with a semicolon, a quote or a line break are put in quotes, and a quote inside
    // is doubled. The line break itself stays in the field.
    QCOMPARE(ListLine({"a", "b;c", "say \"hi\"", "two\nlines", "plain"}),
             QString("a;\"b;c\";\"say \"\"hi\"\"\";\"two\nlines\";plain"));
    // The euro sign lies at 0x80 in cp1252, which Latin-1 would not give. The last character has
    // no place in the code page and becomes a question mark instead of being dropped.
    QCOMPARE(EncodeCp1252(QString::fromUtf8("äß€\u4e00")), QByteArray("\xe4\xdf\x80?"));
    OverviewNode& node = Fresh();
    const QString file = node.Env().Root() + "/list.txt";
    QVERIFY(WriteListFile(file, {QString::fromUtf8("Müller;1"), "x"}));
    // The last line ends with CR LF as well.
    QCOMPARE(TestEnvironment::ReadFile(file), QByteArray("M\xfcller;1\r\nx\r\n"));
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
             QFile::Permissions());
}

void TestSubscriberOverview::listFileFailureKeepsOldFile() {
    OverviewNode& node = Fresh();
    const QString folder = node.Env().Root() + "/locked";
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/list.txt";
    QVERIFY(TestEnvironment::WriteFile(file, "old"));
    // A folder in the file's place cannot be replaced.
    const CommandResult onFolder = WriteListFile(folder, {"new"});
    QVERIFY(!onFolder);
    QVERIFY(QFileInfo(folder).isDir());
    // Permissions do not hold root back, so the second half would fail for it. The folder case
    // above does not depend on them and has already run.
    if (::geteuid() == 0) QSKIP("root writes into any folder");
    // The old file itself stays writable, and just the folder refuses new entries. A write
    // straight into list.txt would succeed and lose the old content, so this tells it from one
    // that prepares a new file first.
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::ExeOwner); // no new file can go in
    const CommandResult done = WriteListFile(file, {"new"});
    // The rights come back before the checks, so that the temporary folder can be removed even
    // when one of them fails.
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!done);
    QVERIFY(done.Error().contains(file));
    QCOMPARE(TestEnvironment::ReadFile(file), QByteArray("old"));
}

void TestSubscriberOverview::spreadsheetBytes() {
    OverviewNode& node = Fresh();
    node.Add("2001", {{"Master", 1}, {"Name", QString::fromUtf8("Jäger")}});
    node.Add("2002");
    const auto o = node.Open();
    const QList<QStringList> grid = o->GridTexts();
    QCOMPARE(grid.size(), 3);
    QCOMPARE(grid[0].size(), 27);
    const QByteArray bytes = SpreadsheetBytes(grid);
    qsizetype texts = 0;
    // Counting characters gives the byte count, as cp1252 stores one byte for each: "Jäger" adds
    // 5, not the 6 of UTF-8.
    for (const QStringList& r : grid)
        for (const QString& c : r)
            texts += c.size();
    // 12 bytes open the stream and 4 close it. Between them stand 3 rows of 27 cells, 81 records
    // with 12 bytes ahead of each text.
    QCOMPARE(bytes.size(), 16 + 81 * 12 + texts);
    // The lengths are given because the byte strings contain zeros, at which a plain C string
    // would end.
    QVERIFY(bytes.startsWith(QByteArray("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12)));
    QVERIFY(bytes.endsWith(QByteArray("\x0a\x00\x00\x00", 4)));
    // One whole cell record, low byte first: type 0x0204, length 10 (8 + 2), row 1, column 5,
    // format 0, text length 2, then "ja" for the master.
    QVERIFY(bytes.contains(QByteArray("\x04\x02\x0a\x00\x01\x00\x05\x00\x00\x00\x02\x00\x6a\x61", 14)));
    QVERIFY(bytes.contains(QByteArray("J\xe4ger")));
    // Read back record by record: column by column, each column from the caption row down.
    QList<QStringList> back(3, QStringList(27));
    qsizetype at = 12;
    int expectRow = 0, expectCol = 0;
    // The cast to quint8 comes before the shift, since a signed char of 0x80 or more would turn
    // negative and spoil the sum.
    const auto u16 = [&](qsizetype p) { return int(quint8(bytes[p])) | int(quint8(bytes[p + 1])) << 8; };
    // The loop ends at the first record of another type, which has to be the closing one; the
    // position check after the loop proves it.
    while (u16(at) == 0x0204) {
        const int row = u16(at + 4), col = u16(at + 6), n = u16(at + 10);
        QCOMPARE(u16(at + 2), 8 + n);
        QCOMPARE(row, expectRow);
        QCOMPARE(col, expectCol);
        // Latin-1 and cp1252 agree on the umlauts used here. They differ from 0x80 to 0x9f, so a
        // euro sign in the grid would not come back equal.
        back[row][col] = QString::fromLatin1(bytes.mid(at + 12, n));
        at += 12 + n;
        // Row 2 is the last of a column, so the next record must be row 0 of the following one.
        // The order is checked as well as the content.
        if (++expectRow == 3) {
            expectRow = 0;
            ++expectCol;
        }
    }
    QCOMPARE(at, bytes.size() - 4);
    QCOMPARE(back, grid);
}

QTEST_GUILESS_MAIN(TestSubscriberOverview)
#include "tst_subscriberoverview.moc"
