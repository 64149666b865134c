// Files put in place in one step: the new content replaces what stands under the name, a part that never got
// there is removed, and a failure leaves nothing half-placed.
#include "platform/files/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace cordavo;

namespace {

void write(const QString& file, const QByteArray& text) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDurableFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renameReplacesTheTarget();
    void stagedFilesReplaceTogether();
    void failedRenameLeavesNothingStaged();
    void droppedPartsLeaveTheOldFiles();
    void undoRemovesThePlacedFiles();
};

void TestDurableFiles::renameReplacesTheTarget() {
    QTemporaryDir dir;
    const QString from = dir.filePath("a.part"), to = dir.filePath("a");
    write(from, "new");
    write(to, "old");
    QVERIFY(RenameOnto(from, to));
    QCOMPARE(read(to), QByteArray("new"));
    QVERIFY(!QFile::exists(from));
    QVERIFY(!RenameOnto(dir.filePath("none"), to)); // nothing to move: the target stays
    QCOMPARE(read(to), QByteArray("new"));
    QVERIFY(SyncFile(to));
    QVERIFY(SyncFolder(dir.path()));
    QVERIFY(!SyncFile(dir.filePath("none")));
}

void TestDurableFiles::stagedFilesReplaceTogether() {
    QTemporaryDir dir;
    const QString erase = dir.filePath("ERASE.AMO"), fresh = dir.filePath("NEW.AMO");
    write(erase, "old erase");
    write(erase + ".part", "stale part of an earlier run");
    StagedFiles parts;
    const QString erasePart = parts.Add(erase);
    QVERIFY(!QFile::exists(erasePart)); // the stale part is gone
    write(erasePart, "erase");
    write(parts.Add(fresh), "new");
    QCOMPARE(read(erase), QByteArray("old erase")); // nothing in place before Finish
    QString failed;
    QVERIFY(parts.Finish(failed));
    QCOMPARE(read(erase), QByteArray("erase"));
    QCOMPARE(read(fresh), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"ERASE.AMO", "NEW.AMO"}));
}

// The second name is a folder that cannot be replaced: the first file placed goes again, both parts go.
void TestDurableFiles::failedRenameLeavesNothingStaged() {
    QTemporaryDir dir;
    const QString erase = dir.filePath("ERASE.AMO"), fresh = dir.filePath("NEW.AMO");
    QVERIFY(QDir().mkpath(fresh + "/inside"));
    {
        StagedFiles parts;
        write(parts.Add(erase), "erase");
        write(parts.Add(fresh), "new");
        QString failed;
        QVERIFY(!parts.Finish(failed));
        QCOMPARE(failed, fresh);
        QVERIFY(!QFile::exists(erase));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A step that never got to Finish: the parts go, the files under the names stay as they were.
void TestDurableFiles::droppedPartsLeaveTheOldFiles() {
    QTemporaryDir dir;
    const QString erase = dir.filePath("ERASE.AMO");
    write(erase, "old erase");
    {
        StagedFiles parts;
        write(parts.Add(erase), "half");
    }
    QCOMPARE(read(erase), QByteArray("old erase"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"ERASE.AMO"}));
}

void TestDurableFiles::undoRemovesThePlacedFiles() {
    QTemporaryDir dir;
    const QString erase = dir.filePath("ERASE.AMO");
    StagedFiles parts;
    write(parts.Add(erase), "erase");
    QString failed;
    QVERIFY(parts.Finish(failed));
    parts.Undo();
    QVERIFY(!QFile::exists(erase));
}

QTEST_GUILESS_MAIN(TestDurableFiles)
#include "tst_durablefiles.moc"
