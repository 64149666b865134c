// The capability update window and the registration status window against the PBX simulator: what a
// read-only node leaves available, the overview's texts, a single update with its question and outcome,
// and a status run that fills the list's cells and stops when asked.
#include "core/generate/TemplateFiles.h"
#include "gui/subscribers/CapacityUpdate.h"
#include "gui/subscribers/UpdateStatus.h"
#include "support/Controls.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/SubscriberNodeFixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestCapacityUpdate : public QObject {
    Q_OBJECT
private slots:
    void readOnlyNodeKeepsTheSingleCommands_data();
    void readOnlyNodeKeepsTheSingleCommands();
    void singleUpdateAsksAndTellsTheOutcome();
    void reUpdateOfAllAsksForAClass();
    void statusWindowFillsTheCells();
    void statusWindowStopsBetweenAnswers();
};

namespace {

// The status request of the registration template, and the PBX's answer "registered" (16) for the handsets
// on ports of board 5 (1-10-1).
void PrepareStatusRun(SubscriberNodeFixture& n, SimulatedPbx& pbx, const QList<int>& ports) {
    QFile f(n.Templates().File(TplRegisterSubscriberResult, false));
    // A failure here leaves only this helper; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("AB-BRQB:CTYP=PPSC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,LAENGE=1;\r\nX\r\n");
    // Closing writes out the buffered text before the window reads the template.
    f.close();
    // The request asks for one byte at position 0, so a single byte for each port is a complete
    // answer. A port not listed gets no value here.
    for (int port : ports)
        pbx.sim.SetContainerBytes("PPSC", 10, 1, 0, QByteArray(1, char(16)), port);
}

} // namespace

void TestCapacityUpdate::readOnlyNodeKeepsTheSingleCommands_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable") << false;
    QTest::newRow("read-only") << true;
}

void TestCapacityUpdate::readOnlyNodeKeepsTheSingleCommands() {
    QFETCH(bool, readOnly);
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    // 999 is 3 * 256 + 231, in hexadecimal 03 and E7, which is the text expected in the last
    // column.
    n.Exec("UPDATE USER SET PT_CAP = '999', DEREGFLAG = 1, PP_TYPE = 2 WHERE Rufnummer = '4101'");
    TFrmCapacityUpdate w(nullptr, n.NodeDir(), readOnly);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Two buttons follow the flag, while the next two have to stay on in both rows of the data
    // table.
    QCOMPARE(Child<QPushButton>(&w, "BtnDualSwi")->isEnabled(), !readOnly);
    QCOMPARE(Child<QPushButton>(&w, "BtnUpdate")->isEnabled(), !readOnly);
    QVERIFY(Child<QPushButton>(&w, "btnSCapUpd")->isEnabled());
    QVERIFY(Child<QPushButton>(&w, "BtnDualModeConfirm")->isEnabled());
    auto* grid = Child<QTableWidget>(&w, "Grid");
    // The row is looked up by its number, so the test does not depend on the sorting. The search
    // covers all columns, and the size check makes sure that the hit is unique.
    const QList<QTableWidgetItem*> found = grid->findItems("4101", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QStringList cells;
    for (int c = 0; c < 10; ++c)
        cells << grid->item(found[0]->row(), c)->text();
    QCOMPARE(cells,
             QStringList({"4101", "5", "10", "1", "88", "not started", "not ok", "Nein", "GAP", "03-E7"}));
}

void TestCapacityUpdate::singleUpdateAsksAndTellsTheOutcome() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    n.Exec("UPDATE USER SET PT_CAP = '5'");
    // Has to follow the general update, which would otherwise overwrite it. 4102 is then the one
    // that the "not ok" filter puts in the first row.
    n.Exec("UPDATE USER SET PT_CAP = '0' WHERE Rufnummer = '4102'");
    // Created before the window and so destroyed after it; the window works with a pointer to its
    // link.
    SimulatedPbx pbx(n.Env().Root());
    TFrmCapacityUpdate w(nullptr, n.NodeDir(), false, &pbx.link);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Child<QRadioButton>(&w, "RbResultNotOk")->click();
    auto* grid = Child<QTableWidget>(&w, "Grid");
    QCOMPARE(grid->item(0, 0)->text(), QString("4102"));
    grid->selectRow(0);
    // Answers are used in the order they are queued: first the question about the handset type,
    // then the report of the outcome.
    ui.AnswerButton(1); // "Ja"
    ui.AnswerButton(BtnOk);
    w.btnSCapUpdClick();
    QCOMPARE(ui.Messages().size(), 2);
    QVERIFY(
        ui.Messages()[0].text.startsWith("Soll für Teilnehmer 4102 der Mobiltyp nach KMT geändert werden?"));
    QVERIFY2(ui.Messages()[1].text.contains("4 / 4"), qPrintable(ui.Messages()[1].text));
    // Checks the count in the report against what the simulator really received: four commands for
    // "4 / 4".
    QCOMPARE(pbx.sim.ReceivedLines().filter("BRQB").size(), 4);
}

void TestCapacityUpdate::reUpdateOfAllAsksForAClass() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    TFrmCapacityUpdate w(nullptr, n.NodeDir(), false);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ui.AnswerButton(BtnOk);
    // No result button has been clicked in this window, so the run ends with the request to choose
    // one.
    w.BtnDualModeConfirmClick();
    QCOMPARE(ui.Texts(), QStringList({"\"Result OK\" bzw. \"Result not OK\" auswaehlen"}));
}

void TestCapacityUpdate::statusWindowFillsTheCells() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    PrepareStatusRun(n, pbx, {88});
    // The window writes the status into this very list, so the list has to live as long as the
    // window.
    QList<RegistrationListRow> rows{{"4101", "1-10-1", "88", ""}};
    TFormUpdateStatus w(nullptr, n.NodeDir(), rows, false, false, &pbx.link);
    w.UpdateRegistrationStatus();
    QVERIFY(w.Updated());
    QVERIFY(Child<QPushButton>(&w, "BtnClose")->isEnabled());
    QCOMPARE(w.MemoLines().last(), QString("Ende Log-Datei parsen"));
    QCOMPARE(rows[0].status, QString("Registriert: 16"));
    // The cell shows the value with its text, the database keeps the bare number.
    QCOMPARE(n.UserField("4101", "PP_REGISTER_STATUS"), QString("16"));
}

// The update runs beside the window: "Abbrechen", pressed while the first answer is shown, ends the parsing
// before the second one, and the window is usable again.
void TestCapacityUpdate::statusWindowStopsBetweenAnswers() {
    SubscriberNodeFixture n;
    ScriptedUserInterface ui;
    SimulatedPbx pbx(n.Env().Root());
    PrepareStatusRun(n, pbx, {88, 89});
    QList<RegistrationListRow> rows{{"4101", "1-10-1", "88", ""}, {"4102", "1-10-1", "89", ""}};
    // Read before the run, so the comparison at the end does not depend on what the fixture puts
    // there.
    const QString untouched = n.UserField("4102", "PP_REGISTER_STATUS");
    TFormUpdateStatus w(nullptr, n.NodeDir(), rows, false, false, &pbx.link);
    auto* memo = Child<QPlainTextEdit>(&w, "Statusmemo");
    bool stopped = false;
    QObject::connect(memo, &QPlainTextEdit::textChanged, &w, [&] {
        if (!stopped && memo->toPlainText().contains("Statusdaten lesen für den Teilnehmer")) {
            // Set before the click, because cancelling can write to the memo and so enter this
            // handler again.
            stopped = true;
            QVERIFY(!Child<QPushButton>(&w, "BtnClose")->isEnabled()); // still running
            Child<QPushButton>(&w, "BtnCancel")->click();
        }
    });
    w.UpdateRegistrationStatus();
    // If the awaited text never appeared, the handler would do nothing; this check tells that case
    // apart from a failed cancel.
    QVERIFY(stopped);
    // A cancelled run still writes the usual closing line, after the note that it was stopped.
    QCOMPARE(w.MemoLines().mid(w.MemoLines().size() - 2),
             QStringList({"Statusaktualisierung abgebrochen!", "Ende Log-Datei parsen"}));
    // The answer already being shown is still evaluated in full; only the next subscriber is left
    // out, in the list and in the database.
    QCOMPARE(rows[0].status, QString("Registriert: 16"));
    QCOMPARE(rows[1].status, QString());
    QCOMPARE(n.UserField("4102", "PP_REGISTER_STATUS"), untouched);
    QVERIFY(Child<QPushButton>(&w, "BtnClose")->isEnabled());
}

QTEST_MAIN(TestCapacityUpdate)
#include "tst_capacityupdate.moc"
