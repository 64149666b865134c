// The sections of a single-node generation on fixture nodes with a stub template set (every template file
// holds the one line "T<number>"): hunt groups, extension links, node tables, the network node table and dial
// plan, the board, subscriber and activation sections.
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "core/network/NetBoardNumber.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/store/StoreError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace cordavo;

namespace {

// Runs single generation sections against small fixture databases and compares both the command
// lines they write and the status values they leave behind. A typical test fills the tables
// through Node, calls Start to open record sets, context and output file, calls one section, and
// reads the lines back with Finish. Rows and GLOBAL settings are therefore stored before Start,
// which opens the tables. Since a stub template prints its own number, an expected list such as
// T65, T52, T64 shows which templates ran and in what order. The open objects are members shared
// by the helpers, and cleanup releases them after each test row.
const QString kEmptyTables = QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty");
// One full table entry of 18 bytes, as are all entries of the node table. The gap entry stands at
// the place of a board number that has no board, board 0 included.
const QString kGap = QStringLiteral("FD-FF-FD-FF-FD-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF");
// Also 18 bytes. It follows the entry of the highest board, so with highest board 1 it stands at
// 24 + 18 * 2 = 60.
const QString kEnd = QStringLiteral("FE-FF-FE-FF-FE-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF");

// Builds the German form of the write line, which fits the AMO_LANG 0 that init() stores. The
// entry of board n starts at position 24 + 18 * n: board 1 at 42, board 3 at 78. Position 22 holds
// the highest board number in two bytes.
QString Gac(int pos, const QString& data) {
    return QString("AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=%1,FORMAT=HEX,KMDARY=%2;")
        .arg(pos)
        .arg(data);
}

// ports from..to as members prefix + port joined by "&"
QString Members(const QString& prefix, int from, int to) {
    // Both ends are included, so Members("7", 83, 87) gives 783&784&785&786&787. A start above the
    // end gives an empty string.
    QStringList m;
    for (int p = from; p <= to; ++p)
        m << prefix + QString::number(p);
    return m.join('&');
}

// A node folder Data/User<n>.DB of the working directory, current database, with the stub templates.
struct Node {
    QString dir;
    std::unique_ptr<FolderDatabase> db;
    explicit Node(int n) {
        dir = Program().WorkDir + QString("Data/User%1.DB").arg(n);
        // The copy has to exist before the database is opened on the folder. Each Node thus starts
        // from the empty tables and shares no rows with another node.
        CopyFolderDatabase(kEmptyTables, dir);
        db = std::make_unique<FolderDatabase>(dir);
    }
    void Exec(const QString& sql, const QVariantList& params = {}) { db->Exec(sql, params); }
    QVariant Value(const QString& sql, const QVariantList& params = {}) {
        return db->QueryValue(sql, params);
    }
    // Status values used by the tests: 0 is a board still to generate, 1 a generated one, and 2 a
    // changed one. Further bits ask for single steps: 4 activation, 32 the node table, 64 the port
    // table, 256 the base stations after a data-subscriber change. 16384 marks a deleted row.
    void AddBoard(int krmb, const QString& sprefix, int status, int type = 5,
                  const QString& sakennz = QString()) {
        // An empty hunting code is stored as NULL, not as an empty string. The node id is fixed at
        // '1', the same as the NODE_NR that init() sets, so tests of a missing id have to clear it
        // afterwards.
        Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, SPREFIX, SAKENNZ, Status, BRQ_OWN_NODE_ID) "
             "VALUES (?, 1, 3, 98, ?, ?, ?, ?, '1')",
             {krmb, type, sprefix, sakennz.isEmpty() ? QVariant() : sakennz, status});
    }
    // The defaults describe a master that is still to be generated. Ports are counted from 88 for
    // subscribers, so a lower port is one the section leaves out.
    void AddSubscriber(const QString& number, int krmb, int port, int master = 1, int status = 0) {
        Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES (?, ?, ?, ?, ?)",
             {number, krmb, port, master, status});
    }
};

// The set the stub templates are written into and every section here reads.
TemplateSet StubSet() {
    // The set is fixed here instead of being chosen from the versions in GLOBAL. Writing,
    // overriding and generating all go through this function, so they address the same files even
    // when a test changes QMX_VERS.
    return TemplateSet(12, 7, 0);
}

} // namespace

// Qt Test calls the private slots in the order declared and feeds a slot from the rows of its
// _data partner. init() and cleanup() run around every data row, not just around every slot.
class TestGenerationSections : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void huntGroups_data();
    void huntGroups();
    void badBoardValuesAreReportedNotWritten();
    void extensionLinkPorts();
    void nodeTable_data();
    void nodeTableRefusesBadValues_data();
    void nodeTableRefusesBadValues();
    void nodeTableEntryOfABoardOnNoShelfNodeIsTheNodes();
    void nodeTable();
    void huntKeyData();
    void folderPathsOnlyFromPositiveWholeNumbers();
    void maxBoardNumberOverTheMembers();
    void networkTablesOnceForTheUpgrade();
    void wabeRangeWithVirtualNumbering();
    void boardSectionOneBoardBecomesSeveral();
    void boardSectionNewBoardWithExtensionLinks();
    void boardSectionSingleBoardDeltaWithoutDataChange();
    void subscriberSectionFillsSkippedMasterPorts();
    void subscriberSectionMarksEveryGeneratedRow();
    void subscriberSectionExtendedPortsAndChanges();
    void subscriberSectionBoardsWithSubscribersToGenerate();
    void subscriberSectionNamesSkipped();
    void subscriberSectionNamesSkippedAsTheDatabaseDecides_data();
    void subscriberSectionNamesSkippedAsTheDatabaseDecides();
    void subscriberSectionOwnBoardAndFreePorts_data();
    void subscriberSectionOwnBoardAndFreePorts();
    void subscriberSectionPortOrderMastersFirst();
    void subscriberSectionDeltaOfMarkedBoards_data();
    void subscriberSectionDeltaOfMarkedBoards();
    void generationIndexesMadeOnce();
    void activation_data();
    void activation();
    void activationOfBoardsChangedBehindTheReadCopy_data();
    void activationOfBoardsChangedBehindTheReadCopy();

private:
    // Opens the tables and the output; Run() closes the output and returns its lines.
    TSectionContext& Start(Node& node);
    QStringList Finish();
    void WriteStubTemplates(bool virtualNumbering = false);
    void WriteTemplate(int k, const QString& text, bool virtualNumbering = false);

    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<Node> node_;
    std::unique_ptr<TGenerateParam> gen_;
    // Two record sets on the same KRMB table, so that a section can move through the boards with
    // one while the other keeps its own position.
    std::unique_ptr<RecordSet> global_, krmb_, krmb2_;
    // Built from the objects above it. cleanup() releases it first, and a second Start() replaces
    // it, which ends the life of any reference taken from the first call.
    std::unique_ptr<TSectionContext> ctx_;
    QString out_;
    bool virtualStubs_ = false; // the test wrote the overlapping-numbering set
};

// One working directory and stub template set for all tests; every test gets fresh node folders.
void TestGenerationSections::initTestCase() {
    // The environment is created first and released last, in cleanupTestCase(), because the
    // working directory and the templates of the whole run are used while it exists.
    env_ = std::make_unique<test::TestEnvironment>();
    GetWorkingDir();
    Program().SetSwitchWord(0);
    WriteStubTemplates();
}

void TestGenerationSections::cleanupTestCase() {
    env_.reset();
}

void TestGenerationSections::init() {
    // Removes the member and network folders of the previous test too, such as User2.DB and
    // Net1.DB. A leftover one would be found by the sections that walk the network's members.
    QDir(Program().WorkDir + "Data").removeRecursively();
    Program().SetSwitchWord(0);
    node_ = std::make_unique<Node>(1);
    // These are the values a test gets unless it updates GLOBAL itself: German command lines, node
    // number 1, no network, and BRQ_CONFIG 1. With BRQ_CONFIG 0 the node table entries of the
    // node's own boards come without a hunting code.
    node_->Exec(
        "UPDATE GLOBAL SET QMX_VERS = 2, PEXON_VERS = 12, AMO_LANG = 0, VERQMXDB = '5.00', NODE_NR = '1', "
        "BRQ_CONFIG = 1, MDC_Global_Switch = 0, QDCL = 0, NETZ = ''");
    node_->Exec("INSERT INTO Frames (LTU, Frame_Type) VALUES (3, 'TM90K')");
}

void TestGenerationSections::cleanup() {
    // Released from the user to the used: the context refers to the record sets and the generation
    // parameters, and the record sets refer to the database that node_ owns.
    ctx_.reset();
    krmb2_.reset();
    krmb_.reset();
    global_.reset();
    gen_.reset();
    node_.reset();
    // Rewriting the whole template set is done just when a test changed the switch word or wrote
    // the overlapping set. Qt Test also calls cleanup() after a failed check, so the next test
    // finds the plain stubs again.
    if (Program().SwitchWord() != 0 || virtualStubs_) {
        Program().SetSwitchWord(0);
        WriteStubTemplates();
        virtualStubs_ = false;
    }
}

void TestGenerationSections::WriteStubTemplates(bool virtualNumbering) {
    // One template set whose files are all distinct, whatever the node's versions say.
    for (int k = kTemplateCount - 1; k >= 0; --k)
        WriteTemplate(k, QString("T%1").arg(k), virtualNumbering);
}

// Template k holds text for one test.
struct TemplateOverride {
    int k;
    QString saved;
    // The old text is read in the initializer list, before the body overwrites the file. Only the
    // file for plain numbering is replaced, so an override has no effect on a test that uses the
    // overlapping set.
    TemplateOverride(int k, const QString& text)
        : k(k), saved(QString::fromUtf8(test::TestEnvironment::ReadFile(StubSet().File(k, false)))) {
        test::TestEnvironment::WriteFile(StubSet().File(k, false), (text + "\r\n").toUtf8());
    }
    // Restores the file on every way out of the scope, including the early return a failed
    // QCOMPARE makes. Without that, one failure would carry its template text into later tests.
    ~TemplateOverride() { test::TestEnvironment::WriteFile(StubSet().File(k, false), saved.toUtf8()); }
};

void TestGenerationSections::WriteTemplate(int k, const QString& text, bool virtualNumbering) {
    // QVERIFY returns from this helper alone. The test is then recorded as failed, but the caller
    // goes on.
    QVERIFY(test::TestEnvironment::WriteFile(StubSet().File(k, virtualNumbering), (text + "\r\n").toUtf8()));
}

// May be called more than once in a test. Each call builds a new context with default settings and
// writes out.amo afresh, so callbacks and flags have to be set again and the second Finish()
// returns just the second output.
TSectionContext& TestGenerationSections::Start(Node& node) {
    gen_ = std::make_unique<TGenerateParam>();
    gen_->Templates = StubSet();
    global_ = std::make_unique<RecordSet>(*node.db, "GLOBAL");
    krmb_ = std::make_unique<RecordSet>(*node.db, "KRMB");
    krmb2_ = std::make_unique<RecordSet>(*node.db, "KRMB");
    global_->Open();
    krmb_->Open();
    krmb2_->Open();
    // The sections and the templates share these record sets: the board krmb_ stands on is the
    // board whose values the lines describe. Tests that depend on a certain board therefore move
    // krmb_ first.
    gen_->Res.TableGlobal = global_.get();
    gen_->Res.TableKRMB = krmb_.get();
    gen_->Res.Switches = GenerationSwitchesOf(Program());
    ctx_ = std::make_unique<TSectionContext>(*gen_, *global_, *krmb_, *krmb2_, node.dir);
    out_ = node.dir + "/out.amo";
    gen_->SetOutputFile(out_);
    // QVERIFY cannot be used here, since it returns without a value and this function has to
    // return a reference. qFatal ends the run instead.
    if (!gen_->OpenFile(1)) qFatal("output");
    return *ctx_;
}

QStringList TestGenerationSections::Finish() {
    // The file is closed before it is read, so that buffered lines are in it. This also has to
    // happen after a section has thrown.
    gen_->CloseFile(1);
    QString text = QString::fromUtf8(test::TestEnvironment::ReadFile(out_));
    text.replace("\r\n", "\n");
    // Drops one line end only, so an additional empty line at the end would still show up as a
    // difference. Empty output becomes an empty list, because splitting an empty string would give
    // a list with one empty entry.
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

void TestGenerationSections::huntGroups_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("links");
    QTest::addColumn<QString>("sakennz");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QStringList>("lines");

    // A links value of 0 stands for 64 links, that is ports 24 to 87. A member line takes at most
    // ten numbers. Here the first line has nine (735 to 743), and 725 is placed behind 754 in the
    // third line, which makes 9 + 10 + 10 + 10 + 10 + 5 = 54 members.
    const QString en = "ADD-SA:STN,724,,,VCE,";
    QTest::newRow("prefix, 64 links, English") << 2 << 1 << 0 << "" << false
                                               << QStringList{"T6",
                                                              en + Members("7", 35, 43) + ";",
                                                              en + Members("7", 44, 53) + ";",
                                                              en + "754&725&" + Members("7", 55, 62) + ";",
                                                              en + Members("7", 63, 72) + ";",
                                                              en + Members("7", 73, 82) + ";",
                                                              en + Members("7", 83, 87) + ";",
                                                              "T140"};
    const QString de = "EINR-SA:TLN,724,,,SPR,";
    // With QMX_VERS 1 the 54 members are simply 734 to 787 in order, 725 gets no special place,
    // and no template follows the member lines.
    QTest::newRow("prefix, older cordless version") << 1 << 0 << 64 << "" << false
                                                    << QStringList{"T6",
                                                                   de + Members("7", 34, 43) + ";",
                                                                   de + Members("7", 44, 53) + ";",
                                                                   de + Members("7", 54, 63) + ";",
                                                                   de + Members("7", 64, 73) + ";",
                                                                   de + Members("7", 74, 83) + ";",
                                                                   de + Members("7", 84, 87) + ";"};
    // Ten links end at port 33. The member lines of this form start at 34 or later, so none is
    // left to write, while both templates still appear.
    QTest::newRow("prefix, 10 links: no member line")
        << 2 << 0 << 10 << "" << false << QStringList{"T6", "T140"};
    // With a hunting code the group is named 799 instead of prefix and first port, and the members
    // start one port earlier: 733 to 787 are 55 numbers, five full lines and one of five.
    const QString code = "EINR-SA:TLN,799,,,SPR,";
    QTest::newRow("hunting code, 64 links") << 2 << 0 << 64 << "799" << false
                                            << QStringList{"T8",
                                                           code + Members("7", 33, 42) + ";",
                                                           code + Members("7", 43, 52) + ";",
                                                           code + Members("7", 53, 62) + ";",
                                                           code + Members("7", 63, 72) + ";",
                                                           code + Members("7", 73, 82) + ";",
                                                           code + Members("7", 83, 87) + ";",
                                                           "T142"};
    // The range ends exactly where the members start, at port 33, so there is one line with the
    // single member 733.
    QTest::newRow("hunting code, 10 links")
        << 2 << 0 << 10 << "799" << false << QStringList{"T8", code + "733;", "T142"};
    // Virtual numbering puts two templates on each side of the member line and fills its third
    // field with the board's WABE_VV, the 5 that the test stores.
    QTest::newRow("hunting code, virtual numbering")
        << 2 << 1 << 10 << "799" << true
        << QStringList{"T10", "T9", "ADD-SA:STN,799,5,,VCE,733;", "T144", "T143"};
    QTest::newRow("prefix, virtual numbering") << 2 << 0 << 10 << "" << true << QStringList{"T7", "T141"};
}

void TestGenerationSections::huntGroups() {
    QFETCH(int, qmx);
    QFETCH(int, lang);
    QFETCH(int, links);
    QFETCH(QString, sakennz);
    QFETCH(bool, virtualNumbering);
    QFETCH(QStringList, lines);
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = ?, AMO_LANG = ?", {qmx, lang});
    if (virtualNumbering) {
        // Set before the files are written, so that cleanup() restores the plain stubs even if
        // writing stops halfway.
        virtualStubs_ = true;
        WriteStubTemplates(true);
    }
    node_->AddBoard(1, "7", 0, 5, sakennz);
    node_->Exec("UPDATE KRMB SET WABE_VV = '5'");
    TSectionContext& ctx = Start(*node_);
    ctx.Gen.Res.VirtualNumbering = virtualNumbering;
    // The port range starts at 24 and includes its end: 64 links give 24 to 87, 10 links give 24
    // to 33.
    const int to = (links == 0 ? 64 : links) + 23;
    if (sakennz.isEmpty())
        GenerateHuntGroupByPrefix(ctx, 24, to);
    else
        GenerateHuntGroupByCode(ctx, 24, to);
    QCOMPARE(Finish(), lines);
    QVERIFY(ctx.Skipped.isEmpty());
}

void TestGenerationSections::badBoardValuesAreReportedNotWritten() {
    // A comma separates the fields of a command and a semicolon ends it, so neither prefix nor
    // hunting code may contain one. Both boards must leave the output empty, templates included,
    // which means the value is checked before the first line is written.
    node_->AddBoard(4, "7,X", 0, 5);
    node_->AddBoard(5, "7", 0, 5, "79;9");
    TSectionContext& ctx = Start(*node_);
    krmb_->First();
    GenerateHuntGroupByPrefix(ctx, 24, 87);
    krmb_->Next();
    GenerateHuntGroupByCode(ctx, 24, 87);
    QCOMPARE(Finish(), QStringList());
    QCOMPARE(ctx.Skipped.size(), 2);
    QVERIFY(ctx.Skipped[0].startsWith("Baugruppe 4, SPREFIX \"7,X\""));
    QVERIFY(ctx.Skipped[1].startsWith("Baugruppe 5, SAKENNZ \"79;9\""));
}

void TestGenerationSections::extensionLinkPorts() {
    node_->AddBoard(1, "7", 0);
    // Both places of VVPORT are replaced by the port number, the inline comment is dropped, and
    // only the first line of the template is used. Port 24 becomes ADD-VV:24,24; and one such line
    // follows for each port of the range.
    TemplateOverride vv1(91, "ADD-VV:VVPORT,VVPORT;/* inline */\r\nSECOND LINE IGNORED");
    TSectionContext& ctx = Start(*node_);
    krmb_->First();
    WriteExtensionLinkPorts(ctx, 24, 26);
    GenerateExtensionLinkWabe(ctx, 24, 26);
    QCOMPARE(gen_->Res.PortFrom, 24);
    QCOMPARE(gen_->Res.PortTo, 26);
    QCOMPARE(Finish(), (QStringList{"ADD-VV:24,24;", "ADD-VV:25,25;", "ADD-VV:26,26;", "T116"}));

    // This override saves the text of the one before it, not the stub. The two are destroyed in
    // reverse order, so the stub text is what remains in the file at the end.
    TemplateOverride noPort(91, "NOPORT;");
    // The reference ctx from the first Start() is no longer valid after this call, hence the use
    // of ctx_ below. A template without VVPORT is still written once per port.
    Start(*node_);
    WriteExtensionLinkPorts(*ctx_, 24, 25);
    QCOMPARE(Finish(), (QStringList{"NOPORT;", "NOPORT;"}));
}

void TestGenerationSections::nodeTable_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("lines");

    // The setup string lists boards as number:status. In an entry the first two positions take one
    // byte each, the next two take two bytes each, and the remaining twelve belong to the hunting
    // code, which adds up to 18.
    QTest::newRow("single board, first generation")
        << "1:0" << 0 << QStringList{Gac(22, "00-01"), Gac(24, kGap),    Gac(42, "03"), Gac(43, "05"),
                                     Gac(44, "00-01"), Gac(46, "00-01"), Gac(60, kEnd)};
    // One new board makes the delta write the whole table, with a gap entry at 60 for the missing
    // board 2. The closing line covers the two bytes of the highest number and the entries 0 to 4:
    // 2 + 18 * 5 = 92. A first generation has no such line.
    QTest::newRow("boards 1 and 3, delta with a new board")
        << "1:1 3:0" << 1
        << QStringList{Gac(22, "00-03"),
                       Gac(24, kGap),
                       Gac(42, "03"),
                       Gac(43, "05"),
                       Gac(44, "00-01"),
                       Gac(46, "00-01"),
                       Gac(60, kGap),
                       Gac(78, "03"),
                       Gac(79, "05"),
                       Gac(80, "00-01"),
                       Gac(82, "00-01"),
                       Gac(96, kEnd),
                       "EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=92;"};
    // Status 2 alone does not cause a new table, whereas the 33 in the next row, 1 + 32, does.
    QTest::newRow("delta with generated boards only") << "1:1 3:2" << 1 << QStringList{};
    QTest::newRow("board to be resent (bit 32)")
        << "1:33" << 1 << QStringList{Gac(22, "00-01"), Gac(24, kGap),
                                      Gac(42, "03"),    Gac(43, "05"),
                                      Gac(44, "00-01"), Gac(46, "00-01"),
                                      Gac(60, kEnd),    "EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=56;"};
}

void TestGenerationSections::nodeTable() {
    QFETCH(QString, setup);
    QFETCH(int, mode);
    QFETCH(QStringList, lines);
    node_->Exec("UPDATE GLOBAL SET BRQ_CONFIG = 0");
    for (const QString& board : setup.split(' ')) {
        const QStringList parts = board.split(':');
        node_->AddBoard(parts[0].toInt(), "7", parts[1].toInt());
    }
    // GenerateNodeTable takes the highest board number from GLOBAL, not from the boards. In a full
    // run GenerateBoards has stored it before, so a test that calls the table alone has to do so
    // itself.
    node_->Exec("UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = (SELECT max(KRMB) FROM KRMB)");
    GenerateNodeTable(Start(*node_), mode);
    QCOMPARE(Finish(), lines);
}

void TestGenerationSections::nodeTableRefusesBadValues_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // The two arguments are the value as reported and the reason. A blank is reported as an empty
    // value, so it is trimmed before the check. The last row below differs because its faulty
    // field lies in GLOBAL and no board is named.
    const QString nodeId = "KRMB, Baugruppe mit der Nummer 3: Der Wert im Feld BRQ_OWN_NODE_ID (\"%1\") %2";
    // An empty node id is the node's own number; without that either, the board's entry cannot be written.
    QTest::newRow("empty node id, no node number")
        << "UPDATE KRMB SET BRQ_OWN_NODE_ID = NULL WHERE KRMB = 3; UPDATE GLOBAL SET NODE_NR = NULL"
        << nodeId.arg("", "ist keine gültige Zahl.");
    QTest::newRow("blank node id, no node number")
        << "UPDATE KRMB SET BRQ_OWN_NODE_ID = ' ' WHERE KRMB = 3; UPDATE GLOBAL SET NODE_NR = ' '"
        << nodeId.arg("", "ist keine gültige Zahl.");
    QTest::newRow("letters in the node number")
        << "UPDATE KRMB SET BRQ_OWN_NODE_ID = NULL WHERE KRMB = 3; UPDATE GLOBAL SET NODE_NR = 'x'"
        << nodeId.arg("x", "Wert ist keine Ziffernfolge");
    QTest::newRow("letters in the node id") << "UPDATE KRMB SET BRQ_OWN_NODE_ID = '1a' WHERE KRMB = 3"
                                            << nodeId.arg("1a", "Wert ist keine Ziffernfolge");
    QTest::newRow("empty highest board number")
        << "UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = NULL"
        << "GLOBAL: Der Wert im Feld BRQ_MAX_CARD_NUM (\"\") ist keine gültige Zahl.";
}

void TestGenerationSections::nodeTableRefusesBadValues() {
    QFETCH(QString, sql);
    QFETCH(QString, message);
    node_->Exec("UPDATE GLOBAL SET BRQ_CONFIG = 0");
    node_->AddBoard(1, "7", 0);
    node_->AddBoard(3, "7", 0);
    node_->Exec("UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = 3");
    // The statements of a row are separated by a semicolon and a blank and are passed to Exec one
    // at a time.
    for (const QString& statement : sql.split("; "))
        node_->Exec(statement);
    // Board 1 has a valid entry and precedes board 3, so the error arises in the middle of the
    // table. It ends the section by exception instead of going into the list of skipped items, as
    // a table with a missing entry is of no use.
    try {
        GenerateNodeTable(Start(*node_), 0);
        QFAIL("no error");
    } catch (const CommandValueError& e) {
        QCOMPARE(e.Message(), message);
    }
    // Nothing of board 3's entry is written; what stood before it may be.
    for (const QString& line : Finish())
        QVERIFY2(!line.contains("POS=78,"), qPrintable(line));
}

void TestGenerationSections::nodeTableEntryOfABoardOnNoShelfNodeIsTheNodes() {
    node_->Exec("UPDATE GLOBAL SET BRQ_CONFIG = 0, BRQ_MAX_CARD_NUM = 1, NODE_NR = '7'");
    node_->AddBoard(1, "7", 0);
    // Without a node id of its own the board takes NODE_NR, here 7. The id stands two bytes into
    // the entry of board 1, at 42 + 2 = 44.
    node_->Exec("UPDATE KRMB SET BRQ_OWN_NODE_ID = NULL");
    GenerateNodeTable(Start(*node_), 0);
    // Two bytes, as every entry has them.
    QVERIFY(Finish().contains(Gac(44, "00-07")));
}

void TestGenerationSections::huntKeyData() {
    QCOMPARE(GacWriteLine(1, 60, kEnd),
             "CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=60,FORMAT=HEX,CMDARY=" + kEnd + ";");
    QCOMPARE(GacExecuteLine(1, 22, 92), QString("EXEC-BRQB:CTYPE=GAC,POS=22,LENGTH=92;"));
    QCOMPARE(GacExecuteLine(0, 22, 92), QString("EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=92;"));
    // Each digit becomes one byte, and the code is filled up with FF on the left to twelve bytes.
    // A zero digit stays 00, so it differs from the filling.
    QCOMPARE(HuntKeyData("1234"), QString("FF-FF-FF-FF-FF-FF-FF-FF-01-02-03-04"));
    QCOMPARE(HuntKeyData("123456789012"), QString("01-02-03-04-05-06-07-08-09-00-01-02"));

    // With several boards every entry carries its hunting code; QDCL off writes "00" positions; board 511
    // has no end marker after it.
    node_->Exec("UPDATE GLOBAL SET QDCL = 1, BRQ_MAX_CARD_NUM = 511");
    node_->AddBoard(511, "7", 0, 5, "1234");
    GenerateNodeTable(Start(*node_), 2);
    const QStringList lines = Finish();
    const int p = 24 + 18 * 511;
    // One line for the highest number, 511 gap entries for boards 0 to 510, five lines for board
    // 511 and the closing line. The lines of board 511 thus begin at index 512.
    QCOMPARE(lines.size(), 1 + 511 + 5 + 1);
    QCOMPARE(lines.mid(512, 5),
             (QStringList{Gac(p, "00"), Gac(p + 1, "00"), Gac(p + 2, "00-01"), Gac(p + 4, "00-01"),
                          Gac(p + 6, "FF-FF-FF-FF-FF-FF-FF-FF-01-02-03-04")}));
    // The length follows the same rule as for small tables, (highest board + 2) * 18 + 2, which is
    // 9236 here.
    QCOMPARE(lines.last(), QString("EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=%1;").arg(513 * 18 + 2));
}

void TestGenerationSections::folderPathsOnlyFromPositiveWholeNumbers() {
    // The number becomes part of a folder path, so anything but a whole number above zero gives an
    // empty path. The last value is made of digits but does not fit into 32 bits. Blanks around a
    // valid number are accepted, as the 12 below shows.
    for (const char* bad : {"", "0", "-1", "1x", "../1", "1/../2", " ", "1.5", "99999999999"}) {
        QVERIFY2(MemberNodeFolder(bad).isEmpty(), bad);
        QVERIFY2(NetworkFolder(bad).isEmpty(), bad);
    }
    QCOMPARE(MemberNodeFolder("3"), Program().WorkDir + "Data/User3.DB");
    QCOMPARE(NetworkFolder(" 12 "), Program().WorkDir + "Data/Net12.DB");
}

void TestGenerationSections::maxBoardNumberOverTheMembers() {
    const QString net = Program().WorkDir + "Data/Net1.DB";
    CopyFolderDatabase(kEmptyTables, net);
    // A network without members yields -1, which cannot be mistaken for a board number.
    QCOMPARE(CalculateMaxBRQNUmber(net), -1);
    Node other(2);
    other.Exec("UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = 7");
    node_->Exec("UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = NULL");
    FolderDatabase db(net);
    // NodeCount is the number in the member's folder name. Member 1 has no highest number, member
    // 9 has no folder and -3 does not name one, so the result comes from member 2 alone and none
    // of the others stops the search.
    db.Exec(
        "INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('A', 1, 1), ('B', 2, 2), ('C', 9, 0), "
        "('D', -3, 0)");
    QCOMPARE(CalculateMaxBRQNUmber(net), 7);
}

// A two-member network: this node (1) with board 1, member 2 with board 2 (SPREFIX 71) and a subscriber,
// reached from here by the hidden cross-dial number 88.
void TestGenerationSections::networkTablesOnceForTheUpgrade() {
    const QString net = Program().WorkDir + "Data/Net1.DB";
    CopyFolderDatabase(kEmptyTables, net);
    FolderDatabase db(net);
    db.Exec("UPDATE NETGLOB SET NUMERIERUNG = 1");
    db.Exec("INSERT INTO NETNODE (NodeName, NodeCount, NodeStatus) VALUES ('Own', 1, 1), ('Other', 2, 0)");
    // Assigns board numbers to members: board 1 to node 1, board 2 to node 2. The rows with 0 and
    // NULL belong to no member and must not add entries or raise the highest number above 2.
    db.Exec("INSERT INTO NODETAB (BRQ, NodeCount) VALUES (0, 0), (1, 1), (2, 2), (3, 0), (4, NULL)");
    db.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (1, 2, '88', 1), (2, 1, '77', 1)");
    Node other(2);
    other.Exec("UPDATE GLOBAL SET QMX_VERS = 2, NODE_NR = '2', BRQ_CONFIG = 1, BRQ_MAX_CARD_NUM = 2");
    other.AddBoard(2, "71", 1);
    other.AddSubscriber("7200", 2, 88);
    // A deleted subscriber of the other node. Its number must appear neither in the dial plan nor
    // in WABENet.
    other.AddSubscriber("-7201", 2, 89, 1, 16384);

    node_->Exec("UPDATE GLOBAL SET NETZ = '1', BRQ_CONFIG = 0");
    node_->AddBoard(1, "7", 0);
    Transaction tx(*node_->db); // as in a generation: one transaction
    // Start() leaves ForUpgrade off, so it is switched on here before the section runs. It is what
    // makes the section write the table of the whole network together with the dial plan.
    TSectionContext& upgrade = Start(*node_);
    upgrade.ForUpgrade = true;
    GenerateBoards(upgrade, false);
    tx.Commit();
    const QStringList lines = Finish();
    // Board 2 is entered with its own node id, 00-02, and the hunting code 7124, made of its
    // prefix 71 and port 24. The node's own board 1 has no code line because BRQ_CONFIG is 0 here.
    const QStringList table{Gac(22, "00-02"),
                            Gac(24, kGap),
                            Gac(42, "03"),
                            Gac(43, "05"),
                            Gac(44, "00-01"),
                            Gac(46, "00-01"),
                            Gac(60, "00"),
                            Gac(61, "00"),
                            Gac(62, "00-02"),
                            Gac(64, "00-01"),
                            Gac(66, "FF-FF-FF-FF-FF-FF-FF-FF-07-01-02-04"),
                            Gac(78, kEnd)};
    // The other node's numbers are all reached through 88: the first ports singly, the range for
    // ports 24 to 87, and its one live subscriber. The 77 stored for the opposite direction must
    // not show up.
    const QStringList plan{"EINR-WABE:7124,,,TLN;",       "AE-WABE:7124,88;",
                           "EINR-WABE:7124&&7187,,,TLN;", "AEND-WABE:7124&&7187,88;",
                           "EINR-WABE:7125,,,TLN;",       "AE-WABE:7125,88;",
                           "EINR-WABE:7200,,,TLN,NEIN;",  "AE-WABE:7200,88;"};
    QCOMPARE(lines, table + plan);
    // The range 7124 to 7187 gives 64 rows and the subscriber 7200 one more. 7124 and 7125 also
    // have lines of their own but lie within the range, so they are not stored twice.
    QCOMPARE(node_->Value("SELECT count(*) FROM WABENet").toInt(), 65);
    QCOMPARE(node_->Value("SELECT DBNum FROM WABENet WHERE CallNum = '7187'").toString(), QString("2"));
    QCOMPARE(node_->Value("SELECT Status FROM WABENet WHERE CallNum = '7200'").toInt(), 1);

    // A generation not for the upgrade writes the node's own table.
    GenerateBoards(Start(*node_), false);
    QCOMPARE(Finish(), (QStringList{Gac(22, "00-01"), Gac(24, kGap), Gac(42, "03"), Gac(43, "05"),
                                    Gac(44, "00-01"), Gac(46, "00-01"), Gac(60, kEnd)}));
}

// The add line names the stripped block only when the block created station entries.
void TestGenerationSections::wabeRangeWithVirtualNumbering() {
    EnsureVirtualNumberingTable(*node_->db, "VirtualNodes.DB");
    node_->Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '71', '3', 0)");
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = 1");
    TSectionContext& ctx = Start(*node_);
    ctx.Gen.Res.VirtualNumbering = true;
    // The first call creates the station entries of the range under the block with access code 71
    // and writes the range without it, 24&&87. For the second call the entries exist, so the full
    // numbers are written. The change line has the full numbers both times.
    WriteWabeRange(ctx, "7124&&7187", "88", "3");
    WriteWabeRange(ctx, "7124&&7187", "88", "3");
    QCOMPARE(Finish(), (QStringList{"ADD-WABE:24&&87,,,STN;", "CHANGE-WABE:7124&&7187,88;",
                                    "ADD-WABE:7124&&7187,,,STN;", "CHANGE-WABE:7124&&7187,88;"}));
    // Numbers 24 to 87 are 64 entries. The count after two calls shows that the second one added
    // no duplicates.
    QCOMPARE(node_->Value("SELECT count(*) FROM WabeNUN").toInt(), 64);
}

void TestGenerationSections::boardSectionOneBoardBecomesSeveral() {
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = 0");
    node_->AddBoard(1, "7", 1);
    node_->AddBoard(2, "8", 0);
    // The flag file of a node that had a single board. The section removes it once the node has
    // several, so the extra steps for the older board are not repeated by the next generation.
    QVERIFY(test::TestEnvironment::WriteFile(node_->dir + "/MonoFlag.zdv", ""));
    TSectionContext& ctx = Start(*node_);
    // The callbacks stand in for the real board, base station and GAC steps and write a line each,
    // which makes their order visible. They read the number from krmb_, so the lines also prove
    // that the section has moved it to the right board.
    ctx.GenerateBoard = [&](bool) { gen_->WriteLine("BOARD " + krmb_->FieldByName("KRMB").AsString()); };
    ctx.GenerateBaseStations = [&](bool) { gen_->WriteLine("BS " + krmb_->FieldByName("KRMB").AsString()); };
    ctx.GenerateGAC = [&](bool delta) { gen_->WriteLine(delta ? "GAC delta" : "GAC first"); };
    GenerateBoards(ctx, true);
    const QStringList lines = Finish();
    // Board 1 is already generated and gets its base stations again without its board lines, while
    // board 2 gets its board lines. GenerateGAC runs before the node table, whose first line has
    // position 22.
    QCOMPARE(lines.mid(0, 7), (QStringList{"T167", "T87", "BS 1", "BOARD 2", "T87", "T27", "GAC delta"}));
    QVERIFY(lines.at(7).contains("POS=22"));
    QVERIFY(lines.last().startsWith("EXEC-BRQB"));
    QVERIFY(!QFile::exists(node_->dir + "/MonoFlag.zdv"));
    QCOMPARE(node_->Value("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL").toInt(), 2);
}

void TestGenerationSections::boardSectionNewBoardWithExtensionLinks() {
    node_->Exec("UPDATE GLOBAL SET QMX_VERS = 2, AMO_LANG = 1");
    TemplateOverride vv1(91, "ADD-VV:VVPORT;");
    node_->AddBoard(1, "7", 2);
    node_->AddBoard(2, "8", 0);
    node_->Exec("UPDATE KRMB SET VV_Anz = 10 WHERE KRMB = 2");
    TSectionContext& ctx = Start(*node_);
    ctx.GenerateBoard = [&](bool) { gen_->WriteLine("BOARD " + krmb_->FieldByName("KRMB").AsString()); };
    ctx.GenerateBaseStations = [&](bool) { gen_->WriteLine("BS " + krmb_->FieldByName("KRMB").AsString()); };
    GenerateBoards(ctx, true);
    QStringList expected{"T167", "BS 1", "BOARD 2", "T116"};
    // VV_Anz 10 means ports 24 to 33. The dial plan template T116 comes before the port lines, and
    // the prefix hunt group follows them, again without a member line for ten links.
    for (int p = 24; p <= 33; ++p)
        expected << QString("ADD-VV:%1;").arg(p);
    expected << "T6"
             << "T140"
             << "T27";
    // Compares just the beginning, because the node table that follows has its own tests.
    QCOMPARE(Finish().mid(0, expected.size()), expected);
}

void TestGenerationSections::boardSectionSingleBoardDeltaWithoutDataChange() {
    node_->Exec("UPDATE GLOBAL SET BRQ_CONFIG = 0");
    node_->AddBoard(1, "7", 2, 4);
    TSectionContext& ctx = Start(*node_);
    ctx.GenerateBoard = [&](bool) { gen_->WriteLine("BOARD"); };
    ctx.GenerateBaseStations = [&](bool) { gen_->WriteLine("BS"); };
    GenerateBoards(ctx, true);
    QCOMPARE(Finish(), QStringList());

    // A data-subscriber change (bit 256) of a type-4 board re-sends its base stations.
    node_->Exec("UPDATE KRMB SET Status = 258");
    Start(*node_);
    ctx_->GenerateBoard = [&](bool) { gen_->WriteLine("BOARD"); };
    ctx_->GenerateBaseStations = [&](bool) { gen_->WriteLine("BS"); };
    GenerateBoards(*ctx_, true);
    QCOMPARE(Finish(), QStringList{"BS"});
}

void TestGenerationSections::subscriberSectionFillsSkippedMasterPorts() {
    node_->AddBoard(1, "7", 0);
    // A subscriber without a board: board and port are both 0. It is written first, with T73, and
    // is marked as generated although no board entry exists for it.
    node_->AddSubscriber("7999", 0, 0);
    node_->AddSubscriber("7001", 1, 88);
    node_->AddSubscriber("7002", 1, 91);
    node_->AddSubscriber("7003", 1, 91, 0);
    TSectionContext& ctx = Start(*node_);
    GenerateSubscribers(ctx, false);
    // After T73 come T65 and T52 for 7001 on port 88, one T59 for each of the free ports 89 and
    // 90, T65 and T52 for 7002 on 91, T65 and T78 for its slave 7003, and T64 to end the board.
    QCOMPARE(Finish(), (QStringList{"T73", "T65", "T52", "T59", "T59", "T65", "T52", "T65", "T78", "T64"}));
    QCOMPARE(node_->Value("SELECT count(*) FROM USER WHERE Status = 1").toInt(), 4);
    // The templates read the subscriber through this pointer while the section runs. It has to be
    // cleared at the end, since it must not outlive the section's query.
    QCOMPARE(gen_->Res.QueryUser, nullptr);
    QVERIFY(ctx.Skipped.isEmpty());
}

void TestGenerationSections::subscriberSectionMarksEveryGeneratedRow() {
    // More rows than one marking statement takes, one number stored with a blank after it, a deleted row.
    node_->AddBoard(1, "7", 0);
    // The first 64 rows are masters on ports 88 to 151. The other 66 are slaves that start again
    // at port 88, so each of them shares a port with a master.
    for (int i = 0; i < 130; ++i)
        node_->AddSubscriber(QString::number(7000 + i), 1, 88 + i % 64, i < 64 ? 1 : 0);
    node_->AddSubscriber("7200 ", 1, 90, 0);
    node_->AddSubscriber("-7300", 1, 91, 1, 16384);
    TSectionContext& ctx = Start(*node_);
    GenerateSubscribers(ctx, false);
    Finish();
    // 130 rows and the one with the trailing blank. That number must be marked as stored: with a
    // trimmed value the update would miss the row, and the next delta would write it again.
    QCOMPARE(node_->Value("SELECT count(*) FROM USER WHERE Status = 1").toInt(), 131);
    QCOMPARE(node_->Value("SELECT Status FROM USER WHERE Rufnummer = '7200 '").toInt(), 1);
    QCOMPARE(node_->Value("SELECT Status FROM USER WHERE Rufnummer = '-7300'").toInt(), 16384);
}

void TestGenerationSections::subscriberSectionExtendedPortsAndChanges() {
    node_->AddBoard(1, "7", 1);
    node_->AddBoard(2, "8", 1);
    // The extended ports, 152 to 215, are open from a Comm_Anz of 152 on. Board 1 with 208
    // therefore accepts port 160, and board 2 with 150 does not.
    node_->Exec("UPDATE KRMB SET Comm_Anz = 208 WHERE KRMB = 1");
    node_->Exec("UPDATE KRMB SET Comm_Anz = 150 WHERE KRMB = 2");
    node_->AddSubscriber("7160", 1, 160);
    node_->AddSubscriber("8160", 2, 160);
    node_->AddSubscriber("7100", 1, 100, 1, 1);
    node_->AddSubscriber("7101", 1, 100, 0, 3);
    node_->AddSubscriber("7102", 1, 101, 1, 1);
    TSectionContext& ctx = Start(*node_);
    GenerateSubscribers(ctx, true);
    // The changed slave without a name, then the new master on an extended port without fillers.
    QCOMPARE(Finish(), (QStringList{"T84", "T65", "T54", "T64"}));
    QCOMPARE(node_->Value("SELECT Status FROM USER WHERE Rufnummer = '7101'").toInt(), 1);
    QCOMPARE(node_->Value("SELECT Status FROM USER WHERE Rufnummer = '8160'").toInt(), 0);
    QCOMPARE(ctx.Skipped.size(), 1);
    QVERIFY(ctx.Skipped[0].contains("8160"));
    // The board is set to changed although its only subscriber was left out, because the mark
    // depends on a waiting subscriber and not on whether it could be written.
    QCOMPARE(node_->Value("SELECT Status FROM KRMB WHERE KRMB = 2").toInt(), 2);
}

void TestGenerationSections::subscriberSectionBoardsWithSubscribersToGenerate() {
    // Generated boards: one whose subscribers are all generated, one with a subscriber of no status, one
    // without subscribers, and a board not yet generated.
    node_->AddBoard(3, "9", 1);
    node_->AddSubscriber("9100", 3, 100, 1, 1);
    node_->AddBoard(4, "6", 1);
    node_->AddSubscriber("6100", 4, 100, 1, 1);
    // Leaves Status out of the column list, so it is stored as NULL. A comparison with 1 yields
    // NULL for such a row, and a plain "<> 1" would overlook it, yet it counts as still to
    // generate.
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master) VALUES ('6101', 4, 101, 1)");
    node_->AddBoard(5, "5", 1);
    node_->AddBoard(6, "4", 0);
    node_->AddSubscriber("4100", 6, 100, 1, 0);
    TSectionContext& ctx = Start(*node_);
    GenerateSubscribers(ctx, true);
    Finish();
    // Only a generated board with a subscriber still to generate is marked for its board lines again.
    QCOMPARE(node_
                 ->Value("SELECT group_concat(KRMB || ':' || Status, ' ') FROM (SELECT KRMB, Status FROM "
                         "KRMB ORDER BY KRMB)")
                 .toString(),
             QString("3:1 4:2 5:1 6:0"));
}

void TestGenerationSections::subscriberSectionNamesSkipped() {
    node_->AddBoard(1, "7", 0);
    // Board number 600 lies outside the accepted range, so the board itself is named as well as
    // its subscriber 9001, whose port would be valid.
    node_->AddBoard(600, "9", 0);
    node_->AddSubscriber("7050", 1, 70);
    node_->AddSubscriber("9001", 600, 88);
    node_->AddSubscriber("7001", 1, 88);
    node_->AddSubscriber("7152", 1, 152); // the first port past a board without extended ports
    TSectionContext& ctx = Start(*node_);
    GenerateSubscribers(ctx, false);
    QCOMPARE(Finish(), (QStringList{"T65", "T52", "T64"}));
    const QString skipped = ctx.Skipped.join('\n');
    QVERIFY2(skipped.contains("Baugruppe 600"), qPrintable(skipped));
    QVERIFY2(skipped.contains("7050"), qPrintable(skipped));
    QVERIFY2(skipped.contains("9001"), qPrintable(skipped));
    QVERIFY2(skipped.contains("7152"), qPrintable(skipped));
    QVERIFY2(!skipped.contains("7001"), qPrintable(skipped));
}

namespace {

// The subscribers named as left out when the database itself is asked which rows lie outside the written
// boards and ports, and the names made from its rows; raised when a row's value is no number.
QStringList SkippedAsQueried(FolderDatabase& db, bool delta, const QList<int>& written, bool& raised) {
    QStringList named;
    raised = false;
    QStringList numbers;
    for (const int b : written)
        numbers << QString::number(b);
    // The typeof test also keeps NULL out of the logic: for a NULL port it makes the condition
    // false, so NOT turns it into true and the row stays. Comparing the port alone would give NULL
    // and lose the row.
    const QString onWrittenBoard =
        "U.KRMB IN (" + numbers.join(',') + ") AND typeof(U.Port) = 'integer' AND U.Port > 87";
    // The query drops rows that certainly belong to a written board and port. Subscribers without
    // a board and deleted ones are excluded too. SQLite sorts text above every integer, so a text
    // status fails "< 16384" and is treated like a deleted one.
    const QString sql =
        "SELECT U.Rufnummer, U.KRMB, U.Port, K.Comm_Anz FROM USER U LEFT JOIN KRMB K ON K.KRMB = U.KRMB "
        "WHERE U.KRMB IS NOT NULL AND U.KRMB <> 0 AND (U.Status < 16384 OR U.Status IS NULL)" +
        QString(delta ? " AND (U.Status IS NULL OR U.Status <> 1)" : "") + " AND NOT (" + onWrittenBoard +
        " AND U.Port < 152) AND NOT (" + onWrittenBoard +
        " AND typeof(K.Comm_Anz) IN ('integer', 'null') AND "
        "U.Port < CASE WHEN K.Comm_Anz >= 152 THEN 216 ELSE 152 END) ORDER BY U.KRMB, U.Port";
    Query q(db, sql);
    q.Open();
    try {
        for (; !q.Eof(); q.Next()) {
            const int board = int(q.FieldByName("KRMB").AsInteger());
            const int port = int(q.FieldByName("Port").AsInteger());
            const int upper = q.FieldByName("Comm_Anz").AsInteger() >= 152 ? 216 : 152;
            const bool boardWritten = written.contains(board);
            // A fractional port passes the query because it is no integer, but its converted value
            // can still lie within the range. The row is then a written one and is not named.
            if (boardWritten && port > 87 && port < upper) continue;
            named << Translate("Teilnehmer") + " " + q.FieldByName("Rufnummer").AsString().trimmed() + " (" +
                         Translate("Baugruppe") + " " + QString::number(board) + ", Port " +
                         QString::number(port) + "): " +
                         (boardWritten ? Translate("Port außerhalb des erlaubten Bereichs")
                                       : Translate("Baugruppennummer außerhalb des erlaubten Bereichs"));
        }
    } catch (const StoreError&) {
        // A value that cannot be converted ends the list at that row. The names collected so far
        // are returned, so the caller can compare them with what the section had named before it
        // failed.
        raised = true;
    }
    return named;
}

} // namespace

void TestGenerationSections::subscriberSectionNamesSkippedAsTheDatabaseDecides_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("delta");
    // (number, board, port, master, status) of the subscribers besides one generated on each written board.
    const QList<std::pair<const char*, QStringList>> cases = {
        {"ports on a board without extended ports",
         {"'1a', 1, NULL, 1, 0", "'1b', 1, 87, 1, 0", "'1c', 1, 88, 1, 0", "'1d', 1, 151, 1, 0",
          "'1e', 1, 152, 1, 0", "'1f', 1, 215, 1, 0", "'1g', 1, 216, 1, 0", "'1h', 1, 100.5, 0, 0",
          "'1i', 1, 87.4, 1, 0", "'1j', 1, 151.6, 1, 0", "'1k', 1, '120', 1, 0", "'1l', 1, X'313030', 1, 0",
          "'3a', 3, 151, 1, 0", "'3b', 3, 152, 1, 0"}},
        {"ports on a board with extended ports",
         {"'2a', 2, 87, 1, 0", "'2b', 2, 151, 1, 0", "'2c', 2, 152, 1, 0", "'2d', 2, 215, 1, 0",
          "'2e', 2, 215.5, 1, 0", "'2f', 2, 216, 1, 0", "'2g', 2, 160.5, 1, 0", "'2h', 2, NULL, 1, 0"}},
        {"boards",
         {"'6a', 600, 90, 1, 0", "'9a', 9, 90, 1, 0", "'0a', 0, 90, 1, 0", "'na', NULL, 90, 1, 0",
          "'ra', 1.5, 100, 1, 0", "'rb', 2.5, 160, 1, 0", "'rc', 3.4, 160, 1, 0", "'ba', X'31', 90, 1, 0",
          "'-1a', -1, 90, 1, 0"}},
        {"statuses",
         {"'s1', 600, 95, 1, NULL", "'s2', 600, 95, 1, 0", "'s3', 600, 95, 1, 1", "'s4', 600, 95, 1, 16383",
          "'s5', 600, 95, 1, 16384", "'s6', 600, 95, 1, 'abc'", "'s7', 600, 95, 1, 2",
          "'s8', 1, 152, 1, NULL", "'s9', 1, 152, 1, 1", "'s10', 1, 152, 1, 16384", "'s11', 1, 152, 1, 'x'",
          "'s12', 1, 152, 1, 2.5", "'s13', 2, 100, 1, 'x'", "'s14', 2, 100, 1, 16384"}},
        {"rows alike in board and port",
         {"'t1', 600, 91, 0, 0", "'t2', 600, 91, 1, 0", "'t3', 600, 91, 0, 0", "'t4', 1, 160, 1, 0",
          "'t5', 1, 160, NULL, 0", "'t6', 1, 160, 0, 0", "'t7', 9, 10, 1, 0", "'t8', 9, 10, 1, 0"}},
        {"a board that is no number", {"'6a', 600, 90, 1, 0", "'xa', 'x', 90, 1, 0", "'9a', 9, 90, 1, 0"}},
        {"a port that is no number", {"'1b', 1, 87, 1, 0", "'1x', 1, 'abc', 1, 0", "'9a', 9, 90, 1, 0"}},
    };
    // Each case runs twice, since a delta leaves out rows with status 1 that a first generation
    // still names.
    for (const auto& [name, rows] : cases) {
        QTest::newRow(qPrintable(QString(name) + ", first")) << rows << false;
        QTest::newRow(qPrintable(QString(name) + ", delta")) << rows << true;
    }
}

// Whatever the stored values, the subscribers named as left out are those the database finds outside the
// written boards and ports, in its order, named from their rows.
void TestGenerationSections::subscriberSectionNamesSkippedAsTheDatabaseDecides() {
    QFETCH(QStringList, rows);
    QFETCH(bool, delta);
    for (const int b : {1, 2, 3, 600})
        node_->AddBoard(b, QString::number(b), 0);
    // Without an ELSE board 1 gets NULL and ends at port 151. Board 2 with 152 just reaches the
    // extended ports, board 3 with 151 just misses them, and board 600 has a text that is no
    // number.
    node_->Exec("UPDATE KRMB SET Comm_Anz = CASE KRMB WHEN 2 THEN 152 WHEN 3 THEN 151 WHEN 600 THEN 'x' END");
    node_->AddSubscriber("1000", 1, 90);
    node_->AddSubscriber("2000", 2, 200, 1, 1);
    for (const QString& row : std::as_const(rows))
        node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) VALUES (" + row + ")");
    TSectionContext& ctx = Start(*node_);
    bool raised = false;
    try {
        GenerateSubscribers(ctx, delta);
    } catch (const StoreError&) {
        raised = true;
    }
    Finish();
    QStringList named;
    // The list also holds messages about boards, such as board 600. Only those about subscribers
    // can be compared with the query.
    for (const QString& s : std::as_const(ctx.Skipped))
        if (s.startsWith(Translate("Teilnehmer") + " ")) named << s;
    bool queryRaised = false;
    // Board 600 is missing from the written boards because its number is out of range, though it
    // exists in KRMB.
    const QStringList expected = SkippedAsQueried(*node_->db, delta, {1, 2, 3}, queryRaised);
    QCOMPARE(raised, queryRaised);
    QCOMPARE(named, expected);
    // Guards against a case in which both lists are empty and the comparison would prove nothing.
    QVERIFY(!expected.isEmpty());
}

void TestGenerationSections::subscriberSectionOwnBoardAndFreePorts_data() {
    QTest::addColumn<bool>("delta");
    QTest::addColumn<QStringList>("lines");
    // Board 1 sits at LTU 2, board 2 at LTU 3; in the delta only 7003 on board 1 is new.
    QTest::newRow("first generation") << false
                                      << QStringList{"T65",
                                                     "NEW 7001 2 31 88",
                                                     "T65",
                                                     "NEW 7002 2 31 89",
                                                     "FREE  2 31 90",
                                                     "FREE  2 31 91",
                                                     "T65",
                                                     "NEW 7003 2 31 92",
                                                     "PORTS 2",
                                                     "T65",
                                                     "NEW 8001 3 32 88",
                                                     "PORTS 3"};
    // Ports 88 and 89 are occupied by generated masters and are not filled. Board 2 has nothing
    // new and gets no port line either.
    QTest::newRow("delta") << true
                           << QStringList{"FREE  2 31 90", "FREE  2 31 91", "T65", "NEW 7003 2 31 92",
                                          "PORTS 2"};
}

// The subscriber templates describe the subscriber's own board, not the board the board section ended on;
// a skipped master port is filled with an empty number on that port.
void TestGenerationSections::subscriberSectionOwnBoardAndFreePorts() {
    QFETCH(bool, delta);
    QFETCH(QStringList, lines);
    TemplateOverride master(TplTlnmQMXDBV3, "NEW $RUFNU$ $LTU$ $SLOT$ $PORT$");
    TemplateOverride free(TplTlnmempty, "FREE $RUFNU$ $LTU$ $SLOT$ $PORT$");
    TemplateOverride ports(TplSETLPORT, "PORTS $LTU$");
    node_->AddBoard(1, "7", 1);
    node_->AddBoard(2, "8", 1);
    // Gives the boards different positions, 2 and 31 for board 1, 3 and 32 for board 2, so that a
    // line made from the wrong board can be recognised.
    node_->Exec("UPDATE KRMB SET LTU = KRMB + 1, SLOT = 30 + KRMB");
    const int generated = delta ? 1 : 0;
    node_->AddSubscriber("7001", 1, 88, 1, generated);
    node_->AddSubscriber("7002", 1, 89, 1, generated);
    node_->AddSubscriber("7003", 1, 92);
    node_->AddSubscriber("8001", 2, 88, 1, generated);
    TSectionContext& ctx = Start(*node_);
    // Leaves the record set on board 2. If the section did not move it to the subscriber's board,
    // the lines of board 1 would show 3 32.
    krmb_->Last(); // where the board section leaves the board table
    GenerateSubscribers(ctx, delta);
    QCOMPARE(Finish(), lines);
}

// Per board, by port, the masters before the slaves (rows of equal Master in the order stored), whatever the
// order the rows were stored in; after a board's rows its last row written is current, or none when it has
// none within its ports.
void TestGenerationSections::subscriberSectionPortOrderMastersFirst() {
    TemplateOverride master(TplTlnmQMXDBV3, "M $RUFNU$ $PORT$");
    TemplateOverride slave(TplTlnsQMXDBV3, "S $RUFNU$ $MRUFNU$");
    TemplateOverride free(TplTlnmempty, "FREE $PORT$");
    TemplateOverride wabe(Tpltlnwabe, "W");
    TemplateOverride ports(TplSETLPORT, "P $LTU$ $RUFNU$");
    for (int b : {3, 1, 2})
        node_->AddBoard(b, QString::number(b), 0);
    node_->Exec("UPDATE KRMB SET LTU = KRMB");
    node_->AddSubscriber("3001", 3, 88);
    // Stored before its master 1001. The section still has to write the master first, because the
    // slave's line names the master's number.
    node_->AddSubscriber("1003", 1, 90, 0);
    node_->AddSubscriber("1006", 1, 160); // past the ports of a board without extended ports
    node_->AddSubscriber("1001", 1, 90);
    node_->AddSubscriber("1004", 1, 90, 0);
    node_->AddSubscriber("1002", 1, 89);
    // Master is left NULL. Such a row counts as a slave and comes after the rows with Master 0 on
    // the same port.
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Status) VALUES ('1005', 1, 90, 0)");
    node_->AddSubscriber("2160", 2, 160);
    TSectionContext& ctx = Start(*node_);
    GenerateSubscribers(ctx, false);
    // The P lines show which subscriber is current at the end of a board: 1005 for board 1, none
    // for board 2, whose only subscriber lies on port 160, and 3001 for board 3. Port 88 of board
    // 1 has no master and is filled.
    QCOMPARE(Finish(), (QStringList{"FREE 88", "W", "M 1002 89", "W", "M 1001 90", "W", "S 1003 1001", "W",
                                    "S 1004 1001", "W", "S 1005 1001", "P 1 1005", "P 2 ", "W", "M 3001 88",
                                    "P 3 3001"}));
}

// A delta writes the same whether it finds the marked subscribers through their index, reads every row (no
// index), or has too many marks to look for them one by one: a new master after generated ones fills only
// the ports between, a board whose port table is to be sent again gets it, a generated board writes
// nothing, a new slave takes its generated master.
void TestGenerationSections::subscriberSectionDeltaOfMarkedBoards_data() {
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<int>("otherMarks");
    QTest::newRow("through the index") << true << 0;
    QTest::newRow("without the index") << false << 0;
    QTest::newRow("many marks elsewhere") << true << 2001;
}

void TestGenerationSections::subscriberSectionDeltaOfMarkedBoards() {
    QFETCH(bool, indexed);
    QFETCH(int, otherMarks);
    node_->AddBoard(1, "7", 1);
    node_->AddSubscriber("7088", 1, 88, 1, 1);
    node_->AddSubscriber("7089", 1, 89, 1, 1);
    node_->AddSubscriber("7091", 1, 91, 1, 0);
    // 65 in total: generated, with the bit that asks for the port table again. The bit is still
    // set afterwards, since the expected status is 65 too.
    node_->AddBoard(2, "8", 1 | 64);
    node_->AddSubscriber("8088", 2, 88, 1, 1);
    node_->AddBoard(3, "9", 1);
    node_->AddSubscriber("9088", 3, 88, 1, 1);
    node_->AddSubscriber("9089", 3, 89, 0, 1);
    node_->AddBoard(4, "6", 1);
    node_->AddSubscriber("6088", 4, 88, 1, 1);
    // A new slave on the port of the generated master 6088. The section has to find that master
    // even though a delta does not write it.
    node_->AddSubscriber("6188", 4, 88, 0, 0);
    // New subscribers of a board the node does not have: named as left out, nothing written for them.
    if (otherMarks > 0)
        node_->Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                    "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Status) "
                    "SELECT CAST(500000 + i AS TEXT), 50, 88 + i % 64, 1, 0 FROM n",
                    {otherMarks});
    if (indexed) EnsureGenerationIndexes(*node_->db);
    TSectionContext& ctx = Start(*node_);
    GenerateSubscribers(ctx, true);
    // T59 fills port 90 and T65, T52 write 7091, with T64 to end board 1. The next T64 is the port
    // table of board 2. T65 and T78 are the slave on board 4, followed by its T64. Board 3 adds
    // nothing.
    QCOMPARE(Finish(), (QStringList{"T59", "T65", "T52", "T64", "T64", "T65", "T78", "T64"}));
    // Board 50 is excluded because its subscribers were left out and keep status 0.
    QCOMPARE(node_->Value("SELECT count(*) FROM USER WHERE KRMB < 50 AND Status <> 1").toInt(), 0);
    QCOMPARE(node_
                 ->Value("SELECT group_concat(KRMB || ':' || Status, ' ') FROM (SELECT KRMB, Status FROM "
                         "KRMB ORDER BY KRMB)")
                 .toString(),
             QString("1:2 2:65 3:1 4:2"));
    QCOMPARE(ctx.Skipped.size(), otherMarks);
}

// A node without the generation indexes gets them; one that has them (in any spelling) keeps them as they
// are.
void TestGenerationSections::generationIndexesMadeOnce() {
    // A WHERE clause in the stored statement distinguishes the partial indexes made for the
    // generation from ordinary ones.
    const auto indexes = [this] {
        return node_
            ->Value(
                "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                "AND sql LIKE '% WHERE %' ORDER BY name)")
            .toString();
    };
    // SQLite compares index names without regard to case, so this one already takes the place of
    // USER.PENDING. It appears last below because ORDER BY puts capitals before small letters.
    node_->Exec("CREATE INDEX \"user.pending\" ON USER (KRMB) WHERE Status IS NOT 1");
    EnsureGenerationIndexes(*node_->db);
    const QString made = "BS.CHANGED KRMB.PENDING USER.DATASUBSCRIBERS user.pending";
    QCOMPARE(indexes(), made);
    EnsureGenerationIndexes(*node_->db);
    QCOMPARE(indexes(), made);
    // The boards a delta looks for come from their index alone.
    Query plan(*node_->db, "EXPLAIN QUERY PLAN SELECT Status FROM KRMB WHERE Status IS NOT 1");
    plan.Open();
    // COVERING means that the status is read from the index without touching the table. The text
    // is SQLite's own wording of the plan, so a library that phrases its plans differently makes
    // this line fail without any change in the indexes.
    QCOMPARE(plan.FieldByName("detail").AsString(), QString("SCAN KRMB USING COVERING INDEX KRMB.PENDING"));
}

void TestGenerationSections::activation_data() {
    QTest::addColumn<int>("lang");
    QTest::addColumn<bool>("delta");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("indexed"); // the node has the generation indexes
    QTest::newRow("new board, English")
        << 1 << true << 0 << QStringList{"T31", "ACT-BSSU:AUL,1,2,31;"} << 1 << false;
    QTest::newRow("new board, German")
        << 0 << true << 0 << QStringList{"T31", "EINS-BSSU:UL,1,2,31;"} << 1 << false;
    QTest::newRow("first generation")
        << 0 << false << 1 << QStringList{"T31", "EINS-BSSU:UL,1,2,31;"} << 1 << false;
    // 6 is 2 + 4, and the 4 asks for the activation command in a delta. The next row has only the
    // 2: no command is written, yet the board ends at 1 as well.
    QTest::newRow("activate again (6)")
        << 0 << true << 6 << QStringList{"T31", "EINS-BSSU:UL,1,2,31;"} << 1 << false;
    QTest::newRow("changed (2)") << 0 << true << 2 << QStringList{"T31"} << 1 << false;
    // For a language other than 0 and 1 there is no command line, but the status is still set to
    // 1.
    QTest::newRow("other language") << 2 << true << 0 << QStringList{"T31"} << 1 << false;
    QTest::newRow("deleted stays deleted") << 0 << true << 16384 << QStringList{"T31"} << 16384 << false;
    QTest::newRow("new board, indexed")
        << 1 << true << 0 << QStringList{"T31", "ACT-BSSU:AUL,1,2,31;"} << 1 << true;
    QTest::newRow("changed (2), indexed") << 0 << true << 2 << QStringList{"T31"} << 1 << true;
    QTest::newRow("generated (1)") << 0 << true << 1 << QStringList{"T31"} << 1 << false;
    QTest::newRow("generated (1), indexed") << 0 << true << 1 << QStringList{"T31"} << 1 << true;
    // 16388 is 16384 + 4. The deletion mark outweighs both the request to activate and the first
    // generation, and the status stays untouched.
    QTest::newRow("deleted, first generation") << 1 << false << 16388 << QStringList{"T31"} << 16388 << false;
}

void TestGenerationSections::activation() {
    QFETCH(int, lang);
    QFETCH(bool, delta);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(int, after);
    QFETCH(bool, indexed);
    if (indexed) EnsureGenerationIndexes(*node_->db);
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?", {lang});
    node_->Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, Status) VALUES (1, 1, 2, 31, ?)", {status});
    TSectionContext& ctx = Start(*node_);
    // Writes T31 in place of the loadware lines, which shows that this step comes before the
    // activation command.
    ctx.GenerateLoadwareChange = [&](bool) { gen_->ProcessTemplate(31); };
    GenerateActivation(ctx, delta);
    QCOMPARE(Finish(), lines);
    QCOMPARE(node_->Value("SELECT Status FROM KRMB").toInt(), after);

    // A position that is not digits is reported and written nowhere.
    node_->Exec("UPDATE KRMB SET Status = 0, SLOT = NULL");
    Start(*node_);
    GenerateActivation(*ctx_, delta);
    QCOMPARE(Finish(), QStringList());
    QCOMPARE(ctx_->Skipped.size(), 1);
}

void TestGenerationSections::activationOfBoardsChangedBehindTheReadCopy_data() {
    QTest::addColumn<bool>("indexed");
    QTest::newRow("node without the generation indexes") << false;
    QTest::newRow("indexed") << true;
}

// A board a section set to 2 by a plain statement after the tables were read still reads 1 in the copy: it
// is set back to 1 all the same; the boards stored at 1 are left alone.
void TestGenerationSections::activationOfBoardsChangedBehindTheReadCopy() {
    QFETCH(bool, indexed);
    if (indexed) EnsureGenerationIndexes(*node_->db);
    for (int k = 1; k <= 3; ++k)
        node_->Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, Status) VALUES (?, 1, 2, 31, 1)", {k});
    TSectionContext& ctx = Start(*node_);
    ctx.GenerateLoadwareChange = [](bool) {};
    // Executed after Start() has opened the record sets, so krmb_ still holds status 1 for board
    // 2. Had the section relied on that copy, the board would stay at 2 and count as changed in
    // the next delta.
    node_->Exec("UPDATE KRMB SET Status = 2 WHERE KRMB = 2");
    GenerateActivation(ctx, true);
    // Status 2 does not contain the activation bit, so the board is reset without a command.
    QCOMPARE(Finish(), QStringList());
    QCOMPARE(node_->Value("SELECT group_concat(Status, ' ') FROM (SELECT Status FROM KRMB ORDER BY KRMB)")
                 .toString(),
             QString("1 1 1"));
}

// Provides a main function with a core application only, so the test needs no display. The moc
// file has to be included because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestGenerationSections)
#include "tst_generationsections.moc"
