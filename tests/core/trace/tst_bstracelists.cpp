// The list files of the base-station tracer: reading them as outside input, writing them whole and sorted,
// seeding the working copies and merging an import.
#include "core/trace/BSTraceLists.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// Checks the text format of the trace lists from both sides: ParseTraceList and ReadTraceList turn
// text into entries, a separator and a list of skipped lines, and TraceListText and WriteTraceList
// turn entries back into sorted text. Reading takes the largest data size in bytes, since the
// fields differ in length. Other tests cover copying, seeding a working folder from the program
// folder, and merging. Entries are flattened to name=data strings, so one comparison covers names,
// data and order.
QStringList Names(const QList<BSTraceEntry>& entries) {
    QStringList names;
    for (const BSTraceEntry& e : entries)
        names << e.name + "=" + e.data;
    return names;
}

} // namespace

// Each test that touches the disk builds its own TestEnvironment, so none depends on files left by
// another or on the order of the slots.
class TestBSTraceLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reading_data();
    void reading();
    void badLinesAreSkippedAndNamed();
    void writingSortsWithoutCaseAndKeepsBothCases();
    void writtenListReadsBack();
    void failedWriteLeavesTheOldFile();
    void seedingNeverOverwrites();
    void missingFileIsAnEmptyList();
    void mergeReplacesSameNamedEntriesOnly();
    void namesThatHoldTheSeparatorAreRefused();
};

void TestBSTraceLists::reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("plain") << "Separator=;\r\nA;0102\r\nB;03\r\n"
                           << ";" << QStringList{"A=0102", "B=03"};
    // The key is found in any case and with blanks around it, and blanks inside the quotes are
    // dropped too, leaving the bare bar.
    QTest::newRow("quoted with blanks") << "  SEPARATOR = \" | \"\r\nA|01 02\r\n"
                                        << "|" << QStringList{"A=0102"};
    QTest::newRow("single quotes, any case") << "separator='#'\nA#FF\n"
                                             << "#" << QStringList{"A=FF"};
    // The single colon in B:C belongs to the name, because the separator is matched as a whole.
    QTest::newRow("longer separator") << "Separator=::\r\nA::0A\r\nB:C::0B\r\n"
                                      << "::" << QStringList{"A=0A", "B:C=0B"};
    // Without a separator line the semicolon applies, and the first line must not be lost as a
    // header.
    QTest::newRow("no separator line: first line an entry")
        << "Erste;0102\r\nZweite;0304\r\n"
        << ";" << QStringList{"Erste=0102", "Zweite=0304"};
    // Blanks and underscores go before the data is measured and checked, so placeholders for
    // unfilled bytes do no harm.
    QTest::newRow("blanks and underscores dropped from data") << "Separator=;\r\nA;01 A2 __ __\r\n"
                                                              << ";" << QStringList{"A=01A2"};
    QTest::newRow("case of data kept") << "Separator=;\r\nA;a1B2\r\n"
                                       << ";" << QStringList{"A=a1B2"};
    QTest::newRow("empty separator read as ;") << "Separator=\r\nA;01\r\n"
                                               << ";" << QStringList{"A=01"};
    QTest::newRow("blank lines ignored") << "Separator=;\r\n\r\nA;01\r\n   \r\n"
                                         << ";" << QStringList{"A=01"};
    // The split leaves 01;02 as the data, which is no hex, so the line yields no entry at all.
    QTest::newRow("separator in the data: only the first splits") << "Separator=;\r\nA;01;02\r\n"
                                                                  << ";" << QStringList{};
}

void TestBSTraceLists::reading() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, entries);
    // The limit counts bytes, not characters: 4 admits eight hex digits.
    const BSTraceListFile list = ParseTraceList(text, 4);
    QCOMPARE(list.separator, separator);
    QCOMPARE(Names(list.entries), entries);
}

void TestBSTraceLists::badLinesAreSkippedAndNamed() {
    // Imports come from anywhere: what cannot be an entry of its field is left out, each line named.
    const QString text = "Separator=;\r\n"
                         "ohne Trenner 0102\r\n"
                         ";0102\r\n"
                         "Keine Hexdaten;01XY\r\n"
                         "Leer;\r\n"
                         "Zu lang;0102030405\r\n"
                         "Passt;01020304\r\n"
                         "Ungerade;012\r\n";
    const BSTraceListFile list = ParseTraceList(text, 4);
    // An odd digit count passes here: 012 is kept as it stands, while the container's hex check
    // refuses such data.
    QCOMPARE(Names(list.entries), (QStringList{"Passt=01020304", "Ungerade=012"}));
    QCOMPARE(list.skipped.size(), 5);
    QVERIFY(list.skipped[0].startsWith("Zeile 2:"));
    QVERIFY(list.skipped[0].contains("Trennzeichen"));
    QVERIFY(list.skipped[1].contains("Namen"));
    QVERIFY(list.skipped[2].contains("hexadezimal"));
    QVERIFY(list.skipped[3].startsWith("Zeile 5:"));
    QVERIFY(list.skipped[4].contains("länger"));
    // The transparent data's field takes 70 bytes.
    QCOMPARE(ParseTraceList("A;" + QString(140, 'F'), 70).entries.size(), 1);
    QCOMPARE(ParseTraceList("A;" + QString(142, 'F'), 70).entries.size(), 0);
}

void TestBSTraceLists::writingSortsWithoutCaseAndKeepsBothCases() {
    const QString text = TraceListText(
        ";", {{"beta", "02"}, {"Alpha", "01"}, {"Beta", "03"}, {"alpha", "04"}, {"Gamma", "05"}});
    // Names that differ in case alone stay separate entries, with the capital first: Beta comes
    // before beta although beta was passed in earlier.
    QCOMPARE(text, QString("Separator=;\r\nAlpha;01\r\nalpha;04\r\nBeta;03\r\nbeta;02\r\nGamma;05\r\n"));
    const BSTraceListFile back = ParseTraceList(text, 4);
    QCOMPARE(back.entries.size(), 5);
    // The lookup is exact in case. After sorting, Beta is at 2 and beta at 3, so a lookup that
    // ignored case would give both names the same index.
    QCOMPARE(TraceEntryIndex(back.entries, "beta"), 3);
    QCOMPARE(TraceEntryIndex(back.entries, "Beta"), 2);
}

void TestBSTraceLists::writtenListReadsBack() {
    TestEnvironment env;
    const QString file = env.Root() + "/BSTraceMask.txt";
    const QList<BSTraceEntry> entries{{"Zwei", "0203"}, {"Eins", "01"}};
    // The bar is written into the separator line, so the reader below needs to be told only the
    // size limit.
    QVERIFY(WriteTraceList(file, "|", entries));
    const Result<BSTraceListFile> read = ReadTraceList(file, 4);
    QVERIFY(read);
    QCOMPARE(read.Value().separator, QString("|"));
    // The order differs from the list passed in because writing sorts: Eins comes before Zwei.
    QCOMPARE(Names(read.Value().entries), (QStringList{"Eins=01", "Zwei=0203"}));
    QVERIFY(read.Value().skipped.isEmpty());
}

void TestBSTraceLists::failedWriteLeavesTheOldFile() {
    TestEnvironment env;
    // A name that a folder holds cannot become the list: the failure names it.
    const QString taken = env.Root() + "/taken.txt";
    // Creates a folder, despite the .txt name, so that the write has a target it cannot replace.
    QDir().mkpath(taken);
    const CommandResult refused = WriteTraceList(taken, ";", {{"A", "01"}});
    QVERIFY(!refused);
    QVERIFY(refused.Error().contains(taken));
    // A copy whose source cannot be read leaves the target as it was.
    QVERIFY(WriteTraceList(env.Root() + "/kept.txt", ";", {{"Alt", "01"}}));
    // The source is missing, so the copy must fail before it touches kept.txt.
    QVERIFY(!CopyTraceList(env.Root() + "/missing.txt", env.Root() + "/kept.txt"));
    QCOMPARE(TestEnvironment::ReadFile(env.Root() + "/kept.txt"), QByteArray("Separator=;\r\nAlt;01\r\n"));

    const QString dir = env.Root() + "/lists";
    QDir().mkpath(dir);
    const QString file = dir + "/BSTraceReq.txt";
    QVERIFY(WriteTraceList(file, ";", {{"Alt", "01"}}));
    const QByteArray before = TestEnvironment::ReadFile(file);
    // The folder takes no new file: the list cannot be replaced.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const CommandResult result = WriteTraceList(file, ";", {{"Neu", "02"}});
    // Restored before the checks, because QSKIP, QVERIFY and QCOMPARE can leave the function and
    // the folder would stay locked.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user such as root is not bound by the permission bits. The write then succeeds, and the
    // test can prove nothing.
    if (result) QSKIP("the folder's permissions do not hold for this user");
    QVERIFY(result.Error().contains(file));
    QCOMPARE(TestEnvironment::ReadFile(file), before);
}

void TestBSTraceLists::seedingNeverOverwrites() {
    TestEnvironment env;
    const QString work = env.Root() + "/work/";
    const QString program = env.Root() + "/program/";
    QDir().mkpath(work);
    QVERIFY(TestEnvironment::WriteFile(program + "BSTraceMask.txt", "Separator=;\r\nGeliefert;01\r\n"));
    // The first call finds no working copy and takes the shipped file over byte for byte.
    QVERIFY(SeedTraceList(work, program, BSTraceKind::Mask));
    QCOMPARE(TestEnvironment::ReadFile(work + "BSTraceMask.txt"),
             QByteArray("Separator=;\r\nGeliefert;01\r\n"));
    QVERIFY(TestEnvironment::WriteFile(work + "BSTraceMask.txt", "Separator=;\r\nEigene;02\r\n"));
    // Succeeds again, but now a working copy exists and the user's own entry has to survive.
    QVERIFY(SeedTraceList(work, program, BSTraceKind::Mask));
    QCOMPARE(TestEnvironment::ReadFile(work + "BSTraceMask.txt"), QByteArray("Separator=;\r\nEigene;02\r\n"));
    // Nothing shipped for the other kinds: nothing made.
    QVERIFY(SeedTraceList(work, program, BSTraceKind::Request));
    QVERIFY(!QFile::exists(work + "BSTraceReq.txt"));
}

void TestBSTraceLists::missingFileIsAnEmptyList() {
    TestEnvironment env;
    const Result<BSTraceListFile> read = ReadTraceList(env.Root() + "/none.txt", 4);
    // A missing file counts as success with the default separator, so callers need no special case
    // for a list not yet made.
    QVERIFY(read);
    QVERIFY(read.Value().entries.isEmpty());
    QCOMPARE(read.Value().separator, QString(";"));
}

void TestBSTraceLists::mergeReplacesSameNamedEntriesOnly() {
    const QList<BSTraceEntry> existing{{"A", "01"}, {"B", "02"}, {"C", "03"}};
    const QList<BSTraceEntry> imported{{"C", "33"}, {"D", "44"}, {"a", "55"}};
    // The imported entries come first in their own order, then the existing ones that were not
    // replaced. C takes the new value, while a does not replace A, because names are compared with
    // case.
    QCOMPARE(Names(MergeTraceEntries(existing, imported)),
             (QStringList{"C=33", "D=44", "a=55", "A=01", "B=02"}));
    QList<BSTraceEntry> list = existing;
    // Changes the list in place: the old A is removed and the new one goes to the end, so indexes
    // taken earlier no longer hold.
    PutTraceEntry(list, "A", "11");
    QCOMPARE(Names(list), (QStringList{"B=02", "C=03", "A=11"}));
}

void TestBSTraceLists::namesThatHoldTheSeparatorAreRefused() {
    // Whether a name fits depends on the separator in use, so changing the separator means
    // checking the names again.
    QVERIFY(TraceNameFits("Maske 1", ";"));
    QVERIFY(!TraceNameFits("Maske;1", ";"));
    QVERIFY(TraceNameFits("Maske;1", "|"));
    // An entry is one line of the file, so a line break in its name would split it in two.
    QVERIFY(!TraceNameFits("Zwei\nZeilen", ";"));
}

QTEST_GUILESS_MAIN(TestBSTraceLists)
#include "tst_bstracelists.moc"
