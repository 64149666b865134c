// The network-wide checks over member folders built here: what each check finds, and that removed members
// and read-only members are handled.
#include "core/base/Feedback.h"
#include "core/netplan/NetChecks.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/HoldingCopy.h"
#include "support/NodeStoreFixture.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The members start with the same settings, so an unchanged network has no findings and a case
// shows just what its own statements cause.
const QVariantMap kGlobal{{"QMX_VERS", 7},   {"BRQ_CONFIG", 1},  {"PEXON_VERS", 2},
                          {"DECT_SYS", "x"}, {"NUNP_ACTIVE", 0}, {"CONFIG_FLAGS", 0}};

// Members m1.. named A, B, ... with node numbers 1, 2, ...; statuses "1" or "2" (removed); a full matrix.
QString Network(NodeStoreFixture& fx, const QStringList& statuses) {
    QStringList members;
    for (int i = 0; i < statuses.size(); ++i) {
        QVariantMap g = kGlobal;
        g["NODE_NR"] = QString::number(i + 1);
        const QString name(QChar(u'A' + i));
        fx.AddNode(i + 1, name, g);
        // An entry reads name=number:status, for example "B=2:1".
        members << name + "=" + QString::number(i + 1) + ":" + statuses[i];
    }
    const QString dir = ResolvePath(fx.AddNetwork(1, "Ring", members));
    FolderDatabase net(dir);
    // The matrix has a row for each direction of a pair. Three active members give 6 rows; with
    // the middle one removed just 1 to 3 and 3 to 1 are left, so a removed member leaves no gap to
    // report.
    for (int i = 1; i <= statuses.size(); ++i)
        for (int j = 1; j <= statuses.size(); ++j)
            if (i != j && statuses[i - 1] != "2" && statuses[j - 1] != "2")
                net.Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER, NUMBERING) VALUES (?, ?, ?, 1)",
                         {i, j, QString::number(j)});
    return dir;
}

} // namespace

class TestNetChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findings_data();
    void findings();
    void matrixOfOneMember();
    void heldMemberIsStillRead();
};

void TestNetChecks::findings_data() {
    QTest::addColumn<QStringList>("statuses");
    // 0 is open numbering, 1 hidden, and 2 takes the value of each pair from its QUER row.
    QTest::addColumn<int>("numbering");
    QTest::addColumn<QStringList>("sql"); // "<node>|statement" or "net|statement"
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << QStringList{"1", "1", "1"} << 1 << QStringList{} << QStringList{};
    // The odd member stands in the middle, so comparing just the first with the last would miss
    // it. It differs from both neighbours, yet the finding is expected once.
    QTest::newRow("system identities x, y, x")
        << QStringList{"1", "1", "1"} << 0 << QStringList{"2|UPDATE GLOBAL SET DECT_SYS = 'y'"}
        << QStringList{"Die EIC-ID der Knoten sind nicht identisch."};
    // The removed member B differs in its identity, repeats the node number of A and shares board
    // number 5 with C. Counting it anywhere would add a line.
    QTest::newRow("a removed member is ignored")
        << QStringList{"1", "2", "1"} << 1
        << QStringList{"2|UPDATE GLOBAL SET DECT_SYS = 'y', NODE_NR = '1'",
                       "2|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX) VALUES (5, 1, 1, 1, '44')",
                       "3|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX) VALUES (5, 1, 1, 1, '45')"}
        << QStringList{};
    // The row from 1 to 2 is still there, so a matrix filled in one direction does not count as
    // complete.
    QTest::newRow("a row of the matrix missing")
        << QStringList{"1", "1"} << 0 << QStringList{"net|DELETE FROM QUER WHERE \"FROM\" = 2"}
        << QStringList{"Bitte füllen Sie die Querwahlen/Zielknoten Matrix aus!"};
    // The access codes 44 and 45 differ, so the board number is the one clash. The text names the
    // later member first, then the one that already had the number.
    QTest::newRow("one board number in two members")
        << QStringList{"1", "1"} << 0
        << QStringList{"1|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX) VALUES (7, 1, 1, 1, '44')",
                       "2|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SPREFIX) VALUES (7, 1, 1, 1, '45')"}
        << QStringList{"Die BRQ-Nummer 7 des Knotens B wird bereits im Knoten benutzt A"};
    QTest::newRow("node number twice")
        << QStringList{"1", "1"} << 0 << QStringList{"2|UPDATE GLOBAL SET NODE_NR = '1'"}
        << QStringList{"Die Knotennummer ist zweimal konfiguriert: 1"};
    // One line is expected: a member without settings must not also turn up as a differing
    // identity or node number.
    QTest::newRow("no global settings") << QStringList{"1", "1"} << 0 << QStringList{"2|DELETE FROM GLOBAL"}
                                        << QStringList{"Die globalen Einstellungen des Knotens fehlen: B"};
    // Both boards sit at position 1-1-1, but in different members, and that is no finding.
    QTest::newRow("same hunting code, hidden")
        << QStringList{"1", "1"} << 1
        << QStringList{"1|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (1, 1, 1, 1, '350')",
                       "2|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (2, 1, 1, 1, '350')"}
        << QStringList{"Die SA Kennzahlen der Knoten sind gleich: A und B"};
    // Under numbering 2 the pair decides. Network() writes 1 into the rows, so they are set to 0
    // here, and the shared code is then allowed as under open numbering.
    QTest::newRow("same hunting code, individual, open pair")
        << QStringList{"1", "1"} << 2
        << QStringList{"net|UPDATE QUER SET NUMBERING = 0",
                       "1|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (1, 1, 1, 1, '350')",
                       "2|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (2, 1, 1, 1, '350')"}
        << QStringList{};
    QTest::newRow("same hunting code, open numbering")
        << QStringList{"1", "1"} << 0
        << QStringList{"1|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (1, 1, 1, 1, '350')",
                       "2|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (2, 1, 1, 1, '350')"}
        << QStringList{};
    // Boards 1 and 2 share 1-2-3, which is listed once below its heading. Board 3 has no LTU and
    // no SLOT, so it gets the line for missing positions. The three codes differ to keep the
    // hunting code check quiet.
    QTest::newRow("board position twice, no position")
        << QStringList{"1"} << 1
        << QStringList{"1|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (1, 1, 2, 3, '350')",
                       "1|INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, SAKENNZ) VALUES (2, 1, 2, 3, '351')",
                       "1|INSERT INTO KRMB (KRMB, LTG, SAKENNZ) VALUES (3, 1, '352')"}
        << QStringList{"Die BRQ-Lagen sind mehrfach vergeben:", "1-2-3",
                       "LTG/LTU/SLOT Angaben fehlen im Knoten A.Bitte uberprufen Sie die KRMB Konfiguration"};
    // 2001 exists in both members, and its line is expected before and after the PIN line. A PIN
    // of 0 means none, so the 2001 in B has no PIN clash. 2003 repeats the PIN but is passed over
    // because of its status 16384.
    QTest::newRow("same PIN, same call number under hidden numbering")
        << QStringList{"1", "1"} << 1
        << QStringList{"1|INSERT INTO USER (Rufnummer, QMX_PIN, Status) VALUES ('2001', 1234, 0)",
                       "2|INSERT INTO USER (Rufnummer, QMX_PIN, Status) VALUES ('2002', 1234, 0)",
                       "2|INSERT INTO USER (Rufnummer, QMX_PIN, Status) VALUES ('2001', 0, 0)",
                       "2|INSERT INTO USER (Rufnummer, QMX_PIN, Status) VALUES ('2003', 1234, 16384)"}
        << QStringList{"Die Rufnummer wurde mehrfach vergeben: 2001",
                       "Die Teilnehmer haben die selbe QMX-Pin: 2002 und 2001",
                       "Die Rufnummer wurde mehrfach vergeben: 2001"};
}

void TestNetChecks::findings() {
    QFETCH(QStringList, statuses);
    QFETCH(int, numbering);
    QFETCH(QStringList, sql);
    QFETCH(QStringList, lines);
    NodeStoreFixture fx;
    const QString netDir = Network(fx, statuses);
    for (const QString& s : sql) {
        // Only the first bar separates; the rest belongs to the statement, even if it holds
        // further bars.
        const QString where = s.section('|', 0, 0), statement = s.section('|', 1);
        if (where == "net")
            FolderDatabase(netDir).Exec(statement);
        else
            fx.ExecIn(where.toInt(), statement);
    }
    Feedback fb;
    const NetCheckOutcome out = CheckNet({netDir, numbering, false, {}}, fb);
    // The whole list is compared, so the order of the checks is part of what is expected.
    QCOMPARE(out.lines, lines);
    QCOMPARE(out.ok, lines.isEmpty());
    // Findings are returned as lines; nothing may go to the user through the feedback as well.
    QCOMPARE(fb.Texts(), QStringList());
}

void TestNetChecks::matrixOfOneMember() {
    NodeStoreFixture fx;
    const QString netDir = Network(fx, {"1"});
    QStringList lines;
    // One member has no pairs, so its empty matrix is complete.
    QVERIFY(Checkquer({netDir, 0, false, {}}, lines));
    // Under numbering 2 a pair without a row counts as open, 0. Under numbering 1 the answer is 1
    // for the same pair, although no row exists.
    QCOMPARE(GetPairNumbering(netDir, 2, 1, 2), 0);
    QCOMPARE(GetPairNumbering(netDir, 1, 1, 2), 1);
}

void TestNetChecks::heldMemberIsStillRead() {
    NodeStoreFixture fx;
    const QString netDir = Network(fx, {"1", "1"});
    // The change is made before the other copy opens the folder, so the test's own write does not
    // meet the hold.
    fx.ExecIn(2, "UPDATE GLOBAL SET DECT_SYS = 'y'");
    HoldingCopy other;
    // The reply has to confirm the hold; without it the test would pass on a free folder and prove
    // nothing.
    QVERIFY(other.Ask("open " + ResolvePath(fx.NodeDir(2))).startsWith("open"));
    Feedback fb;
    QStringList lines;
    // False comes from the finding, not from a failed read: the line below shows that the changed
    // value in the held member was seen.
    QVERIFY(!CheckGlobal({netDir, 0, false, {}}, lines, fb));
    QCOMPARE(lines, QStringList{"Die EIC-ID der Knoten sind nicht identisch."});
    QCOMPARE(fb.Texts(), QStringList());
}

QTEST_GUILESS_MAIN(TestNetChecks)
#include "tst_netchecks.moc"
