// A writer killed at a random moment in the middle of a large transaction never leaves a damaged database
// or half a transaction behind.
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "support/ReplaySeed.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace cordavo;

class TestStoreCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesAllOrNothing();
};

void TestStoreCrash::killedWriterLeavesAllOrNothing() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("User1.DB");
    const int rows = 3000;
    {
        FolderDatabase db(folder, FolderDatabase::Mode::Create);
        db.CreateTable(
            {"LOAD",
             {{"Batch", FieldType::Long}, {"Seq", FieldType::Long}, {"Payload", FieldType::Alpha, 250}},
             {"Batch", "Seq"},
             {}});
        db.CreateTable({"TOTAL", {{"Batches", FieldType::Long}}, {}, {}});
        db.Exec("INSERT INTO TOTAL VALUES (0)");
    }
    QRandomGenerator random(test::ReplaySeed());
    qint64 lastCommitted = 0;
    int killedMidTransaction = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess writer;
        writer.start(CORDAVO_TEST_BIN_DIR "/child_storewriter", {folder, QString::number(rows)});
        QVERIFY(writer.waitForStarted(10000));
        while (!writer.canReadLine())
            QVERIFY(writer.waitForReadyRead(10000));
        const int delayMs = random.bounded(5, 120);
        QThread::msleep(delayMs);
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
            if (line.startsWith("committed "))
                lastCommitted = std::max(lastCommitted, line.mid(10).toLongLong());

        // A journal left behind means the kill hit an open transaction; opening rolls it back.
        if (QFileInfo::exists(folder + "/tables.sqlite-journal")) ++killedMidTransaction;
        FolderDatabase db(folder);
        const QByteArray where = QString("round %1, killed after %2 ms").arg(round).arg(delayMs).toUtf8();
        QVERIFY2(db.QueryValue("PRAGMA integrity_check").toString() == "ok", where);
        Query q(db, "SELECT Batch, count(*) AS n FROM LOAD GROUP BY Batch HAVING count(*) <> ?");
        q.SetParams({rows});
        q.Open();
        QVERIFY2(q.IsEmpty(), qPrintable(QString("%1: batch %2 has %3 rows")
                                             .arg(where)
                                             .arg(q.FieldByName("Batch").AsInteger())
                                             .arg(q.FieldByName("n").AsInteger())));
        const qint64 batches = db.QueryValue("SELECT count(DISTINCT Batch) FROM LOAD").toLongLong();
        // The second table of the same transaction agrees, and every reported commit is there.
        QVERIFY2(db.QueryValue("SELECT Batches FROM TOTAL").toLongLong() == batches, where);
        QVERIFY2(batches >= lastCommitted, where);
    }
    QVERIFY(lastCommitted > 0);
    // The rounds must really have caught transactions half-written, or the test proves nothing.
    QVERIFY(killedMidTransaction > 0);
    qInfo() << "batches committed:" << lastCommitted << "kills inside a transaction:" << killedMidTransaction;
}

QTEST_GUILESS_MAIN(TestStoreCrash)
#include "tst_storecrash.moc"
