/*
 * Runs small commands that succeed or throw and checks how the outcome reaches the caller and the
 * user. RunCommand turns an exception into one error box and a false result, whereas Attempt shows
 * nothing and hands the text back inside a CommandResult, which ReportFailure can show later.
 * ScriptedUserInterface records the boxes, so it has to exist before the command runs.
 */
#include "core/base/CommandResult.h"
#include "platform/store/StoreError.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <stdexcept>

using namespace cordavo;
using namespace cordavo::test;

class TestCommandResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failuresAreReportedAndTheCallerCarriesOn_data();
    void failuresAreReportedAndTheCallerCarriesOn();
    void resultCarriesValueOrError();
};

void TestCommandResult::failuresAreReportedAndTheCallerCarriesOn_data() {
    QTest::addColumn<int>("raise");
    QTest::addColumn<QString>("reported");
    // An empty reported text marks the row that succeeds; the test derives the expected return
    // value and the expected box from it.
    QTest::newRow("nothing") << 0 << QString();
    QTest::newRow("store error") << 1 << "UNIQUE constraint failed: USER.TLN";
    QTest::newRow("other exception") << 2 << "bad value";
    // An exception with an empty what() still gets the text "Error", so the box is not blank.
    QTest::newRow("exception without text") << 3 << "Error";
}

void TestCommandResult::failuresAreReportedAndTheCallerCarriesOn() {
    QFETCH(int, raise);
    QFETCH(QString, reported);
    TestEnvironment env;
    ScriptedUserInterface ui;
    bool after = false;
    const bool ok = RunCommand([raise, &after] {
        if (raise == 1) throw StoreError("UNIQUE constraint failed: USER.TLN", 19);
        if (raise == 2) throw std::invalid_argument("bad value");
        if (raise == 3) throw std::runtime_error("");
        // Reached when nothing was thrown, so after tells whether the lambda ran to its end.
        after = true;
    });
    QCOMPARE(ok, reported.isEmpty());
    QCOMPARE(after, reported.isEmpty());
    if (reported.isEmpty()) {
        QVERIFY(ui.Messages().isEmpty());
        return;
    }
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().kind, MessageKind::Error);
    QCOMPARE(ui.Messages().first().text, reported);
    QCOMPARE(ui.Messages().first().buttons, int(BtnOk));
}

void TestCommandResult::resultCarriesValueOrError() {
    TestEnvironment env;
    ScriptedUserInterface ui;
    const Result<int> good = 7;
    QVERIFY(good.Ok());
    QCOMPARE(good.Value(), 7);
    QVERIFY(ReportFailure(good));
    const auto bad = Result<int>::Failure("no such table: GLOBAL");
    QVERIFY(!bad);
    QCOMPARE(bad.Error(), QString("no such table: GLOBAL"));
    QVERIFY(!ReportFailure(bad));
    // The single entry shows that ReportFailure added a box for bad and none for good.
    QCOMPARE(ui.Texts(), QStringList{"no such table: GLOBAL"});
    // A failure caught by Attempt keeps the store's text for the window to show.
    const CommandResult caught = Attempt([] { throw StoreError("database is locked", 5); });
    QVERIFY(!caught.Ok());
    QCOMPARE(caught.Error(), QString("database is locked"));
    // The count is still the one from ReportFailure: Attempt added no box.
    QCOMPARE(ui.Messages().size(), 1);
}

QTEST_GUILESS_MAIN(TestCommandResult)
#include "tst_commandresult.moc"
