// Work files of the batch runner (macro copy, macro call, run lock), the node's stored PBX log-on and the
// board state answer parser.
#include "core/base/WorkingDir.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/BoardStateQuery.h"
#include "core/link/PexonLogin.h"
#include "platform/os/Secrets.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QLockFile>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {
// Builds a node database from the schema folder plus a one-row table for GLOBAL. The row names
// three columns and leaves PEXON_PW out, so a node starts without a log-on password until a test
// saves or writes one. The tests that need a node build it through this helper under their own
// environment's root.
QString MakeNode(const TestEnvironment& env) {
    const QString node = env.Root() + "/Data/User1.DB";
    const QString rows = env.Root() + "/rows";
    TestEnvironment::WriteFile(rows + "/GLOBAL.tsv", "QMX_VERS\tPEXON_VERS\tAMO_LANG\n5\t9\t0\n");
    BuildFolderDatabase(Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR) + "/data/schema"),
                        {FolderKind::Node}, rows, node);
    return node;
}

// Reads the raw column and bypasses ReadNodeLogin, so a test can check the stored form itself and
// not just the opened password.
QString StoredPassword(const QString& node) {
    return FolderDatabase(node).QueryValue("SELECT PEXON_PW FROM GLOBAL").toString();
}
} // namespace

class TestBatchWorkFiles : public QObject {
    Q_OBJECT
private slots:
    void macroCopyAndCall() {
        TestEnvironment env;
        const QString src = env.Root() + "/batch.amo";
        // While polling, the empty line after a synchronising line is left out; every other line stays.
        TestEnvironment::WriteFile(src, "EINR-ZIEL:NA,41700,1,130,BG1,1;\r\n\r\nIF X\n\nABFR-BCSU:TAB;\n");
        const QString copy = env.Root() + "/amobatch.amo";
        // With polling on, the blank after the EINR-ZIEL line goes, while the one after IF X
        // stays. Bare LF ends come out as CR LF. The appended lines open and close the given
        // result file, and the end mark stands last without a line end, so the comparison also
        // fixes the final bytes.
        QVERIFY(WriteMacroBatch(src, copy, "/w/macro_fi.txt", "Ende des AMO-Stapels", true));
        QCOMPARE(TestEnvironment::ReadFile(copy),
                 QByteArray("EINR-ZIEL:NA,41700,1,130,BG1,1;\r\nIF X\r\n\r\nABFR-BCSU:TAB;\r\n"
                            "@define fp fname = \"/w/macro_fi.txt\"\r\nFOPEN fp \"%fname\"\r\nFCLOSE fp\r\n"
                            "// Ende des AMO-Stapels"));
        // Masking with the two read bits must leave nothing: the copy may not be readable for
        // group or others.
        QCOMPARE(QFile(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // Writing to the same target again replaces the first copy. With polling off, the blank
        // after the synchronising line survives.
        QVERIFY(WriteMacroBatch(src, copy, "/w/macro_fi.txt", "x", false));
        QVERIFY(TestEnvironment::ReadFile(copy).startsWith("EINR-ZIEL:NA,41700,1,130,BG1,1;\r\n\r\nIF X"));

        QVERIFY(WriteMacroCall(env.Root() + "/macro.amo", "/w/amobatch.amo"));
        QCOMPARE(TestEnvironment::ReadFile(env.Root() + "/macro.amo"),
                 QByteArray("MACRO /w/amobatch.amo\r\n"));
    }

    void quoting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("argument");
        // A blank inside the path needs no quoting. A double quote, a backslash or a blank at the
        // end does.
        QTest::newRow("plain") << "/home/a b/x.amo"
                               << "/home/a b/x.amo";
        QTest::newRow("quote") << "/tmp/a\"b/x"
                               << "\"/tmp/a\\\"b/x\"";
        // Read without the C++ escapes, the path holds one backslash and the argument holds two,
        // within quotes. Inside quotes a backslash must be doubled just as a quote must be
        // escaped.
        QTest::newRow("backslash") << "/tmp/a\\b"
                                   << "\"/tmp/a\\\\b\"";
        QTest::newRow("trailing blank") << "/tmp/x "
                                        << "\"/tmp/x \"";
    }
    void quoting() {
        QFETCH(QString, path);
        QFETCH(QString, argument);
        QCOMPARE(MacroPathArgument(path), argument);
    }

    void countCommands() {
        TestEnvironment env;
        const QString f = env.Root() + "/b.amo";
        TestEnvironment::WriteFile(f, "IF A\nif b\nIF C\n");
        // IF lines are not counted, in upper or lower case. IFX below does count, so the keyword
        // has to be a whole word and not a mere prefix.
        QCOMPARE(CountBatchCommands(f), 0);
        TestEnvironment::WriteFile(f, "IF A\nIFX\n");
        QCOMPARE(CountBatchCommands(f), 1);
        // A file that cannot be read gives -1, which keeps it apart from a readable batch with no
        // countable command, which gives 0.
        QCOMPARE(CountBatchCommands(env.Root() + "/missing.amo"), -1);
    }

    void runLockKeepsOtherCopiesOut() {
        TestEnvironment env;
        ScriptedUserInterface ui;
        GetWorkingDir();
        {
            // Another running copy holds the working directory's batch files.
            QLockFile other(BatchWorkLock::LockFileName());
            QVERIFY(other.tryLock(0));
            // (Its owner looks alive: same host, our own process id.)
            const BatchWorkLock mine;
            // Failing to get the lock shows only through IsHeld(). The constructor neither throws
            // nor waits for the other holder, so code that uses the lock has to ask.
            QVERIFY(!mine.IsHeld());
        }
        // The block above has ended, and the destructor of the foreign lock has freed the file.
        // Without that scope this lock could not be had.
        const BatchWorkLock outer;
        QVERIFY(outer.IsHeld());
        {
            const BatchWorkLock inner; // nests inside the process
            QVERIFY(inner.IsHeld());
        }
        // The inner lock is gone by now, yet the file must still be locked. Ending a nested lock
        // may not release what the outer one holds.
        QLockFile other(BatchWorkLock::LockFileName());
        QVERIFY(!other.tryLock(0));
    }

    void passwordRoundTrip() {
        TestEnvironment env;
        const QString node = MakeNode(env);
        // The last argument decides whether the password is written. Connection name and user are
        // saved either way.
        QVERIFY(SaveNodeLogin(node, "PBX", "admin", "Geh31m", true));
        const QString stored = StoredPassword(node);
        QVERIFY(IsProtectedSecret(stored));
        QVERIFY(!stored.contains("Geh31m"));
        NodeLogin login;
        QVERIFY(ReadNodeLogin(node, login));
        QCOMPARE(login.connectionName, QString("PBX"));
        QCOMPARE(login.user, QString("admin"));
        QCOMPARE(login.password, QString("Geh31m"));
        QVERIFY(!login.passwordUnreadable);
        // Saving without the password keeps the stored one.
        QVERIFY(SaveNodeLogin(node, "PBX2", "service", "other", false));
        // The comparison is on the stored text, so the old value has to stay exactly as it was,
        // and the password passed with the false flag must be ignored.
        QCOMPARE(StoredPassword(node), stored);
        // No file of the node folder holds the password in clear.
        for (QDirIterator it(env.Root(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            QVERIFY2(!TestEnvironment::ReadFile(it.next()).contains("Geh31m"), qPrintable(it.filePath()));
    }

    void legacyClearValueIsSealedOnSave() {
        TestEnvironment env;
        const QString node = MakeNode(env);
        // Written straight into the table, because SaveNodeLogin would protect the value and the
        // clear form could not arise.
        FolderDatabase(node).Exec("UPDATE GLOBAL SET PEXON_PW = 'alt-pw'");
        NodeLogin login;
        QVERIFY(ReadNodeLogin(node, login));
        QCOMPARE(login.password, QString("alt-pw")); // still accepted when read
        // The flag is false, so the typed text is dropped. The save still turns the clear value
        // already in the table into a protected one, and the read below must give the old password
        // back.
        QVERIFY(SaveNodeLogin(node, "PBX", "admin", "typed", false));
        const QString stored = StoredPassword(node);
        QVERIFY(IsProtectedSecret(stored));
        QVERIFY(ReadNodeLogin(node, login));
        QCOMPARE(login.password, QString("alt-pw"));
    }

    void unreadableValueCountsAsEmpty() {
        TestEnvironment env;
        const QString node = MakeNode(env);
        QVERIFY(SaveNodeLogin(node, "PBX", "admin", "Geh31m", true));
        const QString sealed = StoredPassword(node);
        // Another user's key: the value cannot be opened.
        QVERIFY(QFile::remove(SecretKeyFile()));
        NodeLogin login;
        // A password that cannot be opened does not fail the whole read. The call returns true,
        // sets passwordUnreadable and leaves the password empty, while the user name still
        // arrives.
        QVERIFY(ReadNodeLogin(node, login));
        QVERIFY(login.passwordUnreadable);
        QVERIFY(login.password.isEmpty());
        QCOMPARE(login.user, QString("admin"));
        QVERIFY(!sealed.isEmpty());
    }

    void databaseErrorIsReported() {
        TestEnvironment env;
        NodeLogin login;
        // No database was built at this path. Both calls must return false, so that a missing node
        // cannot pass for one with an empty log-on.
        QVERIFY(!ReadNodeLogin(env.Root() + "/Data/User9.DB", login));
        QVERIFY(!SaveNodeLogin(env.Root() + "/Data/User9.DB", "a", "b", "c", true));
    }

    void boardStates_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("boards");
        // Each row carries its own LTG, LTU and slot, so the first row becomes 1/2/25. The BRQSM
        // row is left out although it has a state, and the X after DEFECT is not part of the
        // state.
        QTest::newRow("table form") << "  LTG      BAUGR.   ZUSTAND\n"
                                       "  1  2  25 BRQ24    READY\n"
                                       "  1  3  25 BRQSM    READY\n"
                                       "  1  2  31 BRQ16    DEFECT  X\n"
                                    << QStringList{"1/2/25=READY", "1/2/31=DEFECT"};
        // The heading line gives LTG and LTU for the rows below it, and a row starts with the
        // slot: 73 under LTG 1, LTU 4 becomes 1/4/73.
        QTest::newRow("group form") << "LTG 1   LTU 4\n"
                                       "73   BRQ24 NPR\n"
                                       "79   BRQ16 WBT\n"
                                    << QStringList{"1/4/73=NPR", "1/4/79=WBT"};
        // The last of the four words (in their order) found in the first line that has one fixes the column.
        QTest::newRow("column from last word") << "LTG 1   LTU 2\n"
                                                  "25  BRQ24 READY   WBT\n"
                                               << QStringList{"1/2/25=WBT"};
        // An answer without any state (an error text, a truncated table) must not clear the stored states.
        QTest::newRow("no state column") << "LTG 1   LTU 2\n"
                                            "25  BRQ24\n"
                                            "31  BRQ16\n"
                                         << QStringList{};
    }
    void boardStates() {
        QFETCH(QString, answer);
        QFETCH(QStringList, boards);
        QStringList got;
        // Joining the fields to one text per board lets a single comparison check count, order and
        // content.
        for (const BoardState& b : ParseBoardStates(answer.split('\n')))
            got << b.ltg + "/" + b.ltu + "/" + b.slot + "=" + b.state;
        QCOMPARE(got, boards);
    }
};

QTEST_MAIN(TestBatchWorkFiles)
#include "tst_batchworkfiles.moc"
