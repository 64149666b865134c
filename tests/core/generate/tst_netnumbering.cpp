// The numbering lines of a network member: node and hunt table, dial-plan entries with their WABENet rows,
// extension-link hunt groups. Networks of real member folders, lines from the shipped templates.
#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/GenerationSwitches.h"
#include "core/generate/NetNumbering.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "support/NodeStoreFixture.h"

#include <QtTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The generator of member n with its tables and an output file.
class Output {
public:
    Output(NodeStoreFixture& fx, int n) : dir_(ResolvePath(fx.NodeDir(n))), db_(dir_) {
        global_ = std::make_unique<RecordSet>(db_, "GLOBAL");
        krmb_ = std::make_unique<RecordSet>(db_, "KRMB");
        krmb2_ = std::make_unique<RecordSet>(db_, "KRMB");
        global_->Open();
        krmb_->Open();
        krmb2_->Open();
        gen_.Templates = TemplateSet(12, 7, int(global_->FieldByName("AMO_LANG").AsInteger()));
        gen_.Res.TableGlobal = global_.get();
        gen_.Res.TableKRMB = krmb_.get();
        gen_.Res.Switches = GenerationSwitchesOf(Program());
        gen_.SetFeedback(&fb_);
        ctx_ = std::make_unique<TSectionContext>(gen_, *global_, *krmb_, *krmb2_, dir_);
        out_ = dir_ + "/out.amo";
        gen_.SetOutputFile(out_);
        if (!gen_.OpenFile(1)) qFatal("output");
    }
    TSectionContext& Ctx() { return *ctx_; }
    TGenerateParam& Gen() { return gen_; }
    Feedback& Fb() { return fb_; }
    QStringList Lines() {
        gen_.CloseFile(1);
        QFile f(out_);
        f.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(f.readAll());
        text.replace("\r\n", "\n");
        QStringList lines = text.split('\n');
        lines.removeAll(QString());
        return lines;
    }

private:
    QString dir_;
    FolderDatabase db_;
    TGenerateParam gen_;
    Feedback fb_;
    std::unique_ptr<RecordSet> global_, krmb_, krmb2_;
    std::unique_ptr<TSectionContext> ctx_;
    QString out_;
};

QStringList Starting(const QStringList& lines, const QString& head) {
    QStringList found;
    for (const QString& l : lines)
        if (l.startsWith(head)) found << l;
    return found;
}

// The data of the GAC write at that position, empty when none.
QString DataAt(const QStringList& lines, int position) {
    const QString pos = ",POS=" + QString::number(position) + ",";
    for (const QString& l : lines)
        if (l.contains(pos)) return l.section('=', -1).chopped(1);
    return QString();
}

QString Members(const QString& prefix, int from, int to) {
    QStringList m;
    for (int p = from; p <= to; ++p)
        m << prefix + QString::number(p);
    return m.join('&');
}

QString WabeRows(NodeStoreFixture& fx, int n) {
    return fx
        .ValueIn(n, "SELECT group_concat(r, ' ') FROM (SELECT CallNum || '=' || DBNum || ':' || Status AS r "
                    "FROM WABENet ORDER BY CallNum)")
        .toString();
}

} // namespace

class TestNetNumbering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void nodeTableOverTheNetwork();
    void nodeTableOfARemovedMember();
    void huntNumbers_data();
    void huntNumbers();
    void dialPlan_data();
    void dialPlan();
    void dialPlanDelta();
    void dialPlanAdminPorts();
    void dialPlanNothingToWrite();
    void extensionLinks_data();
    void extensionLinks();

private:
    // Members A=1 and B=2 (German, plain numbering), network 1; A is the node generated.
    void TwoMembers(const QString& statusA = "1");
    void Net(const QString& sql, const QVariantList& params = {}) {
        FolderDatabase(netDir_).Exec(sql, params);
    }

    std::unique_ptr<NodeStoreFixture> fx_;
    QString netDir_;
};

void TestNetNumbering::init() {
    fx_ = std::make_unique<NodeStoreFixture>();
    Program().SetSwitchWord(0);
}

void TestNetNumbering::cleanup() {
    fx_.reset();
}

void TestNetNumbering::TwoMembers(const QString& statusA) {
    const QVariantMap global{{"QMX_VERS", 1}, {"AMO_LANG", 0},  {"NUNP_ACTIVE", 0},      {"BRQ_CONFIG", 1},
                             {"QDCL", 0},     {"NODE_NR", "7"}, {"BRQ_MAX_CARD_NUM", 40}};
    fx_->AddNode(1, "A", global);
    QVariantMap b = global;
    b["NODE_NR"] = "9";
    fx_->AddNode(2, "B", b);
    netDir_ = ResolvePath(fx_->AddNetwork(1, "Ring", {"A=1:" + statusA, "B=2:1"}));
}

void TestNetNumbering::nodeTableOverTheNetwork() {
    TwoMembers();
    fx_->ExecIn(1, "INSERT INTO Frames (LTU, Frame_Type) VALUES (1, 'TM90K')");
    fx_->ExecIn(1, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ) VALUES (3, 1, 1, 5, '44', '')");
    fx_->ExecIn(2,
                "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ) VALUES (40, 1, 2, 7, '55', '')");
    Feedback fb;
    QVERIFY(GenerateNodeTab(netDir_, 127, fb));
    QCOMPARE(FolderDatabase(netDir_).QueryValue("SELECT count(*) FROM NODETAB").toInt(), 128);

    Output a(*fx_, 1);
    GenerateNodeAndHuntTable(a.Ctx(), netDir_, 1, true);
    const QStringList lines = a.Lines();
    QVERIFY(lines.first().contains(",POS=22,"));
    QCOMPARE(DataAt(lines, 22), QString("00-28"));
    // Entry 41 ends the table; nothing after it but the read-back.
    QCOMPARE(DataAt(lines, 24 + 18 * 41), QString("FE-FF-FE-FF-FE-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF"));
    QCOMPARE(DataAt(lines, 24 + 18 * 2), QString("FD-FF-FD-FF-FD-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF"));
    QCOMPARE(lines.last(), QString("EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=776;"));
    QVERIFY(DataAt(lines, 24 + 18 * 42).isEmpty());
    // The own board with QDCL 0 carries its LTU and slot code; the node ids of both members.
    QCOMPARE(DataAt(lines, 24 + 18 * 3), QString("01"));
    QCOMPARE(DataAt(lines, 26 + 18 * 3), QString("00-07"));
    QCOMPARE(DataAt(lines, 26 + 18 * 40), QString("00-09"));

    // Seen from B the same board has no position; B without GLOBAL record and node id: 999.
    fx_->ExecIn(1, "DELETE FROM GLOBAL");
    Output b(*fx_, 2);
    GenerateNodeAndHuntTable(b.Ctx(), netDir_, 2, false);
    const QStringList fromB = b.Lines();
    QCOMPARE(DataAt(fromB, 24 + 18 * 3), QString("00"));
    QCOMPARE(DataAt(fromB, 25 + 18 * 3), QString("00"));
    QCOMPARE(DataAt(fromB, 26 + 18 * 3), QString("03-E7"));
    QVERIFY(!fromB.last().startsWith("EXEC"));
}

void TestNetNumbering::nodeTableOfARemovedMember() {
    TwoMembers("2");
    fx_->ExecIn(1, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ) VALUES (3, 1, 1, 5, '44', '')");
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ) VALUES (1, 1, 2, 7, '55', '')");
    Feedback fb;
    QVERIFY(GenerateNodeTab(netDir_, 127, fb));
    QCOMPARE(FolderDatabase(netDir_).QueryValue("SELECT group_concat(BRQ) FROM NODETAB WHERE NodeCount > 0"),
             QVariant("1"));
    Output a(*fx_, 1);
    GenerateNodeAndHuntTable(a.Ctx(), netDir_, 1, true);
    const QStringList lines = a.Lines();
    QCOMPARE(DataAt(lines, 24 + 18 * 1).left(2), QString("FD"));
    QCOMPARE(DataAt(lines, 26 + 18 * 3), QString("00-07"));
    QCOMPARE(DataAt(lines, 30 + 18 * 3), QString("FF-FF-FF-FF-FF-FF-FF-FF-04-04-02-04"));
    QCOMPARE(DataAt(lines, 24 + 18 * 4).left(2), QString("FE"));
    QCOMPARE(lines.last(), QString("EXEC-BRQB:CTYP=GAC,POS=22,LAENGE=110;"));
}

void TestNetNumbering::huntNumbers_data() {
    QTest::addColumn<QString>("quer"); // NUMBER:NUMBERING:VNAC of the pair, direction by NUMBERING
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("open pair") << "77:0:"
                               << "350"
                               << "FF-FF-FF-FF-FF-FF-FF-07-07-03-05-00" << false;
    QTest::newRow("hidden, access code") << "5:1:81"
                                         << "350"
                                         << "FF-FF-FF-FF-FF-FF-FF-08-01-03-05-00" << false;
    QTest::newRow("hidden, no access code, no virtual node")
        << "5:1:9999"
        << ""
        << "FF-FF-FF-FF-FF-FF-FF-FF-05-05-02-04" << false;
    QTest::newRow("no pair") << ""
                             << "350"
                             << "FF-FF-FF-FF-FF-FF-FF-FF-FF-03-05-00" << false;
    // Thirteen digits would run into the next entry.
    QTest::newRow("too long") << "1234567890:0:"
                              << "350"
                              << "FD-FF-FD-FF-FD-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF" << true;
}

void TestNetNumbering::huntNumbers() {
    QFETCH(QString, quer);
    QFETCH(QString, code);
    QFETCH(QString, data);
    QFETCH(bool, skipped);
    TwoMembers();
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX, SAKENNZ) VALUES (2, 1, 2, 7, '55', ?)",
                {code});
    if (!quer.isEmpty()) {
        const int numbering = quer.section(':', 1, 1).toInt();
        // Open: the row from A to B; hidden: the row from B to A carries the access code.
        Net("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING, VNAC) VALUES (?, ?, ?, ?, ?)",
            {numbering == 0 ? 1 : 2, numbering == 0 ? 2 : 1, quer.section(':', 0, 0), numbering,
             quer.section(':', 2, 2)});
    }
    Feedback fb;
    QVERIFY(GenerateNodeTab(netDir_, 127, fb));
    Output a(*fx_, 1);
    GenerateNodeAndHuntTable(a.Ctx(), netDir_, 1, false);
    const QStringList lines = a.Lines();
    QCOMPARE(skipped ? DataAt(lines, 24 + 18 * 2) : DataAt(lines, 30 + 18 * 2), data);
    QCOMPARE(a.Ctx().Skipped.size(), skipped ? 1 : 0);
}

void TestNetNumbering::dialPlan_data() {
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("rows");
    QTest::newRow("German") << 0 << 1 << "350"
                            << QStringList{"EINR-WABE:350,,,TLN;", "AE-WABE:350,3;", "EINR-WABE:2001,,,TLN;",
                                           "AE-WABE:2001,3;"}
                            << "2001=2:1 350=2:1";
    QTest::newRow("English") << 1 << 1 << "350"
                             << QStringList{"ADD-WABE:350,,,STN;", "CHA-WABE:350,3;", "ADD-WABE:2001,,,STN;",
                                            "CHA-WABE:2001,3;"}
                             << "2001=2:1 350=2:1";
    QTest::newRow("second number of a hunting code")
        << 0 << 2 << "350"
        << QStringList{"EINR-WABE:350,,,TLN;", "AE-WABE:350,3;",        "EINR-WABE:351,,,TLN;",
                       "AE-WABE:351,3;",       "EINR-WABE:2001,,,TLN;", "AE-WABE:2001,3;"}
        << "2001=2:1 350=2:1 351=2:1";
    QTest::newRow("ports of a board without hunting code")
        << 0 << 2 << ""
        << QStringList{"EINR-WABE:4424,,,TLN;", "AE-WABE:4424,3;",       "EINR-WABE:4425,,,TLN;",
                       "AE-WABE:4425,3;",       "EINR-WABE:2001,,,TLN;", "AE-WABE:2001,3;"}
        << "2001=2:1 4424=2:1 4425=2:1";
}

void TestNetNumbering::dialPlan() {
    QFETCH(int, lang);
    QFETCH(int, qmx);
    QFETCH(QString, code);
    QFETCH(QStringList, lines);
    QFETCH(QString, rows);
    TwoMembers();
    fx_->ExecIn(1, "UPDATE GLOBAL SET AMO_LANG = ?", {lang});
    fx_->ExecIn(2, "UPDATE GLOBAL SET QMX_VERS = ?", {qmx});
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, SPREFIX, SAKENNZ, PREFIX) VALUES (1, '44', ?, '5')", {code});
    fx_->ExecIn(2, "INSERT INTO USER (Rufnummer, Status) VALUES ('2001', 0)");
    fx_->ExecIn(2, "INSERT INTO USER (Rufnummer, Status) VALUES ('2002', 16384)");
    Net("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (1, 2, '3', 1), (2, 1, '4', 1)");
    Output a(*fx_, 1);
    QCOMPARE(GenerateWABE(a.Ctx(), {netDir_, "A", 0, false, false}), NetDialPlanResult::Written);
    QCOMPARE(a.Lines(), lines);
    QCOMPARE(WabeRows(*fx_, 1), rows);
}

void TestNetNumbering::dialPlanDelta() {
    TwoMembers();
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, SPREFIX, SAKENNZ) VALUES (1, '44', '350')");
    fx_->ExecIn(2, "INSERT INTO USER (Rufnummer, Status) VALUES ('2001', 0)");
    Net("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (1, 2, '3', 1)");
    {
        Output a(*fx_, 1);
        GenerateWABE(a.Ctx(), {netDir_, "A", 0, false, false});
    }
    {
        Output a(*fx_, 1);
        QCOMPARE(GenerateWABE(a.Ctx(), {netDir_, "A", 1, false, false}), NetDialPlanResult::Written);
        QCOMPARE(a.Lines(), QStringList());
        QCOMPARE(WabeRows(*fx_, 1), QString("2001=2:1 350=2:1"));
    }
    fx_->ExecIn(2, "DELETE FROM USER");
    fx_->ExecIn(2, "INSERT INTO USER (Rufnummer, Status) VALUES ('2002', 0)");
    Output a(*fx_, 1);
    GenerateWABE(a.Ctx(), {netDir_, "A", 1, false, false});
    QCOMPARE(a.Lines(),
             (QStringList{"EINR-WABE:2002,,,TLN;", "AE-WABE:2002,3;", "LOES-WABE:RNR,2001,,,TLN;"}));
    QCOMPARE(WabeRows(*fx_, 1), QString("2002=2:1 350=2:1"));
}

void TestNetNumbering::dialPlanAdminPorts() {
    TwoMembers();
    fx_->ExecIn(2, "UPDATE GLOBAL SET QMX_VERS = 3");
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, SPREFIX, PREFIX, BRQ_TYPE) VALUES (1, '44', '5', 4)");
    Net("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (1, 2, '3', 1)");
    {
        Output a(*fx_, 1);
        GenerateWABE(a.Ctx(), {netDir_, "A", 0, false, true});
        QCOMPARE(
            Starting(a.Lines(), "EINR-WABE:"),
            (QStringList{"EINR-WABE:4424,,,TLN;", "EINR-WABE:500&&523,,,TLN;", "EINR-WABE:4424&&4487,,,TLN;",
                         "EINR-WABE:588&&595,,,TLN;", "EINR-WABE:596&&599,,,TLN;", "EINR-WABE:4425,,,TLN;"}));
    }
    QCOMPARE(fx_->ValueIn(1, "SELECT count(*) FROM WABENet").toInt(), 24 + 64 + 8 + 4);
    QCOMPARE(fx_->ValueIn(1, "SELECT count(*) FROM WABENet WHERE CallNum BETWEEN '500' AND '523'").toInt(),
             24);

    // Only 510 is new: its row comes back, no range line.
    fx_->ExecIn(1, "DELETE FROM WABENet WHERE CallNum = '510'");
    Output a(*fx_, 1);
    GenerateWABE(a.Ctx(), {netDir_, "A", 1, false, true});
    QCOMPARE(a.Lines(), QStringList());
    QCOMPARE(fx_->ValueIn(1, "SELECT DBNum || ':' || Status FROM WABENet WHERE CallNum = '510'"),
             QVariant("2:1"));
    QCOMPARE(fx_->ValueIn(1, "SELECT count(*) FROM WABENet").toInt(), 100);
}

void TestNetNumbering::dialPlanNothingToWrite() {
    TwoMembers();
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, SPREFIX, SAKENNZ) VALUES (1, '44', '350')");
    fx_->ExecIn(2, "INSERT INTO KRMB (KRMB, SPREFIX, SAKENNZ) VALUES (2, '45', '3x')");
    // An open pair writes nothing.
    Net("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (1, 2, '3', 0)");
    {
        Output a(*fx_, 1);
        GenerateWABE(a.Ctx(), {netDir_, "A", 0, false, false});
        QCOMPARE(a.Lines(), QStringList());
        QCOMPARE(WabeRows(*fx_, 1), QString());
    }
    // A hunting code that is no number is named and its board left out before any line of it.
    Net("UPDATE QUER SET NUMBERING = 1");
    {
        Output a(*fx_, 1);
        GenerateWABE(a.Ctx(), {netDir_, "A", 0, false, false});
        QCOMPARE(a.Lines(), (QStringList{"EINR-WABE:350,,,TLN;", "AE-WABE:350,3;"}));
        QCOMPARE(a.Ctx().Skipped.size(), 1);
        QVERIFY(a.Ctx().Skipped.first().contains("3x"));
    }
    // A removed member generated: the class is undetermined, nothing written or stored, and told.
    Net("UPDATE NETNODE SET NodeStatus = 2 WHERE NodeName = 'A'");
    Output a(*fx_, 1);
    QCOMPARE(GenerateWABE(a.Ctx(), {netDir_, "A", 0, false, false}), NetDialPlanResult::Undetermined);
    QCOMPARE(a.Lines(), QStringList());
    QCOMPARE(WabeRows(*fx_, 1), QString("350=2:1"));
    QCOMPARE(a.Fb().Notices().size(), 1);
}

void TestNetNumbering::extensionLinks_data() {
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("qmx");
    QTest::addColumn<int>("links");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("members");
    const QString de = "EINR-SA:TLN,4424,,,SPR,";
    QTest::newRow("prefix, 64 links")
        << 0 << 1 << 64 << ""
        << QStringList{de + Members("44", 34, 43) + ";", de + Members("44", 44, 53) + ";",
                       de + Members("44", 54, 63) + ";", de + Members("44", 64, 73) + ";",
                       de + Members("44", 74, 83) + ";", de + Members("44", 84, 87) + ";"};
    QTest::newRow("prefix, message waiting")
        << 0 << 2 << 64 << ""
        << QStringList{de + Members("44", 35, 44) + ";",           de + Members("44", 45, 54) + ";",
                       de + "4425&" + Members("44", 55, 63) + ";", de + Members("44", 64, 73) + ";",
                       de + Members("44", 74, 83) + ";",           de + Members("44", 84, 87) + ";"};
    QTest::newRow("prefix, 16 links") << 0 << 2 << 16 << "" << QStringList{de + Members("44", 35, 39) + ";"};
    QTest::newRow("prefix, 10 links") << 0 << 1 << 10 << "" << QStringList{};
    QTest::newRow("prefix, 3 links") << 0 << 1 << 3 << "" << QStringList{};
    QTest::newRow("code, 10 links") << 0 << 1 << 10 << "350" << QStringList{"EINR-SA:TLN,350,,,SPR,4433;"};
    const QString en = "ADD-SA:STN,350,,,VCE,";
    QTest::newRow("code, English") << 1 << 1 << 64 << "350"
                                   << QStringList{
                                          en + Members("44", 33, 42) + ";", en + Members("44", 43, 52) + ";",
                                          en + Members("44", 53, 62) + ";", en + Members("44", 63, 72) + ";",
                                          en + Members("44", 73, 82) + ";", en + Members("44", 83, 87) + ";"};
}

void TestNetNumbering::extensionLinks() {
    QFETCH(int, lang);
    QFETCH(int, qmx);
    QFETCH(int, links);
    QFETCH(QString, code);
    QFETCH(QStringList, members);
    TwoMembers();
    fx_->ExecIn(1, "UPDATE GLOBAL SET AMO_LANG = ?, QMX_VERS = ?", {lang, qmx});
    fx_->ExecIn(1, "INSERT INTO KRMB (KRMB, SPREFIX, SAKENNZ, VV_Anz) VALUES (1, '44', ?, ?)", {code, links});
    Output a(*fx_, 1);
    a.Ctx().TableKRMB.First();
    GenerateNetExtensionLinks(a.Ctx());
    const QString mwi = ExpandedFirstLine(a.Gen(), TplMWI);
    const QStringList lines = a.Lines();
    // The group's own line comes from its template; the member lines follow it.
    QStringList found = Starting(lines, lang == 0 ? "EINR-SA:" : "ADD-SA:");
    QVERIFY(!found.isEmpty());
    QVERIFY2(found.first().endsWith(lang == 0 ? ",SPR;" : ",VCE;"), qPrintable(found.first()));
    QCOMPARE(found.mid(1), members);
    // One port line per link, from port 24 on.
    QStringList ports;
    for (const QString& l : Starting(lines, lang == 0 ? "EINR-QVV:" : "ADD-QVV:"))
        ports << l.section("PORT=", 1).section(',', 0, 0);
    QCOMPARE(ports.size(), links);
    QCOMPARE(ports.first(), QString("24"));
    QCOMPARE(ports.last(), QString::number(23 + links));
    if (code.isEmpty() && qmx > 1) QCOMPARE(lines.last(), mwi);
}

QTEST_GUILESS_MAIN(TestNetNumbering)
#include "tst_netnumbering.moc"
