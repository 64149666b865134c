// The handset registration list: its cells, candidates, sorting, the registration batch (expanded from the
// shipped templates and taken by the PBX simulator in both command languages), the CSV and the files that
// hold PINs.
#include "core/base/ProgramContext.h"
#include "core/generate/TemplateFiles.h"
#include "core/subscribers/RegistrationList.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "support/RegistrationNodeFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/SimulatedPbx.h"

#include <QFile>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Each test function checks one step on a handset registration row's way from the node's tables to
// the PBX, against literal expected cells, commands and bytes. Rows are either read from the
// fixture's node through a FolderDatabase or built by hand with Row, then passed to the list
// functions under test. A slot whose name ends in _data fills the table that its namesake fetches
// column by column, so the column names and types of the two must match. The tests share only
// node_, which init builds anew and cleanup destroys, so what one case writes to the node is not
// what the next one starts from.
class TestRegistrationList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds init, cleanup and the _data slots by their names, so renaming one silently
    // drops it from the run. For a data-driven test, init and cleanup run around every data row,
    // not once per function.
    void init();
    void cleanup();
    void cells_data();
    void cells();
    void rowReadsBoardPosition();
    void candidates_data();
    void candidates();
    void sorting_data();
    void sorting();
    void expandLine_data();
    void expandLine();
    void batchReachesThePbx_data();
    void batchReachesThePbx();
    void staticPinsMustAgree();
    void csvOfEmptyList();
    void pinFilesAreOwnerOnly();
    void storesPinAndType();
    void typeChangeGivesTheStoredPins();
    void batchOfTheNodeNamesWhatFailed();

private:
    std::unique_ptr<RegistrationNodeFixture> node_;
};

namespace {

// Builds a row by hand without touching the node. The values must stay in column order (BRQ,
// position, port, node, number, type, PIN, status) because the tests index the row with the RegCol
// constants. BRQ, node and status are fixed since no caller depends on them, and the number
// matters only where rows must be told apart.
RegistrationRow Row(const QString& position, const QString& port, const QString& type, const QString& pin,
                    const QString& number = "3001") {
    return RegistrationRow{"1", position, port, "1", number, type, pin, "Nicht Registriert: 0"};
}

} // namespace

void TestRegistrationList::init() {
    node_ = std::make_unique<RegistrationNodeFixture>();
}

void TestRegistrationList::cleanup() {
    // Destroys the fixture before the next init. Without this, make_unique would build the new
    // fixture while the old one still existed, and the two would overlap.
    node_.reset();
}

void TestRegistrationList::cells_data() {
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("statusText");
    // A dynamic row shows the cordless PIN, trimmed and filled with leading zeros to eight digits,
    // so " 1234 " becomes "00001234". A static row shows its registration PIN unpadded.
    QTest::newRow("dynamic, short cordless PIN") << QVariant(0) << QVariant(0) << "Dynamisch"
                                                 << "00001234"
                                                 << "Nicht Registriert: 0";
    QTest::newRow("static, in progress") << QVariant(1) << QVariant(3) << "Statisch"
                                         << "4711"
                                         << "Im Gange: 3";
    QTest::newRow("registered") << QVariant(1) << QVariant(16) << "Statisch"
                                << "4711"
                                << "Registriert: 16";
    // Type 2 is neither dynamic nor static, so the type cell reads "Fehler" and the PIN cell
    // "Error" instead of either PIN. A status without a text of its own is also shown as "Fehler",
    // with its number kept behind the colon.
    QTest::newRow("unknown type and status") << QVariant(2) << QVariant(5) << "Fehler"
                                             << "Error"
                                             << "Fehler: 5";
    // A null type must not be taken for 0, which would show the subscriber as dynamic together
    // with its cordless PIN.
    QTest::newRow("blank type") << QVariant() << QVariant(0) << "Fehler"
                                << "Error"
                                << "Nicht Registriert: 0";
}

void TestRegistrationList::cells() {
    QFETCH(QVariant, type);
    QFETCH(QVariant, status);
    QFETCH(QString, typeText);
    QFETCH(QString, pin);
    QFETCH(QString, statusText);
    QCOMPARE(RegistrationTypeText(type), typeText);
    // The second argument is the cordless PIN, the third the static registration PIN. Both are
    // passed in every case, so picking the wrong one shows up as a wrong cell.
    QCOMPARE(RegistrationPinText(type, " 1234 ", "4711"), pin);
    QCOMPARE(RegistrationStatusText(status), statusText);
}

void TestRegistrationList::rowReadsBoardPosition() {
    FolderDatabase db(node_->NodeDir());
    // Gives the board an owning node of 7, which differs from the BRQ number 1 in the first cell,
    // so that a mix-up of the two columns would be noticed.
    node_->Exec("UPDATE KRMB SET BRQ_OWN_NODE_ID = 7 WHERE KRMB = 1");
    const std::optional<RegistrationRow> row = ReadRegistrationRow(db, "3002");
    // QVERIFY leaves the function when it fails, which keeps the dereference below from reaching
    // an empty optional.
    QVERIFY(row);
    QCOMPARE(*row,
             (RegistrationRow{"1", "1-2-31", "89", "7", "3002", "Dynamisch", "00001234", "Im Gange: 3"}));
    // A number without a subscriber gives an empty optional, not a row of blank cells.
    QVERIFY(!ReadRegistrationRow(db, "9999"));
}

void TestRegistrationList::candidates_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("board");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QStringList>("numbers");
    // The registration subscriber (no board), deleted rows and listed numbers are never offered.
    QTest::newRow("static, all boards") << 1 << -1 << false << QStringList{"3001", "4001", "4002"};
    // Board -1 stands for all boards. Limiting the search to board 4 drops 3001 and keeps 4001 and
    // 4002.
    QTest::newRow("static, board 4") << 1 << 4 << false << QStringList{"4001", "4002"};
    QTest::newRow("dynamic") << 0 << -1 << false << QStringList{"3002"};
    // With registered set, the type argument no longer filters: the case passes 0, yet stands for
    // subscribers of either type.
    QTest::newRow("registered of any type") << 0 << -1 << true << QStringList{"3003"};
}

void TestRegistrationList::candidates() {
    QFETCH(int, type);
    QFETCH(int, board);
    QFETCH(bool, registered);
    QFETCH(QStringList, numbers);
    FolderDatabase db(node_->NodeDir());
    QStringList unlisted = numbers;
    unlisted.removeAll("3001");
    // The last argument holds the numbers already in the list. For "static, all boards" the
    // expectation shrinks from 3001, 4001, 4002 to 4001, 4002; the cases without 3001 must give
    // the same result in both calls.
    QCOMPARE(RegistrationCandidates(db, type, board, registered, {"3001"}), unlisted);
    QCOMPARE(RegistrationCandidates(db, type, board, registered, {}), numbers);
}

void TestRegistrationList::sorting_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("sorted");
    // Positions compare part by part as numbers: 9 comes before 10 in the last part, and 2 before
    // 10 in the middle one. A plain text sort would put "1-10-1" first.
    QTest::newRow("position by numbers") << int(RegColPosition) << QStringList{"1-2-10", "1-10-1", "1-2-9"}
                                         << QStringList{"1-2-9", "1-2-10", "1-10-1"};
    // Here the text decides, not the number behind it. By number the order would be 3, 5, 16,
    // which would put "Im Gange: 3" ahead of "Fehler: 5".
    QTest::newRow("status as text") << int(RegColStatus)
                                    << QStringList{"Registriert: 16", "Im Gange: 3", "Fehler: 5"}
                                    << QStringList{"Fehler: 5", "Im Gange: 3", "Registriert: 16"};
    // "0100" counts as 100 and so follows "20", although as text it would come first. "Error" has
    // no number and goes ahead of every PIN that has one.
    QTest::newRow("PIN by numbers, no number first")
        << int(RegColPin) << QStringList{"0100", "Error", "20"} << QStringList{"Error", "20", "0100"};
}

void TestRegistrationList::sorting() {
    QFETCH(int, column);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, sorted);
    QList<RegistrationRow> rows;
    for (int i = 0; i < cells.size(); ++i) {
        RegistrationRow row = Row("1-2-3", "88", "Statisch", "1", QString::number(i));
        row[column] = cells[i];
        rows << row;
    }
    // The compare mode is derived from the column, so this covers both the choice of mode and the
    // sorting itself. The rows are sorted in place.
    SortRegistrationList(rows, column, CompareModeOf(column));
    QStringList result;
    for (const RegistrationRow& row : rows)
        result << row[column];
    QCOMPARE(result, sorted);
}

void TestRegistrationList::expandLine_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expanded"); // "" when refused
    // The position "1-2-31" supplies LTU=2 and EBT=31; its first part does not appear in the
    // command. Each PIN digit becomes one byte, and eight digits fill the field completely,
    // leaving no room for the 0B end mark that shorter static PINs get.
    QTest::newRow("static, eight digits")
        << "Statisch"
        << "12345678"
        << "88"
        << "X:LTU=2,EBT=31,PORT=88,POS=21,PIN=01-02-03-04-05-06-07-08,R=00,C=02,S=01,$LTU$;";
    // Leading zeros are digits of the PIN and must survive, so the PIN is never handled as a
    // number. "0012" gives 00-00-01-02, then 0B as the end mark, then 00 up to eight bytes.
    QTest::newRow("static, four digits with zeros")
        << "Statisch"
        << "0012"
        << "88"
        << "X:LTU=2,EBT=31,PORT=88,POS=21,PIN=00-00-01-02-0B-00-00-00,R=00,C=02,S=01,$LTU$;";
    // An empty static PIN is accepted, not refused: the end mark moves to the first byte and the
    // rest is zero.
    QTest::newRow("static, empty")
        << "Statisch"
        << ""
        << "88"
        << "X:LTU=2,EBT=31,PORT=88,POS=21,PIN=0B-00-00-00-00-00-00-00,R=00,C=02,S=01,$LTU$;";
    // A dynamic row differs from a static one in more than the PIN: it writes at POS 0 instead of
    // 21, with C=01 instead of 02 and S=00 instead of 01. Its PIN is already eight digits long, so
    // no 0B appears.
    QTest::newRow("dynamic")
        << "Dynamisch"
        << "00001234"
        << "89"
        << "X:LTU=2,EBT=31,PORT=89,POS=0,PIN=00-00-00-00-01-02-03-04,R=00,C=01,S=00,$LTU$;";
    // Nine digits do not fit the eight-byte field, and the line is refused as a whole; the PIN is
    // not cut short.
    QTest::newRow("PIN of nine digits") << "Statisch"
                                        << "123456789"
                                        << "88"
                                        << "";
    QTest::newRow("PIN that is no number") << "Statisch"
                                           << "12;4"
                                           << "88"
                                           << "";
    QTest::newRow("error row") << "Fehler"
                               << "Error"
                               << "88"
                               << "";
    // Cells go into the command text, where a semicolon ends a command. A port carrying one would
    // add a second command to the batch, so the line is refused.
    QTest::newRow("port that ends the command") << "Dynamisch"
                                                << "00001234"
                                                << "88;LOES-X:A=1"
                                                << "";
}

void TestRegistrationList::expandLine() {
    QFETCH(QString, type);
    QFETCH(QString, pin);
    QFETCH(QString, port);
    QFETCH(QString, expanded);
    // A made-up line that holds all placeholders at once, with $LTU$ in it twice. Only the first
    // occurrence is replaced, which is why every expected line still ends in "$LTU$;".
    const QString tpl = "X:LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=$POS$,PIN=$REG_PIN$,R=$PPRESULT$,C=$PPCMD$,"
                        "S=$PP_AC_UAK_SELECT$,$LTU$;";
    QString fault;
    const QString line = ExpandRegistrationLine(Row("1-2-31", port, type, pin), tpl, fault);
    QCOMPARE(line, expanded);
    // Result and fault exclude each other: a refused line comes back empty with a reason, an
    // expanded one leaves the fault empty.
    QCOMPARE(fault.isEmpty(), !expanded.isEmpty());
}

void TestRegistrationList::batchReachesThePbx_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");
    // Each subscriber yields three commands in a fixed order: the PIN into PPAC, the type byte
    // into PPAC at POS 18, then the command bytes into PPSC at POS 0. For the static 4001 with PIN
    // "12" that is 01-02-0B and zeros at POS 21, then 01, then 02-00. For the dynamic 3002 it is
    // 00-00-00-00-01-02-03-04 at POS 0, then 00, then 01-00.
    QTest::newRow("German")
        << 0
        << QStringList{"AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=5,EBT=31,PORT=88,POS=21,FORMAT=HEX,"
                       "KMDARY=01-02-0B-00-00-00-00-00;",
                       "AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=5,EBT=31,PORT=88,POS=18,FORMAT=HEX,"
                       "KMDARY=01;",
                       "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=JA,LTU=5,EBT=31,PORT=88,POS=0,FORMAT=HEX,"
                       "KMDARY=02-00;",
                       "AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,PORT=89,POS=0,FORMAT=HEX,"
                       "KMDARY=00-00-00-00-01-02-03-04;",
                       "AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,PORT=89,POS=18,FORMAT=HEX,"
                       "KMDARY=00;",
                       "AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,PORT=89,POS=0,FORMAT=HEX,"
                       "KMDARY=01-00;"};
    // Only the command and parameter words change with the language, for example EBT to SLOT and
    // KMDARY to CMDARY. Addresses, positions and data bytes must equal the German case.
    QTest::newRow("English")
        << 1
        << QStringList{"CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=5,SLOT=31,PORT=88,POS=21,FORMAT=HEX,"
                       "CMDARY=01-02-0B-00-00-00-00-00;",
                       "CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=5,SLOT=31,PORT=88,POS=18,FORMAT=HEX,"
                       "CMDARY=01;",
                       "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=YES,LTU=5,SLOT=31,PORT=88,POS=0,FORMAT=HEX,"
                       "CMDARY=02-00;",
                       "CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=31,PORT=89,POS=0,FORMAT=HEX,"
                       "CMDARY=00-00-00-00-01-02-03-04;",
                       "CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=31,PORT=89,POS=18,FORMAT=HEX,"
                       "CMDARY=00;",
                       "CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=31,PORT=89,POS=0,FORMAT=HEX,"
                       "CMDARY=01-00;"};
}

void TestRegistrationList::batchReachesThePbx() {
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    // The node's language selects the wording of the templates, so it is set before they are read.
    // The simulator below has to be switched to the same language.
    node_->Exec("UPDATE GLOBAL SET AMO_LANG = ?", {language});
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    FolderDatabase db(node_->NodeDir());
    // A static subscriber of board 4 (PIN "12") and a dynamic one of board 1 (cordless PIN 1234).
    const QList<RegistrationRow> rows{*ReadRegistrationRow(db, "4001"), *ReadRegistrationRow(db, "3002")};
    const Result<QStringList> templateLines = RegistrationTemplateLines(node_->Templates());
    QVERIFY2(templateLines, qPrintable(templateLines.Error()));
    const Result<QStringList> lines = RegistrationBatchLines(rows, templateLines.Value());
    QVERIFY2(lines, qPrintable(lines.Error()));
    QCOMPARE(lines.Value(), expected);

    SimulatedPbx pbx(node_->Env().Root());
    pbx.sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    // Send returns the commands that the simulator did not accept, so an empty list means that the
    // whole batch was taken.
    const QStringList refused = pbx.Send(lines.Value());
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));
    // Reads back what the commands wrote, at the same offsets: POS=21 with eight bytes becomes
    // mid(21, 8) of the container for LTU 5, slot 31, port 88. This catches a command that is well
    // formed and accepted but lands in the wrong place.
    QCOMPARE(pbx.sim.Container("PPAC", 5, 31, 88).mid(21, 8), QByteArray::fromHex("01020B0000000000"));
    QCOMPARE(pbx.sim.Container("PPAC", 5, 31, 88).mid(18, 1), QByteArray::fromHex("01"));
    QCOMPARE(pbx.sim.Container("PPSC", 5, 31, 88).left(2), QByteArray::fromHex("0200"));
    QCOMPARE(pbx.sim.Container("PPAC", 2, 31, 89).left(8), QByteArray::fromHex("0000000001020304"));
    QCOMPARE(pbx.sim.Container("PPSC", 2, 31, 89).left(2), QByteArray::fromHex("0100"));
}

void TestRegistrationList::staticPinsMustAgree() {
    const QList<RegistrationRow> same{Row("1-2-3", "88", "Statisch", "4711"),
                                      Row("1-2-3", "89", "Statisch", "4711")};
    QList<RegistrationRow> differ = same;
    // The write detaches differ from same, so the list with equal PINs stays as it was for the
    // first check.
    differ[1][RegColPin] = "4712";
    QList<RegistrationRow> dynamic{Row("1-2-3", "88", "Dynamisch", "00000001"),
                                   Row("1-2-3", "89", "Dynamisch", "00000002")};
    QVERIFY(!StaticPinsDiffer(same));
    QVERIFY(StaticPinsDiffer(differ));
    // Dynamic rows may each carry their own PIN, so differing ones do not count, even on the same
    // board.
    QVERIFY(!StaticPinsDiffer(dynamic));
    QVERIFY(!StaticPinsDiffer({}));
}

void TestRegistrationList::csvOfEmptyList() {
    // An empty list still gives one record of blank cells under the header: seven commas for eight
    // columns. Lines end in CR LF, the last one included.
    QCOMPARE(RegistrationCsv(RegistrationHeaders(), {}),
             QByteArray("BRQ,Lage,Port,Knoten,Rufnummer,Art der Registrierung,PIN,Status\r\n,,,,,,,\r\n"));
    QCOMPARE(RegistrationCsv({"a", "b"}, {RegistrationRow{"1", "2"}, RegistrationRow{"3", "4"}}),
             QByteArray("a,b\r\n1,2\r\n3,4\r\n"));
}

void TestRegistrationList::pinFilesAreOwnerOnly() {
    const QString file = node_->Env().Root() + "/RegistrationList.csv";
    {
        // The inner block closes the file, so "old" is on disk before the permissions are changed
        // and the file is written again.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Opens the existing file to group and others on purpose. WritePinFile must tighten the rights
    // of a file it overwrites, not just set them on one it creates.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                    QFileDevice::ReadGroup);
    QVERIFY(WritePinFile(file, "new\r\n"));
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                         QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new\r\n"));
    const QString fresh = node_->Env().Root() + "/RegistrationListAMOs.amo";
    QVERIFY(WritePinFile(fresh, "x\r\n"));
    QCOMPARE(QFile::permissions(fresh) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // A folder that does not exist makes the write fail with false; it is not created on the way.
    QVERIFY(!WritePinFile(node_->Env().Root() + "/missing/folder/x.csv", "x"));
}

void TestRegistrationList::storesPinAndType() {
    {
        // This handle lives only in the inner block, so the stores are finished and the handle is
        // gone before the values are read back through the fixture.
        FolderDatabase db(node_->NodeDir());
        StoreStaticRegistrationPin(db, {"3001", "4001"}, "0815");
        StoreRegistrationType(db, {"3001", "3002"}, 0);
        // The store functions report a bad PIN by throwing, unlike the Set functions tested
        // further down, which return a result. "0815" stored just before must still be there
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(StoreError, StoreStaticRegistrationPin(db, {"3001"}, "12a"));
    }
    QCOMPARE(node_->Value("SELECT PP_ANMELDE_PIN FROM USER WHERE Rufnummer = '4001'").toString(),
             QString("0815"));
    QCOMPARE(node_->Value("SELECT PP_ANMELDE_PIN FROM USER WHERE Rufnummer = '3001'").toString(),
             QString("0815"));
    QCOMPARE(node_->Value("SELECT PP_AC_UAK_SELECT FROM USER WHERE Rufnummer = '3001'").toInt(), 0);
    // Not flagged for the delta.
    QCOMPARE(node_->Value("SELECT Status FROM USER WHERE Rufnummer = '3001'").toInt(), 1);
    FolderDatabase readOnly(node_->NodeDir(), FolderDatabase::Mode::ReadOnly);
    // The refused change asks for type 0 while 4001 holds 1, so a write that slipped through would
    // show in the next check.
    QVERIFY_THROWS_EXCEPTION(StoreError, StoreRegistrationType(readOnly, {"4001"}, 0));
    QCOMPARE(node_->Value("SELECT PP_AC_UAK_SELECT FROM USER WHERE Rufnummer = '4001'").toInt(), 1);
    // Nor through a writable handle on a node held read-only.
    node_->Session().SetReadOnly(true);
    FolderDatabase db(node_->NodeDir());
    QVERIFY_THROWS_EXCEPTION(StoreError, StoreRegistrationType(db, {"4001"}, 0));
    QVERIFY_THROWS_EXCEPTION(StoreError, StoreStaticRegistrationPin(db, {"4001"}, "4711"));
    QCOMPARE(node_->Value("SELECT PP_AC_UAK_SELECT FROM USER WHERE Rufnummer = '4001'").toInt(), 1);
    QCOMPARE(node_->Value("SELECT PP_ANMELDE_PIN FROM USER WHERE Rufnummer = '4001'").toString(),
             QString("0815"));
}

// The list window's toggle: the new type stored, and each listed number's PIN cell as the type now shows it
// (a static subscriber shows its registration PIN, a dynamic one its cordless PIN).
void TestRegistrationList::typeChangeGivesTheStoredPins() {
    const SubscriberAcceptContext node{node_->NodeDir(), false, false, {}};
    const Result<QHash<QString, QString>> toStatic = SetRegistrationType(node, {"3002", "9999"}, 1);
    QVERIFY2(toStatic.Ok(), qPrintable(toStatic.Error()));
    // A number without a row is left out of the result and does not make the whole change fail, so
    // a caller must not expect an entry for each number it passed.
    QCOMPARE(toStatic.Value().keys(), QList<QString>{"3002"}); // 9999 has no row
    // Compared with a fresh read of the row, not a literal, because the returned PIN has to be
    // what the list would show after a reload.
    QCOMPARE(toStatic.Value().value("3002"), ReadRegistrationRow(node.folder, "3002")->value(RegColPin));
    QCOMPARE(node_->Value("SELECT PP_AC_UAK_SELECT FROM USER WHERE Rufnummer = '3002'").toInt(), 1);
    const Result<QHash<QString, QString>> toDynamic = SetRegistrationType(node, {"3002"}, 0);
    QVERIFY(toDynamic.Ok());
    QCOMPARE(toDynamic.Value().value("3002"), QString("00001234"));
    // Refused on a read-only node: nothing stored.
    const SubscriberAcceptContext readOnly{node_->NodeDir(), true, false, {}};
    // The node was just set back to type 0, so asking for 1 here makes an unwanted write visible
    // in the check that follows.
    QVERIFY(!SetRegistrationType(readOnly, {"3002"}, 1).Ok());
    QVERIFY(!SetStaticRegistrationPin(readOnly, {"3002"}, "4711").Ok());
    QCOMPARE(node_->Value("SELECT PP_AC_UAK_SELECT FROM USER WHERE Rufnummer = '3002'").toInt(), 0);
    // A PIN that is no digits is refused with its reason.
    const CommandResult pin = SetStaticRegistrationPin(node, {"3002"}, "12a");
    QCOMPARE(pin.Error(), QString("Die PIN darf nur bis zu 8 Ziffern enthalten."));
}

// The list window's batch: from the node's own template set, or the reason it could not be made.
void TestRegistrationList::batchOfTheNodeNamesWhatFailed() {
    Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    const QList<RegistrationRow> rows{*ReadRegistrationRow(node_->NodeDir(), "3002")};
    const Result<QStringList> lines = RegistrationBatchOf(node_->NodeDir(), rows);
    QVERIFY2(lines.Ok(), qPrintable(lines.Error()));
    // One dynamic subscriber gives three commands, as in the expanded batch above.
    QCOMPARE(lines.Value().size(), 3);
    QList<RegistrationRow> bad = rows;
    bad[0][RegColPort] = "89;X";
    const Result<QStringList> refused = RegistrationBatchOf(node_->NodeDir(), bad);
    QVERIFY(!refused.Ok());
    // The message has to name the subscriber, since a batch can hold many rows and one bad cell
    // refuses all of it.
    QVERIFY2(refused.Error().contains("3002"), qPrintable(refused.Error()));
    // A folder without a node must come back as an error with a text, not as an empty batch that
    // looks like success.
    const Result<QStringList> noNode = RegistrationBatchOf(node_->Env().Root() + "/nowhere", rows);
    QVERIFY(!noNode.Ok());
    QVERIFY(!noNode.Error().isEmpty());
}

// Supplies a main with a core application only, so the test runs without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestRegistrationList)
#include "tst_registrationlist.moc"
