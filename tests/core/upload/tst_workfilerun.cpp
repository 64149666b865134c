// The work-file run of the small exchanges: a polled run completes only when its synchronisations end
// positive; what goes wrong is told through the Feedback handed in.
#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/WorkingDir.h"
#include "core/upload/WorkFileRun.h"
#include "support/ForbiddenUserInterface.h"
#include "support/SimulatedPbx.h"
#include "support/TestEnvironment.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// Each test writes a work file, runs it through UploadRun against the simulated PBX and then
// compares three accounts of the run: the returned outcome, the lines the simulator received and
// the texts in Feedback. The call list of ForbiddenUserInterface must still be empty at the end.
class TestWorkFileRun : public QObject {
    Q_OBJECT
private slots:
    // The code is handed to ScriptSync as it stands. Of the three, "2" alone may complete the run.
    void pollingCompletesOnlyOnAPositiveSync_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("completed");
        QTest::newRow("positive") << "2" << true;
        QTest::newRow("negative") << "3" << false;
        QTest::newRow("never final") << "1" << false;
    }
    void pollingCompletesOnlyOnAPositiveSync() {
        QFETCH(QString, outcome);
        QFETCH(bool, completed);
        TestEnvironment env;
        GetWorkDir(); // determined at the program's start
        SimulatedPbx pbx(env.Root());
        pbx.sim.ScriptSync("41700", outcome, 0);
        ForbiddenUserInterface ui;
        Feedback fb;
        QVERIFY(WriteWorkFile({"EINR-ZIEL:NA,41700,1,\"130\",BG1,1;", "REG-ZIEL:NA,41700;"}, fb));
        QStringList replies;
        const UploadRunOutcome r = UploadRun({.Kind = PrtDualmodeLog,
                                              .Replies = &replies,
                                              .WithPolling = true,
                                              .NoPolling = true,
                                              .Link = &pbx.link},
                                             fb);
        // Ran and Completed are separate answers: Ran is expected in all three rows, also where
        // the synchronisation fails.
        QVERIFY(r.Ran);
        QCOMPARE(r.Completed, completed);
        QVERIFY(pbx.sim.ReceivedLines().contains("REG-ZIEL:NA,41700;"));
        QCOMPARE(replies.contains("synchronize result is positive"), completed);
        if (!completed) QVERIFY(UploadRunOutcomeText(r).contains("Synchronisation"));
        // A failed synchronisation shows up in the outcome and its text, not as a notice, so this
        // holds for "3" and "1" too.
        QVERIFY(fb.Notices().isEmpty());
        QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
    }

    void missingLinkIsToldAndNothingRuns() {
        TestEnvironment env;
        GetWorkDir();
        SimulatedPbx pbx(env.Root());
        // The link is still handed in below, only inactive, so the refusal comes from its state
        // and not from a null pointer.
        pbx.link.SetActive(false);
        ForbiddenUserInterface ui;
        Feedback fb;
        QVERIFY(WriteWorkFile({"REG-UCSU;"}, fb));
        const UploadRunOutcome r = UploadRun({.Kind = PrtUcsu, .Link = &pbx.link}, fb);
        QVERIFY(!r.Ran);
        QVERIFY(!r.Completed);
        // Comparing the whole list also fails when the message is told twice.
        QCOMPARE(fb.Texts(), QStringList{"Komponente Linkora ist nicht verfügbar!"});
        QVERIFY(pbx.sim.ReceivedLines().isEmpty());
        QVERIFY2(ui.Calls().isEmpty(), qPrintable(ui.Calls().join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestWorkFileRun)
#include "tst_workfilerun.moc"
