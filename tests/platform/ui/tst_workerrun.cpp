#include "platform/ui/UserInterface.h"
#include "platform/ui/WorkerRun.h"
#include "support/ScriptedUserInterface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Answers on the thread it was made on and notes where each call ran; onMessage runs inside the answer.
struct ThreadNotingUi : ScriptedUserInterface {
    QList<QThread*> threads;
    std::function<void()> onMessage;
    int ShowMessage(const MessageRequest& request) override {
        threads << QThread::currentThread();
        if (onMessage) onMessage();
        return ScriptedUserInterface::ShowMessage(request);
    }
};

MessageRequest Question() {
    MessageRequest r;
    r.kind = MessageKind::Confirmation;
    r.text = "Weiter?";
    r.buttons = BtnYes | BtnNo | BtnCancel;
    return r;
}

} // namespace

class TestWorkerRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The work runs on a thread of its own; its question is answered on the application's thread, which
    // meanwhile keeps handling its events.
    void questionsReachTheApplicationThread() {
        ThreadNotingUi ui;
        ui.AnswerButton(BtnNo);
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(2);
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start();
        QThread* workThread = nullptr;
        int answer = 0;
        bool onWorker = false;
        WorkerRun run;
        run.Run([&] {
            workThread = QThread::currentThread();
            onWorker = OnWorkerRunThread();
            // Long enough for the application's thread to show it is not blocked.
            while (ticks < 10)
                QThread::msleep(1);
            answer = Ui().ShowMessage(Question());
        });
        QVERIFY(onWorker);
        QVERIFY(workThread && workThread != QThread::currentThread());
        QCOMPARE(ui.threads, QList<QThread*>{QThread::currentThread()});
        QCOMPARE(answer, int(BtnNo));
        QCOMPARE(ui.Texts(), QStringList{"Weiter?"});
        QVERIFY(!OnWorkerRunThread());
        QVERIFY(!run.IsRunning());
    }

    // A stop asked for on the application's thread reaches the polling work at once, and the run can be
    // used again afterwards.
    void stopEndsThePollingWork() {
        ScriptedUserInterface ui;
        WorkerRun run;
        QElapsedTimer sinceStop;
        QTimer::singleShot(20, this, [&] {
            sinceStop.start();
            run.RequestStop();
        });
        bool stopped = false;
        run.Run([&] {
            try {
                for (;;) {
                    ThrowIfWorkStopped();
                    QThread::msleep(1);
                }
            } catch (const WorkStopped&) {
                stopped = true;
            }
        });
        QVERIFY(stopped);
        QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
        QVERIFY(!WorkStopRequested()); // only inside the run

        bool again = false;
        run.Run([&] { again = !WorkStopRequested(); });
        QVERIFY(again);
    }

    // The owner goes away while the run's question is open on the screen: the run gets the rule's answer at
    // once and ends; the answer given later is dropped.
    void ownerGoneWhileAQuestionIsOpen() {
        ThreadNotingUi ui;
        ui.AnswerButton(BtnYes);
        auto* run = new WorkerRun;
        int answer = 0;
        int second = 0;
        ui.onMessage = [&] {
            delete run;
            run = nullptr;
        };
        run->Run([&] {
            answer = Ui().ShowMessage(Question());
            second = Ui().ShowMessage(Question()); // not shown any more
        });
        QVERIFY(!run);
        QCOMPARE(answer, int(BtnCancel));
        QCOMPARE(second, int(BtnCancel));
        QCOMPARE(ui.threads.size(), 1);
    }

    // Without a run, and on the application's thread, calls reach the installed interface directly.
    void outsideARunNothingIsHandedOver() {
        ScriptedUserInterface ui;
        bool ran = false;
        QVERIFY(RunOnAppThread([&] { ran = true; }));
        QVERIFY(ran);
        QCOMPARE(&Ui(), static_cast<UserInterface*>(&ui));
    }
};

QTEST_GUILESS_MAIN(TestWorkerRun)
#include "tst_workerrun.moc"
