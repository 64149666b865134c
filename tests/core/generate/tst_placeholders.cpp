// The values of the 255 placeholders on a small node: boards, base stations, subscribers, the global record,
// the trace tables and the tracer data, as tables of cases; stored values that cannot become PBX data stop
// the expansion with a message naming field and row.
#include "core/base/BuildProfile.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/ParamRules.h"
#include "core/generate/ParamTable.h"
#include "core/generate/ParamValues.h"
#include "core/generate/PlaceholderSupport.h"
#include "core/generate/TemplateFiles.h"
#include "core/trace/TracePoints.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "support/GeneratorTables.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace cordavo;

namespace {

// MakeNode runs these statements in order on a copy of the empty database. A comma ends a
// statement, not a source line: neighbouring literals join into one string, so a comma lost
// between two statements would fuse them. GLOBAL is updated rather than inserted, so the empty
// database must already hold its row. Board 300 carries nearly all the stored values; boards 301
// and 310 get just a number and prefixes, which makes them the source for blank board fields such
// as an LTU that expands to an empty text.
const char* const kFixture[] = {
    "UPDATE GLOBAL SET QMX_VERS = 2, PEXON_VERS = 9, AMO_LANG = 0, VERQMXDB = '5.00', NODE_NR = '12', "
    "BRQ_MAX_CARD_NUM = 127, PIN_LAE = 4, BRQ_CONFIG = 1, VLV_COS = 5, VLV_LCOSD = 6, VLV_LCOSS = 7, VLV_VBZ "
    "= 8, "
    "VLV_WABE = 9, TAPRO = '3', PIN_ART = 1, DECT_SYS = '1234567890', EMC1 = '1234', EXT_NR = '12', "
    "BRQ_REGNR = '4711', FP_FREQ = 5, BS_FREQ_BAND = 3, STORECALL = 1, SOFTKEY = 0, ENCRYPT = 0, HS_LANG = "
    "2, "
    "EXT_TMR = '30', ACL_APPL = '240', QADPCM = '101', Easy_Services = '1 2 10', Eco_Mode = 10, Dev_Ctrl = "
    "0, "
    "Enhanced_Sec = 1",
    "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, DEREG_NR, VV_Anz, "
    "Daten_VLV_Anz, "
    "WABE_VV, BRQ_OWN_NODE_ID, TRANS_POW6, LTG1, MAC, ISS_Triggers, BS_DATA_PORT, BS_Overload_Max_Threshold, "
    "BS_Overload_TimeInterval) VALUES (300, 1, 2, 25, 5, 216, '40', '4711', '1234', 0, 105, '3', '7', 1, "
    "123, "
    "'  -  -  -  -  -', '0012345', 100, '10', '20')",
    "INSERT INTO KRMB (KRMB, PREFIX, SPREFIX) VALUES (301, '41', '42')",
    "INSERT INTO KRMB (KRMB, PREFIX, SPREFIX) VALUES (310, '43', '44')",
    "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, MSN, QMX_PIN, Pexon_PIN, PP_ANMELDE_PIN, COS1, "
    "WABE, "
    "PP_LOC, PP_TYPE, Handset, SECR_PHONE, RNGI, RNGZ1, RNGZ2, PP_UAK, PP_DEV_NAME, OK_FLAG, REGCNT) VALUES "
    "('9999', 300, 88, 1, 'Meier; \"A\"', '9998', 12345678, '123456', '1234', 12, '4', '32', 2, 1, 2, '0', "
    "0, "
    "'0', '00112233445566778899AABBCCDDEEFF', 'AB', 1, 3)",
    "INSERT INTO BS (KRMB, Port, PNAME) VALUES (300, 5, 'Flur;\"1\"')",
    "INSERT INTO BRQNode (NodeNr, NodeName, ClockOutput) VALUES (7, 'AB', 2)",
    "INSERT INTO BRQNode (NodeNr, NodeName, ClockOutput) VALUES (8, 'CD', 0)",
    "INSERT INTO STAT (BRQ_NR, PORT, FP_FW_Vers, FP_HW_Vers) VALUES (300, 5, 'V1', 'A1B2')",
    "INSERT INTO TR_GLB (BRQ, Bch_Dest_Number, StopTrigger_FollowUpCount) VALUES (300, '089', '01 02')",
    "INSERT INTO TR_TF (BRQ, Filter_Index, Location, FeatureID) VALUES (300, 1, ' TP_DLCH_TO_LLME ', '01 "
    "02')",
    "INSERT INTO TR_SF (BRQ, Filter_Index, PosValAry_0_Type, PosValAry_0_Offset) VALUES (300, 1, '1', '00 "
    "10')",
    "INSERT INTO TR_STAT (BRQ, Filter_Index, Component, Type, Period, Additional_Digits) VALUES (300, 1, 3, "
    "'STB_STATUS_TYP_MEMORY', '10', '16')",
    "INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '47', '1&2', 0)",
};

// 81 groups of three decimal digits, group g holding g, cut into tracer rows of 22 characters.
std::array<QString, 12> StandardTracerRows() {
    // The groups make 81 * 3 = 243 characters. Eleven rows of 22 take 242 of them, so the twelfth
    // row holds the single character "0", the last digit of group 80. 22 is no multiple of 3, so
    // groups run across row ends: group 7 has its first digit at the end of the first row and the
    // other two at the start of the second.
    QString data;
    for (int g = 0; g <= 80; ++g)
        data += QStringLiteral("%1").arg(g, 3, 10, QLatin1Char('0'));
    std::array<QString, 12> rows;
    for (int i = 0; i < 12; ++i)
        rows[i] = data.mid(i * 22, 22);
    return rows;
}

// One case: placeholder, SQL run on the fixture first, resource setup ("key=value;..."), expected value.
void Row(const char* tag, const char* name, const QStringList& sql, const char* setup,
         const QString& expected) {
    // The order and the types streamed here must match the columns declared by AddColumns, so a
    // data method calls AddColumns before its first Row. The char pointers are turned into QString
    // because QTest compares the streamed type with that of the column.
    QTest::newRow(tag) << QString(name) << sql << QString(setup) << expected;
}

// Gives count copies of the byte joined by dashes, with no dash at either end. Callers therefore
// write the joining dash themselves, as in "01-02-" + Bytes(20, "FF") or Bytes(9, "00") +
// "-01-02-03-04".
QString Bytes(int count, const char* byte) {
    return FillBytes(count, QLatin1String(byte));
}

} // namespace

// Expands single placeholders against a small node database and compares the resulting text. Most
// tests are tables: a _data method lists placeholder, SQL, setup and expected text, and the test
// of the same name hands each row to Check, which changes the database, binds a new generator to
// it, applies the setup and expands. The remaining tests drive a bound generator by hand to watch
// state that outlives one expansion, such as the trace position, values kept between reads, the
// trace log and two generators used in turn. Each case works on its own copy of the node, so
// changes made by one row never reach the next.
class TestPlaceholders : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before and cleanup after each test function, and again for each row of its
    // table, so no case sees the database, generator or switches of the one before.
    void init();
    void cleanup();
    void portPlaceholders_data();
    void portPlaceholders() { Check(); }
    void subscriberPlaceholders_data();
    void subscriberPlaceholders() { Check(); }
    void nodePlaceholders_data();
    void nodePlaceholders() { Check(); }
    void tracePlaceholders_data();
    void tracePlaceholders() { Check(); }
    void badValuesStopTheExpansion_data();
    void badValuesStopTheExpansion();
    void tracePositionSteps();
    void unityverLeavesTheNodeTableAlone();
    void issTriggersPerNodeFolder();
    void everyPlaceholderEvaluates_data();
    void everyPlaceholderEvaluates();
    void pinsAndKeysStayOutOfTheTraceLog();
    void twoGeneratorsExpandInTurn();
    void keptValuesFollowTheirField();
    void storedNumbers_data();
    void storedNumbers();
    void buildProfiles_data();
    void buildProfiles() { Check(); }
    void olderTableLacksFourRows();

private:
    void AddColumns();
    // Shared body of the table tests that expect a value. Rows that expect a refusal need
    // badValuesStopTheExpansion or storedNumbers instead, because an exception is not caught here.
    void Check();
    void MakeNode(const QString& folder);
    // Must run after the SQL of a case and before Setup: it copies settings out of the database
    // into the generator's resources and replaces the generator that Setup then changes.
    void Bind(const QString& folder);
    // Applies "key=value;..." to the resources and switches.
    void Setup(const QString& setup);
    QString Eval(const QString& name);

    // Holds the folder in which the node, trace point file, log and output files of one case are
    // written.
    std::unique_ptr<test::TestEnvironment> env_;
    // Takes the messages a run would show to a user; tests read Messages() to prove that an
    // expansion was silent.
    std::unique_ptr<test::ScriptedUserInterface> ui_;
    std::unique_ptr<TGenerateParam> gen_;
    // Owns the record sets that the table pointers in gen_->Res refer to. The two belong together:
    // a generator must not be used after its tables are cleared, and whoever moves gen_ elsewhere
    // must move this vector with it, as twoGeneratorsExpandInTurn does.
    std::vector<std::unique_ptr<RecordSet>> tables_;
    // Folder of the current case's node copy, set by init. Tests change the database through it
    // before they call Bind.
    QString node_;
    int nodeCount_ = 0;
};

// A failing QVERIFY in init leaves the method at once, and QTest then skips the test function, so
// a case does not run on a half-built node.
void TestPlaceholders::init() {
    env_ = std::make_unique<test::TestEnvironment>();
    ui_ = std::make_unique<test::ScriptedUserInterface>();
    // The switches belong to the program as a whole and not to the generator, and the setup key
    // "sw" only adds to them. Without clearing them here, a switch from an earlier case would
    // change later results.
    Program().SetSwitchWord(0);
    QVERIFY(
        test::TestEnvironment::WriteFile(env_->Root() + "/TracePoints.txt", "tp  TP_DLCH_TO_LLME = 17;\n"));
    // The file defines one trace point with the number 17, which is why TR_TF_LOCATION is expected
    // as 00-11, while the undefined name TP_X gives 00-00.
    QVERIFY(LoadTracePoints(env_->Root() + "/TracePoints.txt"));
    // The fixture node is built once and copied as a file for every case.
    static QTemporaryDir shared;
    // The temporary folder is static, so it lasts for the whole test program. The first case to
    // arrive finds no database in it and builds one; later cases skip the SQL of the fixture and
    // copy the finished file.
    const QString master = shared.path() + "/User0.DB";
    if (!FolderDatabase::Exists(master)) MakeNode(master);
    node_ = env_->Root() + "/User1.DB";
    QVERIFY(QDir().mkpath(node_));
    // QFile::copy refuses to overwrite, so this relies on a root folder that holds no User1.DB
    // yet. The shared master is only read from: a case that wrote to it would change the starting
    // values of the cases after it.
    QVERIFY(QFile::copy(FolderDatabase::FileIn(master), node_ + "/" + FolderDatabase::kFileName));
}

void TestPlaceholders::cleanup() {
    // The generator goes before the record sets its resources point at, and both go before the
    // environment whose folder holds their database. Another order would leave pointers to
    // destroyed tables for a moment.
    gen_.reset();
    tables_.clear();
    ui_.reset();
    env_.reset();
    Program().SetSwitchWord(0);
}

void TestPlaceholders::MakeNode(const QString& folder) {
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), folder);
    FolderDatabase db(folder);
    // The last fixture statement inserts into VirtualNodes, and one subscriber case inserts into
    // WabeNUN, so both tables have to exist before the statements run.
    EnsureVirtualNumberingTable(db, "VirtualNodes");
    EnsureVirtualNumberingTable(db, "WabeNUN");
    for (const char* sql : kFixture)
        db.Exec(QString::fromUtf8(sql));
}

// A generator whose resources point at the node's tables, positioned on board 300, subscriber 9999,
// base station 300/5 and the trace rows of board 300.
void TestPlaceholders::Bind(const QString& folder) {
    // The old generator is replaced before its tables are cleared, the same order as in cleanup,
    // so no generator is left pointing at destroyed record sets.
    gen_ = std::make_unique<TGenerateParam>();
    tables_.clear();
    FolderDatabase db(folder);
    TGenResourcen& res = gen_->Res;
    test::BindGenerationTables(db, res, tables_);
    // Boards and base stations are set by key because cases depend on which row is current; the
    // fixture has three boards. It inserts just one subscriber and one row for each trace table,
    // so those need no key here.
    res.TableKRMB->FindKey({300});
    res.TableBS->FindKey({300, 5});
    // The version and language are copies taken at this moment. A case that changes QMX_VERS or
    // AMO_LANG by SQL gets the new value because its SQL runs first; a later database change would
    // leave these two as they are, and the setup key "qmx" overrides the copy alone.
    res.QmxVersion = quint8(res.TableGlobal->FieldByName("QMX_VERS").AsInteger());
    res.AmoLanguage = quint8(res.TableGlobal->FieldByName("AMO_LANG").AsInteger());
    // These pairs turn the name stored in a TR_STAT row into its code: the fixture's
    // STB_STATUS_TYP_MEMORY makes TR_TYPE 04. The type also decides the form of TR_ADD_DIGITS,
    // eight bytes for memory but four for a read block.
    res.StatusTypeCodes = {TNameValueMapping{"STB_STATUS_TYP_BS_DATA", 2},
                           TNameValueMapping{"STB_STATUS_TYP_MEMORY", 4},
                           TNameValueMapping{"STB_STATUS_TYP_READ_BLOCK", 7}};
    // The length is given apart from the number and is not worked out from it here, so a case that
    // sets "number" to twenty digits still has the length 4.
    res.TracerPort = "5";
    res.TracerNumberLength = "4";
    res.TracerNumber = "4711";
    res.TracerRows = StandardTracerRows();
    // A copy of the switches as they stand now. A switch added to the program after this line is
    // not seen by the generator until the copy is taken again.
    res.Switches = GenerationSwitchesOf(Program());
}

// Items take effect from left to right, so a later one wins over an earlier one for the same
// resource. A key that is not in the chain fails the case, which catches misspelt setups.
void TestPlaceholders::Setup(const QString& setup) {
    TGenResourcen& res = gen_->Res;
    for (const QString& item : setup.split(';', Qt::SkipEmptyParts)) {
        const QString key = item.section('=', 0, 0);
        // The section runs from the first "=" to the end, so a value may itself contain that
        // character. An item without one, such as "row3", yields an empty value.
        const QString value = item.section('=', 1);
        // Converted for each item, although the text keys do not use it. A text that is no int
        // gives 0 without an error, so "number=12345678901234567890" leaves n at 0 and does no
        // harm because that key takes the text.
        const int n = value.toInt();
        // For "older" and "row3" the presence of the key is what counts and its value is ignored;
        // "older=0" would select the older profile as well. For "virtual" and "delta" the value
        // decides, with 0 meaning off. "group5" overwrites characters 15 to 17 of the first row,
        // since group 5 starts at 5 * 3 = 15; its value needs exactly three characters, or the
        // groups behind it would shift.
        if (key == "port")
            res.Port = n;
        else if (key == "next")
            res.NextFreePort = n;
        else if (key == "from")
            res.PortFrom = n;
        else if (key == "to")
            res.PortTo = n;
        else if (key == "qmx")
            res.QmxVersion = quint8(n);
        else if (key == "ctx")
            res.Context = quint8(n);
        else if (key == "nr")
            res.Number = value;
        else if (key == "master")
            res.MasterNumber = value;
        else if (key == "old")
            res.OldNumber = value;
        else if (key == "base")
            res.BaseNumber = value;
        else if (key == "src")
            res.SourceQmxVersion = n;
        else if (key == "dst")
            res.TargetQmxVersion = n;
        else if (key == "dl")
            res.DataLinkNumber = n;
        else if (key == "pos")
            res.TracePosition = n;
        else if (key == "delta")
            gen_->Delta = n != 0;
        else if (key == "sw") {
            Program().AddSwitch(Switch(n));
            // Bind has already copied the switches, so the copy is renewed here; otherwise the
            // added switch would reach the program but not this generator.
            res.Switches = GenerationSwitchesOf(Program());
        } else if (key == "virtual")
            res.VirtualNumbering = n != 0;
        else if (key == "older")
            gen_->SetProfile(BuildProfile::OlderBuild());
        else if (key == "board")
            res.TableKRMB->FindKey({n});
        else if (key == "row3")
            res.TracerRows[2] = QString(21, u'7') + QChar(0);
        else if (key == "number")
            res.TracerNumber = value;
        else if (key == "group5")
            res.TracerRows[0].replace(15, 3, value);
        else
            QFAIL(qPrintable("unknown setup " + key));
    }
}

// The line consists of the placeholder alone, so the expanded line is the bare value. Each call
// counts as a real expansion and moves the trace position for those placeholders that advance it.
QString TestPlaceholders::Eval(const QString& name) {
    return gen_->ExpandLine("$" + name + "$");
}

// The names must equal those used in QFETCH, and the order must equal that of the values streamed
// by Row and by the lambda in buildProfiles_data.
void TestPlaceholders::AddColumns() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
}

void TestPlaceholders::Check() {
    QFETCH(QString, name);
    QFETCH(QStringList, sql);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    // The SQL comes first so that Bind opens the tables on the changed rows and copies the changed
    // version and language. Setup comes last because Bind creates a new generator, which would
    // discard anything set before it.
    FolderDatabase db(node_);
    for (const QString& statement : sql)
        db.Exec(statement);
    Bind(node_);
    Setup(setup);
    QCOMPARE(Eval(name), expected);
    // A right value is not enough: an expansion that put a message to the user on the way also
    // fails the case.
    QVERIFY(ui_->Messages().isEmpty());
}

// The values whose rules differ between the programs: each case for cordavo3 ("older") beside cordavo7.
void TestPlaceholders::buildProfiles_data() {
    AddColumns();
    const QStringList none;
    // Adds two rows for one case that share placeholder and SQL and differ only in the profile and
    // the expected value. The second row never calls SetProfile, so it relies on a new generator
    // starting with the newer profile.
    const auto both = [](const char* tag, const char* name, const QStringList& sql, const QString& setup,
                         const QString& older, const QString& newer) {
        // The key is appended behind the case's own setup, with a separator only if there is one.
        // With "virtual=1" the older row gets "virtual=1;older=1".
        const QString olderSetup = setup.isEmpty() ? QStringLiteral("older=1") : setup + ";older=1";
        QTest::addRow("%s cordavo3", tag) << QString(name) << sql << olderSetup << older;
        QTest::addRow("%s cordavo7", tag) << QString(name) << sql << setup << newer;
    };
    // Read together with the UNITYVER rows of portPlaceholders_data, the first digit of the second
    // byte follows ClockOutput and the second digit follows PEXON_VERS: clock 2 with version 9
    // gives 24, and with version 11 it gives 26. The older profile leaves the clock digit at 0 for
    // clock 2, hence 06, but agrees with the newer one for clocks 1 and 0.
    both("UNITYVER Talvex V6.0 clock 2", "UNITYVER", {"UPDATE GLOBAL SET PEXON_VERS = 11"}, "", "00-06",
         "00-26");
    both("UNITYVER clock 1", "UNITYVER",
         {"UPDATE GLOBAL SET PEXON_VERS = 3", "UPDATE BRQNode SET ClockOutput = 1"}, "", "00-10", "00-10");
    both("UNITYVER clock 0", "UNITYVER", {"UPDATE BRQNode SET ClockOutput = 0"}, "", "00-04", "00-04");
    // The result is either VLV_WABE of the global record (9) or WABE_VV of the board (3). Without
    // virtual numbering both profiles take the global value. With it, both take the board's for
    // QMX_VERS 5, but for 7 only the newer profile does.
    both("WABEGLOB V7.0 node", "WABEGLOB", {"UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 10"}, "virtual=1",
         "9", "3");
    both("WABEGLOB V3.0 node", "WABEGLOB", {"UPDATE GLOBAL SET QMX_VERS = 5"}, "virtual=1", "3", "3");
    both("WABEGLOB without virtual numbering", "WABEGLOB", {"UPDATE GLOBAL SET QMX_VERS = 5"}, "", "9", "9");
    // Both fields are filled so that a value which is ignored can be told from one that is blank.
    // With switch 20 the older profile answers 03-E7 and 00-00, the same as for blank fields,
    // where 03-E7 is 999 in hexadecimal. The newer one keeps the stored 5 and 7, and with switch
    // 21 the older one keeps PT_CAP too.
    const QStringList caps{"UPDATE USER SET PT_CAP = '5', BRQ_CAP = '7'"};
    both("PT_CAP upgrade run", "PT_CAP", caps, "sw=20", "03-E7", "00-05");
    both("BRQ_CAP upgrade run", "BRQ_CAP", caps, "sw=20", "00-00", "00-07");
    both("PT_CAP network upgrade run", "PT_CAP", caps, "sw=21", "00-05", "00-05");
    both("BRQ_CAP", "BRQ_CAP", caps, "", "00-07", "00-07");
    both("PEXON_TYPE 5", "PEXON_TYPE", none, "", "", "");
    // The older profile makes no distinction between types 2, 7 and 8 here, while the newer one
    // separates type 2 from the other two. BRQ_VERS goes further and gives types 7 and 8 different
    // texts in the newer profile.
    both("PEXON_TYPE 7", "PEXON_TYPE", {"UPDATE KRMB SET BRQ_TYPE = 7"}, "", "5", "4");
    both("PEXON_TYPE 8", "PEXON_TYPE", {"UPDATE KRMB SET BRQ_TYPE = 8"}, "", "5", "4");
    both("PEXON_TYPE 2", "PEXON_TYPE", {"UPDATE KRMB SET BRQ_TYPE = 2"}, "", "5", "7");
    both("BRQ_VERS 6", "BRQ_VERS", {"UPDATE KRMB SET BRQ_TYPE = 6"}, "", "M7425-X200", "M7425-X200");
    both("BRQ_VERS 7", "BRQ_VERS", {"UPDATE KRMB SET BRQ_TYPE = 7"}, "", "M7310-X300", "M7397-X");
    both("BRQ_VERS 8", "BRQ_VERS", {"UPDATE KRMB SET BRQ_TYPE = 8"}, "", "M7310-X300", "M7409-X");
    both("BRQ_VERS 1", "BRQ_VERS", {"UPDATE KRMB SET BRQ_TYPE = 1"}, "", "M7310-X100", "M7310-X100");
}

// cordavo3's table has 251 rows: a template naming one of the four others asks for its value like any name
// the table lacks, and a run without anybody to ask stops naming it.
void TestPlaceholders::olderTableLacksFourRows() {
    Bind(node_);
    QCOMPARE(gen_->ParamNames.size(), kParamCount);
    // Proves that the name works before the profile changes, so the refusal below comes from the
    // profile and not from the fixture.
    QCOMPARE(gen_->ExpandLine("$Enhanced_Sec$"), QString("01"));
    gen_->SetProfile(BuildProfile::OlderBuild());
    QCOMPARE(gen_->ParamNames.size(), 251);
    for (const char* name : {"Eco_Mode", "Easy_Services", "Enhanced_Sec", "VNR_DPLN"}) {
        // Two lookups are told apart here: ParamRow asks this generator's table and finds nothing,
        // whereas ParamIndex asks the full table and still knows the name. Code that takes an
        // index from the latter must not conclude that the generator offers the row.
        QCOMPARE(gen_->ParamRow(name), -1);
        QVERIFY(!gen_->ParamNames.contains(name));
        QVERIFY(ParamIndex(name) >= 0);
        try {
            gen_->ExpandLine(QString("X:$%1$;").arg(name));
            QFAIL("no prompt, yet a value");
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(name), e.what());
        }
    }
    // Names are matched without regard to case, and in the older profile DEV_CTRL keeps the row
    // number it has in the full table. Indices from ParamIndex can therefore still address Params
    // after the profile has changed.
    QCOMPARE(gen_->ParamRow("dev_ctrl"), ParamIndex("DEV_CTRL"));
    QCOMPARE(gen_->ExpandLine("$LTU$"), QString("2"));
}

void TestPlaceholders::portPlaceholders_data() {
    AddColumns();
    const QStringList none;
    Row("ADMPORT1 row 25", "ADMPORT1", none, "port=100;qmx=2", "4002");
    Row("ADMPORT3 last record", "ADMPORT3", none, "port=216;qmx=2", "4005");
    Row("ADMPORTL next free port", "ADMPORTL", none, "next=88;qmx=0", "4002");
    Row("ADMPORT1 uncovered port", "ADMPORT1", none, "port=87", "40??");
    Row("BG1 German", "BG1", none, "port=100;qmx=2", "BG3");
    Row("BG1 English", "BG1", {"UPDATE GLOBAL SET AMO_LANG = 1"}, "port=100;qmx=2", "AD3");
    Row("BGL", "BGL", none, "next=88;qmx=0", "BG1");
    Row("EBENE3", "EBENE3", none, "port=100;qmx=2", "2");
    Row("EBENE1S", "EBENE1S", none, "port=88;qmx=0", "1");
    Row("TASTE2", "TASTE2", none, "port=88;qmx=0", "4");
    Row("TASTE3 on a two-key version", "TASTE3", none, "port=88;qmx=0", "??");
    Row("TASTEL not extended", "TASTEL", none, "next=153;qmx=2", "??");
    Row("ADMINPORTS", "ADMINPORTS", none, "", "23");
    Row("BSPORT 5", "BSPORT", none, "port=5", "05");
    Row("BSPORT 30", "BSPORT", none, "port=30", "94");
    Row("BSPORT 220 switch 15", "BSPORT", none, "port=220;sw=15", "92");
    Row("BSPORTLAGE", "BSPORTLAGE", none, "port=5", "05");
    Row("BSSLAVEPORT", "BSSLAVEPORT", none, "port=5", "85");
    Row("BSNUM 5", "BSNUM", none, "port=5", "05");
    Row("BSNUM 220", "BSNUM", none, "port=220", "04");
    // BS_DATA_PORT is 100 in the fixture, which is 64 in hexadecimal. Port 87 is the boundary case
    // and still counts as no tracer port, written as FF.
    Row("BSTRACERPORT above 87", "BSTRACERPORT", none, "", "64");
    Row("BSTRACERPORT 87", "BSTRACERPORT", {"UPDATE KRMB SET BS_DATA_PORT = 87"}, "", "FF");
    Row("B_KANAL_MNT empty", "B_KANAL_MNT", none, "", "FF");
    Row("B_KANAL_MNT 0", "B_KANAL_MNT", {"UPDATE KRMB SET B_KANAL_PORT = '0'"}, "", "FF");
    Row("B_KANAL_MNT 17", "B_KANAL_MNT", {"UPDATE KRMB SET B_KANAL_PORT = '17'"}, "", "11");
    // These two stay decimal: 23 is expected as "23", whereas a byte in hexadecimal would read 17.
    Row("PORTVON", "PORTVON", none, "from=3", "03");
    Row("PORTBIS", "PORTBIS", none, "to=23", "23");
    // Ports count from 0 and the columns from 1, so port 5 reads TRANS_POW6, which the fixture
    // sets to 1. FBASE and PROP follow the same rule: port 11 reads ID12 and IBS12, and port 0
    // reads LTG1, where 123 becomes 00-7B.
    Row("TRANSPOW port 5 reads TRANS_POW6", "TRANSPOW", none, "port=5", "01");
    Row("TRANSPOW port 220 switch 15 reads TRANS_POW5", "TRANSPOW", none, "port=220;sw=15", "00");
    Row("FBASE without ID", "FBASE", none, "port=11", "01-0B");
    Row("FBASE with ID", "FBASE", {"UPDATE KRMB SET ID12 = 7, IBS12 = '12'"}, "port=11", "07-0C");
    Row("PROP port 16", "PROP", none, "port=16", "00-00");
    Row("PROP port 0", "PROP", none, "port=0", "00-7B");
    Row("PROP1", "PROP1", none, "", "00123");
    Row("PROP16 empty", "PROP16", none, "", "00000");
    Row("LTG", "LTG", none, "", "1");
    Row("LTU", "LTU", none, "", "2");
    Row("SLOT", "SLOT", none, "", "25");
    Row("LAGE", "LAGE", none, "", "1-2-25");
    Row("PREF", "PREF", none, "", "40");
    Row("PREFIX", "PREFIX", none, "", "40");
    Row("KRMB", "KRMB", none, "", "40");
    Row("KRMB1", "KRMB1", none, "", "4711");
    // The board number is written as two bytes, high byte first: 300 = 1 * 256 + 44, which gives
    // 01-2C.
    Row("KRMBNR board 300", "KRMBNR", none, "", "01-2C");
    // A blank SAKENNZ is replaced by SPREFIX with "24" behind it, so 4711 gives 471124. SAKZMWI is
    // the number after SAKENNZ, 555 giving 556, and so it needs digits; the refused text '12x' is
    // among the bad values further down.
    Row("SAKENNZ empty", "SAKENNZ", none, "", "471124");
    Row("SAKENNZ set", "SAKENNZ", {"UPDATE KRMB SET SAKENNZ = '555'"}, "", "555");
    Row("SAKZMWI", "SAKZMWI", {"UPDATE KRMB SET SAKENNZ = '555'"}, "", "556");
    Row("VLVD", "VLVD", none, "dl=7", "47117");
    Row("VV_END VV_ANZ 0", "VV_END", none, "", "63");
    Row("VV_END VV_ANZ 10", "VV_END", {"UPDATE KRMB SET VV_Anz = 10"}, "", "33");
    Row("VV_END QMX 0", "VV_END", {"UPDATE GLOBAL SET QMX_VERS = 0"}, "", "63");
    // A stored 152 is raised to 153, yet the default for a blank field on a board of type 2 is 152
    // itself. The default also depends on the type: type 5 gets 216.
    Row("PortAnz 216", "PortAnz", none, "", "216");
    Row("PortAnz 152", "PortAnz", {"UPDATE KRMB SET Comm_Anz = 152"}, "", "153");
    Row("PortAnz empty new board", "PortAnz", {"UPDATE KRMB SET Comm_Anz = NULL"}, "", "216");
    Row("PortAnz empty old board", "PortAnz", {"UPDATE KRMB SET Comm_Anz = NULL, BRQ_TYPE = 2"}, "", "152");
    Row("BRQ_VERS 5", "BRQ_VERS", none, "", "M7385-X");
    Row("BRQ_VERS other", "BRQ_VERS", {"UPDATE KRMB SET BRQ_TYPE = 3"}, "", "M7310-X300");
    Row("PEXON_TYPE 5", "PEXON_TYPE", none, "", "");
    Row("PEXON_TYPE 8", "PEXON_TYPE", {"UPDATE KRMB SET BRQ_TYPE = 8"}, "", "4");
    Row("PEXON_TYPE 2", "PEXON_TYPE", {"UPDATE KRMB SET BRQ_TYPE = 2"}, "", "7");
    Row("BRQ24_COUNT", "BRQ24_COUNT", none, "", "3");
    Row("IC_DATA_CONN", "IC_DATA_CONN", none, "", "05");
    // Seven bytes hold one digit each, aligned to the right, so 1234 ends in 01-02-03-04. With
    // virtual numbering the leading 47 is dropped first, and a board with only 88 ports gets FF
    // throughout whatever number it stores.
    Row("DEREGNR", "DEREGNR", none, "", "00-00-00-01-02-03-04");
    Row("DEREGNR small board", "DEREGNR", {"UPDATE KRMB SET Comm_Anz = 88"}, "", Bytes(7, "FF"));
    Row("DEREGNR virtual", "DEREGNR", {"UPDATE KRMB SET DEREG_NR = '471234'"}, "virtual=1",
        "00-00-00-01-02-03-04");
    Row("SW10 empty", "SW10", none, "", "00");
    Row("SW10 12", "SW10", {"UPDATE KRMB SET Hidden_Errors = '12'"}, "", "0C");
    // The fixture stores an input mask of blanks and dashes; it has to count as no address, or the
    // blanks would end up in the command.
    Row("MAC_ADDR mask", "MAC_ADDR", none, "", "");
    Row("MAC_ADDR set", "MAC_ADDR", {"UPDATE KRMB SET MAC = '00-11-22-33-44-55'"}, "", "00-11-22-33-44-55");
    Row("VNR_DPLN off", "VNR_DPLN", none, "virtual=1", "");
    Row("VNR_DPLN on", "VNR_DPLN", {"UPDATE GLOBAL SET QMX_VERS = 5"}, "virtual=1", "3");
    Row("DisconnCalls_OutputMode", "DisconnCalls_OutputMode", none, "", "00");
    Row("DisconnCalls_TimeInterval", "DisconnCalls_TimeInterval", none, "", "FF");
    Row("BS_Overload_OutputMode", "BS_Overload_OutputMode", none, "", "00");
    Row("BS_Overload_Max_Threshold", "BS_Overload_Max_Threshold", none, "", "0A");
    Row("BS_Overload_Min_Threshold", "BS_Overload_Min_Threshold", none, "", "00");
    Row("BS_Overload_TimeInterval", "BS_Overload_TimeInterval", none, "", "14");
    // The stored name is Flur;"1". The semicolon and the quotation marks are left out of the value
    // because they have a meaning of their own in a command line.
    Row("PNAME without command characters", "PNAME", none, "", "Flur1");
    Row("EXTPREF", "EXTPREF", none, "", "40");
    Row("EXTKRMB1", "EXTKRMB1", none, "", "11");
    Row("EXTSAKENNZ", "EXTSAKENNZ", none, "", "1124");
    Row("EXTSAKZMWI", "EXTSAKZMWI", {"UPDATE KRMB SET SAKENNZ = '4755'"}, "", "56");
    Row("WABEPREF no node", "WABEPREF", none, "", "");
    // The leading 47 of the prefix matches the access code of the one row in VirtualNodes, whose
    // WABE is "1&2". The fixture's own prefix 40 matches no row, and that gives an empty text and
    // not an error.
    Row("WABEPREF", "WABEPREF", {"UPDATE KRMB SET PREFIX = '4740'"}, "", "1&2");
    Row("WABESAKENNZ", "WABESAKENNZ", none, "", "1&2");
    Row("WABESAKZMWI", "WABESAKZMWI", {"UPDATE KRMB SET SAKENNZ = '4700'"}, "", "1&2");
    Row("NODENO", "NODENO", none, "", "00-0C");
    Row("NODENO own node", "NODENO", none, "sw=9", "00-07");
    // Thirty bytes: the character codes of "AB" and 28 bytes of filler. The name comes from node
    // 7, which board 300 gives as its own node.
    Row("KN_NAME", "KN_NAME", none, "", "41-42-" + Bytes(28, "FF"));
    Row("UNITYVER clock 2", "UNITYVER", none, "", "00-24");
    Row("UNITYVER clock 1", "UNITYVER", {"UPDATE BRQNode SET ClockOutput = 1"}, "", "00-14");
    Row("UNITYVER other node", "UNITYVER", {"UPDATE KRMB SET BRQ_OWN_NODE_ID = '8'"}, "", "00-04");
    Row("UNITYVER old PBX", "UNITYVER", {"UPDATE GLOBAL SET PEXON_VERS = 3"}, "", "00-20");
    // The id is compared as a value and never becomes part of a statement's text, so "7 OR" simply
    // matches no node and the clock digit stays 0.
    Row("UNITYVER node id is a value", "UNITYVER", {"UPDATE KRMB SET BRQ_OWN_NODE_ID = '7 OR'"}, "", "00-04");
    // Outside an upgrade run the stored triggers are not used and a fixed value appears. In one,
    // the lowest board gets its stored digits 0012345, one to a byte, but board 310, the third in
    // number order, gets the fixed value again.
    Row("ISSTRIGGERS not an upgrade", "ISSTRIGGERS", none, "", "01-00-00-00-00-00-00");
    Row("ISSTRIGGERS lowest board", "ISSTRIGGERS", none, "sw=20", "00-00-01-02-03-04-05");
    Row("ISSTRIGGERS third board", "ISSTRIGGERS", none, "sw=21;board=310", "01-00-00-00-00-00-00");
}

void TestPlaceholders::subscriberPlaceholders_data() {
    AddColumns();
    const QStringList none;
    // In context 0 the number comes from the subscriber row, so the 3456 in the resources is
    // ignored; in context 2 it is the resource that counts.
    Row("RUFNU generation", "RUFNU", none, "nr=3456", "9999");
    Row("RUFNU editing", "RUFNU", none, "ctx=2;nr=3456", "3456");
    Row("MRUFNU", "MRUFNU", none, "master=100", "100");
    Row("OLDRUFNU", "OLDRUFNU", none, "old=77", "77");
    Row("BASENO", "BASENO", none, "base=50", "50");
    Row("RUFNU7 editing", "RUFNU7", none, "ctx=2;nr=3456", "00-00-00-03-04-05-06");
    Row("RUFNU7 generation", "RUFNU7", none, "nr=3456", "00-00-00-09-09-09-09");
    Row("RUFNU7 virtual", "RUFNU7", none, "ctx=2;nr=473456;virtual=1", "00-00-00-03-04-05-06");
    // Unlike RUFNU7, this one takes the number from the resources even during generation: the
    // result is 0003456 and not the row's 9999. It is also plain text of seven digits without
    // dashes.
    Row("RUFNU7S", "RUFNU7S", none, "nr=3456", "0003456");
    Row("EXTRUFNU", "EXTRUFNU", none, "ctx=2;nr=471234", "1234");
    Row("EXTMSNNU", "EXTMSNNU", {"UPDATE USER SET MSN = '4712'"}, "", "12");
    // The old number loses its leading 47 only with virtual numbering, whereas EXTRUFNU and
    // EXTMSNNU drop the first two digits without that setting.
    Row("EXTOLDRUFNU plain", "EXTOLDRUFNU", none, "old=4777", "4777");
    Row("EXTOLDRUFNU virtual", "EXTOLDRUFNU", none, "old=4777;virtual=1", "77");
    Row("WABERUFNU", "WABERUFNU", none, "ctx=2;nr=4712", "1&2");
    Row("WABEMSNNU from the station table", "WABEMSNNU",
        {"INSERT INTO WabeNUN (WABENo, WABE, STNCount) VALUES ('9999', '5', 1)"}, "virtual=1", "5");
    Row("WABEOLDRUFNU", "WABEOLDRUFNU", none, "old=4712", "1&2");
    Row("PP_VNAC plain", "PP_VNAC", none, "ctx=2;nr=4712", Bytes(6, "FF"));
    Row("PP_VNAC virtual", "PP_VNAC", none, "ctx=2;nr=4712;virtual=1", "FF-FF-FF-FF-04-07");
    Row("NAME without command characters", "NAME", none, "", "Meier A");
    Row("PORT", "PORT", none, "", "88");
    Row("MSNNU", "MSNNU", none, "", "9998");
    Row("WABE", "WABE", none, "", "4");
    Row("VBZ", "VBZ", none, "", "");
    Row("TCOS1", "TCOS1", none, "", "12");
    Row("TLCOSD1", "TLCOSD1", {"UPDATE USER SET LCOSD1 = 3"}, "", "3");
    Row("AUTHCAT empty", "AUTHCAT", none, "", "0");
    Row("QMXPIN", "QMXPIN", none, "", "01-02-03-04-05-06-07-08");
    Row("QMXPIN short", "QMXPIN", {"UPDATE USER SET QMX_PIN = 1234"}, "", "00-00-00-00-01-02-03-04");
    // PIN_LAE is 4. A longer PIN keeps its last four digits, 123456 becoming 3456, and a shorter
    // one is filled with zeros in front.
    Row("PIN1 longer than PIN_LAE", "PIN1", none, "", "3456");
    Row("PIN1 shorter", "PIN1", {"UPDATE USER SET Pexon_PIN = '12'"}, "", "0012");
    // Eight bytes with one digit each. Fewer than eight digits are closed by 0B and followed by
    // zeros, so a blank PIN starts with 0B; eight digits fill the field and leave no place for the
    // end mark.
    Row("PP_Anmelde_PIN four digits", "PP_Anmelde_PIN", none, "", "01-02-03-04-0B-00-00-00");
    Row("PP_Anmelde_PIN empty", "PP_Anmelde_PIN", {"UPDATE USER SET PP_ANMELDE_PIN = NULL"}, "",
        "0B-00-00-00-00-00-00-00");
    Row("PP_Anmelde_PIN eight digits", "PP_Anmelde_PIN", {"UPDATE USER SET PP_ANMELDE_PIN = '12345678'"}, "",
        "01-02-03-04-05-06-07-08");
    Row("IPUI_N empty", "IPUI_N", none, "", Bytes(13, "FF"));
    Row("IPUI_N", "IPUI_N", {"UPDATE USER SET IPUI_N = '1234'"}, "", Bytes(9, "00") + "-01-02-03-04");
    Row("DATA_TYPE", "DATA_TYPE", {"UPDATE USER SET User_MDC_Config = 3"}, "", "03");
    Row("DEREG_FLAG empty", "DEREG_FLAG", none, "", "01");
    Row("ECHO_PAR generation", "ECHO_PAR", {"UPDATE USER SET OK_FLAG = 0"}, "", "01");
    Row("ECHO_PAR editing", "ECHO_PAR", {"UPDATE USER SET OK_FLAG = NULL"}, "ctx=2", "00");
    Row("MCL_DTB", "MCL_DTB", none, "", "00");
    Row("REG_CNT", "REG_CNT", none, "", "03");
    Row("AC_UAK_SELECT", "AC_UAK_SELECT", none, "", "00");
    Row("PT_CAP empty", "PT_CAP", none, "", "03-E7");
    Row("BRQ_CAP empty", "BRQ_CAP", none, "", "00-00");
    Row("PP_LOC generation", "PP_LOC", none, "", "00-20");
    // While a subscriber is edited, a multiple of 16 such as 32 becomes 0, but 33 stays 33,
    // written 00-21. Generation writes 32 unchanged as 00-20.
    Row("PP_LOC editing multiple of 16", "PP_LOC", none, "ctx=2", "00-00");
    Row("PP_LOC editing", "PP_LOC", {"UPDATE USER SET PP_LOC = '33'"}, "ctx=2", "00-21");
    Row("PP_UAK", "PP_UAK", none, "", "00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD-EE-FF");
    Row("PP_UAK empty", "PP_UAK", {"UPDATE USER SET PP_UAK = NULL"}, "", Bytes(16, "FF"));
    // A stored name is filled up to 18 bytes with blanks (20), but a missing one is FF throughout,
    // so a blank name and a missing name stay distinguishable. KN_NAME fills with FF in both
    // places.
    Row("PP_DEV_NAME", "PP_DEV_NAME", none, "", "41-42-" + Bytes(16, "20"));
    Row("PP_DEV_NAME empty", "PP_DEV_NAME", {"UPDATE USER SET PP_DEV_NAME = NULL"}, "", Bytes(18, "FF"));
    Row("PP_CMD", "PP_CMD", none, "", "00-00");
    Row("PP_TYPE generation", "PP_TYPE", none, "", "00");
    // The fixture stores type 2. In these rows a step up in version gives 10 and a step down gives
    // 01, neither being the stored value; that appears when source and target version are equal,
    // as the 7 in the last of the four rows shows.
    Row("PP_TYPE upgrade", "PP_TYPE", none, "ctx=4;src=2;dst=3", "10");
    Row("PP_TYPE downgrade", "PP_TYPE", none, "ctx=4;src=3;dst=0", "01");
    Row("PP_TYPE same version", "PP_TYPE", {"UPDATE USER SET PP_TYPE = 7"}, "ctx=2;src=2;dst=2", "07");
    Row("DIGODIS German", "DIGODIS", none, "", "NEIN");
    Row("DIGODIS English", "DIGODIS", {"UPDATE GLOBAL SET AMO_LANG = 1"}, "", "N");
    Row("GETLNNU", "GETLNNU", none, "", "NUREXT");
    Row("GETLNNU English", "GETLNNU", {"UPDATE GLOBAL SET AMO_LANG = 1"}, "", "ONLYEXT");
    Row("GETLNNU other", "GETLNNU", {"UPDATE USER SET SECR_PHONE = 5"}, "", "");
    // With the newer PBX versions the result is a number and a stored 15 becomes 10, while
    // PEXON_VERS 5 gives a word in the chosen language.
    Row("RNGI new PBX", "RNGI", none, "", "0");
    Row("RNGI new PBX other", "RNGI", {"UPDATE USER SET RNGI = '15'"}, "", "10");
    Row("RNGI old PBX", "RNGI", {"UPDATE GLOBAL SET PEXON_VERS = 5"}, "", "JA");
    Row("RNGZ1", "RNGZ1", none, "", "0");
    Row("RNGZ2", "RNGZ2", none, "", "");
}

void TestPlaceholders::nodePlaceholders_data() {
    AddColumns();
    const QStringList none;
    // BRQ_CONFIG decides the source: 1 takes VLV_COS of the global record (5), 0 takes COS1 of the
    // current subscriber (12).
    Row("COS1", "COS1", none, "", "5");
    Row("COS1 single board gives the subscriber's", "COS1", {"UPDATE GLOBAL SET BRQ_CONFIG = 0"}, "", "12");
    Row("VLVCOS", "VLVCOS", none, "", "5");
    Row("LCOSD2", "LCOSD2", none, "", "6");
    Row("LCOSS1", "LCOSS1", none, "", "7");
    Row("VBZGLOB", "VBZGLOB", none, "", "8");
    Row("SA_ITR", "SA_ITR", none, "", "8");
    Row("WABEGLOB", "WABEGLOB", none, "", "9");
    Row("WABEGLOB board", "WABEGLOB", {"UPDATE GLOBAL SET QMX_VERS = 5"}, "virtual=1", "3");
    Row("WABEVV", "WABEVV", none, "", "9");
    Row("GSNU", "GSNU", none, "", "3");
    Row("PINART", "PINART", none, "", "PIN1");
    Row("PINART_S", "PINART_S", none, "", "1");
    Row("DECTID", "DECTID", none, "", "01-02-03-04-05-06-07-08-09-00");
    // Here the stored text is one decimal number: 1234 = 4 * 256 + 210 gives 04-D2. DECTID just
    // above treats its text digit by digit, so the two must not share a conversion.
    Row("EMC1", "EMC1", none, "", "04-D2");
    Row("EMC2 empty", "EMC2", none, "", "00-00");
    // A stored number is filled with FF to 22 bytes, but a blank one is the single byte 0B, so the
    // length of the value changes as well.
    Row("EXT1", "EXT1", none, "", "01-02-" + Bytes(20, "FF"));
    Row("EXT1 empty", "EXT1", {"UPDATE GLOBAL SET EXT_NR = NULL"}, "", "0B");
    Row("EXT1 virtual", "EXT1", {"UPDATE GLOBAL SET EXT_NR = '4712'"}, "virtual=1",
        "01-02-" + Bytes(20, "FF"));
    Row("REGNR", "REGNR", none, "", "00-00-00-04-07-01-01");
    Row("REGNR virtual", "REGNR", none, "virtual=1", "00-00-00-00-00-01-01");
    Row("MAX_CARD", "MAX_CARD", none, "", "00-7F");
    Row("LWVAR", "LWVAR", none, "", "4");
    Row("LWVAR large", "LWVAR", {"UPDATE GLOBAL SET BRQ_MAX_CARD_NUM = 200"}, "", "6");
    // The parts on either side of the point are converted separately from decimal, so 4.10 is
    // 04-0A and not 04-10. A blank field counts as 5.00.
    Row("VERQMXDB", "VERQMXDB", none, "", "05-00");
    Row("VERQMXDB 4.10", "VERQMXDB", {"UPDATE GLOBAL SET VERQMXDB = '4.10'"}, "", "04-0A");
    Row("VERQMXDB empty", "VERQMXDB", {"UPDATE GLOBAL SET VERQMXDB = NULL"}, "", "05-00");
    Row("HOP", "HOP", none, "", "02");
    Row("TIMER2", "TIMER2", none, "", "0A");
    // Ten bytes hold one bit each, the lowest bit last: 5 is binary 101 and ends in 01-00-01. A
    // blank field switches on all ten and so differs from a stored 0.
    Row("FREQ 5", "FREQ", none, "", "00-00-00-00-00-00-00-01-00-01");
    Row("FREQ empty", "FREQ", {"UPDATE GLOBAL SET FP_FREQ = NULL"}, "", Bytes(10, "01"));
    Row("FREQBAND 3", "FREQBAND", none, "", "02");
    Row("FREQBAND 1", "FREQBAND", {"UPDATE GLOBAL SET BS_FREQ_BAND = 1"}, "", "01");
    Row("FREQBAND empty", "FREQBAND", {"UPDATE GLOBAL SET BS_FREQ_BAND = NULL"}, "", "00");
    Row("SW1", "SW1", none, "", "1");
    Row("SW1 version 0", "SW1", {"UPDATE GLOBAL SET QMX_VERS = 0"}, "", "0");
    Row("SW2", "SW2", none, "", "0");
    // The stored flag is inverted: ENCRYPT 0 gives 01 and 1 gives 00.
    Row("SW3", "SW3", none, "", "01");
    Row("SW3 encrypt 1", "SW3", {"UPDATE GLOBAL SET ENCRYPT = 1"}, "", "00");
    Row("SW4", "SW4", none, "", "02");
    Row("SW4 old PBX", "SW4", {"UPDATE GLOBAL SET PEXON_VERS = 3"}, "", "34");
    Row("SW6 empty", "SW6", none, "", "01");
    Row("SW7", "SW7", none, "", "00");
    Row("SW8", "SW8", {"UPDATE GLOBAL SET Post_Mortem = 1"}, "", "01");
    Row("SW9", "SW9", none, "", "00");
    Row("ESC_SGL", "ESC_SGL", none, "", "00");
    Row("MWI_SGL", "MWI_SGL", none, "", "00");
    Row("DPS_DISABLE empty", "DPS_DISABLE", none, "", "01");
    Row("NOINTERHWLWID", "NOINTERHWLWID", none, "", "00");
    Row("MIRVANE", "MIRVANE", none, "", "00");
    Row("DEV_CTRL 0", "DEV_CTRL", none, "", "FE");
    Row("DEV_CTRL empty", "DEV_CTRL", {"UPDATE GLOBAL SET Dev_Ctrl = NULL"}, "", "FF");
    Row("Enhanced_Sec", "Enhanced_Sec", none, "", "01");
    Row("Eco_Mode", "Eco_Mode", none, "", "0A");
    Row("Eco_Mode empty", "Eco_Mode", {"UPDATE GLOBAL SET Eco_Mode = NULL"}, "", "FF");
    Row("TIMER1", "TIMER1", none, "", "06");
    Row("TIMER1 empty", "TIMER1", {"UPDATE GLOBAL SET EXT_TMR = NULL"}, "", "00");
    Row("TIMER3", "TIMER3", none, "", "F0");
    Row("QADPCM 101", "QADPCM", none, "", "03");
    Row("QADPCM 15", "QADPCM", {"UPDATE GLOBAL SET QADPCM = '15'"}, "", "04");
    Row("QADPCM empty", "QADPCM", {"UPDATE GLOBAL SET QADPCM = NULL"}, "", "04");
    // Fifteen bytes, with FF behind the last number. Since 255 is itself FF, the tenth number in
    // the last of these rows cannot be told from the filler.
    Row("Easy_Services three numbers", "Easy_Services", none, "", "01-02-0A-" + Bytes(12, "FF"));
    Row("Easy_Services empty", "Easy_Services", {"UPDATE GLOBAL SET Easy_Services = NULL"}, "",
        Bytes(15, "FF"));
    Row("Easy_Services ten", "Easy_Services", {"UPDATE GLOBAL SET Easy_Services = '1 2 3 4 5 6 7 8 9 255'"},
        "", "01-02-03-04-05-06-07-08-09-FF-" + Bytes(5, "FF"));
    Row("TRANSFER_TYPE delta", "TRANSFER_TYPE", none, "", "JA");
    Row("TRANSFER_TYPE first", "TRANSFER_TYPE", none, "delta=0", "NEIN");
    Row("TRANSFER_TYPE English", "TRANSFER_TYPE", {"UPDATE GLOBAL SET AMO_LANG = 1"}, "", "YES");
    Row("DATA_SYNC", "DATA_SYNC", none, "", "00-00");
    Row("DATA_SYNC network upgrade", "DATA_SYNC", none, "sw=21", "00-5B");
}

void TestPlaceholders::tracePlaceholders_data() {
    AddColumns();
    const QStringList none;
    Row("TR_TRIGGERTRACE", "TR_TRIGGERTRACE", none, "", "00");
    Row("TR_COMMAND", "TR_COMMAND", none, "", "FF");
    // The number 089 gives one digit per byte and is filled to twenty bytes. TR_BS_RUFNUM packs
    // two digits into a byte instead, so there twenty digits fill ten bytes.
    Row("TR_DEST_NUMBER", "TR_DEST_NUMBER", none, "", "00-08-09-" + Bytes(17, "FF"));
    Row("TR_DEST_NUMBER empty", "TR_DEST_NUMBER", {"UPDATE TR_GLB SET Bch_Dest_Number = NULL"}, "",
        Bytes(20, "FF"));
    Row("TR_LEVEL", "TR_LEVEL", none, "", "02");
    Row("TR_CRASH_DEST", "TR_CRASH_DEST", none, "", "01");
    Row("TR_ONLINE_INTERFACE", "TR_ONLINE_INTERFACE", none, "", "00");
    Row("TR_CONTROL", "TR_CONTROL", none, "", "00");
    Row("TR_FOLLOW_UP_COUNT", "TR_FOLLOW_UP_COUNT", none, "", "01-02");
    Row("TR_POS", "TR_POS", none, "pos=128", "128");
    Row("TR_TF_FEATURE_ID", "TR_TF_FEATURE_ID", none, "", "01-02");
    // What a blank field yields depends on the Location of the same row: FF bytes if one is set,
    // zero bytes if not. The fixture sets it in TR_TF but not in TR_SF, which is why the same kind
    // of field differs between the two groups.
    Row("TR_TF_EVENT located", "TR_TF_EVENT", none, "", "FF-FF");
    Row("TR_TF_DEST_UNIT", "TR_TF_DEST_UNIT", none, "", "FF-FF");
    Row("TR_TF_SRC_UNIT", "TR_TF_SRC_UNIT", none, "", "FF-FF");
    Row("TR_TF_ID_TYPE", "TR_TF_ID_TYPE", none, "", "FF-FF");
    Row("TR_TF_ID_NUMBER", "TR_TF_ID_NUMBER", none, "", "FF-FF");
    // The name is stored with a blank on either side and is still found, so it is trimmed before
    // the lookup. 17 is 00-11.
    Row("TR_TF_LOCATION", "TR_TF_LOCATION", none, "", "00-11");
    Row("TR_TF_LOCATION unknown point", "TR_TF_LOCATION", {"UPDATE TR_TF SET Location = 'TP_X'"}, "",
        "00-00");
    Row("TR_SF_FEATURE_ID not located", "TR_SF_FEATURE_ID", none, "", "00-00");
    Row("TR_SF_EVENT", "TR_SF_EVENT", {"UPDATE TR_SF SET Event = '03 04'"}, "", "03-04");
    Row("TR_SF_LOCATION", "TR_SF_LOCATION", none, "", "00-00");
    Row("TR_ARRAY_0_TYPE", "TR_ARRAY_0_TYPE", none, "", "00-01");
    Row("TR_ARRAY_0_OFFSET", "TR_ARRAY_0_OFFSET", none, "", "00-10");
    Row("TR_ARRAY_0_VALUE", "TR_ARRAY_0_VALUE", none, "", "00-00-00-00");
    Row("TR_ARRAY_1_VALUE located", "TR_ARRAY_1_VALUE", {"UPDATE TR_SF SET Location = 'TP_DLCH_TO_LLME'"}, "",
        "FF-FF-FF-FF");
    Row("TR_ARRAY_3_TYPE located", "TR_ARRAY_3_TYPE", {"UPDATE TR_SF SET Location = 'TP_DLCH_TO_LLME'"}, "",
        "FF-FF");
    Row("TR_PERIOD", "TR_PERIOD", none, "", "00-0A");
    Row("TR_PERIOD empty with component", "TR_PERIOD", {"UPDATE TR_STAT SET Period = NULL"}, "", "FF-FF");
    Row("TR_COMPONENT", "TR_COMPONENT", none, "", "03");
    Row("TR_TYPE by name", "TR_TYPE", none, "", "04");
    Row("TR_TYPE by code", "TR_TYPE", {"UPDATE TR_STAT SET Type = '5'"}, "", "05");
    Row("TR_TYPE empty", "TR_TYPE", {"UPDATE TR_STAT SET Type = NULL, Component = NULL"}, "", "00");
    // For a read block the digits are already hexadecimal pairs, with or without a blank between
    // them, and fill four bytes. For memory the 16 is a decimal number, hence 10, and the value
    // has eight bytes.
    Row("TR_ADD_DIGITS read block", "TR_ADD_DIGITS",
        {"UPDATE TR_STAT SET Type = 'STB_STATUS_TYP_READ_BLOCK', Additional_Digits = '12 34'"}, "",
        "12-34-00-00");
    Row("TR_ADD_DIGITS read block packed", "TR_ADD_DIGITS",
        {"UPDATE TR_STAT SET Type = 'STB_STATUS_TYP_READ_BLOCK', Additional_Digits = '1234'"}, "",
        "12-34-00-00");
    Row("TR_ADD_DIGITS memory", "TR_ADD_DIGITS", {"UPDATE TR_STAT SET Additional_Digits = '16'"}, "",
        "10-00-00-00-00-00-00-00");
    Row("TR_ADD_DIGITS empty", "TR_ADD_DIGITS", {"UPDATE TR_STAT SET Additional_Digits = NULL"}, "",
        Bytes(8, "FF"));
    // Character codes: "V1" is 56-31, filled to ten bytes. HW_VERSION is different, since its text
    // A1B2 is already hexadecimal and becomes two bytes.
    Row("FW_VERSION", "FW_VERSION", none, "", "56-31-" + Bytes(8, "FF"));
    Row("SW_VERSION empty", "SW_VERSION", none, "", Bytes(13, "FF"));
    Row("HW_VERSION", "HW_VERSION", none, "", "A1-B2");
    Row("HW_VERSION empty", "HW_VERSION", {"UPDATE STAT SET FP_HW_Vers = NULL"}, "", "FF-FF");
    Row("TR_BS_PORT", "TR_BS_PORT", none, "", "05");
    Row("TR_BS_LENGTH_RUFNUM", "TR_BS_LENGTH_RUFNUM", none, "", "04");
    Row("TR_BS_RUFNUM", "TR_BS_RUFNUM", none, "", "47-11-" + Bytes(8, "FF"));
    Row("TR_BS_RUFNUM twenty digits", "TR_BS_RUFNUM", none, "number=12345678901234567890",
        "12-34-56-78-90-12-34-56-78-90");
    Row("TR_BSDATA01", "TR_BSDATA01", none, "", "0000010020030040050060");
    // The "row3" setup ends the row with a null character, which appears as "#". The last row,
    // which is one character long, gets the same mark behind its end.
    Row("TR_BSDATA03 short row", "TR_BSDATA03", none, "row3", QString(21, u'7') + "#");
    Row("TR_BSDATA12 last row", "TR_BSDATA12", none, "", "0#");
    QStringList first, second;
    // The expected bytes are computed from the same rule as the test data, where group g holds g.
    // Group 0 appears in neither list; groups 1 to 64 go to the first placeholder and 65 to 80 to
    // the second.
    for (int g = 1; g <= 64; ++g)
        first << QStringLiteral("%1").arg(g, 2, 16, QLatin1Char('0')).toUpper();
    for (int g = 65; g <= 80; ++g)
        second << QStringLiteral("%1").arg(g, 2, 16, QLatin1Char('0')).toUpper();
    Row("TR_BS_DATA groups 1 to 64", "TR_BS_DATA", none, "", first.join('-'));
    Row("TR_BS_DATA2 groups 65 to 80", "TR_BS_DATA2", none, "", second.join('-'));
    // The pattern "05-" occurs once in the list, so exactly the byte of group 5 changes. 255 is
    // the largest value a byte can hold, and 300 is among the refused cases.
    Row("TR_BS_DATA byte 255", "TR_BS_DATA", none, "group5=255", first.join('-').replace("05-", "FF-"));
}

void TestPlaceholders::badValuesStopTheExpansion_data() {
    AddColumns(); // expected: the fragments of the message, joined by "|"
    Row("SAKZMWI", "SAKZMWI", {"UPDATE KRMB SET SAKENNZ = '12x'"}, "",
        "Baugruppe mit der Nummer 300|SAKENNZ|12x");
    Row("WABESAKZMWI", "WABESAKZMWI", {"UPDATE KRMB SET SAKENNZ = '4.5'"}, "",
        "Baugruppe mit der Nummer 300|SAKENNZ");
    Row("BSTRACERPORT", "BSTRACERPORT", {"UPDATE KRMB SET BS_DATA_PORT = '9x'"}, "", "BS_DATA_PORT");
    Row("DEREGNR", "DEREGNR", {"UPDATE KRMB SET Comm_Anz = 'abc'"}, "", "Comm_Anz");
    Row("EMC3", "EMC3", {"UPDATE GLOBAL SET EMC3 = '12a'"}, "", "GLOBAL|EMC3");
    Row("TIMER1", "TIMER1", {"UPDATE GLOBAL SET EXT_TMR = 'x'"}, "", "EXT_TMR");
    Row("SW4", "SW4", {"UPDATE GLOBAL SET PEXON_VERS = 3, HS_LANG = 'de'"}, "", "HS_LANG");
    Row("Easy_Services", "Easy_Services", {"UPDATE GLOBAL SET Easy_Services = '1 x 3'"}, "",
        "Easy_Services|x");
    Row("QADPCM", "QADPCM", {"UPDATE GLOBAL SET QADPCM = '1a1'"}, "", "QADPCM");
    Row("PP_TYPE", "PP_TYPE", {"UPDATE USER SET PP_TYPE = 'x'"}, "",
        "Teilnehmer mit der Rufnummer 9999|PP_TYPE");
    Row("PP_LOC", "PP_LOC", {"UPDATE USER SET PP_LOC = 'A0'"}, "ctx=2",
        "Teilnehmer mit der Rufnummer 9999|PP_LOC");
    Row("QMXPIN", "QMXPIN", {"UPDATE USER SET QMX_PIN = 'abc'"}, "", "QMX_PIN");
    Row("TR_BS_DATA above 255", "TR_BS_DATA", {}, "group5=300", "Gruppe 5|300");
    Row("TR_BS_RUFNUM with a sign", "TR_BS_RUFNUM", {}, "number=-123", "-123|ist keine gültige Zahl.");
    Row("TR_BS_RUFNUM of 21 digits", "TR_BS_RUFNUM", {}, "number=123456789012345678901",
        "123456789012345678901");
    // An empty expectation does not mean an empty message: it sends the test into its own branch,
    // which puts letters into the tracer rows, something no setup key can do.
    Row("TR_BS_DATA2 no number", "TR_BS_DATA2", {}, "", "");
    // The table and field the value came from, never another table that happens to be open ("~": absent).
    Row("DECTID", "DECTID", {"UPDATE GLOBAL SET DECT_SYS = '12x'"}, "", "GLOBAL: |DECT_SYS|12x|~KRMB");
    // The omega lies outside the character set in use. The message must name the node table and
    // its row, and must show neither the placeholder nor the board table, though the node was
    // found through the board.
    Row("KN_NAME out of the character set", "KN_NAME", {QString("UPDATE BRQNode SET NodeName = 'A\u03A9'")},
        "", "BRQNode, Knotennummer 7: |NodeName|~$KN_NAME$|~KRMB");
}

void TestPlaceholders::badValuesStopTheExpansion() {
    QFETCH(QString, name);
    QFETCH(QStringList, sql);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    if (expected.isEmpty()) {
        // Tracer data with letters where a byte belongs.
        FolderDatabase db(node_);
        Bind(node_);
        // Row index 10 starts at character 220, the second digit of group 73, as 73 * 3 = 219. The
        // first digit still comes from the row before, so the group reads "00x", and the message
        // must name 73 although the fault sits at the start of a row.
        gen_->Res.TracerRows[10] = QStringLiteral("0xy");
        try {
            Eval(name);
            QFAIL("no error");
        } catch (const PlaceholderValueError& e) {
            QVERIFY2(e.Message().contains("Gruppe 73") && e.Message().contains("x"), qPrintable(e.Message()));
        }
        return;
    }
    FolderDatabase db(node_);
    for (const QString& statement : sql)
        db.Exec(statement);
    Bind(node_);
    Setup(setup);
    QString result = "unchanged";
    try {
        // The placeholder stands within other text, as it would in a template line. If the
        // expansion returns, QFAIL ends the case, so a silent wrong value cannot pass.
        gen_->ExpandLine("A=$" + name + "$;", result);
        QFAIL("no error");
    } catch (const StoreError& e) {
        // A fragment that starts with "~" must be absent; its mark is cut off before the
        // comparison. The other fragments must occur, in any order.
        for (const QString& fragment : expected.split('|'))
            if (fragment.startsWith('~'))
                QVERIFY2(!e.Message().contains(fragment.mid(1)), qPrintable(e.Message()));
            else
                QVERIFY2(e.Message().contains(fragment), qPrintable(e.Message()));
    }
}

void TestPlaceholders::tracePositionSteps() {
    Bind(node_);
    gen_->Res.TracePosition = 128;
    // TR_POS only shows the position, 128, and adds nothing. The two fields after it have two
    // bytes each, so the line leaves the position at 132.
    QCOMPARE(gen_->ExpandLine("POS=$TR_POS$,$TR_TF_FEATURE_ID$,$TR_TF_EVENT$;"),
             QStringLiteral("POS=128,01-02,FF-FF;"));
    QCOMPARE(gen_->Res.TracePosition, 132);
    // Global trace settings leave the position; locations, arrays and status requests count their bytes.
    const QList<QPair<QString, int>> steps{
        {"TR_LEVEL", 0},      {"TR_SF_LOCATION", 2},  {"TR_ARRAY_2_VALUE", 4},
        {"TR_PERIOD", 2},     {"TR_COMPONENT", 1},    {"TR_TYPE", 1},
        {"TR_ADD_DIGITS", 8}, {"TR_ARRAY_1_TYPE", 2}, {"FW_VERSION", 0}};
    for (const auto& [name, bytes] : steps) {
        const int before = gen_->Res.TracePosition;
        // Only the side effect is of interest here, so the value is thrown away and the growth of
        // the position compared. A step has to equal the number of bytes in the value, or
        // positions printed later would be wrong.
        Eval(name);
        QCOMPARE(gen_->Res.TracePosition - before, bytes);
    }
    // Without the trace tables every field counts as blank.
    gen_->Res.TableTraceFilter = nullptr;
    // With no table there is no Location either, so the blank value is the zero form and not FF.
    QCOMPARE(Eval("TR_TF_LOCATION"), QStringLiteral("00-00"));
}

void TestPlaceholders::unityverLeavesTheNodeTableAlone() {
    Bind(node_);
    RecordSet& nodes = *gen_->Res.TableBRQNode;
    nodes.Close();
    // The caller's view is narrowed to node 8 while board 300 belongs to node 7. A lookup that
    // used this record set would find nothing, or would have to change the filter; node 8 with its
    // clock of 0 would give 00-04.
    nodes.SetFilter("NodeNr = ?", {8});
    nodes.Open();
    QCOMPARE(Eval("UNITYVER"), QStringLiteral("00-24"));
    // The filter and the current row must be as they were, since other code may be walking through
    // this table when the placeholder is expanded.
    QCOMPARE(nodes.RecordCount(), 1);
    QCOMPARE(nodes.FieldByName("NodeName").AsString(), QStringLiteral("CD"));
    // Without a node table the board's node folder is read.
    gen_->Res.TableBRQNode = nullptr;
    QCOMPARE(Eval("UNITYVER"), QStringLiteral("00-24"));
    QCOMPARE(Eval("KN_NAME").left(5), QStringLiteral("41-42"));
}

void TestPlaceholders::issTriggersPerNodeFolder() {
    // Set before Bind, because Bind copies the switches into the resources.
    Program().AddSwitch(Switch::SingleUpgradeRun);
    Bind(node_);
    QCOMPARE(Eval("ISSTRIGGERS"), QStringLiteral("00-00-01-02-03-04-05"));
    // A second node whose lowest boards are 1 and 2: its own numbers count, not the first node's.
    const QString other = env_->Root() + "/User2.DB";
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), other);
    FolderDatabase db(other);
    db.Exec("INSERT INTO KRMB (KRMB, ISS_Triggers) VALUES (1, '7')");
    db.Exec("INSERT INTO KRMB (KRMB, ISS_Triggers) VALUES (2, '8')");
    // Replaces the generator and its tables, so nothing bound to the first node is used from here
    // on. If the lowest board numbers were remembered from that node, board 2 would be judged
    // against 300 and 301.
    Bind(other);
    gen_->Res.TableKRMB->FindKey({2});
    QCOMPARE(Eval("ISSTRIGGERS"), QStringLiteral("00-00-00-00-00-00-08"));
}

// Runs the whole placeholder table once per context, because the context decides where several
// values come from.
void TestPlaceholders::everyPlaceholderEvaluates_data() {
    QTest::addColumn<int>("context");
    QTest::newRow("generation") << 0;
    QTest::newRow("subscriber editing") << 2;
    QTest::newRow("upgrade") << 4;
}

void TestPlaceholders::everyPlaceholderEvaluates() {
    QFETCH(int, context);
    Bind(node_);
    gen_->Res.Context = quint8(context);
    // These resources give the port, number and virtual placeholders something to work on, since
    // Bind leaves them unset. The number starts with the known access code 47.
    gen_->Res.Number = "4712";
    gen_->Res.Port = 5;
    gen_->Res.NextFreePort = 100;
    gen_->Res.VirtualNumbering = true;
    int evaluated = 0;
    for (const TParam& row : ParamTableRows()) {
        // The value itself is not compared; the test asks whether each row can be computed on an
        // ordinary node. The exception is caught to put the placeholder's name into the failure
        // text.
        try {
            Eval(row.Name);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(row.Name + ": " + e.what()));
        }
        ++evaluated;
    }
    // Guards against a table that has fewer rows than the constant claims, which would otherwise
    // let the loop pass with placeholders left out.
    QCOMPARE(evaluated, kParamCount);
    QVERIFY(ui_->Messages().isEmpty());
}

void TestPlaceholders::pinsAndKeysStayOutOfTheTraceLog() {
    Program().AddSwitch(Switch::Trace);
    Program().TraceLogFile = env_->Root() + "/zdvlog23.txt";
    // Writing a first line proves that the log is switched on and can be written. Without it, an
    // empty log would pass the test for the wrong reason.
    QVERIFY(TraceLine("start"));
    Bind(node_);
    const QString line = gen_->ExpandLine("$QMXPIN$ $PIN1$ $PP_Anmelde_PIN$ $PP_UAK$");
    // Shows that the PIN and key really were expanded; the log check below would mean nothing if
    // the values had been blank.
    QVERIFY(line.contains("3456") && line.contains("AA-BB"));
    const QByteArray log = test::TestEnvironment::ReadFile(Program().TraceLogFile);
    // Cleared before the comparison, because a failing QCOMPARE leaves the method and later tests
    // would go on with this path.
    Program().TraceLogFile.clear();
    QCOMPARE(log, QByteArray("start\r\n"));
}

// Two generators over two nodes, expanding in turn and one inside a value function of the other: each reads
// only its own tables and resources, and a value computed around the inner expansion is still its own.
void TestPlaceholders::twoGeneratorsExpandInTurn() {
    const QString other = env_->Root() + "/User2.DB";
    QVERIFY(QDir().mkpath(other));
    QVERIFY(QFile::copy(node_ + "/" + FolderDatabase::kFileName, other + "/" + FolderDatabase::kFileName));
    {
        // The changes to the copy are made in a block of their own, so this database object is
        // gone before Bind opens the same folder.
        FolderDatabase db(other);
        db.Exec("UPDATE KRMB SET LTU = 7 WHERE KRMB = 300");
        db.Exec("UPDATE USER SET Name = 'Schulz' WHERE Rufnummer = '9999'");
    }
    Bind(other);
    // Generator and tables are moved out together. The next Bind clears tables_ and replaces gen_,
    // which would otherwise destroy what the second generator reads.
    std::unique_ptr<TGenerateParam> second = std::move(gen_);
    std::vector<std::unique_ptr<RecordSet>> secondTables = std::move(tables_);
    Bind(node_);
    TGenerateParam& first = *gen_;
    first.Res.Port = 3;
    second->Res.Port = 7;
    second->Res.TracePosition = 100;
    // The first node's LTU holds the second node's in front of its own.
    first.Params[ParamIndex("LTU")].Proc = [&second](const PlaceholderContext& c) {
        return second->ExpandLine("$LTU$") + c.BoardField("LTU");
    };

    const QString tpl = env_->ProgramDir() + "STAPEL/V34/Deutsch/Default.zdv";
    // TR_TF_FEATURE_ID stands before TR_POS, so the printed position already includes its two
    // bytes. The line reads a board, a subscriber, a port and the trace tables, one sample from
    // each source.
    QVERIFY(
        test::TestEnvironment::WriteFile(tpl, "X=$LTU$,$NAME$,$BSPORT$,$TR_TF_FEATURE_ID$,$TR_POS$;\r\n"));
    first.SetOutputFile(env_->Root() + "/first.amo");
    second->SetOutputFile(env_->Root() + "/second.amo");
    QVERIFY(first.OpenFile(1));
    QVERIFY(second->OpenFile(1));
    // Both output files stay open during both rounds. The first generator's port rises from 3 to 4
    // and its position goes from 0 to 2 and 4; the second keeps port 7 and goes from 100 to 102
    // and 104.
    for (int i = 0; i < 2; ++i) {
        first.ProcessTemplate(TplBase);
        second->ProcessTemplate(TplBase);
        ++first.Res.Port;
    }
    // The files are closed before they are read back, so that buffered lines are on disk. The
    // expected 72 is the inner 7 followed by the first node's own 2.
    first.CloseFile(1);
    second->CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(env_->Root() + "/first.amo"),
             QByteArray("X=72,Meier A,03,01-02,2;\r\nX=72,Meier A,04,01-02,4;\r\n"));
    QCOMPARE(test::TestEnvironment::ReadFile(env_->Root() + "/second.amo"),
             QByteArray("X=7,Schulz,07,01-02,102;\r\nX=7,Schulz,07,01-02,104;\r\n"));
    // The inner expansion advanced nothing of the outer one's.
    QCOMPARE(second->Res.TracePosition, 104);
}

// Values made from one stored field are kept per placeholder: each step changes what the field holds (or the
// placeholder's function) and the value must follow it.
void TestPlaceholders::keptValuesFollowTheirField() {
    Bind(node_);
    TGenResourcen& res = gen_->Res;
    RecordSet& board = *res.TableKRMB;
    RecordSet& global = *res.TableGlobal;
    // Written through a separate database object, behind the back of the open record set; Refresh
    // is what brings the new value into it.
    FolderDatabase(node_).Exec("UPDATE KRMB SET LTU = 4 WHERE KRMB = 301");
    board.Refresh();
    // True only for the error that refuses a stored value. Any other exception passes through and
    // fails the test, so a different fault is not taken for a refusal.
    const auto refused = [this](const QString& name) {
        try {
            Eval(name);
        } catch (const PlaceholderValueError&) {
            return true;
        }
        return false;
    };

    // Moves between a filled, another filled and a blank field and back again. The blank on board
    // 310 must give an empty text and not the 4 read just before.
    QVERIFY(board.FindKey({300}));
    QCOMPARE(Eval("LTU"), QString("2"));
    QVERIFY(board.FindKey({301}));
    QCOMPARE(Eval("LTU"), QString("4"));
    QVERIFY(board.FindKey({310}));
    QCOMPARE(Eval("LTU"), QString());
    QVERIFY(board.FindKey({300}));
    QCOMPARE(Eval("LTU"), QString("2"));
    // An edit not yet posted is read as it stands, and dropped again.
    board.Edit();
    board.FieldByName("LTU").SetAsInteger(9);
    QCOMPARE(Eval("LTU"), QString("9"));
    board.Cancel();
    QCOMPARE(Eval("LTU"), QString("2"));
    board.Edit();
    board.FieldByName("LTU").SetAsInteger(5);
    board.Post();
    QCOMPARE(Eval("LTU"), QString("5"));

    // A text of the same length, one refused each time it is read, and the good one again.
    QCOMPARE(Eval("TAPRO"), QString("3"));
    // The new text has the length of the old one, so a change noticed by length alone would be
    // missed. The second "x" shows that a refusal is not kept as if it were a value, and the final
    // "3" that a refusal does not block a good value afterwards.
    for (const char* text : {"4", "x", "x", "3"}) {
        global.Edit();
        global.FieldByName("TAPRO").SetAsString(text);
        global.Post();
        // Wrapped in QByteArray to compare the characters; two char pointers would compare
        // addresses.
        if (QByteArray(text) == "x")
            QVERIFY(refused("TAPRO"));
        else
            QCOMPARE(Eval("TAPRO"), QString(text));
    }

    // The handset identity: blank, then stored, then blank again.
    QCOMPARE(Eval("IPUI_N"), QString("FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF"));
    RecordSet& user = *res.SubscriberTable();
    QVERIFY(user.FindKey({"9999"}));
    user.Edit();
    // Thirteen digits fill the thirteen bytes exactly, so no filler is left in the expected value.
    user.FieldByName("IPUI_N").SetAsString("1000000000042");
    user.Post();
    QCOMPARE(Eval("IPUI_N"), QString("01-00-00-00-00-00-00-00-00-00-00-04-02"));
    user.Edit();
    user.FieldByName("IPUI_N").Clear();
    user.Post();
    QCOMPARE(Eval("IPUI_N"), QString("FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF"));

    // A placeholder given another function gives that function's value, not the one kept.
    QCOMPARE(Eval("LTU"), QString("5"));
    // The function is exchanged while the LTU field still holds 5, so only a check of the function
    // itself can tell that the kept value no longer applies.
    gen_->Params[ParamIndex("LTU")].Proc = [](const PlaceholderContext&) { return QStringLiteral("7"); };
    QCOMPARE(Eval("LTU"), QString("7"));
    gen_->Params[ParamIndex("LTU")].Proc = BoardText("SLOT");
    QCOMPARE(Eval("LTU"), QString("25"));

    // The port is the row's only while masters keep theirs; a master on a free port gets the one chosen.
    QCOMPARE(Eval("PORT"), QString("88"));
    // The subscriber is a master with port 88 stored. The resource is changed from 7 to 8 while
    // the flag is set, so a value kept from the field or from the first read would show up. After
    // the flag is cleared, the row counts again, including the 90 stored next.
    res.FreeMasterPort = true;
    res.Port = 7;
    QCOMPARE(Eval("PORT"), QString("7"));
    res.Port = 8;
    QCOMPARE(Eval("PORT"), QString("8"));
    res.FreeMasterPort = false;
    QCOMPARE(Eval("PORT"), QString("88"));
    user.Edit();
    user.FieldByName("Port").SetAsInteger(90);
    user.Post();
    QCOMPARE(Eval("PORT"), QString("90"));

    // The call number likewise: the row's while the whole node is generated, else the one given.
    res.Number = "3456";
    QCOMPARE(Eval("RUFNU"), QString("9999"));
    // The row's number does not change in these steps; only the choice of source does. Either the
    // context or FreeMasterPort is enough to select the given number, and undoing it must bring
    // back 9999.
    res.Context = ContextBoardEditor;
    QCOMPARE(Eval("RUFNU"), QString("3456"));
    res.Context = ContextGeneration;
    QCOMPARE(Eval("RUFNU"), QString("9999"));
    res.FreeMasterPort = true;
    QCOMPARE(Eval("RUFNU"), QString("3456"));
    res.FreeMasterPort = false;
    QCOMPARE(Eval("RUFNU"), QString("9999"));
}

// Numbers stored as numbers, as texts of digits and as anything else: the value, or the message that refuses
// it ("!" in front), is the same whichever way the value was stored.
void TestPlaceholders::storedNumbers_data() {
    AddColumns();
    // The argument goes into the statement as it stands, so the caller chooses how the value is
    // stored: 0 is a number, '0042' with its quotation marks is a text, and NULL is blank.
    const auto pin = [](const char* value) {
        return QStringList{QStringLiteral("UPDATE USER SET QMX_PIN = %1").arg(value)};
    };
    // Used for values that can be read as a number but do not fit eight digits; their message
    // names the table first. The values below that cannot be read as a whole number carry a
    // message without the table name.
    const QString pinRefused =
        "!USER, Teilnehmer mit der Rufnummer 9999: Der Wert im Feld QMX_PIN (\"%1\") %2";
    Row("QMXPIN zero", "QMXPIN", pin("0"), "", Bytes(8, "00"));
    Row("QMXPIN blank", "QMXPIN", pin("NULL"), "", Bytes(8, "00"));
    Row("QMXPIN empty text", "QMXPIN", pin("''"), "", Bytes(8, "00"));
    Row("QMXPIN spaces", "QMXPIN", pin("'  '"), "", Bytes(8, "00"));
    Row("QMXPIN eight digits", "QMXPIN", pin("99999999"), "", "09-09-09-09-09-09-09-09");
    Row("QMXPIN digits as text", "QMXPIN", pin("'0042'"), "", "00-00-00-00-00-00-04-02");
    // The number counts and not the length of the text: these nine characters are 107 and fit.
    // 100000000 really needs nine digits and is refused, not cut.
    Row("QMXPIN nine digits with zeros in front", "QMXPIN", pin("'000000107'"), "",
        "00-00-00-00-00-01-00-07");
    Row("QMXPIN nine digits", "QMXPIN", pin("100000000"), "",
        pinRefused.arg("100000000", "ist zu groß für das Feld"));
    // The number is filled to eight characters before its digits are checked, so the message shows
    // 000000-5 and not the stored -5.
    Row("QMXPIN negative", "QMXPIN", pin("-5"), "", pinRefused.arg("000000-5", "ist keine gültige Zahl."));
    Row("QMXPIN blank in front", "QMXPIN", pin("' 12'"), "", "00-00-00-00-00-00-01-02");
    Row("QMXPIN letters", "QMXPIN", pin("'12ab'"), "",
        "!Teilnehmer mit der Rufnummer 9999: Der Wert im Feld QMX_PIN (\"12ab\") ist keine gültige Zahl.");
    // Too large for a whole number, so it is held as a floating-point value, and the message shows
    // that form instead of the stored digits.
    Row("QMXPIN twenty digits", "QMXPIN", pin("'12345678901234567890'"), "",
        "!Teilnehmer mit der Rufnummer 9999: Der Wert im Feld QMX_PIN (\"1.23456789012346e+19\") ist keine "
        "gültige Zahl.");
    Row("QMXPIN fraction", "QMXPIN", pin("3.5"), "",
        "!Teilnehmer mit der Rufnummer 9999: Der Wert im Feld QMX_PIN (\"3.5\") ist keine gültige Zahl.");
    // The same reading for the numbers of words.
    const auto user = [](const char* set) { return QStringList{QStringLiteral("UPDATE USER SET ") + set}; };
    // The number selects a word: 0 or blank gives JA, 1 NEIN, 2 NUREXT and 3 NUREXT0. A sign in
    // front of a digit text is accepted, so '+2' selects the same word as 2.
    Row("GETLNNU number", "GETLNNU", user("SECR_PHONE = 3"), "", "NUREXT0");
    Row("GETLNNU text", "GETLNNU", user("SECR_PHONE = '1'"), "", "NEIN");
    Row("GETLNNU text with sign", "GETLNNU", user("SECR_PHONE = '+2'"), "", "NUREXT");
    Row("GETLNNU blank", "GETLNNU", user("SECR_PHONE = NULL"), "", "JA");
    Row("RNGI text", "RNGI", user("RNGI = '20'"), "", "20");
    Row("RNGI text in blanks", "RNGI", user("RNGI = ' 30 '"), "", "30");
    Row("RNGI zeros", "RNGI", user("RNGI = '00'"), "", "0");
    Row("RNGI letters", "RNGI", user("RNGI = 'x1'"), "",
        "!Teilnehmer mit der Rufnummer 9999: Der Wert im Feld RNGI (\"x1\") ist keine gültige Zahl.");
    Row("DIGODIS number", "DIGODIS", user("Handset = 0"), "", "JA");
    Row("DIGODIS text", "DIGODIS", user("Handset = '01'"), "", "NEIN");
    // Eighteen digits whose value is 1 must select the same word as a plain 1, so neither the
    // length nor the leading zeros may matter. -1 gives the same word as 0.
    Row("DIGODIS eighteen digits", "DIGODIS", user("Handset = '000000000000000001'"), "", "NEIN");
    Row("DIGODIS negative text", "DIGODIS", user("Handset = '-1'"), "", "JA");
}

// Setup is not called, because no row of this table needs one; a setup added there would have no
// effect.
void TestPlaceholders::storedNumbers() {
    QFETCH(QString, name);
    QFETCH(QStringList, sql);
    QFETCH(QString, expected);
    FolderDatabase db(node_);
    for (const QString& statement : sql)
        db.Exec(statement);
    Bind(node_);
    QString got;
    try {
        got = Eval(name);
    } catch (const PlaceholderValueError& e) {
        // A refusal is turned into text with "!" in front, so values and messages go through the
        // same comparison and a refusal can never pass for a value. Other kinds of exception are
        // not caught and fail the case.
        got = "!" + e.Message();
    }
    QCOMPARE(got, expected);
}

// Builds a main function with a core application and no window system. The include behind it is
// needed because the class with Q_OBJECT is defined in this source file, so its generated code has
// to be compiled here.
QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
