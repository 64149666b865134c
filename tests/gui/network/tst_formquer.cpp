// The cross-dial matrix dialog over member folders built here, and the matrix and check buttons of the
// network window.
#include "core/base/ProgramContext.h"
#include "gui/network/FormNet.h"
#include "gui/network/FormNetAdminPorts.h"
#include "gui/network/FormQuer.h"
#include "gui/network/FormSelectNet.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "support/NodeStoreFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Members "name=n:status"; node n has NODE_NR 10 + n and NUNP_ACTIVE 1 when listed in virtualNodes.
QString Network(NodeStoreFixture& fx, const QStringList& members, const QList<int>& virtualNodes = {}) {
    for (const QString& m : members) {
        // For "B=2:1" the part after "=" is "2:1" and its first field gives n = 2, so the node
        // number becomes 12.
        const int n = m.section('=', 1).section(':', 0, 0).toInt();
        fx.AddNode(n, m.section('=', 0, 0),
                   {{"QMX_VERS", 7},
                    {"BRQ_CONFIG", 1},
                    {"PEXON_VERS", 2},
                    {"DECT_SYS", "x"},
                    {"NODE_NR", QString::number(10 + n)},
                    {"NUNP_ACTIVE", virtualNodes.contains(n) ? 1 : 0}});
    }
    return ResolvePath(fx.AddNetwork(1, "Ring", members));
}

// Gives each row as from>to=number:numbering:access code, in the order of insertion. Null in the
// last two fields turns into empty text, because a null operand would make the whole row null and
// group_concat would leave it out.
QString QuerRows(const QString& netDir) {
    return FolderDatabase(netDir, FolderDatabase::Mode::ReadOnly)
        .QueryValue(
            "SELECT group_concat(r, ' ') FROM (SELECT \"FROM\" || '>' || \"TO\" || '=' || NUMBER || ':' || "
            "ifnull(NUMBERING, '') || ':' || ifnull(VNAC, '') AS r FROM QUER ORDER BY rowid)")
        .toString();
}

} // namespace

class TestFormQuer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openNumbering();
    void individualNumbering();
    void hiddenNumberingAccessCodes();
    void throughTheNetworkWindow();
};

void TestFormQuer::openNumbering() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString netDir = Network(fx, {"A=1:1", "B=2:1", "C=3:1"});
    // The last argument is the numbering: 0 open, 1 hidden, 2 individual. Open numbering needs one
    // column for each member, the other two need a pair of columns.
    TFormQuer q(nullptr, netDir, 0);
    QCOMPARE(q.Grid()->columnCount(), 3);
    QCOMPARE(q.Grid()->rowCount(), 3);
    // The table widget counts from 0, while SetCell, Cell and CellEditable take column and row
    // from 1. Header 1 is therefore the second member.
    QCOMPARE(q.Grid()->horizontalHeaderItem(1)->text(), QString("12\nB"));
    QVERIFY(!q.CellEditable(2, 2));
    QVERIFY(q.CellEditable(3, 2));
    int k = 0;
    // Fills row by row and leaves out the diagonal. Row 1 gets 1 and 2 in columns 2 and 3, which
    // are stored as 1>2=1 and 1>3=2: the row is the calling node, the column the called one.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            if (r != c) q.SetCell(c, r, QString::number(++k));
    QVERIFY(q.SaveQuer());
    QCOMPARE(QuerRows(netDir), QString("1>2=1:: 1>3=2:: 2>1=3:: 2>3=4:: 3>1=5:: 3>2=6::"));

    // A cross-dial number is a digit, or "#" or a digit and an integer.
    q.SetCell(2, 1, "x1");
    QCOMPARE(ui.Texts(), QStringList{"Es sind nur die für QMX-Vernetzung gültigen Querwahlen zulässig!"});
    // A refused entry does not bring back the earlier value, which was 1, but sets the cell to 0.
    QCOMPARE(q.Cell(2, 1), QString("0"));
    q.SetCell(2, 1, "#12");
    QCOMPARE(ui.Texts().size(), 1);

    // The default is the node number of the column's member, so column 2 holds 12 in rows 1 and 3.
    q.btnDefaultClick();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(q.Cell(c, r), r == c ? QString() : QString::number(10 + c));
}

void TestFormQuer::individualNumbering() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString netDir = Network(fx, {"A=1:1", "B=2:1"});
    TFormQuer q(nullptr, netDir, 2);
    QCOMPARE(q.Grid()->columnCount(), 4);
    // Member k has its number in column 2k-1 and its numbering in column 2k, so column 4 belongs
    // to B. The first double click turns the empty cell to open, the next one to hidden.
    q.GridDblClick(4, 1);
    QCOMPARE(q.Cell(4, 1), QString("offen"));
    // Valid as long as the pair is open. The switch to hidden checks the number again, finds no
    // value from 0 to 255 and resets it.
    q.SetCell(3, 1, "#12");
    QCOMPARE(ui.Texts(), QStringList());
    q.GridDblClick(4, 1);
    QCOMPARE(q.Cell(4, 1), QString("verdeckt"));
    QCOMPARE(ui.Texts(), QStringList{"Es sind nur Zielknotennummern zwischen 0 und 255 erlaubt!"});
    QCOMPARE(q.Cell(3, 1), QString("0"));
    // The first value above the range, typed while the pair is already hidden, which gives a
    // different message from the one at the switch.
    q.SetCell(3, 1, "256");
    QCOMPARE(ui.Texts().last(),
             QString("Es ist bei verdeckter Nummerierung nur die Eingabe von Zielknotennummern "
                     "zwischen 0 und 255 erlaubt!"));
    q.SetCell(3, 1, "12");
    q.SetCell(1, 2, "11");
    QVERIFY(q.SaveQuer());
    // The numbering of 2>1 was never clicked; it is stored as 0 and read back as open.
    QCOMPARE(QuerRows(netDir), QString("1>2=12:1: 2>1=11:0:"));
    // Read back as stored.
    TFormQuer again(nullptr, netDir, 2);
    QCOMPARE(again.Cell(4, 1), QString("verdeckt"));
    QCOMPARE(again.Cell(2, 2), QString("offen"));
}

void TestFormQuer::hiddenNumberingAccessCodes() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    // The removed member comes first in table order and shifts nothing.
    const QString netDir = Network(fx, {"A=1:2", "B=2:1", "C=3:1", "D=4:1"}, {2});
    // Three of the four members remain, with two columns each: number and access code. Grid row 1
    // is therefore node 2, not node 1.
    TFormQuer q(nullptr, netDir, 1);
    QCOMPARE(q.Grid()->columnCount(), 6);
    QCOMPARE(q.Grid()->horizontalHeaderItem(0)->text(), QString("12\nB"));
    // Only the virtual member's row asks for access codes.
    QCOMPARE(q.CellColor(4, 1), TFormQuer::AquaColor());
    QCOMPARE(q.CellColor(6, 1), TFormQuer::AquaColor());
    QVERIFY(q.CellColor(2, 2) != TFormQuer::AquaColor() && !q.CellEditable(2, 2));
    QVERIFY(!q.CellEditable(6, 2));
    QVERIFY(!q.CellEditable(1, 1) && !q.CellEditable(2, 1));

    q.SetCell(3, 1, "300");
    QCOMPARE(ui.Texts(), QStringList{"Es sind nur Werte zwischen 0 und 255 erlaubt!"});
    ui.Clear();
    // The k-th remaining member is node k+1, so its number is 10+k+1: 12, 13 and 14.
    for (int r = 1; r <= 3; ++r)
        for (int k = 1; k <= 3; ++k)
            if (r != k) q.SetCell(2 * k - 1, r, QString::number(10 + k + 1));
    q.SetCell(4, 1, "81");
    // An access code missing: the dialog stays open and nothing is stored.
    FolderDatabase(netDir).Exec("INSERT INTO QUER (\"FROM\", \"TO\", NUMBER) VALUES (9, 9, '1')");
    QVERIFY(!q.SaveQuer());
    QCOMPARE(ui.Texts(), QStringList{"Bitte füllen Sie die Querwahlen/Zielknoten Matrix aus!"});
    QCOMPARE(QuerRows(netDir), QString("9>9=1::"));
    q.SetCell(6, 1, "82");
    QVERIFY(q.SaveQuer());
    // The planted row is gone, so a successful save replaces the whole table. Rows from nodes that
    // are not virtual get 9999 as access code without being asked.
    QCOMPARE(QuerRows(netDir),
             QString("2>3=13::81 2>4=14::82 3>2=12::9999 3>4=14::9999 4>2=12::9999 4>3=13::9999"));
}

void TestFormQuer::throughTheNetworkWindow() {
    NodeStoreFixture fx;
    ScriptedUserInterface ui;
    const QString netDir = Network(fx, {"A=1:1", "B=2:1"});
    FolderDatabase(netDir).Exec("INSERT INTO NETGLOB (NUMERIERUNG) VALUES (0)");
    TFormNet w(nullptr, NetNumberingActions());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString fault = DriveModal<TFormSelectNet>(&w, "BtnOpen", [](TFormSelectNet* d) {
        QVERIFY(d->SelectName("Ring"));
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = DriveModal<TFormQuer>(&w, "BtnQuer", [](TFormQuer* q) {
        q->SetCell(2, 1, "2");
        q->SetCell(1, 2, "1");
        Click(q, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(QuerRows(netDir), QString("1>2=2:: 2>1=1::"));

    // The admin-port question closes only with OK.
    fault = DriveModal<QDialog>(&w, "BtnCheck", [](QDialog* d) {
        QVERIFY(qobject_cast<TFormNetAdminPorts*>(d));
        Click(d, "BtnOK");
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The only message of the whole test, so opening the network and saving the matrix were
    // silent.
    QCOMPARE(ui.Texts(), QStringList{"Keine Fehler festgestellt."});
    QVERIFY(!w.CbxCheckNet()->isChecked());
}

QTEST_MAIN(TestFormQuer)
#include "tst_formquer.moc"
