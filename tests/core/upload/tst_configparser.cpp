// The answers of a configuration read-back become the node's tables: the simulator's records of a seeded
// node are read back through the link, split, and parsed into the staged copy of the node; the records'
// layouts, the fix-ups after them, and what a malformed answer leaves (nothing: one message naming file and
// line, the node folder as it was).
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/upload/ConfigParser.h"
#include "core/upload/ReadBackRun.h"
#include "core/upload/UploadFixups.h"
#include "core/upload/UploadStaging.h"
#include "platform/store/FolderDatabase.h"
#include "support/FolderSnapshot.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GoldenText.h"
#include "support/SimulatedPbx.h"
#include "support/StubNodeFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Two boards on two shelves with base stations on a low and a high port, two extension links (the first
// carries the hunting code), masters, a slave, names and PINs, and the registration subscriber.
SimNode SeededNode(int version) {
    // The version goes into the simulated node only. The board and link numbers set here return in
    // the expected values of the tests, so a change shows up in the golden files, in the edits of
    // malformedAnswersLeaveTheNode and in the counts of parsedNodeAsBefore.
    SimNode node;
    node.version = version;
    // The arguments are LTU, slot, board type, board number and the leading digits of the
    // base-station numbers: board 5 sits at LTU 2, slot 25, and its station on port 3 answers as
    // 71203.
    SimBoard a = MakeSimBoard(2, 25, 4, 5, "712");
    a.nodeId = 3;
    a.extPrefix = "8024";
    a.deregNumber = "71299";
    SimBoard b = MakeSimBoard(3, 31, 2, 6, "713");
    b.nodeId = 3;
    b.ports = 231; // the PBX names port 230: more than a board has
    node.boards = {a, b};
    node.baseStations = {{5, 3, "Halle"}, {5, 18, "Hof"}, {6, 0, ""}};
    // The second link has no number of its own. The first uses the same 8024 that board 5 has as
    // extPrefix.
    node.extensionLinks = {{5, 24, "8024"}, {5, 25}, {6, 24, "8124"}};
    node.registrationNumber = "7100";
    return node;
}

void AddSubscribers(PbxSimulator& sim) {
    // 4711 is the master; 4712 below sits on the same LTU, EBT and port and points to it through
    // MRUFNU.
    sim.AddSubscriber({{"RUFNU", "4711"},
                       {"LTU", "2"},
                       {"EBT", "25"},
                       {"PORT", "88"},
                       {"NAME", "MEIER HANS"},
                       {"PIN", "1234"},
                       {"COS1", "5"},
                       {"WABE", "3"}});
    sim.AddSubscriber({{"RUFNU", "4712"}, {"LTU", "2"}, {"EBT", "25"}, {"PORT", "88"}, {"MRUFNU", "4711"}});
    // The only subscriber on board 6, at LTU 3, slot 31. The database fault in
    // malformedAnswersLeaveTheNode waits for this number, so it must stay in the seed.
    sim.AddSubscriber({{"RUFNU", "4801"}, {"LTU", "3"}, {"EBT", "31"}, {"PORT", "100"}, {"PIN", "9876"}});
    // Has no board position; the number has to equal registrationNumber of SeededNode.
    sim.AddSubscriber({{"RUFNU", "7100"}, {"TYP", "REG"}, {"PIN", "5555"}});
}

// The node whose answers the tests parse: the simulator's records read back through the link.
struct Uploaded {
    // pexon must be the same number as node.version: one is what GLOBAL says about the PBX, the
    // other is what the simulator answers with. Tests that leave it out seed version 12.
    explicit Uploaded(const SimNode& node, int pexon = 12, int qmx = 7) {
        n.Exec("UPDATE GLOBAL SET QMX_VERS = ?, PEXON_VERS = ?, PIN_ART = 1", {qmx, pexon});
        // The simulator lives only as long as this constructor. That is why run.Link is set back
        // to null below: the parse works from the protocol files, and a kept pointer would dangle.
        SimulatedPbx pbx(n.Env().Root());
        pbx.sim.SetNode(node);
        AddSubscribers(pbx.sim);
        run.NodeFolder = n.NodeDir();
        run.Link = &pbx.link;
        const CommandResult read = ReadNodeBack(run, fb);
        // A failed read-back does not end the test, it only leaves this warning in the log; look
        // for it first when later checks fail for no visible reason.
        if (!read) qWarning("%s", qPrintable(read.Error()));
        run.Link = nullptr;
        // Drops the messages of the read-back, so that LastError() in the tests can only come from
        // the parse.
        fb = Feedback();
    }
    // Parses into a staged copy; installs it when asked and the parse went through.
    CommandResult Parse(bool install = false) {
        // The staging is a member and not a local because its folder goes when it is destroyed,
        // and Staged() still has to read it after Parse has returned.
        staging = std::make_unique<UploadStaging>(n.NodeDir());
        staging->EmptyForUpload(run);
        result = ParseConfigAnswers(run, fb);
        // A failed parse is not installed even when asked for, which is what
        // malformedAnswersLeaveTheNode relies on when it passes true.
        if (result && install) staging->Install(run);
        // Also kept as a member, so that QVERIFY2 can print the error text next to the failed
        // call.
        return result;
    }
    // Opens the staged database anew for each query and works after a failed parse too, but not
    // once staging has been reset. It gives a single value, so tests fold several rows into one
    // with group_concat.
    QVariant Staged(const QString& sql, const QVariantList& params = {}) {
        FolderDatabase db(run.StagedFolder, FolderDatabase::Mode::ReadOnly);
        return db.QueryValue(sql, params);
    }
    // Declared first and so destroyed last: the staging goes before the node folder it was made
    // from.
    StubNodeFixture n;
    ReadBackRun run;
    Feedback fb;
    std::unique_ptr<UploadStaging> staging;
    CommandResult result;
};

// The lines come without their line ends; EditField depends on this when it takes the last
// character for the ";".
QStringList FileLines(int kind) {
    return StubNode::Lines(ProtocolFileName(kind));
}

// Replaces the whole file and ends every line, the last one too, with CR LF. A failing QVERIFY
// leaves only this helper, and the calling test runs on.
void WriteLines(int kind, const QStringList& lines) {
    QFile f(ProtocolFileName(kind));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
}

// Field i of line at of a record file set to value (the line's marker stays in front of field 0).
void EditField(int kind, int at, int field, const QString& value) {
    // Splits at each comma, quoted or not, so it suits number records but not names. The field
    // index counts from 0 within this one line, not within the record; line and field must exist,
    // as nothing here checks them.
    QStringList lines = FileLines(kind);
    QString line = lines[at];
    const QString marker = line.left(3);
    QStringList f = line.mid(3).chopped(1).split(',');
    f[field] = value;
    lines[at] = marker + f.join(',') + ';';
    WriteLines(kind, lines);
}

// Gives -1 when no line starts that way. With from = 1 the search skips the first record's own
// opening line, so "*CI" finds the start of the second board.
int LineOf(int kind, const QString& start, int from = 0) {
    const QStringList lines = FileLines(kind);
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].startsWith(start)) return i;
    return -1;
}

// The rows of the tables the parse writes, under their field names, every value quoted, in key order.
QByteArray TableRows(const QString& folder) {
    // The dump has to be the same on every run, hence the fixed list of tables and the sort key
    // for each.
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    QByteArray text;
    const struct {
        const char* table;
        const char* order;
    } tables[] = {{"GLOBAL", "rowid"},  {"KRMB", "KRMB"},      {"USER", "Rufnummer"},
                  {"BS", "KRMB, Port"}, {"BRQNode", "NodeNr"}, {"STAT", "BRQ_NR, PORT"}};
    for (const auto& t : tables) {
        // Builds the select list from the table itself: columns A and B give quote("A") || '|' ||
        // quote("B"). Without quote() one NULL would make the whole row NULL and group_concat
        // would skip it; with it, NULL and an empty string also stay distinct. The separator
        // stands in double quotes because it contains single ones; SQLite reads a double-quoted
        // name that fits no column as text.
        const QString columns =
            db.QueryValue("SELECT group_concat('quote(\"' || name || '\")', \" || '|' || \") "
                          "FROM pragma_table_info(?)",
                          {QString(t.table)})
                .toString();
        const QString names =
            db.QueryValue("SELECT group_concat(name, '|') FROM pragma_table_info(?)", {QString(t.table)})
                .toString();
        // The sort sits in the inner query so that the rows reach group_concat in order. An empty
        // table gives its name, its columns and a blank line.
        text += QByteArray(t.table) + "\n" + names.toUtf8() + "\n" +
                db.QueryValue(
                      QString("SELECT group_concat(r, char(10)) FROM (SELECT %1 AS r FROM %2 ORDER BY %3)")
                          .arg(columns, t.table, t.order))
                    .toString()
                    .toUtf8() +
                "\n";
    }
    text +=
        "NODETAB\n" +
        db.QueryValue(
              "SELECT group_concat(BRQ || '=' || NodeCount, ' ') FROM NODETAB WHERE NodeCount IS NOT NULL")
            .toString()
            .toUtf8() +
        "\n";
    return text;
}

QString GoldenFile(const QString& name) {
    // The golden files are read from the source tree, so the test does not depend on the directory
    // it is started in.
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/upload/golden/") + name;
}

} // namespace

// QtTest runs each private slot as a test and calls the slot of the same name with _data first to
// fill its rows. QFETCH finds columns by name and type, so a change to a column must be made in
// both. The class has no members: no test hands anything to the next one through it.
class TestConfigParser : public QObject {
    Q_OBJECT
private slots:
    void readFields_data();
    void readFields();
    void checkDect_data();
    void checkDect();
    void parsedNodeAsBefore_data();
    void parsedNodeAsBefore();
    void recordLayouts_data();
    void recordLayouts();
    void baseStationPorts();
    void installMakesTheStagedNodeTheNode();
    void malformedAnswersLeaveTheNode_data();
    void malformedAnswersLeaveTheNode();
    void extendedVersionWithoutExtendedRecordsStops();
    void stopEndsTheParseWithNothingTaken();
    void maxBoardNumber_data();
    void maxBoardNumber();
    void nodeNumberField();
    void sprefixAndHuntingCode_data();
    void sprefixAndHuntingCode();
    void laterFixups();
    void oneBoardStatisticsRows();
};

void TestConfigParser::readFields_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("fields");
    // In a board record a field with "?" or letters becomes empty, while a lone "*" stays because
    // it has a meaning there. The next row reads the same line as a port record, where nothing is
    // emptied.
    QTest::newRow("board") << int(UplBoard) << "*CI1,?3,12A,*,7;" << 5 << QStringList{"1", "", "", "*", "7"};
    QTest::newRow("other kinds keep")
        << int(UplPort) << "*LI1,?3,12A,*,7;" << 5 << QStringList{"1", "?3", "12A", "*", "7"};
    // The list is simply shorter, not padded to the count, and the record does not count as cut,
    // since its ";" is there.
    QTest::newRow("fewer than asked") << int(UplPort) << "*LI1,2;" << 5 << QStringList{"1", "2"};
    // A comma inside quotes does not split. The opening quote stays in the field and the closing
    // one goes, and the blank before it is kept. The third field is left out because only two were
    // asked for.
    QTest::newRow("name") << int(UplName) << "*FD4711,\"MEIER, HANS \",0;" << 2
                          << QStringList{"4711", "\"MEIER, HANS "};
    QTest::newRow("quoted first") << int(UplPort) << "*LN\"A,B \",3,4;" << 3
                                  << QStringList{"\"A,B \"", "3", "4"};
}

void TestConfigParser::readFields() {
    QFETCH(int, kind);
    QFETCH(QString, line);
    QFETCH(int, count);
    QFETCH(QStringList, fields);
    // Starts as true, so the check below fails if ReadFields leaves the flag alone instead of
    // clearing it.
    bool cut = true;
    QCOMPARE(ReadFields(kind, line, count, &cut), fields);
    QVERIFY(!cut);
    // Without the ";" and with more fields asked for than the line has, the reading must run into
    // the end of the line, which is what sets the flag.
    ReadFields(kind, line.chopped(1), count + 5, &cut);
    QVERIFY(cut);
}

void TestConfigParser::checkDect_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("message");
    // 2147483647 is the largest signed 32-bit number; it passes unchanged and gives no message.
    QTest::newRow("largest") << "2147483647"
                             << "2147483647"
                             << "";
    // One above the limit: the identity is shortened to its first nine digits, 214748364, while
    // the message quotes the full input. The eleven-digit row is cut to nine digits in the same
    // way.
    QTest::newRow("above") << "2147483648"
                           << "214748364"
                           << "DECT-ID WERTEBEREICH IST ÜBERSCHRITTEN: 2147483648 (dezimal)";
    QTest::newRow("eleven") << "12345678901"
                            << "123456789"
                            << "DECT-ID WERTEBEREICH IST ÜBERSCHRITTEN: 12345678901 (dezimal)";
    // Text that is no number gives nine zeros and a message of its own, not the range message.
    QTest::newRow("letters") << "12AB"
                             << "000000000"
                             << "FEHLERHAFTE DECT-ID: 12AB";
}

void TestConfigParser::checkDect() {
    QFETCH(QString, text);
    QFETCH(QString, identity);
    QFETCH(QString, message);
    const DectIdentity d = CheckDECT(text);
    QCOMPARE(d.identity, identity);
    QCOMPARE(d.message, message);
}

void TestConfigParser::parsedNodeAsBefore_data() {
    QTest::addColumn<int>("pexon");
    // The two rows take one version from each side of 6, where recordLayouts expects the records
    // to change from the standard to the extended layout.
    QTest::newRow("V12 extended layout") << 12;
    QTest::newRow("V4 standard layout") << 4;
}

// Whole tables against the stored dump: what each record kind gives, with every fix-up of the parse.
void TestConfigParser::parsedNodeAsBefore() {
    QFETCH(int, pexon);
    Uploaded u(SeededNode(pexon), pexon);
    ForbiddenUserInterface ui;
    // Taken after the read-back, so that only what the parse does to the node folder can make a
    // difference.
    const QMap<QString, QByteArray> before = FolderSnapshot(u.n.NodeDir());
    QVERIFY2(u.Parse(), qPrintable(u.result.Error()));
    QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
    CompareWithGoldenFile(TableRows(u.run.StagedFolder), GoldenFile(QString("parsed_v%1.txt").arg(pexon)));
    // Only the staged copy changed.
    QVERIFY(FolderSnapshot(u.n.NodeDir()) == before);
    QCOMPARE(u.run.StatusLines.last(), QString("Upload fertig"));
    // The parse only notes the file for removal; it disappears with the install, as
    // installMakesTheStagedNodeTheNode checks.
    QVERIFY(u.run.NodeFilesToRemove.contains("DELTA.ZDV"));
    // Each entry is LTG, LTU and slot, then the number of links: two on board 5 and one on board
    // 6.
    QCOMPARE(u.run.HowMuchVlv, QStringList({"1,2,25:2", "1,3,31:1"}));
}

void TestConfigParser::recordLayouts_data() {
    QTest::addColumn<int>("pexon");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("portField"); // the closing port field as the PBX gives it ("-": as made)
    QTest::addColumn<int>("comm");
    // Ports count from 0, so a closing port of 230 would mean 231 ports; that is more than the
    // board has, and the count becomes 216.
    QTest::newRow("extended, 230") << 12 << 4 << "-" << 216;
    QTest::newRow("standard, 230") << 4 << 4 << "-" << 216;
    // A closing port within the board's size is taken at its word: 99 gives 99 + 1 = 100 ports.
    QTest::newRow("standard, 99") << 4 << 4 << "99" << 100;
    // With no closing port the count comes from board type and version: in these rows type 4 gets
    // 216 with version 7 but 152 with version 5, and type 2 gets 152 even with version 7.
    QTest::newRow("empty, type 2") << 7 << 2 << "" << 152;
    QTest::newRow("empty, type 4") << 7 << 4 << "" << 216;
    QTest::newRow("empty, type 4, V5") << 5 << 4 << "" << 152;
}

// The "*CN" count chooses the layout: 110 lines (extended: closing fields 4 and 6 of the last prefix line),
// up to 30 standard (fields 10 and 12); board 127's prefix is entry 7 of prefix line 12; "*" is no prefix.
void TestConfigParser::recordLayouts() {
    QFETCH(int, pexon);
    QFETCH(int, type);
    QFETCH(QString, portField);
    QFETCH(int, comm);
    SimNode node;
    node.version = pexon;
    SimBoard big = MakeSimBoard(2, 25, type, 127, "712");
    big.extPrefix = "8012";
    big.ports = 231;
    SimBoard none = MakeSimBoard(2, 31, 4, 7, "713");
    none.extPrefix = "*";
    node.boards = {big, none};
    node.qdcl = "0";
    Uploaded u(node, pexon);
    const bool extended = pexon >= 6;
    // Entry 0 stands for no board; the boards follow from 1 in the order of their records, each
    // with the number of its "*CN" lines.
    QCOMPARE(u.run.NodeLineCounts, QList<int>({0, extended ? 110 : 29, extended ? 110 : 29}));
    if (portField != "-") {
        // The closing line of board 127: the last of its record.
        const int at = LineOf(PrtQmxOut, "*CI", 1) - 1;
        // Has to come before the extra line is inserted below: after that, the last line of the
        // record would no longer be the closing one.
        EditField(PrtQmxOut, at, extended ? 6 : 12, portField);
    }
    if (!extended) {
        // One more "*CN" line (30): still the standard layout, and the line is no part of the record.
        QStringList lines = FileLines(PrtQmxOut);
        lines.insert(LineOf(PrtQmxOut, "*CI", 1), "*CN0,0;");
        WriteLines(PrtQmxOut, lines);
        // The counts were taken during the read-back, so a test that adds or removes "*CN" lines
        // must correct them by hand.
        u.run.NodeLineCounts[1] = 30;
    }
    QVERIFY2(u.Parse(), qPrintable(u.result.Error()));
    QCOMPARE(u.Staged("SELECT Comm_Anz FROM KRMB WHERE KRMB = 127").toInt(), comm);
    QCOMPARE(u.Staged("SELECT QDCL FROM GLOBAL").toInt(), 0);
    // The prefix "8012" with no hunting code: the PBX gives the code there.
    QCOMPARE(u.Staged("SELECT SAKENNZ FROM KRMB WHERE KRMB = 127").toString(), QString("8012"));
    // Board 7 has "*" as its prefix. coalesce lets NULL and an empty string both pass as no value,
    // so only the "/" between them remains.
    QCOMPARE(u.Staged("SELECT coalesce(SAKENNZ, '') || '/' || coalesce(SPREFIX, '') FROM KRMB WHERE KRMB = 7")
                 .toString(),
             QString("/"));
    QCOMPARE(u.Staged("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL").toInt(), 127);
}

// A base station's port: its number's last two digits 88 and above add 16; its prefix is the number
// without them. A hand-made port file, since the simulator numbers its stations the other way round.
void TestConfigParser::baseStationPorts() {
    Uploaded u(SeededNode(12));
    // A port record is three lines: "*LI", an "*LN" with 28 fields (the first 0 and 27 more) and
    // an "*LN" with three.
    const QString ln = "*LN0" + QString(",0").repeated(27) + ";";
    // Both stations name port 5 at LTG 1, LTU 2, slot 25; only their numbers tell them apart.
    WriteLines(PrtPortOut, {"*LI71288,1,2,25,5,0,0,0,1,1,0,0,1,0,0,1;", ln, "*LN0,0,0;",
                            "*LI71205,1,2,25,5,0,0,0,1,1,0,0,1,0,0,1;", ln, "*LN0,0,0;"});
    QVERIFY2(u.Parse(), qPrintable(u.result.Error()));
    // 71288 ends in 88, so its port is 5 + 16 = 21; 71205 ends in 05 and stays on port 5.
    QCOMPARE(
        u.Staged("SELECT group_concat(Port || '=' || Rufnummer, ' ') FROM (SELECT * FROM BS ORDER BY Port)")
            .toString(),
        QString("5=71205 21=71288"));
    QCOMPARE(u.Staged("SELECT PREFIX FROM KRMB WHERE KRMB = 5").toString(), QString("712"));
    // The SD columns count from 1: port 5 sets SD6 and port 21 sets SD22.
    QCOMPARE(u.Staged("SELECT SD6 || SD22 FROM KRMB WHERE KRMB = 5").toString(), QString("11"));
}

// The staged copy becomes the node in one step; until then the node is as it was.
void TestConfigParser::installMakesTheStagedNodeTheNode() {
    Uploaded u(SeededNode(12));
    // Board 40 is in the node but not in the answers. It must be gone after the install, which
    // shows that the upload replaces the boards and does not merge them.
    u.n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT) VALUES (40, 1, 9, 9)");
    QFile delta(u.n.NodeFile("DELTA.ZDV"));
    QVERIFY(delta.open(QIODevice::WriteOnly));
    delta.close();
    QVERIFY2(u.Parse(true), qPrintable(u.result.Error()));
    QVERIFY(u.staging->Installed());
    QCOMPARE(u.n.Value("SELECT group_concat(KRMB) FROM KRMB").toString(), QString("5,6"));
    QCOMPARE(u.n.Value("SELECT Name FROM USER WHERE Rufnummer = '4711'").toString(), QString("MEIER HANS"));
    QVERIFY(!QFile::exists(u.n.NodeFile("DELTA.ZDV")));
    // The path has to be taken now, as the staging that knows it is destroyed in the next step.
    const QString staged = u.staging->Folder();
    u.staging.reset();
    QVERIFY(!QFileInfo::exists(staged));
}

void TestConfigParser::malformedAnswersLeaveTheNode_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut *CI") << int(PrtQmxOut) << "cut"
                             << "QMXout.log, Zeile 1: Der Datensatz endet ohne \";\"";
    // Names no line, since that depends on where the link's record falls in the file; the test
    // checks separately that file and line are in the message.
    QTest::newRow("missing *LN") << int(PrtPortOut) << "missing"
                                 << ": Es fehlt eine \"*LN\"-Zeile";
    QTest::newRow("letters in a port")
        << int(PrtPortOut) << "letters"
        << "PORTout.log, Zeile 1: LTG/LTU/SLOT/PORT '2A' ist keine gültige Zahl.";
    QTest::newRow("letters in a board number") << int(PrtQmxOut) << "board"
                                               << "QMXout.log, Zeile 1: KRMB '5X' ist keine gültige Zahl.";
    QTest::newRow("unknown marker in a record") << int(PrtPortOut) << "marker"
                                                << "PORTout.log, Zeile 2: Es fehlt eine \"*LN\"-Zeile";
    QTest::newRow("short *PE") << int(PrtPinOut) << "short"
                               << "PINout.log, Zeile 1: Der Datensatz hat 2 Felder, erwartet sind 4";
    // 31 lines are one too many for the standard layout, so the extended one is chosen, and that
    // needs all 110.
    QTest::newRow("too few *CN lines")
        << int(PrtQmxOut) << "fewcn"
        << "QMXout.log, Zeile 1: Die Baugruppe hat 31 \"*CN\"-Zeilen, ihre Form braucht 110";
    QTest::newRow("database error half-way") << int(PrtPortOut) << "database"
                                             << "PORTout.log, Zeile ";
}

// One clear message naming file and line, nothing staged kept, the node folder byte for byte as it was.
void TestConfigParser::malformedAnswersLeaveTheNode() {
    QFETCH(int, kind);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    Uploaded u(SeededNode(12));
    QStringList lines = FileLines(kind);
    if (fault == "cut") {
        lines[0] = lines[0].left(10);
    } else if (fault == "missing") {
        // Takes out the first "*LN" after the "*LI" of link 8024, so the record is one line short
        // in the middle of the file.
        lines.removeAt(LineOf(kind, "*LI8024,") + 1);
    } else if (fault == "letters") {
        // 71203 is the station on port 3 of board 5. If the seed changes and the text is not
        // found, replace does nothing and the test fails because the parse succeeds.
        lines[0].replace("*LI71203,1,2,25,", "*LI71203,1,2A,25,");
    } else if (fault == "board") {
        lines[0].replace(",0,5,", ",0,5X,");
    } else if (fault == "marker") {
        lines.insert(1, "*XQ1,2,3;");
    } else if (fault == "short") {
        // Keeps the marker with the first two fields and closes the line properly, so the fault is
        // the missing fields and not a cut record.
        lines[0] = lines[0].section(',', 0, 1) + ";";
    } else if (fault == "fewcn") {
        // The "*CI" line and 31 "*CN" lines, with the count below set to match.
        lines = lines.mid(0, 32);
        u.run.NodeLineCounts = {0, 31};
    } else if (fault == "database") {
        // The trigger is put into the node and reaches the staged copy along with its database. It
        // fires at 4801 only, so other rows can be written before the error.
        u.n.Exec("CREATE TRIGGER gone BEFORE INSERT ON USER WHEN NEW.Rufnummer = '4801' "
                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    WriteLines(kind, lines);
    // Taken once the fault is in place, because the trigger itself changes the node's database.
    const QMap<QString, QByteArray> before = FolderSnapshot(u.n.NodeDir());
    QVERIFY(!u.Parse(true));
    QVERIFY2(u.result.Error().contains(message), qPrintable(u.result.Error()));
    QVERIFY2(u.result.Error().contains(QFileInfo(ProtocolFileName(kind)).fileName() + ", Zeile "),
             qPrintable(u.result.Error()));
    if (fault == "database") QVERIFY2(u.result.Error().contains("disk full"), qPrintable(u.result.Error()));
    QCOMPARE(u.fb.LastError(), u.result.Error());
    // The board answers are read first, so with a fault in the port or PIN file boards had already
    // been parsed; none of them may remain.
    QCOMPARE(u.Staged("SELECT count(*) FROM KRMB").toInt(), 0);
    QVERIFY(!u.staging->Installed());
    // Removed before the comparison, so that the clean-up is covered by it as well.
    u.staging.reset();
    QVERIFY(FolderSnapshot(u.n.NodeDir()) == before);
}

// QMX_VERS 3 (extended network) with 30 or fewer "*CN" lines: the answers lack the extended data.
void TestConfigParser::extendedVersionWithoutExtendedRecordsStops() {
    SimNode node = SeededNode(4);
    node.boards.removeLast();
    Uploaded u(node, 4, 2);
    // The single board left has 30 "*CN" lines, the highest count that is still the standard
    // layout.
    QCOMPARE(u.run.NodeLineCounts, QList<int>({0, 30}));
    // Raised only after the read-back, so the answers keep their standard form while the run
    // claims the extended network.
    u.run.QmxVers = 3;
    QVERIFY(!u.Parse());
    QVERIFY(u.run.Stopped);
    QVERIFY(u.result.Error().startsWith("Der UPLO2-AMO liefert nicht den für Enhanced Network (EN)"));
}

// The cancel button between two lines: the parse ends, the staged copy keeps nothing of it; the gauge went
// through the lines read so far.
void TestConfigParser::stopEndsTheParseWithNothingTaken() {
    Uploaded u(SeededNode(12));
    qsizetype lines = 0, total = 0;
    u.run.OnProgress = [&](qsizetype line, qsizetype of) {
        lines = line;
        total = of;
    };
    // The gauge first moves when a whole board record has been read, so the stop comes between
    // records and not inside one.
    u.run.StopRequested = [&] { return lines > 0; }; // after the first board record
    QVERIFY(!u.Parse());
    QVERIFY(u.run.Stopped);
    QCOMPARE(u.result.Error(), QString("Upload abgebrochen"));
    // One "*CI" line and 110 "*CN" lines: the first board in the extended layout.
    QCOMPARE(lines, 111);
    QCOMPARE(total, FileLines(PrtQmxOut).size());
    QCOMPARE(u.Staged("SELECT count(*) FROM KRMB").toInt(), 0);
}

void TestConfigParser::maxBoardNumber_data() {
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("after");
    // 127 is the highest board number version 2 can keep. 128 raises it to 3, while version 7
    // stays as it is and gives no notice.
    QTest::newRow("127, QMX 2") << 127 << 2 << 2;
    QTest::newRow("128, QMX 2") << 128 << 2 << 3;
    QTest::newRow("128, QMX 7") << 128 << 7 << 7;
}

void TestConfigParser::maxBoardNumber() {
    QFETCH(int, highest);
    QFETCH(int, qmx);
    QFETCH(int, after);
    StubNodeFixture n;
    n.Exec("UPDATE GLOBAL SET QMX_VERS = ?", {qmx});
    ReadBackRun run;
    run.QmxVers = qmx;
    Feedback fb;
    FolderDatabase db(n.NodeDir());
    // The return value tells whether the version was raised. The table, the run and its flag must
    // then agree, or later steps would work with different versions.
    QCOMPARE(CheckMaxBoardNumber(run, db, highest, fb), after != qmx);
    QCOMPARE(n.Value("SELECT QMX_VERS FROM GLOBAL").toInt(), after);
    QCOMPARE(run.QmxVers, after);
    QCOMPARE(run.QmxVersionRaised, after != qmx);
    QCOMPARE(fb.Notices().size(), after != qmx ? 1 : 0);
    if (after != qmx)
        QCOMPARE(fb.Texts().first(),
                 QString("In Cordavo wird die QMX-Version geändert auf 'V2.3 EN', denn es "
                         "existiert die maximale BRQ-Nummer 128"));
}

// Board 20 of a record with eight node lines: line 1, field 2; board 200 is beyond the standard layout.
void TestConfigParser::nodeNumberField() {
    ReadBackRun run;
    run.NodeLineCounts = {0, 29};
    Feedback fb;
    QStringList lines;
    for (int l = 0; l < 8; ++l) {
        QStringList f;
        for (int i = 0; i < 18; ++i)
            f << QString::number(l * 100 + i);
        lines << "*CN" + f.join(',') + ";";
    }
    lines[0] = "*CN?,*,3A" + QString(",0").repeated(15) + ";";
    const struct {
        int board;
        QString value;
    } cases[] = {{20, "102"}, {0, ""}, {1, "*"}, {2, ""}, {127, "701"}, {200, ""}};
    for (const auto& c : cases) {
        // Filled again for each case, since every call empties it, even the one for the board that
        // is out of range.
        run.SprefixMemo = lines;
        QCOMPARE(ReadNodeNumberField(run, c.board, 1, fb), c.value);
        QVERIFY(run.SprefixMemo.isEmpty());
    }
    // One text for six cases: an empty field is no error, only a board beyond the 8 * 18 = 144
    // fields is.
    QCOMPARE(fb.Texts(), QStringList{"BRQ 200 NodeNr greater maximum"});
}

void TestConfigParser::sprefixAndHuntingCode_data() {
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("sprefix");
    QTest::addColumn<QString>("sakennz");
    QTest::addColumn<QString>("wantSprefix");
    QTest::addColumn<QString>("wantSakennz");
    // Equal values mean there is no separate hunting code: SAKENNZ is emptied and SPREFIX keeps 47
    // of 4711.
    QTest::newRow("equal") << 7 << "4711"
                           << "4711"
                           << "47"
                           << "";
    // The two change places: SPREFIX gets 80 from 8024, and the old prefix 4711 becomes the
    // hunting code. With QMX 0 in the next row there is no exchange, only the shortening.
    QTest::newRow("differ") << 7 << "4711"
                            << "8024"
                            << "80"
                            << "4711";
    QTest::newRow("QMX 0") << 0 << "4711"
                           << "8024"
                           << "47"
                           << "8024";
}

void TestConfigParser::sprefixAndHuntingCode() {
    QFETCH(int, qmx);
    QFETCH(QString, sprefix);
    QFETCH(QString, sakennz);
    QFETCH(QString, wantSprefix);
    QFETCH(QString, wantSakennz);
    StubNodeFixture n;
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ) VALUES (1, 1, 2, 3, ?, ?)",
           {sprefix, sakennz});
    ReadBackRun run;
    run.QmxVers = qmx;
    FolderDatabase db(n.NodeDir());
    CheckSprefix_SAKENNZ(run, db);
    QCOMPARE(n.Value("SELECT SPREFIX FROM KRMB").toString(), wantSprefix);
    QCOMPARE(n.Value("SELECT SAKENNZ FROM KRMB").toString(), wantSakennz);
}

// The steps after the statistics part, on the staged copy: dereg numbers take the virtual node's access
// code once, subscribers without PIN above port 87 become dummies, maintenance names are set, base-station
// ids emptied; extension links are counted.
void TestConfigParser::laterFixups() {
    StubNodeFixture n;
    // Board 1 needs the access code, board 2 already has it, board 3 has no number, and board 4
    // has a WABE that no virtual node uses.
    n.Exec(
        "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, WABE_VV, DEREG_NR, BS_DATA_PORT, B_KANAL_PORT, IBS3, ID3) "
        "VALUES (1, 1, 2, 3, '5', '100', 89, '90', 'AB', 4), (2, 1, 2, 4, '5', '9100', NULL, NULL, NULL, "
        "NULL), "
        "(3, 1, 2, 5, '5', NULL, NULL, NULL, NULL, NULL), (4, 1, 2, 6, '6', '100', NULL, NULL, NULL, NULL)");
    n.Exec("CREATE TABLE VirtualNodes (VNID TEXT PRIMARY KEY, VNAC TEXT, WABE TEXT, \"DEFAULT\" INTEGER)");
    // Access code 9 for WABE 5: the 100 of board 1 becomes 9100, and a second pass must not make
    // it 99100.
    n.Exec("INSERT INTO VirtualNodes VALUES ('1', '9', '5', 0)");
    // 3001 and 3002 have no PIN and sit on either side of the limit, ports 88 and 87. 3003 and
    // 3004 sit on board 1's BS_DATA_PORT 89 and B_KANAL_PORT 90, which decides their maintenance
    // names.
    n.AddSubscriber("3001", 1, 88);
    n.AddSubscriber("3002", 1, 87);
    n.AddSubscriber("3003", 1, 89);
    n.AddSubscriber("3004", 1, 90);
    n.Exec("UPDATE USER SET QMX_PIN = CASE WHEN Rufnummer IN ('3001', '3002') THEN NULL ELSE 12345678 END");
    n.Exec("UPDATE USER SET User_MDC_Config = 1, Name = 'RK7 DATA' WHERE Rufnummer IN ('3003', '3004')");
    ReadBackRun run;
    // Made only after all rows are in the node, because it copies the folder as it is now. No
    // parse runs here, so the run has to be told the staged folder by hand.
    UploadStaging staging(n.NodeDir());
    run.StagedFolder = staging.Folder();
    QVERIFY(PrefixDeregNumbers(run));
    QVERIFY(PrefixDeregNumbers(run)); // a second run changes nothing
    QVERIFY(MarkDummySubscribers(run));
    QVERIFY(MarkDummySubscribers(run));
    QVERIFY(UpdateMaintenanceNames(run));
    QVERIFY(ClearBaseStationIds(run));
    FolderDatabase db(run.StagedFolder);
    // Before the count there is one entry for each link. Afterwards there is one for each board in
    // KRMB, with :0 for boards without links, and VV_Anz holds the same numbers.
    run.HowMuchVlv = {"1,2,3", "1,2,3", "1,2,4", "1,2,3"};
    CountExtensionLinks(run, db);
    QCOMPARE(run.HowMuchVlv, QStringList({"1,2,3:3", "1,2,4:1", "1,2,5:0", "1,2,6:0"}));
    auto value = [&](const QString& sql) { return db.QueryValue(sql).toString(); };
    QCOMPARE(value("SELECT group_concat(coalesce(DEREG_NR, '-')) FROM KRMB"), QString("9100,9100,-,100"));
    QCOMPARE(value("SELECT group_concat(VV_Anz) FROM KRMB"), QString("3,1,0,0"));
    QCOMPARE(value("SELECT group_concat(Rufnummer) FROM USER WHERE Dummy = 1"), QString("3001"));
    QCOMPARE(value("SELECT group_concat(RUFNU || ':' || KRMB || ':' || Status) FROM Dummy"),
             QString("3001:1:1"));
    QCOMPARE(value("SELECT group_concat(Rufnummer || '=' || coalesce(Name, '')) FROM USER WHERE "
                   "User_MDC_Config = 1"),
             QString("3003=BS MAINTENANCE,3004=MAINTENANCE B-Kanal"));
    QCOMPARE(value("SELECT BS_DATA_RUFNR FROM KRMB WHERE KRMB = 1"), QString("3003"));
    QCOMPARE(value("SELECT coalesce(IBS3, '') || coalesce(ID3, '') FROM KRMB WHERE KRMB = 1"), QString());
    // The node itself is untouched.
    QCOMPARE(n.Value("SELECT DEREG_NR FROM KRMB WHERE KRMB = 1").toString(), QString("100"));
}

// A one-board upload makes and deletes only that board's statistics rows.
void TestConfigParser::oneBoardStatisticsRows() {
    StubNodeFixture n;
    n.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT) VALUES (1, 1, 2, 3), (2, 1, 2, 4)");
    // Both boards have a row at port 0: the one of board 1 must be replaced, the one of board 2
    // must survive.
    n.Exec("INSERT INTO STAT (BRQ_NR, PORT, Status) VALUES (1, 0, 'x'), (2, 0, 'kept')");
    ReadBackRun run;
    run.UploadType = kUploadOneBoard;
    // The board is given by its position only; PrepareStatRows looks up its number and leaves it
    // in run.BoardNumber.
    run.Ltg = "1", run.Ltu = "2", run.Slot = "3";
    FolderDatabase db(n.NodeDir());
    PrepareStatRows(run, db);
    QCOMPARE(run.BoardNumber, 1);
    QCOMPARE(n.Value("SELECT count(*) FROM STAT WHERE BRQ_NR = 1 AND Status IS NULL").toInt(), 24);
    QCOMPARE(n.Value("SELECT group_concat(Status) FROM STAT WHERE BRQ_NR = 2").toString(), QString("kept"));
    // Any board is now included: 24 rows for each of the two make 48.
    run.UploadType = 0;
    PrepareStatRows(run, db);
    QCOMPARE(n.Value("SELECT count(*) FROM STAT WHERE Status IS NULL").toInt(), 48);
}

QTEST_GUILESS_MAIN(TestConfigParser)
#include "tst_configparser.moc"
