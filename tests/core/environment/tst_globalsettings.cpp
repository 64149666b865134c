// The global settings of a node: what a new database shows, the EIC pair, the field checks, the carriers of
// the bands, the registration number checks, the stored form of every field, the refusals that store
// nothing, and the journal of a full change (golden, both command languages) and of the eco batch.
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/boards/VirtualNodes.h"
#include "core/environment/GlobalSettings.h"
#include "core/generate/MultiBoardConfig.h"
#include "platform/store/FolderDatabase.h"
#include "simulator/PbxSimulator.h"
#include "support/ForbiddenUserInterface.h"
#include "support/GoldenText.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"

#include <QFileInfo>
#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// The golden files are read straight from the source tree through a compile-time path, so a test
// run needs no copied data, but the source directory must still be there when the binary runs.
QString Golden(const QString& name) {
    return QStringLiteral(CORDAVO_SOURCE_DIR "/tests/core/environment/golden/") + name;
}

// Node 1 on the shipped templates with three boards: 5 and 9 generated (base stations on ports 1 and 3 of
// board 5, board 9 a BRQ24), 11 never generated.
struct SettingsNode {
    // The fixture owns the stub node and its database. Each SettingsNode builds a fresh one, so a
    // test may change rows freely without disturbing the next test.
    StubNodeFixture node;
    explicit SettingsNode(int language = 0) {
        // The row is set to explicit values so that Load followed by Save counts as no change;
        // tests then alter one thing and see its effect alone. The language is bound to AMO_LANG,
        // which decides whether the journal and the batch speak German (0) or English (1).
        node.Exec(
            "UPDATE GLOBAL SET AMO_LANG = ?, DECT_SYS = '0268435456', EMC1 = '2', EMC2 = '2', EMC3 = '2', "
            "EMC4 = '2', EMC5 = '2', FP_FREQ = 1023, BS_FREQ_BAND = 0, EXT_NR = '', EXT_TMR = '', "
            "ACL_APPL = '240', QDCL = 0, ENCRYPT = 0, Early_Roaming = 0, Post_Mortem = 1, "
            "DPS_DISABLE = 1, No_Inter_HW_LW_ID = 0, Mirvane = 0, Dev_Ctrl = 1, Enhanced_Sec = 0, "
            "Eco_Mode = 254, Easy_Services = '1 2 3 4 5 6 7 8 9 10', ESC_SIGNAL = 0, MWI_SIGNAL = 0, "
            "QADPCM = '111', HS_LANG = 2, TAPRO = '1', BRQ_CONFIG = 1",
            {language});
        // The last argument is the board's status: 1 for a generated board, 0 for one that was
        // not. Tests compare against these start values, for example status 5 stays 1 when OK
        // finds no change and becomes 8 or 32 when it does.
        node.AddBoard(5, "30", {1, 0, 1}, 1);
        // LTU and SLOT become the position in the commands. Board 5 therefore appears as
        // LTU=2,EBT=31 and board 9 as LTU=3,EBT=5 in the expected journal lines.
        node.Exec("UPDATE KRMB SET LTU = 2, SLOT = 31, BRQ_TYPE = 5 WHERE KRMB = 5");
        node.AddBoard(9, "40", {}, 1);
        node.Exec("UPDATE KRMB SET LTU = 3, SLOT = 5, BRQ_TYPE = 4 WHERE KRMB = 9");
        // Board 11 has status 0, so a change must neither mark it nor write a command line for it.
        // It still counts as a board when the mono configuration is checked.
        node.AddBoard(11, "50", {}, 0);
        Program().SetProgramFolder(QStringLiteral(CORDAVO_PROGRAM_DIR "/"));
    }
    // The state of the database at the last Load. Save hands it to SaveGlobalSettings beside the
    // edited form, so Load has to run before Save, and again after a successful Save when a second
    // one is to be compared with the new values.
    GlobalSettingsNode loaded;
    // Rows changed directly with Exec must be changed before this call, otherwise neither the form
    // nor the loaded state knows about them.
    GlobalSettingsForm Load() { return LoadGlobalSettings(node.NodeDir(), true, false, loaded); }
    // OK, told and asked as the dialog does.
    GlobalSaveOutcome Save(GlobalSettingsForm& form, GlobalSaveHooks hooks = {}) {
        // This overwrites any language the caller put into the hooks. A test that needs another
        // language, or a feedback of its own, has to call SaveGlobalSettings directly, as the last
        // test does.
        hooks.language = Program().LanguageIndex;
        Feedback fb = UserFeedback();
        return SaveGlobalSettings(node.Session(), loaded, form, hooks, fb);
    }
    QString Journal() { return node.NodeFile("DELTA.ZDV"); }
    // The column is read as text, so a NULL and an empty string look the same here. The field name
    // is pasted into the statement and must be a plain column name.
    QString Field(const QString& field) { return node.Value("SELECT " + field + " FROM GLOBAL").toString(); }
    int BoardStatus(int krmb) { return node.Value("SELECT Status FROM KRMB WHERE KRMB = ?", {krmb}).toInt(); }
    // The whole database file is read as raw bytes. Comparing two such copies shows a write to any
    // table, not just to the columns a test thinks of.
    QByteArray Bytes() { return TestEnvironment::ReadFile(FolderDatabase::FileIn(node.NodeDir())); }
};

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot with a _data partner once
// for each row of it. A new test must be declared here to be run. Tests that need a database build
// their own node, so they do not depend on this order.
class TestGlobalSettings : public QObject {
    Q_OBJECT
private slots:
    void aNewDatabaseShowsTheDefaults();
    void loadingWritesNothing();
    void eicPair_data();
    void eicPair();
    void fieldChecks_data();
    void fieldChecks();
    void bandChange_data();
    void bandChange();
    void carrierHints_data();
    void carrierHints();
    void registrationNumber_data();
    void registrationNumber();
    void registrationRenameGoesWithOk();
    void everyFieldIsStoredInItsForm_data();
    void everyFieldIsStoredInItsForm();
    void languageChangeMessage_data();
    void languageChangeMessage();
    void refusalsStoreNothing_data();
    void refusalsStoreNothing();
    void aFullChangeIsJournalled_data();
    void aFullChangeIsJournalled();
    void theJournalIsTakenByThePbx_data();
    void theJournalIsTakenByThePbx();
    void storedFormsCountAsUnchanged_data();
    void storedFormsCountAsUnchanged();
    void onlyTheForwardingTimeChanged();
    void qdclFirstStoredMarksTheBoards();
    void monoWithSeveralBoardsBecomesMulti();
    void monoToMultiAsksForTheExtensionBlock();
    void aBoardPositionThatIsNoNumberStopsTheChange();
    void aValueThatDoesNotFitItsFieldStopsTheChange_data();
    void aValueThatDoesNotFitItsFieldStopsTheChange();
    void valuesAtTheirWidthAreWritten();
    void ecoBatch_data();
    void ecoBatch();
    void savedWithoutAWindowItTellsItsFeedback();
};

void TestGlobalSettings::aNewDatabaseShowsTheDefaults() {
    // The bare fixture is used because SettingsNode would overwrite the GLOBAL row and hide the
    // defaults this test is about.
    StubNodeFixture node;
    node.Exec("UPDATE GLOBAL SET DECT_SYS = NULL, BRQ_REGNR = NULL, PEXON_VERS = 12, QMX_VERS = 7, "
              "VERQMXDB = '5.00'");
    GlobalSettingsNode loaded;
    const GlobalSettingsForm f = LoadGlobalSettings(node.NodeDir(), true, false, loaded);
    QVERIFY(loaded.format3);
    // A NULL DECT_SYS is shown as ten decimal zeros, while the hex side carries no leading zeros.
    // The eicPair rows show that this pair does not count as a valid EIC.
    QCOMPARE(f.eicDec, QString("0000000000"));
    QCOMPARE(f.eicHex, QString("0"));
    QCOMPARE(f.aclAppl, QString("240"));
    QCOMPARE(f.band, 0);
    // Ten carriers give ten bits, so 1023 means that every carrier is checked.
    QCOMPARE(CarrierMask(f), 1023);
    for (bool enabled : f.carrierEnabled)
        QVERIFY(enabled);
    QCOMPARE(f.qdcl, 0);
    QVERIFY(f.qdclEnabled);
    QCOMPARE(f.encryption, 0);
    QCOMPARE(f.postMortem, 0);
    // Several list fields hold an item index and not the stored flag. Early roaming is stored
    // inverted, so index 1 stands for a stored 0, which is off. Without a network the value comes
    // with no notice.
    QCOMPARE(f.earlyRoaming, 1);
    QVERIFY(!loaded.earlyRoamingNotice);
    QCOMPARE(f.dps, 0);
    QCOMPARE(f.enhancedSecurity, 1);
    QCOMPARE(f.ecoOn, 1);
    QCOMPARE(f.ecoAdaptive, 1);
    QCOMPARE(f.easyServices, (std::array<int, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(f.handsetLanguage, 1);
    // The echo fields are inverted as well: index 0 stands for a stored '1'. The default 1, 0, 1
    // of a node without a BRQ24 board therefore corresponds to the stored form "010".
    QCOMPARE(f.echoSuppressor, 1);
    QCOMPARE(f.echoArtificial, 0);
    QCOMPARE(f.echoCanceller, 1);
    QCOMPARE(f.mwiSignal, 0);
}

void TestGlobalSettings::loadingWritesNothing() {
    // A node with BRQ24 boards and no echo setting shows the default "111" but stores it only with OK; a
    // node of a network shows early roaming switched off once.
    SettingsNode n;
    // NETZ = '3' makes the node part of network 3, whose database is Data/Net3.DB in the work
    // folder. The two nodes inserted into it below make it a real network, and the blank
    // Early_Roaming then leads to the notice.
    n.node.Exec("UPDATE GLOBAL SET QADPCM = NULL, Early_Roaming = NULL, NETZ = '3'");
    FolderDatabase net(Program().WorkDir + "Data/Net3.DB", FolderDatabase::Mode::Create);
    net.Exec("CREATE TABLE NETNODE (NodeName VARCHAR(30))");
    net.Exec("INSERT INTO NETNODE VALUES ('a'), ('b')");
    // The copy is taken after the test's own updates and just before Load, so any difference found
    // at the end comes from loading.
    const QByteArray before = n.Bytes();
    const GlobalSettingsForm f = n.Load();
    // Only board 9 counts, as its BRQ_TYPE is 4; board 5 has type 5. This one board is enough to
    // turn the default for the echo setting into "111", shown as index 0 in all three fields.
    QCOMPARE(n.loaded.brq24Count, 1);
    QCOMPARE(f.echoSuppressor, 0);
    QCOMPARE(f.echoArtificial, 0);
    QCOMPARE(f.echoCanceller, 0);
    QVERIFY(n.loaded.earlyRoamingNotice);
    QCOMPARE(f.earlyRoaming, 1);
    QCOMPARE(n.Bytes(), before);
}

void TestGlobalSettings::eicPair_data() {
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("valid");
    // The valid range is the set of eight-digit hex numbers that begin with 1: 268435456 is
    // 10000000 and 536870911 is 1FFFFFFF. The next two rows step just outside it at each end; they
    // are still converted and shown, but are not valid.
    QTest::newRow("lowest") << "268435456" << int(EicChange::Show) << "10000000" << true;
    QTest::newRow("highest") << "536870911" << int(EicChange::Show) << "1FFFFFFF" << true;
    QTest::newRow("seven hex digits") << "268435455" << int(EicChange::Show) << "FFFFFFF" << false;
    QTest::newRow("hex 20000000") << "536870912" << int(EicChange::Show) << "20000000" << false;
    QTest::newRow("ten zeros") << "0000000000" << int(EicChange::Show) << "0" << false;
    QTest::newRow("letters") << "12a" << int(EicChange::Refused) << "" << false;
    // 2147483648 is 2 to the power of 31, one more than a signed 32-bit integer holds. The text is
    // made of digits, so it is not refused; the action is Keep and no hex text is supplied.
    QTest::newRow("above the integer range") << "2147483648" << int(EicChange::Keep) << "" << false;
    QTest::newRow("eleven digits") << "12345678901" << int(EicChange::Keep) << "" << false;
}

void TestGlobalSettings::eicPair() {
    QFETCH(QString, decimal);
    QFETCH(int, action);
    QFETCH(QString, hex);
    QFETCH(bool, valid);
    const EicChange change = EicFromDecimal(decimal);
    QCOMPARE(int(change.action), action);
    QCOMPARE(change.text, hex);
    // Validity and the way back are checked only where a hex text was produced. For Refused and
    // Keep the text is empty and there is nothing to convert.
    if (change.action == EicChange::Show) {
        QCOMPARE(EicValid(decimal, hex), valid);
        // The way back from the hex field gives the value again.
        QCOMPARE(EicFromHex(hex).text.toLongLong(), decimal.toLongLong());
    }
    QCOMPARE(int(EicFromHex("XYZ").action), int(EicChange::Refused));
}

void TestGlobalSettings::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("refocus");
    const QString invalid = "Der eingegebene Wert ist ungültig";
    // An empty EMC code passes the field check, and everyFieldIsStoredInItsForm shows that it is
    // then stored as 2. The empty timeout further down is a fault, so blank input has to be judged
    // field by field.
    QTest::newRow("EMC empty") << "emc"
                               << ""
                               << "" << false;
    QTest::newRow("EMC 255") << "emc"
                             << "255"
                             << "" << false;
    QTest::newRow("EMC 256") << "emc"
                             << "256"
                             << "Nur Werte von 0 bis 255 erlaubt." << true;
    QTest::newRow("EMC negative") << "emc"
                                  << "-1"
                                  << "Nur Werte von 0 bis 255 erlaubt." << true;
    // A text that is no number gets the general message without a return to the field, while a
    // number out of range names the limits and sets refocus.
    QTest::newRow("EMC letters") << "emc"
                                 << "1x" << invalid << false;
    QTest::newRow("announcement digits") << "extern"
                                         << "0815"
                                         << "" << false;
    // 22 digits is the longest announcement number. valuesAtTheirWidthAreWritten saves one of
    // exactly that length.
    QTest::newRow("announcement 23 digits")
        << "extern" << QString(23, u'1') << "Ungültige Rufnummer." << true;
    // The check is made against the registration number 7999, which the test passes in. 79 is the
    // beginning of 7999, so dialling one would already match the other, and being unequal is not
    // enough.
    QTest::newRow("announcement begins the registration number")
        << "extern"
        << "79"
        << "Externes Ansagegerät und Registriernummer gleich/überschneidend!" << true;
    QTest::newRow("announcement letters") << "extern"
                                          << "12a" << invalid << false;
    QTest::newRow("forwarding empty") << "wait"
                                      << ""
                                      << "" << false;
    // The forwarding time runs from 26 to 255, so 25 is the highest value refused at the low end.
    // An empty field is allowed and means that no time is set.
    QTest::newRow("forwarding 25") << "wait"
                                   << "25"
                                   << "Nur Werte von 26 bis 255 erlaubt." << true;
    QTest::newRow("forwarding 26") << "wait"
                                   << "26"
                                   << "" << false;
    QTest::newRow("timeout empty") << "acl"
                                   << "" << invalid << false;
    QTest::newRow("timeout 256") << "acl"
                                 << "256"
                                 << "Der Timeout-Wert muss zwischen 0 und 255 liegen." << true;
    QTest::newRow("timeout lone minus") << "acl"
                                        << "-"
                                        << "Ungültiger Timeout-Wert." << true;
    QTest::newRow("registration empty") << "reg"
                                        << "" << invalid << false;
    QTest::newRow("registration digits") << "reg"
                                         << "4711"
                                         << "" << false;
}

void TestGlobalSettings::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, refocus);
    // The fault starts out empty with refocus expected false, so a row for an accepted text
    // compares with the untouched state. A misspelt field name in a row would run no check at all
    // and pass as accepted.
    FieldFault fault;
    if (field == "emc") fault = EmcFault(text);
    if (field == "extern") fault = ExternFault(text, "7999");
    if (field == "wait") fault = WaitFault(text);
    if (field == "acl") fault = AclFault(text);
    if (field == "reg") fault = RegistrationFormatFault(text);
    QCOMPARE(fault.message, message);
    QCOMPARE(fault.refocus, refocus);
}

void TestGlobalSettings::bandChange_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("checked"); // carriers 0..9
    QTest::addColumn<QString>("enabled");
    QTest::newRow("Europa/Welt") << 0 << "1111111111"
                                 << "1111111111";
    QTest::newRow("Lateinamerika") << 1 << "1111111111"
                                   << "1111111111";
    // Band 2 permits the upper five carriers and band 3 the first three. The carriers a band does
    // not permit are both unchecked and disabled, so the two columns are equal in every row.
    QTest::newRow("China/Brasilien") << 2 << "0000011111"
                                     << "0000011111";
    QTest::newRow("Thailand") << 3 << "1110000000"
                              << "1110000000";
}

void TestGlobalSettings::bandChange() {
    QFETCH(int, band);
    QFETCH(QString, checked);
    QFETCH(QString, enabled);
    GlobalSettingsForm f;
    // 992 is binary 1111100000, and carrier 0 is the highest bit, so the stored mask alone would
    // check carriers 0 to 4. Each row expects something else, which proves that the band has the
    // last word.
    ChangeBand(f, band, "992"); // the stored mask comes back first, then the band decides
    QString c, e;
    for (int k = 0; k < 10; ++k) {
        c += f.carrierChecked[k] ? u'1' : u'0';
        e += f.carrierEnabled[k] ? u'1' : u'0';
    }
    QCOMPARE(c, checked);
    QCOMPARE(e, enabled);
    QCOMPARE(f.band, band);
}

void TestGlobalSettings::carrierHints_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("label");
    // The frequency falls by 1,728 MHz from one carrier to the next. Nine steps below 1897,344
    // give 1897,344 - 15,552 = 1881,792 MHz, the hint expected for carrier 9.
    QTest::newRow("Europa first") << 0 << 0 << "1897,344 MHz"
                                  << "Frequenzkanäle Europa/Welt";
    QTest::newRow("Europa last") << 0 << 9 << "1881,792 MHz"
                                 << "Frequenzkanäle Europa/Welt";
    QTest::newRow("Lateinamerika") << 1 << 1 << "1924,992 MHz"
                                   << "Frequenzkanäle Lateinamerika";
    // Band 2 shares the table of band 1: its carrier 0 is 1926,720 MHz, one step of 1,728 above
    // the 1924,992 MHz of carrier 1 in the row before.
    QTest::newRow("China shows Lateinamerika") << 2 << 0 << "1926,720 MHz"
                                               << "Frequenzkanäle Lateinamerika";
    QTest::newRow("Thailand third") << 3 << 2 << "1900,800 MHz"
                                    << "Frequenzkanäle Thailand";
    QTest::newRow("Thailand fourth has none") << 3 << 3 << ""
                                              << "Frequenzkanäle Thailand";
    // Band -1 means nothing is selected. The hint then falls back on the first table, but the
    // label stays empty.
    QTest::newRow("no band") << -1 << 0 << "1897,344 MHz"
                             << "";
}

void TestGlobalSettings::carrierHints() {
    QFETCH(int, band);
    QFETCH(int, carrier);
    QFETCH(QString, hint);
    QFETCH(QString, label);
    QCOMPARE(CarrierHint(band, carrier), hint);
    QCOMPARE(CarrierTableLabel(band), label);
}

void TestGlobalSettings::registrationNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    // Without virtual numbering the limit is six digits. With it, the access code comes first and
    // the six digits are counted after it.
    QTest::newRow("six digits") << "123456" << false << true << "";
    QTest::newRow("seven digits")
        << "1234567" << false << false
        << "1234567: Die maximale Lange fur die BRQ-Registrierungsnummer betragt 6 Ziffern.";
    QTest::newRow("zero") << "0" << false << false << "Ungültige Registriernummer.";
    // Board 5 has the block prefix 30, so 3005 lies inside its block.
    QTest::newRow("a block number") << "3005" << false << false
                                    << "3005: Diese Nummer überschneidet sich mit einem BRQ-Rufnummernblock.";
    QTest::newRow("an extension-link block number")
        << "30930" << false << false
        << "30930: Diese Nummer überschneidet sich mit einem BRQ-Rufnummernblock.";
    // 39 is the beginning of the deregistration number 3999 that the test stores for board 5.
    QTest::newRow("begins a deregistration number")
        << "39" << false << false << "39: Diese Nummer überschneidet sich mit einer Deregistriernummer.";
    // After the access code 800 nine digits remain, three too many. The next row leaves 123456
    // after the code and passes.
    QTest::newRow("twelve with an access code")
        << "800123456789" << true << false
        << "800123456789: Bei der VNR-Konfiguration kann die Lange der Blocknummer neben VNAC nicht langer "
           "als 6 Ziffern sein.";
    QTest::newRow("access code and six digits") << "800123456" << true << true << "";
    // 123456 does not begin with 800, the access code of the only virtual node, so no node can be
    // found for it.
    QTest::newRow("no virtual node")
        << "123456" << true << false
        << "123456: Fuer den angegebenen Teilnehmernummernbereich ist kein virtueller Knoten konfiguriert.";
    // The test passes 08 as the announcement number. 0815 begins with it, which is the overlap of
    // the field check seen from the other side.
    QTest::newRow("the announcement number begins it")
        << "0815" << false << false << "Externes Ansagegerät und Registriernummer gleich/überschneidend!";
}

void TestGlobalSettings::registrationNumber() {
    QFETCH(QString, number);
    QFETCH(bool, virtualNumbering);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    SettingsNode n;
    n.node.Exec("UPDATE KRMB SET DEREG_NR = '3999' WHERE KRMB = 5");
    {
        // The inner block closes this connection before the fixture writes to the table that was
        // just created.
        FolderDatabase db(n.node.NodeDir());
        EnsureVirtualNumberingTable(db, "VirtualNodes");
    }
    n.node.Exec("INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '800', '0', 1)");
    n.node.Exec("UPDATE GLOBAL SET WABE = '0'");
    n.Load();
    // The flag is set by hand after Load, so that each row decides for itself which of the two
    // numbering rules applies to the same database.
    n.loaded.virtualNumbering = virtualNumbering;
    Feedback fb;
    const RegistrationCheck check = CheckRegistrationNumber(n.loaded, number, "08", fb, QString());
    QCOMPARE(check.ok, ok);
    // The last message told is compared. For an accepted number the list is empty, and value(-1)
    // then gives an empty string, which matches the empty message of those rows.
    QCOMPARE(fb.Texts().value(fb.Texts().size() - 1), message);
}

void TestGlobalSettings::registrationRenameGoesWithOk() {
    SettingsNode n;
    n.node.Exec("UPDATE USER SET Status = 0 WHERE Rufnummer = '7999'");
    GlobalSettingsForm f = n.Load();
    ScriptedUserInterface ui;
    // No: the stored number comes back and OK stops with nothing stored.
    f.regNr = "7998";
    // The answer has to be queued before Save, because the question about renaming is asked in the
    // middle of it.
    ui.AnswerButton(BtnNo);
    const QByteArray before = n.Bytes();
    QVERIFY(!n.Save(f).ok);
    // Save takes the form by reference and puts the stored number back into it, which is why the
    // new number has to be entered again for the second half.
    QCOMPARE(f.regNr, QString("7999"));
    QCOMPARE(n.Bytes(), before);
    // Yes: the subscriber is renamed by OK together with the other fields.
    f.regNr = "7998";
    ui.AnswerButton(BtnYes);
    QVERIFY(n.Save(f).ok);
    QCOMPARE(n.Field("BRQ_REGNR"), QString("7998"));
    // Both counts are needed: one subscriber under the new number and none under the old one prove
    // a rename and not an added copy.
    QCOMPARE(n.node.Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '7998'").toInt(), 1);
    QCOMPARE(n.node.Value("SELECT COUNT(*) FROM USER WHERE Rufnummer = '7999'").toInt(), 0);
}

void TestGlobalSettings::languageChangeMessage_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("shown");
    QTest::newRow("another language") << "2" << true << true;
    QTest::newRow("the same language") << "2" << false << false;
    QTest::newRow("a new node's first language") << "" << false << false;
}

// The message that a handset language change acts on every board comes only when a stored language changes.
void TestGlobalSettings::languageChangeMessage() {
    QFETCH(QString, stored);
    QFETCH(bool, change);
    QFETCH(bool, shown);
    SettingsNode n;
    // The column "stored" is not written as such; the node already holds language 2, and just the
    // empty row changes it to NULL.
    if (stored.isEmpty()) n.node.Exec("UPDATE GLOBAL SET HS_LANG = NULL");
    GlobalSettingsForm f = n.Load();
    // The form holds an index one below the stored code, so code 2 is index 1 and the change leads
    // to index 0, code 1.
    if (change) f.handsetLanguage = f.handsetLanguage == 0 ? 1 : 0;
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    QCOMPARE(ui.Texts().join('\n').contains("Spracheinstellung wurde"), shown);
    // For the node without a language the shown default must still reach the database, although no
    // message about a change appears.
    QVERIFY(!n.Field("HS_LANG").isEmpty());
}

void TestGlobalSettings::everyFieldIsStoredInItsForm_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::newRow("HS_LANG") << "HS_LANG"
                             << "1";
    QTest::newRow("DECT_SYS") << "DECT_SYS"
                              << "300000000";
    QTest::newRow("EMC1") << "EMC1"
                          << "17";
    // The blank third code comes back as 2 and not as an empty column.
    QTest::newRow("EMC3 empty") << "EMC3"
                                << "2";
    // Carriers 8 and 9 are unchecked. They are the two lowest bits, so the mask is 1023 - 3 =
    // 1020. Eight carriers remain, which avoids the counts of 7 and 9 that OK refuses.
    QTest::newRow("FP_FREQ") << "FP_FREQ"
                             << "1020";
    QTest::newRow("BS_FREQ_BAND") << "BS_FREQ_BAND"
                                  << "1";
    QTest::newRow("EXT_NR") << "EXT_NR"
                            << "0815";
    QTest::newRow("EXT_TMR") << "EXT_TMR"
                             << "30";
    QTest::newRow("BRQ_REGNR") << "BRQ_REGNR"
                               << "7999";
    QTest::newRow("ACL_APPL") << "ACL_APPL"
                              << "100";
    QTest::newRow("BRQ_CONFIG") << "BRQ_CONFIG"
                                << "1";
    QTest::newRow("QDCL index") << "QDCL"
                                << "1";
    QTest::newRow("ENCRYPT index") << "ENCRYPT"
                                   << "0";
    // For the inverted rows the form's index 1 is stored as 0 and index 0 as 1. The test leaves
    // early roaming as loaded, so its 0 also has to survive the trip through the form.
    QTest::newRow("Early_Roaming inverted") << "Early_Roaming"
                                            << "0";
    QTest::newRow("Post_Mortem inverted") << "Post_Mortem"
                                          << "0";
    QTest::newRow("DPS_DISABLE inverted") << "DPS_DISABLE"
                                          << "0";
    QTest::newRow("No_Inter_HW_LW_ID inverted") << "No_Inter_HW_LW_ID"
                                                << "1";
    QTest::newRow("Mirvane inverted") << "Mirvane"
                                      << "1";
    QTest::newRow("Dev_Ctrl index") << "Dev_Ctrl"
                                    << "0";
    QTest::newRow("Enhanced_Sec ein") << "Enhanced_Sec"
                                      << "1";
    // The value is a byte in which index 0 clears a bit: 254 is binary 11111110, and not-adaptive
    // index 0 takes away the 4, which gives 250.
    QTest::newRow("Eco_Mode adaptive") << "Eco_Mode"
                                       << "250";
    QTest::newRow("Easy_Services") << "Easy_Services"
                                   << "2 1 3 4 5 6 7 8 9 10";
    QTest::newRow("ESC_SIGNAL") << "ESC_SIGNAL"
                                << "1";
    // The last item of the list has index 5 in the form but the code 9 in the database.
    QTest::newRow("MWI_SIGNAL keine") << "MWI_SIGNAL"
                                      << "9";
    // The form's 1, 0, 1 is stored inverted, digit by digit, as "010".
    QTest::newRow("QADPCM") << "QADPCM"
                            << "010";
    QTest::newRow("BS_PORTS") << "BS_PORTS"
                              << "3600";
}

void TestGlobalSettings::everyFieldIsStoredInItsForm() {
    QFETCH(QString, field);
    QFETCH(QString, stored);
    // Every row saves the same full set of changes and looks at one column. A mix-up between two
    // fields thus shows up under the name of the column that got the wrong value.
    SettingsNode n;
    GlobalSettingsForm f = n.Load();
    f.handsetLanguage = 0; // code 1
    // Only the decimal text is changed and the hex text stays as loaded, so the expected DECT_SYS
    // shows that the decimal side is the one stored.
    f.eicDec = "300000000";
    f.emc = {"17", "2", "", "2", "2"};
    f.carrierChecked = {true, true, true, true, true, true, true, true, false, false};
    f.band = 1;
    f.extNr = "0815";
    f.extTmr = "30";
    f.aclAppl = "100";
    f.qdcl = 1;
    f.postMortem = 1;
    f.dps = 1;
    f.noInterHwLwId = 0;
    f.mirvane = 0;
    f.devCtrl = 0;
    f.enhancedSecurity = 0;
    f.ecoOn = 1;
    f.ecoAdaptive = 0;
    f.easyServices = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10};
    f.escSignal = 1;
    f.mwiSignal = 5;
    f.echoSuppressor = 1;
    f.echoArtificial = 0;
    f.echoCanceller = 1;
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    QCOMPARE(n.Field(field), stored);
}

void TestGlobalSettings::refusalsStoreNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("seven carriers") << "carriers7" << 0
                                    << "7 oder 9 Frequenzen dürfen nicht ausgewählt werden!"
                                    << "";
    QTest::newRow("nine carriers") << "carriers9" << 0
                                   << "7 oder 9 Frequenzen dürfen nicht ausgewählt werden!"
                                   << "";
    // With no carrier checked OK asks first. No ends it like a refusal; Yes stores a mask of 0,
    // which savedWithoutAWindowItTellsItsFeedback relies on.
    QTest::newRow("no carrier, No") << "carriers0" << int(BtnNo)
                                    << "Alle Frequenzen sind gesperrt! Dialog schliessen?"
                                    << "";
    QTest::newRow("forwarding time") << "wait" << 0
                                     << "Der Wert für die Rufweiterschaltung muss zwischen 26 und 255 liegen."
                                     << "edtWait";
    QTest::newRow("registration number") << "reg" << 0 << "Ungültige Registriernummer."
                                         << "edtBRQ16Reg";
    QTest::newRow("read-only node") << "readonly" << 0
                                    << "Die Datenbank ist schreibgeschützt: es wird nichts gespeichert."
                                    << "";
}

void TestGlobalSettings::refusalsStoreNothing() {
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    SettingsNode n;
    GlobalSettingsForm f = n.Load();
    // These two changes are acceptable by themselves. They give OK something to store, so that a
    // refusal which came after a first write would be noticed.
    f.emc[0] = "99";
    f.band = 1;
    if (change.startsWith("carriers")) {
        // "carriers" has eight letters, so mid(8) is the number behind it: "carriers7" checks
        // carriers 0 to 6 and "carriers0" checks none.
        const int count = change.mid(8).toInt();
        for (int k = 0; k < 10; ++k)
            f.carrierChecked[k] = k < count;
    }
    if (change == "wait") f.extTmr = "300";
    if (change == "reg") f.regNr = "0";
    if (change == "readonly") n.node.Session().SetReadOnly(true);
    ScriptedUserInterface ui;
    // An answer of 0 marks a row in which no question is expected, so none is queued.
    if (answer) ui.AnswerButton(answer);
    const QByteArray before = n.Bytes();
    const GlobalSaveOutcome outcome = n.Save(f);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.focusField, focus);
    // The refusal must be the first text. The band was changed too, and its restart notice may not
    // come before a change that is then not made.
    QCOMPARE(ui.Texts().value(0), message);
    QCOMPARE(n.Bytes(), before);
    // An absent journal file is required, not merely an empty one, since a command line without
    // the matching rows would make the PBX and the database disagree.
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

void TestGlobalSettings::aFullChangeIsJournalled_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("golden");
    QTest::newRow("German") << 0 << "full_change_de.zdv";
    QTest::newRow("English") << 1 << "full_change_en.zdv";
}

void TestGlobalSettings::aFullChangeIsJournalled() {
    QFETCH(int, language);
    QFETCH(QString, golden);
    SettingsNode n(language);
    GlobalSettingsForm f = n.Load();
    f.band = 1;
    f.eicDec = "300000000";
    f.emc[2] = "255";
    f.encryption = 1;
    f.enhancedSecurity = 1;
    f.extNr = "12345";
    f.extTmr = "30";
    f.aclAppl = "100";
    f.postMortem = 1;
    f.echoArtificial = 1;
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    CompareWithGoldenFile(TestEnvironment::ReadFile(n.Journal()), Golden(golden));
    // Generated boards carry the change for the next delta generation, the new one is left alone.
    QCOMPARE(n.BoardStatus(5), 8);
    QCOMPARE(n.BoardStatus(9), 8);
    QCOMPARE(n.BoardStatus(11), 0);
    QCOMPARE(ui.Texts().size(), 3); // band restart, encryption restart, EIC
    // A second OK finds nothing changed and writes nothing more.
    const QByteArray journal = TestEnvironment::ReadFile(n.Journal());
    n.Load();
    // Loading again makes the values just stored the new basis for comparison. With the old loaded
    // state the same fields would still count as changed.
    GlobalSettingsForm again = n.Load();
    QVERIFY(n.Save(again).ok);
    QCOMPARE(TestEnvironment::ReadFile(n.Journal()), journal);
}

void TestGlobalSettings::theJournalIsTakenByThePbx_data() {
    // The rows are shared with the journal test, so both tests cover the same golden files and a
    // language added there is checked here as well.
    aFullChangeIsJournalled_data();
}

// The next delta generation sends the journal first: every line is one command the PBX carries out.
void TestGlobalSettings::theJournalIsTakenByThePbx() {
    QFETCH(int, language);
    QFETCH(QString, golden);
    TestEnvironment env;
    PbxSimulator pbx;
    pbx.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    PbxSimulator::SessionState session;
    session.language = language == 0 ? "Deutsch" : "English";
    // The golden file is sent, not a journal made in this run. aFullChangeIsJournalled ties that
    // file to what Save writes, so the two tests together cover the way from the form to the PBX.
    const QStringList lines = StubNode::Lines(Golden(golden));
    // An empty or unreadable file would leave the loop below without a single check and let the
    // test pass.
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines) {
        const QString answer = pbx.Process(line, session).text.trimmed();
        // The ending alone is not enough, as a negative answer can end in the same word behind
        // NICHT or NOT. Both are therefore excluded separately.
        QVERIFY2(answer.endsWith(language == 0 ? " DURCHGEFUEHRT;" : " COMPLETED;") &&
                     !answer.contains("NICHT") && !answer.contains("NOT"),
                 qPrintable(line + " -> " + answer));
    }
}

void TestGlobalSettings::storedFormsCountAsUnchanged_data() {
    QTest::addColumn<QString>("stored");
    // The stored 9 is shown as list item 5. If the comparison used the index and not the code, an
    // untouched form would look changed.
    QTest::newRow("MWI 9 is keine") << "MWI_SIGNAL = 9";
    QTest::newRow("blank ESC is the first item") << "ESC_SIGNAL = NULL";
    QTest::newRow("blank forwarding time") << "EXT_TMR = NULL";
}

// What load shows from these stored values is stored the same way: OK finds no change and writes no line.
void TestGlobalSettings::storedFormsCountAsUnchanged() {
    QFETCH(QString, stored);
    SettingsNode n;
    n.node.Exec("UPDATE GLOBAL SET " + stored);
    GlobalSettingsForm f = n.Load();
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    QVERIFY(!QFileInfo::exists(n.Journal()));
    // The status is still the 1 from the fixture: an OK without a change must not ask for a new
    // generation of the board.
    QCOMPARE(n.BoardStatus(5), 1);
}

void TestGlobalSettings::onlyTheForwardingTimeChanged() {
    SettingsNode n;
    GlobalSettingsForm f = n.Load();
    f.extTmr = "40";
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    // The forwarding time is written per board, so there is one line for board 5 and one for board
    // 9, in that order. Board 11 is not generated and gets none.
    QCOMPARE(
        StubNode::Lines(n.Journal()),
        QStringList({"AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=30,FORMAT=HEX,KMDARY=10;",
                     "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=3,EBT=5,POS=30,FORMAT=HEX,KMDARY=10;"}));
    QCOMPARE(n.BoardStatus(5), 8);
    QCOMPARE(n.BoardStatus(11), 0);
    QVERIFY(ui.Texts().isEmpty());
}

void TestGlobalSettings::qdclFirstStoredMarksTheBoards() {
    SettingsNode n;
    // The form shows index 0 for a NULL and for a stored 0 alike. OK still treats the first
    // storing as a change, unlike the blank fields in storedFormsCountAsUnchanged.
    n.node.Exec("UPDATE GLOBAL SET QDCL = NULL");
    GlobalSettingsForm f = n.Load();
    QCOMPARE(f.qdcl, 0);
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    QCOMPARE(n.Field("QDCL"), QString("0"));
    // A QDCL change leaves 32 on the board and not the 8 of a journalled change, and it writes no
    // command line.
    QCOMPARE(n.BoardStatus(5), 32);
    QCOMPARE(n.BoardStatus(11), 0);
    QVERIFY(ui.Texts().value(0).startsWith("QDCL Einstellung wurde geändert!"));
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

void TestGlobalSettings::monoWithSeveralBoardsBecomesMulti() {
    SettingsNode n;
    GlobalSettingsForm f = n.Load();
    // Index 0 is mono and 1 is multi. With three boards mono is impossible, but OK does not fail:
    // it tells the user, corrects the form to 1 and stores the rest.
    f.brqConfig = 0;
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    QCOMPARE(ui.Texts().value(0),
             QString("Mono-Konfiguration nicht möglich, da mehr als eine Baugruppe eingerichtet ist."));
    QCOMPARE(f.brqConfig, 1);
    QCOMPARE(n.Field("BRQ_CONFIG"), QString("1"));
}

void TestGlobalSettings::monoToMultiAsksForTheExtensionBlock() {
    SettingsNode n;
    // One board must remain, since with several the node could not be mono and the step to multi
    // would not arise. Its prefix is blanked so that the extension block has to be asked for.
    n.node.Exec("DELETE FROM KRMB WHERE KRMB <> 11");
    n.node.Exec("UPDATE KRMB SET SPREFIX = NULL");
    n.node.Exec("UPDATE GLOBAL SET BRQ_CONFIG = 0, VLV_COS = NULL");
    GlobalSettingsForm f = n.Load();
    QCOMPARE(f.brqConfig, 0);
    QVERIFY(f.brqConfigEnabled);
    f.brqConfig = 1;
    f.extTmr = "40";
    ScriptedUserInterface ui;
    // Cancelled: OK stops with nothing stored.
    GlobalSaveHooks hooks;
    int asked = 0;
    // Returning false stands for Cancel. The counter proves that OK stopped because of this
    // question and not for some other reason.
    hooks.askExtensionBlock = [&asked](ExtensionBlockEntry&) {
        ++asked;
        return false;
    };
    const QByteArray before = n.Bytes();
    QVERIFY(!n.Save(f, hooks).ok);
    QCOMPARE(asked, 1);
    QCOMPARE(n.Bytes(), before);
    // Entered: the block and the settings are stored, the group shows "Multi BRQ" from now on.
    hooks.askExtensionBlock = [](ExtensionBlockEntry& entry) {
        entry.block = "77";
        entry.huntingCode = "4711";
        entry.cos = entry.lcoss = entry.lcosd = "10";
        entry.wabe = entry.vbz = "1";
        return true;
    };
    QVERIFY(n.Save(f, hooks).ok);
    QCOMPARE(n.Field("BRQ_CONFIG"), QString("1"));
    QCOMPARE(n.Field("EXT_TMR"), QString("40"));
    QCOMPARE(n.node.Value("SELECT SPREFIX FROM KRMB WHERE KRMB = 11").toString(), QString("77"));
    // The change is one-way: once multi is stored, a new Load shows the group disabled.
    QVERIFY(!n.Load().brqConfigEnabled);
}

void TestGlobalSettings::aBoardPositionThatIsNoNumberStopsTheChange() {
    SettingsNode n;
    // LTU is copied into the command text, where this value would add a parameter of its own. It
    // therefore has to be refused as a position.
    n.node.Exec("UPDATE KRMB SET LTU = '2,LTG=9' WHERE KRMB = 9");
    GlobalSettingsForm f = n.Load();
    // The forwarding time is a per-board setting, so changing it makes OK use the position of each
    // generated board, including the bad one.
    f.extTmr = "40";
    ScriptedUserInterface ui;
    const QByteArray before = n.Bytes();
    QVERIFY(!n.Save(f).ok);
    QCOMPARE(ui.Texts().size(), 1);
    QVERIFY(ui.Texts().value(0).contains("LTU"));
    // Board 5 has a good position and still nothing is stored for it, so one bad board stops the
    // change as a whole.
    QCOMPARE(n.Bytes(), before);
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

void TestGlobalSettings::aValueThatDoesNotFitItsFieldStopsTheChange_data() {
    QTest::addColumn<QString>("field"); // "EMC1" stored, or the form's "EXT_NR" / "DECT_SYS"
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString tooBig = "ist zu groß für das Feld";
    const QString noNumber = "Wert ist keine Ziffernfolge";
    // An EMC code has two bytes in the card data, up to 65535. 70000 is hex 11170 and would need a
    // third.
    QTest::newRow("EMC of three bytes") << "EMC1" << "70000" << "EMC1 (\"70000\") " + tooBig;
    QTest::newRow("EMC with a second command") << "EMC1" << "1;DEL" << "EMC1 (\"1;DEL\") " + noNumber;
    // A line break would split the journal line in two. The message shows control characters as
    // \x0d and \x0a so that the refused value stays readable on one line.
    QTest::newRow("EMC with a line break") << "EMC1" << "12\r\nX" << "EMC1 (\"12\\x0d\\x0aX\") " + noNumber;
    QTest::newRow("EMC negative") << "EMC1" << "-3" << "EMC1 (\"-3\") " + noNumber;
    QTest::newRow("announcement number with a parameter")
        << "EXT_NR" << "12,POS=0" << "EXT_NR (\"12,POS=0\") " + noNumber;
    // The EIC is filled up with zeros to ten places before it is checked, which is why the message
    // names 0000000abc and not the abc that was entered.
    QTest::newRow("EIC with letters") << "DECT_SYS" << "abc" << "DECT_SYS (\"0000000abc\") " + noNumber;
}

// A stored or entered value that is no number or does not fit its card-data field is refused by name: no row,
// no line.
void TestGlobalSettings::aValueThatDoesNotFitItsFieldStopsTheChange() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    SettingsNode n;
    // The EMC value is put into the database, since a value already stored can be bad as well. The
    // other two fields are entered in the form after loading.
    if (field == "EMC1") n.node.Exec("UPDATE GLOBAL SET EMC1 = ?", {value});
    GlobalSettingsForm f = n.Load();
    f.emc[2] = "255"; // the EMC codes are written together
    if (field == "EXT_NR") f.extNr = value;
    if (field == "DECT_SYS") f.eicDec = value;
    ScriptedUserInterface ui;
    const QByteArray before = n.Bytes();
    QVERIFY(!n.Save(f).ok);
    QCOMPARE(ui.Texts().size(), 1);
    QCOMPARE(ui.Texts().value(0), "GLOBAL: Der Wert im Feld " + message);
    QCOMPARE(n.Bytes(), before);
    QVERIFY(!QFileInfo::exists(n.Journal()));
}

void TestGlobalSettings::valuesAtTheirWidthAreWritten() {
    SettingsNode n;
    GlobalSettingsForm f = n.Load();
    // These are the largest values the card fields take. OK accepts them although EmcFault stops
    // at 255 and EicValid at 536870911: here the width of the field counts, not the range the
    // dialog allows.
    f.emc[0] = "65535";
    f.extNr = "1234567890123456789012";
    f.eicDec = "4294967295";
    ScriptedUserInterface ui;
    QVERIFY(n.Save(f).ok);
    const QStringList lines = StubNode::Lines(n.Journal());
    // The EIC is sent as decimal digits, one byte for each, so 4294967295 becomes 04-02-09 and so
    // on. The EMC code in the next line is sent as a binary number, so 65535 becomes FF-FF.
    QVERIFY(lines.contains("AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=JA,POS=2,FORMAT=HEX,"
                           "KMDARY=04-02-09-04-09-06-07-02-09-05;"));
    QVERIFY(lines.contains("AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=12,FORMAT=HEX,KMDARY=FF-FF;"));
    QVERIFY(lines.contains("AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=8,FORMAT=HEX,"
                           "KMDARY=01-02-03-04-05-06-07-08-09-00-01-02-03-04-05-06-07-08-09-00-01-02;"));
}

void TestGlobalSettings::ecoBatch_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("adaptive");
    QTest::addColumn<QString>("first");
    // Index 1 means off in both columns. Both bits then stay set and the byte is FE, or 254, the
    // value the fixture stores.
    QTest::newRow("off, German")
        << 0 << 1 << 1
        << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=966,FORMAT=HEX,KMDARY=FE;";
    // Index 0 for the eco mode clears the bit worth 2, so FE becomes FC. In the row after this,
    // index 0 for adaptive clears the bit worth 4 and gives FA.
    QTest::newRow("on, English")
        << 1 << 0 << 1
        << "CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=2,SLOT=31,POS=966,FORMAT=HEX,CMDARY=FC;";
    QTest::newRow("adaptive")
        << 0 << 1 << 0
        << "AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=2,EBT=31,POS=966,FORMAT=HEX,KMDARY=FA;";
}

void TestGlobalSettings::ecoBatch() {
    QFETCH(int, language);
    QFETCH(int, on);
    QFETCH(int, adaptive);
    QFETCH(QString, first);
    // The language is given to the node alone and not to the request, so the expected English
    // command shows that the batch follows AMO_LANG.
    SettingsNode n(language);
    const QByteArray before = n.Bytes();
    // Any call to the user interface would be recorded here. The file name has to come from the
    // chooseFile callback and the result has to go to the feedback.
    ForbiddenUserInterface forbidden;
    const QString file = Program().WorkDir + "EcoModeControl";
    EcoBatchRequest request;
    request.nodeDir = n.node.NodeDir();
    request.ecoMode = EcoModeValue(on, adaptive);
    request.chooseFile = [&file] { return file; };
    Feedback fb;
    QVERIFY(CreateEcoBatch(request, fb));
    QVERIFY(forbidden.Calls().isEmpty());
    const QStringList lines = StubNode::Lines(file + ".amo"); // the suffix a name without one gets
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.value(0), first);
    // The batch changes nothing of the node: no journal, no mark, Eco_Mode stored only by OK.
    QCOMPARE(n.Bytes(), before);
    QVERIFY(!QFileInfo::exists(n.Journal()));
    QCOMPARE(fb.Texts(), QStringList{"Batch file was generated succesfuly to " + file + ".amo"});
}

// OK without a window: nothing reaches the user interface; a question nobody answers takes the box's first
// button, and the notices are in the feedback, in order and in the language the request names.
void TestGlobalSettings::savedWithoutAWindowItTellsItsFeedback() {
    SettingsNode n;
    n.node.Exec("UPDATE GLOBAL SET QDCL = NULL");
    GlobalSettingsForm f = n.Load();
    // No carrier is checked, which brings up the one question of this test. The blank QDCL above
    // adds a notice, so questions and notices can be told apart.
    f.carrierChecked.fill(false);
    ForbiddenUserInterface forbidden;
    GlobalSaveHooks hooks;
    hooks.language = 1;
    Feedback fb;
    // The call is made directly because the Save of SettingsNode would replace both the language
    // and the feedback set up here.
    QVERIFY(SaveGlobalSettings(n.node.Session(), n.loaded, f, hooks, fb).ok);
    QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join('\n')));
    QCOMPARE(fb.Answers().size(), 1);
    QCOMPARE(fb.Answers()[0].question.key, QString("AllCarriersBarred"));
    QCOMPARE(fb.Answers()[0].answer, int(BtnYes));
    // The question is listed under Answers and does not count as a text. The two texts are the
    // restart notice for the carriers and the QDCL notice, in this order.
    QCOMPARE(fb.Texts().size(), 2);
    QVERIFY(fb.Texts()[0].startsWith("Die Anderung des Frequenzbandes erfordert einen Neustart"));
    QVERIFY(fb.Texts()[1].startsWith("QDCL setting was changed!"));
    // The mask 0 proves that the default answer Yes was carried out and not just noted.
    QCOMPARE(n.Field("FP_FREQ"), QString("0"));
    QCOMPARE(n.Field("QDCL"), QString("0"));
}

// The guiless main creates an application object without a window system, so the test also runs on
// a machine without a display. The moc file below is needed because the class with Q_OBJECT is
// declared in a source file.
QTEST_GUILESS_MAIN(TestGlobalSettings)
#include "tst_globalsettings.moc"
