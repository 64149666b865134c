// The card-data format upgrade and its undo: the command lists, and the direct way end to end through the
// link server and the PBX simulator.
#include "core/base/MessageBox.h"
#include "core/db/QMXDatabaseUpgrade.h"
#include "core/link/Linkora.h"
#include "linkserver/LinkServer.h"
#include "simulator/PbxSimulator.h"
#include "support/ForbiddenUserInterface.h"
#include "support/ScriptedUserInterface.h"
#include "support/StubNodeFixture.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <algorithm>

using namespace cordavo;
using namespace cordavo::linkserver;
using namespace cordavo::test;

namespace {

// Each entry is ltu, slot and own node id. World stores the same values in KRMB, so a list built
// from this constant matches what the database-driven code sends: {"2", "31", "1"} ends up as
// ",1,2,31" in the board commands. The order of the entries is also the order of the commands.
const QList<UpgradeBoard> kTwoBoards{{"2", "31", "1"}, {"3", "7", "1"}};

// The name belongs to the step from 4.00 to 5.00, so tests that use BatchFile() and expect a
// written file start from a database at 4.00.
const char* kUpgradeBatch = "QMX_DB_V40_TO_V50.AMO";

// The feedback of the windows: the user's, with the method and target choices in a box whose buttons carry
// their own captions (answered by the caption's number).
Feedback windowFeedback(const BuildProfile& build = BuildProfile::NewerBuild()) {
    // The profile is captured by reference below, so it must outlive the returned Feedback. The
    // former handler is copied into ask before it is replaced; calling fb.OnQuestion inside the
    // new handler would call itself.
    Feedback fb = UserFeedback();
    fb.OnQuestion = [ask = fb.OnQuestion, &build](const Question& q) -> int {
        // No captions means the question is not one of the method or target choices. It then goes
        // to the ordinary box, and a test answers it with a button value such as BtnYes instead of
        // a caption number.
        const QStringList captions = QmxChoiceCaptions(q.key, 0, build);
        if (captions.isEmpty()) return ask(q);
        MessageRequest box;
        box.kind = q.kind;
        box.text = q.text;
        box.customButtons = captions;
        const int pressed = Ui().ShowMessage(box);
        QList<int> buttons;
        // The order of this list ties a caption's number to a button. With Yes, No and Cancel on
        // offer, 2 gives BtnNo and 3 gives BtnCancel; with Ok offered as well, 3 is BtnOk and
        // Cancel moves to 4.
        for (int b : {BtnYes, BtnNo, BtnOk, BtnCancel})
            if (q.buttons & b) buttons << b;
        // Caption numbers count from 1. A number outside the offered buttons, such as 0, counts as
        // Cancel, so it can never index past the list.
        return pressed >= 1 && pressed <= buttons.size() ? buttons[pressed - 1] : int(BtnCancel);
    };
    return fb;
}

// A node database on disk and a PBX behind the link server.
struct World {
    // Members are destroyed in reverse order, so the link goes before the simulator it talks to,
    // and the node database goes last.
    StubNodeFixture node;
    TestClock clock; // the log-on pauses take no real time
    PbxSimulator sim;
    TLinkora link;
    ScriptedUserInterface ui;

    // The version and the command language go into GLOBAL, from where the code under test picks
    // them up. Language 0 gives the German commands and 1 the English ones, the same numbers the
    // command lists take as their second argument.
    World(const QString& version, int language, const QList<UpgradeBoard>& boards = kTwoBoards) {
        node.Exec("UPDATE GLOBAL SET VERQMXDB = ?, AMO_LANG = ?", {version, language});
        // Boards are numbered from 1 in list order and all stand in LTG 1, which is the leading 1
        // in commands such as "AUSS-BSSU:OV,1,2,31;".
        int krmb = 1;
        for (const UpgradeBoard& b : boards)
            node.Exec("INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_OWN_NODE_ID) VALUES (?, 1, ?, ?, ?)",
                      {krmb++, b.ltu.toInt(), b.slot.toInt(), b.ownNodeId});
        // Node 1 is the own node id of the boards in the tests. Its name is what oldLayout later
        // expects in CDSC as the bytes 41-42-43-44.
        node.Exec("INSERT OR REPLACE INTO BRQNode (NodeNr, NodeName) VALUES (1, 'ABCD')");
        sim.AddAccount("admin", "pw-4711");
        // The simulator starts before the host entry is written because that entry takes its port.
        // The user name and password there must match the account added above, or the log-on is
        // refused.
        sim.Start();
        const QString hostFile = node.Env().Root() + "/LinkHosts.ini";
        SaveLinkHost(hostFile, LinkHost{"PBX", "127.0.0.1", sim.Port(), "admin", {}}, "pw-4711");
        // The host file has to be complete before it is registered. The registration is not part
        // of World, so every new World replaces the one before it, and unusableLink replaces it
        // once more.
        RegisterLinkServer({hostFile, QString(CORDAVO_PROGRAM_DIR) + "/Data/LinkDialect.ini"});
        link.SetActive(true);
        link.SetConnectionName("PBX");
    }
    // Read from the database on each call, so a test sees what was really stored and not a value
    // remembered by the code under test.
    QString Version() { return node.Value("SELECT VERQMXDB FROM GLOBAL").toString(); }
    // As the windows fill it: the save dialog chooses the batch file.
    QmxUpgradeRequest Request(bool sendDirectly = true) {
        // The request holds a pointer to the link of this World, so it must not be used after the
        // World is gone. With sendDirectly false, choosing "at once" ends in the Offline message
        // instead of a transfer.
        QmxUpgradeRequest request;
        request.dbPath = node.NodeDir();
        request.sendDirectly = sendDirectly;
        request.link = &link;
        request.batchFolder = node.Env().Root();
        // The chooser asks the current user interface, so a test answers it with AnswerText; a
        // false second argument there stands for a cancelled dialog.
        request.chooseBatchFile = [](const FileRequest& file) { return Ui().ChooseFile(file); };
        return request;
    }
    // True means the database cannot be used, not that the check succeeded: a stored 6.00 gives
    // true, while a failed or declined upgrade gives false because the old version is still
    // usable.
    bool Check(bool sendDirectly = true) {
        Feedback fb = windowFeedback();
        return CheckDatabaseVersion(Request(sendDirectly), fb);
    }
    void Undo() {
        Feedback fb = windowFeedback();
        UndoDatabaseUpgrade(Request(), fb);
    }
    // The commands the PBX received, without the log-off.
    QStringList Sent() const {
        // Dropping the log-off lets the result be compared directly with a command list, and lets
        // "nothing sent" be tested as an empty list.
        QStringList lines = sim.ReceivedLines();
        lines.removeAll("LOGOFF");
        return lines;
    }
    QString BatchFile() { return node.Env().Root() + "/" + kUpgradeBatch; }
};

QString Bytes(const QByteArray& data) {
    QStringList out;
    // The cast to quint8 matters where char is signed: FD would otherwise be a negative number and
    // not print as two digits. The width of 2 keeps leading zeros, so the bytes 5 and 0 become
    // "05-00".
    for (const char b : data)
        out << QString("%1").arg(quint8(b), 2, 16, QChar('0')).toUpper();
    return out.join('-');
}

// The reverse of Bytes(): "05-00" becomes two bytes. Expected and stored data can thus be written
// in the same notation.
QByteArray FromHex(const QString& text) {
    return QByteArray::fromHex(QString(text).remove('-').toLatin1());
}

} // namespace

// Qt Test runs each slot once for every row of the matching _data slot. Tests that need a database
// build a new World per run, so no row sees the version, files or received lines of another.
class TestQmxDatabaseUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows need neither database nor PBX. The arguments are the start or target major version,
    // the language and the boards; the undo list also takes a flag for the batch form. Each list
    // switches the boards off, writes the version bytes, sets the fill lengths and switches the
    // boards on again.
    void commandLists_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("expected");
        const QList<UpgradeBoard> one{{"2", "31", "1"}};
        QTest::newRow("upgrade from 4, German")
            << UpgradeCommandList(4, 0, kTwoBoards)
            << QStringList{"AUSS-BSSU:OV,1,2,31;",
                           "AUSS-BSSU:OV,1,3,7;",
                           "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=05-00;",
                           "AEND-BRQB:CTYP=PPSC,TYP=FUELLNG,FUELLNG=88;",
                           "AEND-BRQB:CTYP=CDAC,TYP=FUELLNG,FUELLNG=985;",
                           "EINS-BSSU:UL,1,2,31;",
                           "EINS-BSSU:UL,1,3,7;"};
        // Starting from 3 changes the same containers as starting from 4. Only a start from 2 adds
        // PPAC, CDSC, CDDC and BSDC.
        QTest::newRow("upgrade from 3, English")
            << UpgradeCommandList(3, 1, one)
            << QStringList{"DEACTIVATE-BSSU:DI,1,2,31;",
                           "CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=05-00;",
                           "CHA-BRQB:CTYPE=PPSC,TYPE=FILLEN,FILLEN=88;",
                           "CHA-BRQB:CTYPE=CDAC,TYPE=FILLEN,FILLEN=985;", "ACT-BSSU:AUL,1,2,31;"};
        QTest::newRow("upgrade from 2, German")
            << UpgradeCommandList(2, 0, one)
            << QStringList{"AUSS-BSSU:OV,1,2,31;",
                           "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=05-00;",
                           "AEND-BRQB:CTYP=PPSC,TYP=FUELLNG,FUELLNG=88;",
                           "AEND-BRQB:CTYP=PPAC,TYP=FUELLNG,FUELLNG=36;",
                           "AEND-BRQB:CTYP=CDSC,TYP=FUELLNG,FUELLNG=136;",
                           "AEND-BRQB:CTYP=CDDC,TYP=FUELLNG,FUELLNG=1148;",
                           "AEND-BRQB:CTYP=CDAC,TYP=FUELLNG,FUELLNG=985;",
                           "AEND-BRQB:CTYP=BSDC,TYP=FUELLNG,FUELLNG=46;",
                           "EINS-BSSU:UL,1,2,31;"};
        // Without boards the switching commands at both ends disappear, and the changes to the
        // card data stay as they are.
        QTest::newRow("upgrade from 2, English, no boards")
            << UpgradeCommandList(2, 1, {})
            << QStringList{"CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=05-00;",
                           "CHA-BRQB:CTYPE=PPSC,TYPE=FILLEN,FILLEN=88;",
                           "CHA-BRQB:CTYPE=PPAC,TYPE=FILLEN,FILLEN=36;",
                           "CHA-BRQB:CTYPE=CDSC,TYPE=FILLEN,FILLEN=136;",
                           "CHA-BRQB:CTYPE=CDDC,TYPE=FILLEN,FILLEN=1148;",
                           "CHA-BRQB:CTYPE=CDAC,TYPE=FILLEN,FILLEN=985;",
                           "CHA-BRQB:CTYPE=BSDC,TYPE=FILLEN,FILLEN=46;"};
        // The version bytes follow the target, 04-00 for V4, and the fill lengths go back: PPSC
        // from 88 to 75 and CDAC from 985 to 966.
        QTest::newRow("undo to V4, German")
            << DowngradeCommandList(4, 0, one, false)
            << QStringList{"AUSS-BSSU:OV,1,2,31;",
                           "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=04-00;",
                           "AEND-BRQB:CTYP=PPSC,TYP=FUELLNG,FUELLNG=75;",
                           "AEND-BRQB:CTYP=CDAC,TYP=FUELLNG,FUELLNG=966;", "EINS-BSSU:UL,1,2,31;"};
        QTest::newRow("undo to V3, English batch")
            << DowngradeCommandList(3, 1, kTwoBoards, true)
            << QStringList{"DEACTIVATE-BSSU:DI,1,2,31;",
                           "DEACTIVATE-BSSU:DI,1,3,7;",
                           "CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=03-00;",
                           "CHA-BRQB:CTYPE=PPSC,TYPE=FILLEN,FILLEN=57;",
                           "ACT-BSSU:AUL,1,2,31;",
                           "ACT-BSSU:AUL,1,3,7;"};
        // Kept apart because the two German V2 rows share these five lines and differ only in
        // where the PPSC line stands.
        const QStringList v2Rest{
            "AEND-BRQB:CTYP=PPAC,TYP=FUELLNG,FUELLNG=30;", "AEND-BRQB:CTYP=CDSC,TYP=FUELLNG,FUELLNG=125;",
            "AEND-BRQB:CTYP=CDDC,TYP=FUELLNG,FUELLNG=1139;", "AEND-BRQB:CTYP=CDAC,TYP=FUELLNG,FUELLNG=959;",
            "AEND-BRQB:CTYP=BSDC,TYP=FUELLNG,FUELLNG=26;"};
        const QString v2Version = "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=02-00;";
        const QString ppsc57 = "AEND-BRQB:CTYP=PPSC,TYP=FUELLNG,FUELLNG=57;";
        QTest::newRow("undo to V2, batch: PPSC first")
            << DowngradeCommandList(2, 0, {}, true) << (QStringList{v2Version, ppsc57} + v2Rest);
        // The same seven commands as in the batch row, with PPSC moved to the end. Because the
        // order depends on the flag, undo() must pass false when it compares sent lines and true
        // when it compares a file.
        QTest::newRow("undo to V2, direct: PPSC last")
            << DowngradeCommandList(2, 0, {}, false)
            << (QStringList{v2Version} + v2Rest + QStringList{ppsc57});
        QTest::newRow("undo to V2, English batch")
            << DowngradeCommandList(2, 1, one, true)
            << QStringList{"DEACTIVATE-BSSU:DI,1,2,31;",
                           "CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=02-00;",
                           "CHA-BRQB:CTYPE=PPSC,TYPE=FILLEN,FILLEN=57;",
                           "CHA-BRQB:CTYPE=PPAC,TYPE=FILLEN,FILLEN=30;",
                           "CHA-BRQB:CTYPE=CDSC,TYPE=FILLEN,FILLEN=125;",
                           "CHA-BRQB:CTYPE=CDDC,TYPE=FILLEN,FILLEN=1139;",
                           "CHA-BRQB:CTYPE=CDAC,TYPE=FILLEN,FILLEN=959;",
                           "CHA-BRQB:CTYPE=BSDC,TYPE=FILLEN,FILLEN=26;",
                           "ACT-BSSU:AUL,1,2,31;"};
    }
    void commandLists() {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, expected);
        // Comparing whole lists checks the order and the number of commands as well as their text.
        QCOMPARE(commands, expected);
    }

    // The direct way writes 5.00 only when the PBX accepted every line; a refusal in the middle keeps the old
    // version, the rest is still sent and the user is told what was refused.
    void directUpgrade_data() {
        QTest::addColumn<QString>("refusedPrefix");
        QTest::addColumn<QString>("version");
        // An empty prefix means that no answer of the simulator is overridden.
        QTest::newRow("every line accepted") << QString() << "5.00";
        QTest::newRow("fill length refused") << "AEND-BRQB:CTYP=PPSC"
                                             << "3.00";
        QTest::newRow("version bytes refused") << "AEND-BRQB:CTYP=GAC"
                                               << "3.00";
    }
    void directUpgrade() {
        QFETCH(QString, refusedPrefix);
        QFETCH(QString, version);
        // The database starts at 3.00 in German, so the expected commands are those of
        // UpgradeCommandList(3, 0, ...), and a refusal must leave 3.00 in place.
        World w("3.00", 0);
        // The override has to be in place before the check runs. It applies to command lines that
        // begin with the prefix, which is why the prefix stops at the container type.
        if (!refusedPrefix.isEmpty()) w.sim.OverrideAnswer(refusedPrefix, "Range");
        w.ui.AnswerButton(BtnYes); // start the upgrade
        w.ui.AnswerButton(1);      // "1": at once
        // False even in the refusal rows: a database left at the old version can still be opened.
        QVERIFY(!w.Check());
        // The full list is expected in every row, which proves that a refused line does not stop
        // the ones after it.
        QCOMPARE(w.Sent(), UpgradeCommandList(3, 0, kTwoBoards));
        QCOMPARE(w.Version(), version);
        QCOMPARE(w.ui.Messages().last().kind,
                 refusedPrefix.isEmpty() ? MessageKind::Information : MessageKind::Error);
        // The closing error must quote the refused command, so the user can tell which line to
        // look at.
        if (!refusedPrefix.isEmpty()) QVERIFY(w.ui.Messages().last().text.contains(refusedPrefix));
        // This holds in the row that refuses the PPSC line too: the override changes the answer,
        // while the simulator has still taken over the fill length.
        QCOMPARE(w.sim.FillLength("PPSC"), 88);
        QVERIFY(!w.link.Active); // the session taken here is given up again
    }

    void batchUpgrade_data() {
        QTest::addColumn<bool>("saveChosen");
        QTest::addColumn<QString>("version");
        QTest::newRow("batch written") << true << "5.00";
        QTest::newRow("save dialog cancelled") << false << "4.00";
    }
    // With a batch the version changes as soon as the file is written, without any answer from the
    // PBX. A cancelled save dialog must therefore leave both the file and the version untouched.
    void batchUpgrade() {
        QFETCH(bool, saveChosen);
        QFETCH(QString, version);
        World w("4.00", 1);
        w.ui.AnswerButton(BtnYes);
        w.ui.AnswerButton(2); // "2": a batch
        // The path is passed in both rows; saveChosen decides whether the dialog returns it or
        // counts as cancelled.
        w.ui.AnswerText(w.BatchFile(), saveChosen);
        QVERIFY(!w.Check());
        QCOMPARE(w.Version(), version);
        QCOMPARE(QFile::exists(w.BatchFile()), saveChosen);
        if (saveChosen) {
            QCOMPARE(StubNodeFixture::Lines(w.BatchFile()), UpgradeCommandList(4, 1, kTwoBoards));
            // The mask keeps only the read bits for group and others, and the result must be
            // empty: the batch may not be readable by other accounts.
            QCOMPARE(QFile::permissions(w.BatchFile()) & (QFile::ReadGroup | QFile::ReadOther),
                     QFile::Permissions());
        }
        QVERIFY(w.Sent().isEmpty());
    }

    // The answers of a row are given in the order of the questions. "unusable" is the expected
    // return value of the check, "after" the version left in the database, and "message" a piece
    // of the last message, or empty when nothing but questions may appear.
    void versionChecks_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("sendDirectly");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("unusable");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty becomes 5.00") << "" << true << QList<int>{} << false << "5.00"
                                            << "";
        QTest::newRow("current") << "5.00" << true << QList<int>{} << false << "5.00"
                                 << "";
        // A newer minor version only brings a message, while the newer major version in the next
        // row also makes the database unusable.
        QTest::newRow("newer minor") << "5.10" << true << QList<int>{} << false << "5.10"
                                     << "Minorversion";
        QTest::newRow("newer major") << "6.00" << true << QList<int>{} << true << "6.00"
                                     << "Majorversion";
        // Cancelling here makes the database unusable, unlike declining the upgrade from 2.00
        // further down, which still returns false.
        QTest::newRow("old layout, cancelled") << "1.05" << true << QList<int>{BtnCancel} << true << "1.05"
                                               << "";
        QTest::newRow("old layout above minor 23") << "1.30" << true << QList<int>{BtnOk} << false << "1.30"
                                                   << "keine Aktualisierung";
        QTest::newRow("offline, at once: nothing sent, version kept")
            << "4.00" << false << QList<int>{BtnYes, 1} << false << "4.00"
            << "Offline";
        QTest::newRow("upgrade declined") << "2.00" << true << QList<int>{BtnNo} << false << "2.00"
                                          << "";
        QTest::newRow("not a version") << "x.00" << true << QList<int>{} << false << "x.00"
                                       << "VERQMXDB";
    }
    void versionChecks() {
        QFETCH(QString, stored);
        QFETCH(bool, sendDirectly);
        QFETCH(QList<int>, answers);
        QFETCH(bool, unusable);
        QFETCH(QString, after);
        QFETCH(QString, message);
        World w(stored, 0);
        // World has stored the text of the row, here an empty one. This replaces it with NULL, so
        // the first row covers a version that was never set.
        if (stored.isEmpty()) w.node.Exec("UPDATE GLOBAL SET VERQMXDB = NULL");
        for (int a : answers)
            w.ui.AnswerButton(a);
        QCOMPARE(w.Check(sendDirectly), unusable);
        QCOMPARE(w.Version(), after);
        // Every prepared answer must have been used, which shows that each expected question was
        // really asked.
        QCOMPARE(w.ui.PendingAnswers(), 0);
        // Each question shows one message, so equal numbers mean that nothing was shown besides
        // the questions. A declined upgrade has one answer and so exactly one message.
        if (message.isEmpty())
            QCOMPARE(w.ui.Messages().size(), answers.size());
        else
            QVERIFY(w.ui.Messages().last().text.contains(message));
        QVERIFY(w.Sent().isEmpty());
    }

    // A node of the old layout: CDAC records get one byte more and move up, the name goes into CDSC, the GAC
    // numbers are written one digit a byte; the cards then hold 2.00.
    void oldLayout() {
        World w("1.05", 0, {{"2", "31", "1"}});
        // Twenty records of 11 bytes fill 638 to 857, right up to the block at 858. Each record is
        // filled with its own index, so a record that is lost or put in the wrong place shows up.
        for (int i = 0; i < 20; ++i)
            w.sim.SetContainerBytes("CDAC", 2, 31, 638 + 11 * i, QByteArray(11, char(i)));
        // 81 bytes with a different last one, so a block that is cut short or shifted by a byte
        // does not compare equal.
        const QByteArray block = FromHex(QString("A5-").repeated(80) + "5A");
        w.sim.SetContainerBytes("CDAC", 2, 31, 858, block);
        // Six digits, nine unused zero bytes and three closing bytes, 18 in all. The conversion
        // must turn only the nine in the middle into FF.
        const QString number = "01-02-03-04-05-06-00-00-00-00-00-00-00-00-00-04-07-01";
        w.sim.SetContainerBytes("GAC", -1, -1, 24, FromHex(number));
        // GAC entries lie 18 bytes apart: 24, 42, 60, 78, 96. FD at 42 does not end the list, as
        // the entry at 78 is still read; FE at 78 does.
        w.sim.SetContainerBytes("GAC", -1, -1, 42, FromHex("FD"));
        w.sim.SetContainerBytes("GAC", -1, -1, 78, FromHex("FE"));
        w.sim.SetContainerBytes("GAC", -1, -1, 96, FromHex(number)); // behind the end mark
        w.ui.AnswerButton(BtnOk);
        QVERIFY(!w.Check());

        // One run stops at 2.00 and does not go on to 5.00.
        QCOMPARE(w.Version(), QString("2.00"));
        QCOMPARE(w.ui.Messages().last().kind, MessageKind::Information);
        const QByteArray cdac = w.sim.Container("CDAC", 2, 31);
        // Each record grows from 11 to 12 bytes by a trailing zero, so record i moves from 638 +
        // 11 * i to 638 + 12 * i; record 1 goes from 649 to 650.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(cdac.mid(638 + 12 * i, 12), QByteArray(11, char(i)) + QByteArray(1, 0));
        // Twenty more bytes in front move the block from 858 to 878. Its 81 bytes then end at 959,
        // the fill length checked below.
        QCOMPARE(cdac.mid(878, 81), block);
        // The name field is 30 bytes long: four letters of the node name and 26 bytes of FF. It
        // begins at 95 and so ends at the CDSC fill length of 125.
        QCOMPARE(Bytes(w.sim.Container("CDSC", 2, 31).mid(95, 30)),
                 "41-42-43-44-" + QString("FF-").repeated(25) + "FF");
        const QByteArray gac = w.sim.Container("GAC", -1, -1);
        QCOMPARE(Bytes(gac.mid(0, 2)), QString("02-00"));
        QCOMPARE(Bytes(gac.mid(24, 18)), "01-02-03-04-05-06-" + QString("FF-").repeated(9) + "04-07-01");
        // The entry behind the end mark keeps its zero bytes, so it was not converted.
        QCOMPARE(Bytes(gac.mid(96, 18)), number);
        QCOMPARE(w.sim.FillLength("CDAC"), 959);
        QCOMPARE(w.sim.FillLength("CDSC"), 125);
        const QStringList sent = w.Sent();
        // The entry with the end mark has to be read to be recognised; the one after it must not
        // be requested at all.
        QVERIFY(sent.contains("REGEN-BRQB:GAC,DATEN,78,18;"));
        QVERIFY(!sent.contains("REGEN-BRQB:GAC,DATEN,96,18;"));
        // The order protects the data, since new records overlap old ones: record 0 written as 12
        // bytes from 638 covers byte 649, the first byte of the old record 1.
        QCOMPARE(sent.first(), QString("REGEN-BRQB:CDAC,DATEN,2,31,638,11;")); // reads before any write
        QCOMPARE(sent.last(), QString("EINS-BSSU:UL,1,2,31;"));
    }

    // A reply that is not the card-data write asked for stops the conversion before any write is sent.
    void oldLayoutRefusesForeignReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        // This reply differs from the request only in the board, 9,9 instead of 2,31; the offset
        // 649 is the right one. The board must therefore be checked, not just the container and
        // the offset.
        QTest::newRow("range of another board") << "RegenOtherBoard"
                                                << "AEND-BRQB:CDAC,DATEN,NEIN,9,9,649";
        QTest::newRow("no card-data write") << "RegenNotWrite"
                                            << "AEND-BRQB:CTYP=CDAC,TYP=FUELLNG";
    }
    void oldLayoutRefusesForeignReply() {
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        World w("1.05", 0, {{"2", "31", "1"}});
        // The end mark stands in the first entry, so there are no GAC numbers to convert in this
        // test.
        w.sim.SetContainerBytes("GAC", -1, -1, 24, FromHex("FE"));
        // 649 is the second CDAC record, 638 + 11. The first read gets a proper reply, so the
        // conversion is stopped while it is already under way.
        w.sim.OverrideAnswer("REGEN-BRQB:CDAC,DATEN,2,31,649,", reply);
        w.ui.AnswerButton(BtnOk);
        QVERIFY(!w.Check());
        QCOMPARE(w.Version(), QString("1.05"));
        QCOMPARE(w.ui.Messages().last().kind, MessageKind::Error);
        QVERIFY(w.ui.Messages().last().text.contains(shown));
        // Only read commands may have gone out, which also means that the board was not switched
        // off.
        for (const QString& line : w.Sent())
            QVERIFY2(line.startsWith("REGEN-BRQB:"), qPrintable(line));
        QVERIFY(!w.link.Active);
    }

    void undo_data() {
        QTest::addColumn<int>("way");    // custom button: 1 direct, 2 batch, 3 cancel
        QTest::addColumn<int>("target"); // custom button: 1 V4, 2 V3, 3 V2, 4 cancel
        QTest::addColumn<bool>("saveChosen");
        QTest::addColumn<QString>("refusedPrefix");
        QTest::addColumn<QString>("version");
        QTest::newRow("direct to V4") << 1 << 1 << false << QString() << "4.00";
        QTest::newRow("direct to V2, one line refused") << 1 << 3 << false << "AEND-BRQB:CTYP=CDDC"
                                                        << "5.00";
        QTest::newRow("batch to V3") << 2 << 2 << true << QString() << "3.00";
        QTest::newRow("batch to V2, save cancelled") << 2 << 3 << false << QString() << "5.00";
        // Target 0 means that the second question never comes, so no answer is prepared for it.
        QTest::newRow("cancel on the method") << 3 << 0 << false << QString() << "5.00";
        QTest::newRow("cancel on the target") << 1 << 4 << false << QString() << "5.00";
    }
    void undo() {
        QFETCH(int, way);
        QFETCH(int, target);
        QFETCH(bool, saveChosen);
        QFETCH(QString, refusedPrefix);
        QFETCH(QString, version);
        World w("5.00", 0);
        if (!refusedPrefix.isEmpty()) w.sim.OverrideAnswer(refusedPrefix, "Range");
        // The name differs from what the program would propose, so the test also shows that the
        // path returned by the dialog is the one used.
        const QString file = w.node.Env().Root() + "/undo.amo";
        w.ui.AnswerButton(way);
        if (target) w.ui.AnswerButton(target);
        // The dialog comes only on the batch way and after a target was chosen. An answer prepared
        // in any other case would stay pending and fail the check below.
        if (way == 2 && target != 4) w.ui.AnswerText(file, saveChosen);
        w.Undo();
        QCOMPARE(w.Version(), version);
        QCOMPARE(w.ui.PendingAnswers(), 0);
        // The captions run from V4 downwards, so button 1 gives 4, 2 gives 3 and 3 gives 2. In the
        // cancel rows the result means nothing and is not used.
        const int major = 5 - target;
        if (way == 1 && target != 4)
            QCOMPARE(w.Sent(), DowngradeCommandList(major, 0, kTwoBoards, false));
        else
            QVERIFY(w.Sent().isEmpty());
        QCOMPARE(QFile::exists(file), saveChosen);
        if (saveChosen)
            QCOMPARE(StubNodeFixture::Lines(file), DowngradeCommandList(major, 0, kTwoBoards, true));
    }

    // The older program offers its two targets, proposes its own file names and writes the same commands;
    // a cancelled save dialog writes nothing and keeps the version.
    void olderProgramUndo_data() {
        // With two targets instead of three, the numbers differ from undo_data: here 1 is V3, 2 is
        // V2 and 3 cancels.
        QTest::addColumn<int>("target"); // custom button: 1 V3, 2 V2, 3 cancel
        QTest::addColumn<bool>("saveChosen");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("version");
        QTest::newRow("batch to V3") << 1 << true << "QMX_DB_V40_TO_V30.AMO"
                                     << "3.00";
        QTest::newRow("batch to V2") << 2 << true << "QMX_DB_V40_TO_V20.AMO"
                                     << "2.00";
        QTest::newRow("batch to V2, save cancelled") << 2 << false << "QMX_DB_V40_TO_V20.AMO"
                                                     << "5.00";
        // The empty name stands for a chooser that was never called.
        QTest::newRow("cancel on the target") << 3 << false << QString() << "5.00";
    }
    void olderProgramUndo() {
        QFETCH(int, target);
        QFETCH(bool, saveChosen);
        QFETCH(QString, version);
        const BuildProfile& older = BuildProfile::OlderBuild();
        QCOMPARE(QmxChoiceCaptions(kDowngradeTargetChoice, 0, older),
                 (QStringList{"QMX DB V3", "QMX DB V2", "Abbrechen"}));
        World w("5.00", 0);
        QmxUpgradeRequest request = w.Request();
        request.build = &older;
        QString proposed, caption, written;
        // The chooser records what the program proposed and then returns a path under that name,
        // or an empty string for a cancelled dialog. It captures local variables by reference, so
        // the request may only be used within this test.
        request.chooseBatchFile = [&](const FileRequest& file) {
            proposed = file.fileName;
            caption = file.caption;
            written = saveChosen ? w.node.Env().Root() + "/" + file.fileName : QString();
            return written;
        };
        w.ui.AnswerButton(2); // "2": a batch
        w.ui.AnswerButton(target);
        // The feedback needs the same profile as the request; otherwise the captions, and with
        // them the button numbers, would belong to the other set of targets.
        Feedback fb = windowFeedback(older);
        UndoDatabaseUpgrade(request, fb);
        // QTEST compares with the column of that name in the current row, so "proposed" needs no
        // QFETCH.
        QTEST(proposed, "proposed");
        if (!proposed.isEmpty()) QCOMPARE(caption, QString("QMX Database Downgrade"));
        QCOMPARE(w.Version(), version);
        QCOMPARE(w.ui.PendingAnswers(), 0);
        QVERIFY(w.Sent().isEmpty());
        // The target question offered two targets and Cancel.
        QCOMPARE(fb.Answers().size(), 2);
        QCOMPARE(fb.Answers()[1].question.buttons, int(BtnYes | BtnNo | BtnCancel));
        // This covers both a cancelled dialog and a cancelled target; in either case no batch may
        // be left in the folder.
        if (!saveChosen) {
            QCOMPARE(QDir(w.node.Env().Root()).entryList({"*.AMO"}), QStringList());
            return;
        }
        const QStringList lines = StubNodeFixture::Lines(written);
        if (target == 1) {
            QCOMPARE(lines, DowngradeCommandList(3, 0, kTwoBoards, true));
            return;
        }
        // The V2 list is written out in full, so this row does not depend on DowngradeCommandList
        // being right. PPSC comes directly after the version bytes, as in the batch form.
        QCOMPARE(lines,
                 (QStringList{"AUSS-BSSU:OV,1,2,31;", "AUSS-BSSU:OV,1,3,7;",
                              "AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=02-00;",
                              "AEND-BRQB:CTYP=PPSC,TYP=FUELLNG,FUELLNG=57;",
                              "AEND-BRQB:CTYP=PPAC,TYP=FUELLNG,FUELLNG=30;",
                              "AEND-BRQB:CTYP=CDSC,TYP=FUELLNG,FUELLNG=125;",
                              "AEND-BRQB:CTYP=CDDC,TYP=FUELLNG,FUELLNG=1139;",
                              "AEND-BRQB:CTYP=CDAC,TYP=FUELLNG,FUELLNG=959;",
                              "AEND-BRQB:CTYP=BSDC,TYP=FUELLNG,FUELLNG=26;", "EINS-BSSU:UL,1,2,31;",
                              "EINS-BSSU:UL,1,3,7;"}));
    }

    // The older program asks whether the boards go back on after the upgrade; No leaves them off, in the
    // batch and when sent at once, and the closing message says so.
    void olderProgramAsksForTheRestart_data() {
        QTest::addColumn<int>("way"); // custom button: 1 at once, 2 batch
        QTest::addColumn<bool>("restart");
        QTest::newRow("batch, restart") << 2 << true;
        QTest::newRow("batch, boards stay off") << 2 << false;
        QTest::newRow("at once, boards stay off") << 1 << false;
    }
    void olderProgramAsksForTheRestart() {
        QFETCH(int, way);
        QFETCH(bool, restart);
        World w("4.00", 0);
        QmxUpgradeRequest request = w.Request();
        request.build = &BuildProfile::OlderBuild();
        // The answers follow the order of the questions: start, restart, way. The first two are
        // ordinary boxes and take button values, the third has its own captions and takes a
        // number.
        w.ui.AnswerButton(BtnYes);                   // start the upgrade
        w.ui.AnswerButton(restart ? BtnYes : BtnNo); // switch the boards on again at the end?
        w.ui.AnswerButton(way);
        if (way == 2) w.ui.AnswerText(w.BatchFile());
        Feedback fb = windowFeedback(BuildProfile::OlderBuild());
        QVERIFY(!CheckDatabaseVersion(request, fb));
        QCOMPARE(w.ui.PendingAnswers(), 0);
        QCOMPARE(w.Version(), QString("5.00"));
        // The question is looked up by its text because other messages surround it. Finding it
        // shows that it was really put to the user and did not just take a default.
        const auto asked = std::find_if(w.ui.Messages().begin(), w.ui.Messages().end(), [](const auto& m) {
            return m.text == QLatin1String(kBoardRestartQuestion);
        });
        QVERIFY(asked != w.ui.Messages().end());
        QCOMPARE(asked->kind, MessageKind::Information);
        const QStringList commands = way == 2 ? StubNodeFixture::Lines(w.BatchFile()) : w.Sent();
        // The restart choice is the fourth argument of the command list. The two counts below
        // check it independently: both boards always go off, and they come back on only after Yes.
        QCOMPARE(commands, UpgradeCommandList(4, 0, kTwoBoards, restart));
        QCOMPARE(commands.filter("EINS-BSSU").size(), restart ? 2 : 0);
        QCOMPARE(commands.filter("AUSS-BSSU").size(), 2);
        // The note must appear exactly when the boards stay off, so it is also an error to show it
        // after a restart.
        QCOMPARE(w.ui.Texts().join("\n").contains(BoardsLeftOffNote()), !restart);
    }

    // The link server is not there: nothing is sent and the version stays.
    void unusableLink() {
        World w("4.00", 0);
        // This replaces the registration made by World with a host file that does not exist. The
        // simulator is stopped and the link switched off as well, so no earlier connection can
        // carry the commands.
        RegisterLinkServer({w.node.Env().Root() + "/none.ini", QString()});
        w.sim.Stop();
        w.link.SetActive(false);
        w.ui.AnswerButton(BtnYes);
        w.ui.AnswerButton(1);
        QVERIFY(!w.Check());
        QCOMPARE(w.Version(), QString("4.00"));
        QCOMPARE(w.ui.Messages().last().kind, MessageKind::Error);
    }

    // Without a window the check asks and tells only its feedback: unanswered questions take their
    // default, a batch file comes from the request's chooser, the outcome is in the notices.
    void checkReportsThroughItsFeedback_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("answers"); // in order; the rest take their default
        QTest::addColumn<bool>("chooser");
        QTest::addColumn<bool>("unusable");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("told"); // in the last notice; empty: none
        // Both questions of the upgrade in the order they are asked. The rows from 4.00 share
        // them, since even the unattended run gets as far as the choice of the way.
        const QStringList upgrade{"QmxUpgradeStart", kUpgradeWayChoice};
        // The default of the start question leads on to the choice of the way, and the default
        // there ends the upgrade without a change.
        QTest::newRow("nobody there: the upgrade waits")
            << "4.00" << QList<int>{} << true << false << "4.00" << upgrade << "";
        // The feedback is answered with button values here, not caption numbers: BtnNo is the
        // second button of the way choice and means the batch.
        QTest::newRow("batch through the request's chooser")
            << "4.00" << QList<int>{BtnYes, BtnNo} << true << false << "5.00" << upgrade << "";
        QTest::newRow("batch without a chooser: nothing written")
            << "4.00" << QList<int>{BtnYes, BtnNo} << false << false << "4.00" << upgrade << "";
        QTest::newRow("newer major") << "6.00" << QList<int>{} << true << true << "6.00" << QStringList{}
                                     << "Majorversion des Cordavo ist kleiner";
        QTest::newRow("newer minor") << "5.10" << QList<int>{} << true << false << "5.10" << QStringList{}
                                     << "Minorversion des Cordavo ist kleiner";
        QTest::newRow("old layout above minor 23")
            << "1.30" << QList<int>{} << true << false << "1.30" << QStringList{"QmxMajorUpgrade"}
            << "keine Aktualisierung";
        QTest::newRow("not a version")
            << "x.00" << QList<int>{} << true << false << "x.00" << QStringList{} << "VERQMXDB: 'x'";
    }
    void checkReportsThroughItsFeedback() {
        QFETCH(QString, stored);
        QFETCH(QList<int>, answers);
        QFETCH(bool, chooser);
        QFETCH(bool, unusable);
        QFETCH(QString, after);
        QFETCH(QStringList, asked);
        QFETCH(QString, told);
        World w(stored, 0);
        // Collects every call that still reaches a window; the list must stay empty, as everything
        // has to go through the feedback.
        ForbiddenUserInterface forbidden;
        QmxUpgradeRequest request = w.Request();
        // World::Request() sets a chooser that opens the user interface. It is removed first, so
        // the rows without a chooser really have none.
        request.chooseBatchFile = {};
        if (chooser) request.chooseBatchFile = [&w](const FileRequest&) { return w.BatchFile(); };
        Feedback fb;
        // Prepared answers are taken from the front until none are left; after that each question
        // gets its own default, as if nobody were there.
        fb.OnQuestion = [&answers](const Question& q) {
            return answers.isEmpty() ? q.defaultAnswer : answers.takeFirst();
        };

        QCOMPARE(CheckDatabaseVersion(request, fb), unusable);
        QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join("\n")));
        QCOMPARE(w.Version(), after);
        QStringList keys;
        for (const Feedback::Answered& a : fb.Answers())
            keys << a.question.key;
        // Comparing the keys in order also catches a question too many or one that comes too
        // early.
        QCOMPARE(keys, asked);
        if (told.isEmpty())
            QVERIFY2(fb.Notices().isEmpty(), qPrintable(fb.Texts().join("\n")));
        else
            QVERIFY2(fb.Notices().last().text.contains(told), qPrintable(fb.Texts().join("\n")));
        // None of the rows starts at 5.00, so that version can only come from a written batch, and
        // the file must exist in exactly that case.
        QCOMPARE(QFile::exists(w.BatchFile()), after == "5.00");
        QVERIFY(w.Sent().isEmpty());
    }

    // The undo without a window: nobody there cancels it; answered, it sends and tells the outcome.
    void undoReportsThroughItsFeedback() {
        World w("5.00", 0);
        ForbiddenUserInterface forbidden;
        // No OnQuestion is set, so the question falls back to its default. That is Cancel, and the
        // undo ends after this one question.
        Feedback unattended;
        UndoDatabaseUpgrade(w.Request(), unattended);
        QCOMPARE(w.Version(), QString("5.00"));
        QCOMPARE(unattended.Answers().size(), 1);
        QCOMPARE(unattended.Answers()[0].answer, int(BtnCancel));

        Feedback fb;
        QList<int> answers{BtnYes, BtnYes}; // at once, to V4
        // There is no fallback to a default here: exactly two questions are expected, and a third
        // would find the list empty.
        fb.OnQuestion = [&answers](const Question&) { return answers.takeFirst(); };
        UndoDatabaseUpgrade(w.Request(), fb);
        QVERIFY2(forbidden.Calls().isEmpty(), qPrintable(forbidden.Calls().join("\n")));
        QCOMPARE(w.Version(), QString("4.00"));
        // The direct order of the commands is expected, hence false for the batch flag. The
        // cancelled run above must have sent nothing, or its lines would show up here too.
        QCOMPARE(w.Sent(), DowngradeCommandList(4, 0, kTwoBoards, false));
        QCOMPARE(fb.Notices().size(), 1);
        QCOMPARE(fb.Notices()[0].kind, MessageKind::Information);
        QVERIFY(fb.Notices()[0].text.contains("VERQMXDB = 4.00"));
    }
};

// Creates a QCoreApplication without a GUI, so the tests run without a display; message boxes and
// file dialogs are answered by the scripted user interface.
QTEST_GUILESS_MAIN(TestQmxDatabaseUpgrade)
#include "tst_qmxdatabaseupgrade.moc"
