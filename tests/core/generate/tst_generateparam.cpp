// The engine object: its files, its resources and the one-call template writer.
#include "core/generate/GenerateParam.h"
#include "core/generate/OutputMirrors.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace cordavo;

namespace {

// A node folder with the shipped empty tables and one GLOBAL record.
QString makeNode(const QString& dir, int pexonVers, int qmxVers, int amoLang) {
    // Starts from a copy, so the tests change their own folder and leave the shipped tables as
    // they are.
    CopyFolderDatabase(QString(CORDAVO_PROGRAM_DIR) + "/Data/Empty", dir);
    FolderDatabase db(dir);
    // Clears whatever GLOBAL rows came with the copy, so that the insert leaves exactly one.
    db.Exec("DELETE FROM GLOBAL");
    db.Exec("INSERT INTO GLOBAL (PEXON_VERS, QMX_VERS, AMO_LANG, BRQ_CONFIG) VALUES (?, ?, ?, 1)",
            {pexonVers, qmxVers, amoLang});
    return dir;
}

} // namespace

// Exercises TGenerateParam through real files and node folders, and the two helpers under it,
// OutputMirrors and CopyRange. File number 0 is the input and 1 the output; a test names the
// files, opens one by number, reads or writes lines and closes it, then compares the bytes on
// disk. Failures to open come back as false with a notice, while using a file that is not open
// raises TextFileError. Qt Test runs init and cleanup around every test function and every data
// row, so no files are shared between rows.
class TestGenerateParam : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newObject();
    void outputIsWrittenWithCrLfAndOwnerOnly();
    void writeLineTakesOneCommandOnly_data();
    void writeLineTakesOneCommandOnly();
    void everyPositionOfALineIsChecked();
    void appendCreatesOrAppends();
    void failedOpenIsReportedRetriedAndReturned();
    void readBackAndCopy();
    void readingAClosedFileRaises();
    void destroyAfterWorkIsSilent();
    void openResources();
    void openResourcesWithoutGlobalFails();
    void mirrorsTakeTheOutputAsItIsWritten_data();
    void mirrorsTakeTheOutputAsItIsWritten();
    void mirrorOfAShorterSourceIsIncomplete();
    void rangeCopiedWithinAndAcrossFileSystems_data();
    void rangeCopiedWithinAndAcrossFileSystems();
    void refusedBytesAreReported_data();
    void refusedBytesAreReported();

private:
    // Paths lie in the current environment's root, so they are valid only between init and
    // cleanup.
    QString file(const QString& name) const { return env->Root() + "/" + name; }
    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<test::ScriptedUserInterface> ui;
};

void TestGenerateParam::init() {
    env = std::make_unique<test::TestEnvironment>();
    ui = std::make_unique<test::ScriptedUserInterface>();
}

// Taken down in the reverse of the order in init.
void TestGenerateParam::cleanup() {
    ui.reset();
    env.reset();
}

void TestGenerateParam::newObject() {
    TGenerateParam gen;
    // A new object starts with Delta on and NetworkRun off; code that needs anything else has to
    // set it.
    QVERIFY(gen.Delta);
    QVERIFY(!gen.NetworkRun);
    QCOMPARE(gen.ParamNames.size(), kParamCount);
    QCOMPARE(gen.ParamNames.first(), QString("ADMINPORTS"));
    // The resource pointers are null until OpenResources is called.
    QVERIFY(!gen.Res.TableGlobal && !gen.Res.QueryUser);
    QCOMPARE(gen.Res.Port, 0);
    QVERIFY(gen.Res.Number.isEmpty());
}

void TestGenerateParam::outputIsWrittenWithCrLfAndOwnerOnly() {
    const QString out = file("first.amo");
    QVERIFY(test::TestEnvironment::WriteFile(out, "old content that must go\r\n"));
    // Removed so that OpenFile has to create the file itself; the permission check below then
    // looks at a file the generator made.
    QFile::remove(out);
    TGenerateParam gen;
    gen.SetOutputFile(out);
    QVERIFY(gen.OpenFile(1));
    gen.WriteLine(QString::fromUtf8("PIN=1234,Müller;"));
    gen.WriteLine("");
    gen.CloseFile(1);
    // The ü is written as UTF-8, two bytes, and the empty line becomes a bare CR LF.
    QCOMPARE(test::TestEnvironment::ReadFile(out), QString::fromUtf8("PIN=1234,Müller;\r\n\r\n").toUtf8());
    // The mask keeps only the read bits of group and others; an empty result means neither is set.
    QCOMPARE(QFile::permissions(out) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    QVERIFY(gen.OpenFile(1)); // truncates
    gen.WriteLine("X;");
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), QByteArray("X;\r\n"));
}

// The rows spell out the rule for a line: a semicolon may stand only as the last character and may
// be absent, control characters and delete are refused, and characters above U+00FF are refused.
// In "A;B" the semicolon is at index 1 of 3, so the line is refused.
void TestGenerateParam::writeLineTakesOneCommandOnly_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("written");
    QTest::newRow("command") << "EINR-X:A=1,B=\"x y\";" << true;
    QTest::newRow("semicolon alone") << ";" << true;
    QTest::newRow("no semicolon") << "A=1" << true;
    QTest::newRow("Latin-1 letter") << QString::fromUtf8("NAME=\"Jürgen\";") << true;
    QTest::newRow("two commands") << "A;B;" << false;
    QTest::newRow("semicolon inside") << "A;B" << false;
    QTest::newRow("carriage return") << "A\rB;" << false;
    QTest::newRow("line feed at the end") << "A;\n" << false;
    QTest::newRow("tab") << "A\tB;" << false;
    QTest::newRow("delete") << "A\x7f;" << false;
    QTest::newRow("outside Latin-1") << QString::fromUtf8("A€;") << false;
    QTest::newRow("line separator") << QString(QChar(0x2028)) + ";" << false;
    // Long lines are checked many characters at a time: a fault late in the line is found too.
    const QString head = "EINR-QTLN:RUFNU=200001,NAME=\"Teilnehmer 1\",PORT=88,";
    // Space and tilde are the two ends of printable ASCII, so both limits are tested at once. The
    // head is 51 characters long, which puts the tested character at index 51.
    QTest::newRow("long, printable to the tilde") << head + " ~;" << true;
    QTest::newRow("long, control character late") << head + "\x1f;" << false;
    QTest::newRow("long, semicolon late") << head + ";X;" << false;
    QTest::newRow("long, Latin-1 letter late") << head + QString::fromUtf8("ß;") << true;
    // The low byte of U+0120 is 0x20, a space. A check made only after narrowing to bytes would
    // let it pass, so the range has to be tested on the full character.
    QTest::newRow("long, above Latin-1 late") << head + QString(QChar(0x120)) + ";" << false;
}

void TestGenerateParam::writeLineTakesOneCommandOnly() {
    QFETCH(QString, line);
    QFETCH(bool, written);
    const QString out = file("first.amo");
    TGenerateParam gen;
    gen.SetOutputFile(out);
    QVERIFY(gen.OpenFile(1));
    // An accepted line goes first, so that a refusal can be seen to leave earlier output alone.
    gen.WriteLine("HEAD;");
    bool refused = false;
    try {
        gen.WriteLine(line);
    } catch (const CommandValueError&) {
        refused = true;
    }
    gen.CloseFile(1);
    QCOMPARE(refused, !written);
    // A refused line leaves no part of itself in the file: for "A;B;" only HEAD; and its line end
    // remain.
    QCOMPARE(test::TestEnvironment::ReadFile(out),
             "HEAD;\r\n" + (written ? line.toUtf8() + "\r\n" : QByteArray()));
}

// Lines are narrowed to bytes many characters at a time: a character anywhere in the line, at the edges of
// those steps too, is written as it is, written as UTF-8, or refused.
void TestGenerateParam::everyPositionOfALineIsChecked() {
    const QString out = file("positions.amo");
    TGenerateParam gen;
    gen.SetOutputFile(out);
    QVERIFY(gen.OpenFile(1));
    QByteArray expected;
    int refused = 0;
    // The lengths lie on and beside multiples of 16. With the semicolon added below, length 15
    // gives a line of exactly 16 characters and length 16 one of 17, so the last character falls
    // on both sides of a step.
    for (const int length : {1, 15, 16, 17, 31, 32, 33, 47}) {
        for (int at = 0; at < length; ++at) {
            for (const char16_t c : {u' ', u'~', u'\u00df', u'\u0100', u'\x1f', u'\x7f'}) {
                QString line(length, u'A');
                line[at] = QChar(c);
                line += u';';
                // Space, tilde and ß are accepted; U+0100, 0x1f and 0x7f are refused. U+0100 has a
                // low byte of zero, so it also has to be caught before narrowing.
                const bool allowed = c == u' ' || c == u'~' || c == u'\u00df';
                try {
                    gen.WriteLine(line);
                    QVERIFY2(allowed,
                             qPrintable(QString("written: %1 at %2 of %3").arg(int(c)).arg(at).arg(length)));
                    // Only accepted lines are collected, so the comparison after the loops also
                    // shows that refused ones wrote nothing.
                    expected += line.toUtf8() + "\r\n";
                } catch (const CommandValueError&) {
                    QVERIFY2(!allowed,
                             qPrintable(QString("refused: %1 at %2 of %3").arg(int(c)).arg(at).arg(length)));
                    ++refused;
                }
            }
        }
    }
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), expected);
    // There are 192 positions over the eight lengths and three refused characters at each, so the
    // count reaches 576; the check shows that the refusing branch ran at all.
    QVERIFY(refused > 0);
}

void TestGenerateParam::appendCreatesOrAppends() {
    const QString journal = env->Root() + "/User1.DB/DELTA.ZDV";
    // Only the folder is made; the first OpenForAppend has to create the journal itself.
    QDir().mkpath(env->Root() + "/User1.DB");
    TGenerateParam gen;
    gen.SetOutputFile(journal);
    QVERIFY(!gen.FileExists(1));
    QVERIFY(gen.OpenForAppend(1));
    gen.WriteLine("A;");
    gen.CloseFile(1);
    QVERIFY(gen.FileExists(1));
    // Another spelling of the same file appends to it instead of making a second one.
    gen.SetOutputFile(env->Root() + "/user1.db/Delta.zdv");
    QVERIFY(gen.OpenForAppend(1));
    gen.WriteLine("B;");
    gen.CloseFile(1);
    // Read under the first spelling: A; comes from the open that created the file, B; from the
    // append under the other spelling.
    QCOMPARE(test::TestEnvironment::ReadFile(journal), QByteArray("A;\r\nB;\r\n"));
}

void TestGenerateParam::failedOpenIsReportedRetriedAndReturned() {
    TGenerateParam gen;
    gen.SetFiles(file("missing.zdv"), file("no/such/folder/out.amo"));
    QVERIFY(!gen.OpenFile(0));
    QVERIFY(!gen.OpenFile(1));
    QVERIFY(!gen.OpenForAppend(1));
    // Told through the generator's feedback, never shown by the generator itself.
    const QList<Notice>& told = gen.Fb().Notices();
    // Each failed call leaves one notice, in call order; the indexes used below rely on that.
    QCOMPARE(told.size(), 3);
    for (const Notice& n : told)
        QCOMPARE(n.kind, MessageKind::Error);
    // The path stands on a line of its own at the end of the text, after CR LF.
    QVERIFY(told[0].text.endsWith("\r\n" + file("missing.zdv")));
    QVERIFY(told[1].text.endsWith("\r\n" + file("no/such/folder/out.amo")));
    QVERIFY(ui->Messages().isEmpty());
    // After a failed open the output counts as closed, so writing raises an error instead of
    // losing the line quietly.
    QVERIFY_THROWS_EXCEPTION(TextFileError, gen.WriteLine("X;"));
    QVERIFY(!gen.OpenFile(7)); // neither input nor output
}

void TestGenerateParam::readBackAndCopy() {
    const QString in = file("DELTA.ZDV");
    const QString out = file("delta.amo");
    // The first line ends in a bare LF and the second in CR LF; both have to be read as line ends.
    QVERIFY(test::TestEnvironment::WriteFile(in, "/* kept */ $LTU$;\nSECOND;\r\n"));
    TGenerateParam gen;
    gen.SetFiles(in, out);
    QVERIFY(gen.OpenFile(0));
    QVERIFY(!gen.InputEof);
    QVERIFY(gen.OpenFile(1));
    gen.WriteLine("HEAD;");
    // Copies the lines as they stand: $LTU$ is still there when the output is read back, so no
    // placeholder is filled in here.
    gen.CopyInputToOutput();
    QVERIFY(gen.InputEof);
    // Switches the output from writing to reading, starting at its first line.
    QVERIFY(gen.ResetFile(1));
    QString line;
    // The return value tells whether the end was reached with this line, not whether a line was
    // read. The three lines give false, false and true, so a loop must still use the line that
    // comes with true.
    QVERIFY(!gen.ReadOutputLine(line));
    QCOMPARE(line, QString("HEAD;"));
    QVERIFY(!gen.ReadOutputLine(line));
    QCOMPARE(line, QString("/* kept */ $LTU$;"));
    QVERIFY(gen.ReadOutputLine(line));
    QCOMPARE(line, QString("SECOND;"));
    QVERIFY(gen.OutputEof);
    gen.CloseFile(0);
    gen.CloseFile(1);

    QVERIFY(test::TestEnvironment::WriteFile(in, ""));
    QVERIFY(gen.OpenFile(0));
    QVERIFY(gen.InputEof); // an empty file is at its end at once
}

void TestGenerateParam::readingAClosedFileRaises() {
    TGenerateParam gen;
    QString line;
    // No file was named or opened; this raises an error rather than passing for the end of the
    // input.
    QVERIFY_THROWS_EXCEPTION(TextFileError, gen.ReadInputLine(line));
    QVERIFY_THROWS_EXCEPTION(TextFileError, gen.ExpandTemplate()); // no template open
    gen.SetOutputFile(file("o.amo"));
    QVERIFY(gen.OpenFile(1));
    QVERIFY_THROWS_EXCEPTION(TextFileError, gen.ReadOutputLine(line)); // open for writing
    gen.CloseFile(1);
    gen.CloseFile(1); // closing twice is harmless
}

void TestGenerateParam::destroyAfterWorkIsSilent() {
    const QString tpl = env->ProgramDir() + "STAPEL/V34/Deutsch/Default.zdv";
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "A=$HOP$;\r\n"));
    {
        TGenerateParam gen;
        gen.SetOutputFile(file("x.amo"));
        QVERIFY(gen.OpenFile(1));
        gen.ProcessTemplate(TplBase);
        gen.CloseFile(1);
    }
    // Lives outside the next block because it has to outlast the object that reports to it and be
    // read afterwards.
    Feedback fb;
    {
        TGenerateParam open; // files still open at the end are closed without a word
        open.SetFeedback(&fb);
        open.SetFiles(tpl, file("y.amo"));
        QVERIFY(open.OpenFile(0));
        QVERIFY(open.OpenFile(1));
        // Written but not closed: the destructor has to bring the line to disk, which the last
        // check of this test confirms.
        open.WriteLine("Y;");
    }
    QVERIFY(ui->Messages().isEmpty());
    QVERIFY(fb.Notices().isEmpty());
    QCOMPARE(test::TestEnvironment::ReadFile(file("y.amo")), QByteArray("Y;\r\n"));
}

void TestGenerateParam::openResources() {
    const QString dir = makeNode(env->Root() + "/Data/User3.DB", 12, 7, 1);
    // The temporary database object is gone at the end of this statement, before OpenResources
    // opens the same folder.
    FolderDatabase(dir).Exec("INSERT INTO KRMB (KRMB, LTU) VALUES (5, 2)");
    TGenerateParam gen;
    QVERIFY(gen.OpenResources(dir, ContextSubscriber));
    // The version and the language are read from the GLOBAL record made above, whereas the context
    // is the argument passed in.
    QCOMPARE(gen.Res.QmxVersion, quint8(7));
    QCOMPARE(gen.Res.AmoLanguage, quint8(1));
    QCOMPARE(gen.Res.Context, quint8(ContextSubscriber));
    QVERIFY(gen.Res.TableKRMB && gen.Res.TableKRMB->IsOpen());
    // An opened table already stands on a record, so the field can be read without moving first.
    QCOMPARE(gen.Res.TableKRMB->FieldByName("LTU").AsInteger(), 2);
    QVERIFY(gen.Res.TableUser->IsOpen() && gen.Res.TableBS->IsOpen());
    // The query object is made but not opened, unlike the tables.
    QVERIFY(gen.Res.QueryUser && !gen.Res.QueryUser->IsOpen());
    gen.CloseResources();
    // Closing sets the pointers back to null, so a later test of a pointer tells whether resources
    // are held.
    QVERIFY(!gen.Res.TableKRMB && !gen.Res.TableGlobal && !gen.Res.TableUser && !gen.Res.TableBS &&
            !gen.Res.QueryUser);
}

void TestGenerateParam::openResourcesWithoutGlobalFails() {
    const QString dir = makeNode(env->Root() + "/Data/User4.DB", 12, 7, 0);
    // OpenResources needs GLOBAL; the other tables are left in place so that the failure comes
    // from this one alone.
    FolderDatabase(dir).DeleteTable("GLOBAL");
    TGenerateParam gen;
    QVERIFY(!gen.OpenResources(dir, ContextSubscriber));
    QVERIFY(gen.Res.TableUser && gen.Res.TableKRMB); // what was made stays assigned until CloseResources
    // Needed after a failed open too; only this call lets go of what had already been made.
    gen.CloseResources();
    QVERIFY(!gen.Res.TableUser);
    // The same object can try again after closing; a folder that does not exist also gives false.
    QVERIFY(!gen.OpenResources(env->Root() + "/Data/User99.DB", ContextSubscriber));
    gen.CloseResources();
}

// Copies of the output made while it is written: whole and owner-only when the output is closed the
// ordinary way, never taken for whole otherwise.
void TestGenerateParam::mirrorsTakeTheOutputAsItIsWritten_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("complete");
    for (const int lines : {0, 3, 40000}) { // none, less than a chunk, several chunks
        QTest::newRow(qPrintable(QString("%1 lines, closed").arg(lines))) << lines << "close" << true;
        QTest::newRow(qPrintable(QString("%1 lines, read back").arg(lines))) << lines << "read back" << true;
    }
    QTest::newRow("opened again") << 40000 << "open again" << false;
    QTest::newRow("dropped") << 40000 << "drop" << false;
}

void TestGenerateParam::mirrorsTakeTheOutputAsItIsWritten() {
    QFETCH(int, lines);
    QFETCH(QString, end);
    QFETCH(bool, complete);
    const QString out = file("first.amo.part");
    const QString copy = file("first.amo.copy.part");
    const QString chosen = file("chosen.amo.tmp");
    // One mirror path already holds a file and the other does not, so both replacing and creating
    // are covered.
    QVERIFY(test::TestEnvironment::WriteFile(copy, "old content that must go\r\n"));
    TGenerateParam gen;
    gen.SetOutputFile(out);
    QVERIFY(gen.OpenFile(1));
    gen.WriteLine("FIRST;");
    // Asked for after FIRST; was written, so a mirror must also take in the output from before it
    // was added. With 0 further lines that is all it holds.
    QVERIFY(gen.MirrorOutput(copy));
    QVERIFY(gen.MirrorOutput(chosen));
    // A mirror that cannot be created is refused with false and does not disturb the two already
    // added.
    QVERIFY(!gen.MirrorOutput(file("missing/x.amo")));
    // Files flushed beside the output are neither changed nor made.
    const QString journal = file("tables.sqlite-journal");
    QVERIFY(test::TestEnvironment::WriteFile(journal, "JOURNAL"));
    gen.FlushBesideOutput(journal);
    gen.FlushBesideOutput(file("absent-journal"));
    // With 40000 lines the output grows to about 2.7 million bytes, at 68 bytes for a line with a
    // five-digit number.
    for (int i = 0; i < lines; ++i)
        gen.WriteLine(QString("EINR-QTLN:RUFNU=%1,LTU=1,EBT=2,PORT=88,NAME=\"Teilnehmer %1\";").arg(i));
    if (end == "close") {
        gen.CloseFile(1);
    } else if (end == "read back") {
        // Reading back ends the writing in an orderly way, so the mirrors count as whole, just as
        // after CloseFile.
        QVERIFY(gen.ResetFile(1));
        QString line;
        gen.ReadOutputLine(line);
        QCOMPARE(line, QString("FIRST;"));
    } else if (end == "open again") {
        // Opening the output again empties it while the mirrors belong to the earlier content, so
        // they must not count as whole even though the second output is closed normally.
        QVERIFY(gen.OpenFile(1));
        gen.WriteLine("OTHER;");
        gen.CloseFile(1);
    } else {
        // The mirrors are given up before the close, so a normal close afterwards does not make
        // them whole.
        gen.DropMirrors();
        gen.CloseFile(1);
    }
    for (const QString& mirror : {copy, chosen}) {
        QCOMPARE(gen.MirrorComplete(mirror), complete);
        // Checked for unfinished mirrors as well: their files stay on disk and must be just as
        // restricted.
        QCOMPARE(QFile::permissions(mirror) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // The content is compared only for whole mirrors; nothing is promised about what an
        // unfinished one holds.
        if (complete) QCOMPARE(test::TestEnvironment::ReadFile(mirror), test::TestEnvironment::ReadFile(out));
    }
    QVERIFY(!gen.MirrorComplete(file("missing/x.amo")));
    QCOMPARE(test::TestEnvironment::ReadFile(journal), QByteArray("JOURNAL"));
    QVERIFY(!QFile::exists(file("absent-journal")));
}

// A source that holds less than it was said to: the copy is not whole.
void TestGenerateParam::mirrorOfAShorterSourceIsIncomplete() {
    const QString source = file("source.amo");
    QVERIFY(test::TestEnvironment::WriteFile(source, "ABC;\r\n"));
    OutputMirrors mirrors;
    QVERIFY(mirrors.Add(source, file("copy.amo")));
    // The source is exactly 6 bytes, four characters and CR LF, so the stated length matches and
    // the copy is whole.
    mirrors.Finish(6);
    QVERIFY(mirrors.Complete(file("copy.amo")));
    QCOMPARE(test::TestEnvironment::ReadFile(file("copy.amo")), QByteArray("ABC;\r\n"));
    mirrors.Clear();
    QVERIFY(mirrors.Add(source, file("short.amo")));
    mirrors.Written(3);
    // States 100 bytes where the source has 6. The missing 94 must make the copy incomplete,
    // although each byte that exists could be copied.
    mirrors.Finish(100);
    QVERIFY(!mirrors.Complete(file("short.amo")));
    QVERIFY(!mirrors.Complete(file("other.amo")));
}

void TestGenerateParam::rangeCopiedWithinAndAcrossFileSystems_data() {
    QTest::addColumn<bool>("acrossFileSystems"); // from memory (/dev/shm) to the test's folder
    QTest::newRow("one file system") << false;
    QTest::newRow("across file systems") << true;
}

// A range of a file lands at its own offset in the copy, also where the system cannot copy between the
// files itself and the bytes go through a buffer, several buffers' worth.
void TestGenerateParam::rangeCopiedWithinAndAcrossFileSystems() {
    QFETCH(bool, acrossFileSystems);
    if (acrossFileSystems && !QFileInfo(QStringLiteral("/dev/shm")).isWritable()) QSKIP("no /dev/shm here");
    QByteArray bytes(700 * 1024, Qt::Uninitialized);
    // The pattern shifts with each 4096-byte block: bytes one block apart differ by 21 letters
    // modulo 26, so data that lands a block off is noticed.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + (i * 7 + i / 4096) % 26);
    // The process number keeps runs at the same time apart, as this folder is shared and lies
    // outside the test's own root.
    const QString source =
        acrossFileSystems
            ? QStringLiteral("/dev/shm/cordavo-range-%1").arg(QCoreApplication::applicationPid())
            : file("range-source");
    QVERIFY(test::TestEnvironment::WriteFile(source, bytes));
    QFile in(source), out(file("range-copy"));
    QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite));
    // The range ends at 1000 + 614400 = 615400, inside the 716800 bytes of the source, and its
    // start is not on a block boundary.
    const qint64 offset = 1000, length = 600 * 1024;
    QVERIFY(CopyRange(in.handle(), out.handle(), offset, length));
    // Asks for 20 bytes where only 10 are left: a short copy has to be reported as a failure.
    QVERIFY(!CopyRange(in.handle(), out.handle(), qint64(bytes.size()) - 10, 20)); // past the source's end
    in.close();
    out.close();
    // The environment does not clean up outside its root, so this file is removed by hand.
    if (acrossFileSystems) QFile::remove(source);
    const QByteArray copy = test::TestEnvironment::ReadFile(file("range-copy"));
    // At least this size, not exactly: the failed call may have written the 10 bytes it found
    // beyond the range.
    QVERIFY(copy.size() >= offset + length);
    QCOMPARE(copy.mid(offset, length), bytes.mid(offset, length));
    // Nothing was written before the offset, and the gap reads back as zero bytes.
    QCOMPARE(copy.left(offset), QByteArray(offset, '\0'));
}

// A file that takes no bytes (a full disk): the loss is reported, at the latest when the output is closed.
void TestGenerateParam::refusedBytesAreReported_data() {
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << 1;
    QTest::newRow("more than a block") << 5000;
    // At up to 44 bytes a line, 30000 lines come to about 1.3 million bytes.
    QTest::newRow("more than a chunk") << 30000;
}

void TestGenerateParam::refusedBytesAreReported() {
    QFETCH(int, lines);
    // On Linux this device can be opened for writing, but each write fails as if the disk were
    // full.
    if (!QFileInfo::exists("/dev/full")) QSKIP("no full device here");
    TGenerateParam gen;
    gen.SetOutputFile("/dev/full");
    QVERIFY(gen.OpenFile(1));
    bool reported = false;
    // Writing and closing share one try block because the error may come from either: a single
    // line can wait in a buffer until CloseFile.
    try {
        for (int i = 0; i < lines; ++i)
            gen.WriteLine(QString("EINR-QTLN:RUFNU=%1,LTU=1,EBT=2,PORT=88;").arg(i));
        gen.WriteLine(QString::fromUtf8("NAME=\"Müller\";"));
        gen.CloseFile(1);
    } catch (const TextFileError& e) {
        // Only this code counts; a TextFileError with another code leaves the flag false and fails
        // the test.
        reported = e.Code() == 101;
    }
    QVERIFY(reported);
}

QTEST_GUILESS_MAIN(TestGenerateParam)
#include "tst_generateparam.moc"
