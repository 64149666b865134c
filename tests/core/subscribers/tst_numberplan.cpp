// The dial-plan checks of subscriber numbers over a whole node, with and without virtual numbering, and the
// conflict texts in both languages.
#include "core/boards/VirtualNodes.h"
#include "core/subscribers/SubscriberNumberPlan.h"
#include "platform/store/FolderDatabase.h"
#include "support/StubNodeFixture.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>

using namespace cordavo;
using namespace cordavo::test;

namespace {

// "n|o|kind", or "" for none.
QString Describe(const std::optional<NumberConflict>& c) {
    // The two texts are filled in together and the number afterwards, which takes the marker left
    // over. A conflict of 66 with 666 of kind 12 reads 66|666|12.
    return c ? QString("%1|%2|%3").arg(c->number, c->other).arg(c->kind) : QString();
}

} // namespace

// Every test starts with empty USER and KRMB tables. VirtualNode() puts in the numbers that can be
// hit, Subscriber() the numbers that may hit them, and the checks return the first conflict, which
// Describe() turns into a short text for the tables. Hand-picked rows pin each kind of conflict;
// the last test compares the whole-node check with a plain walk written out here, over random
// numbers.
class TestNumberPlan : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void conflictTexts_data();
    void conflictTexts();
    void wholeNodeVirtual_data();
    void wholeNodeVirtual();
    void wholeNodeVirtualStopsAtTheFirst();
    void singleNumberVirtual_data();
    void singleNumberVirtual();
    void huntingCodeVirtual_data();
    void huntingCodeVirtual();
    void wholeNodeChoosesItsFamily_data();
    void wholeNodeChoosesItsFamily();
    void emptyTablesPass();
    void wholeNodeVirtualAgreesWithABoardByBoardWalk();

private:
    // Virtual nodes 81 and 82; the node's groups 3 (own numbers) and 5 (extension links); one board with
    // blocks 8150/8155, deregistration number 81199 in group 4 and hunting code 81300.
    void VirtualNode();
    // The defaults describe an ordinary subscriber that the checks must look at: on board 1, a
    // master, and not on one of the ports used in the rows for deregistration.
    void Subscriber(const QString& number, const QString& wabe, int krmb = 1, int port = 100, int master = 1,
                    const QString& name = QString()) {
        node_->Exec(
            "INSERT INTO USER (Rufnummer, KRMB, Port, Master, WABE, Name, Status) VALUES (?, ?, ?, ?, "
            "?, ?, 1)",
            {number, krmb, port, master, wabe, name});
    }
    std::unique_ptr<StubNodeFixture> node_;
};

void TestNumberPlan::init() {
    node_ = std::make_unique<StubNodeFixture>();
    // The fixture's own subscribers and boards would clash with the test numbers or shift which
    // conflict is found first.
    node_->Exec("DELETE FROM USER");
    node_->Exec("DELETE FROM KRMB");
}

void TestNumberPlan::cleanup() {
    node_.reset();
}

void TestNumberPlan::VirtualNode() {
    {
        // The block closes this database before node_ writes to the new table.
        FolderDatabase db(node_->NodeDir());
        EnsureVirtualNumberingTable(db, "VirtualNodes");
    }
    // Two access codes, so that numbers with equal digits behind different codes can be told
    // apart.
    node_->Exec("INSERT INTO VirtualNodes VALUES ('A', '81', '3', 1), ('B', '82', '3', 0)");
    // Behind the access code 81 these leave 7999 for the registration number and 666 for the
    // announcement number, the parts that appear in the expected conflicts.
    node_->Exec("UPDATE GLOBAL SET BRQ_REGNR = '817999', EXT_NR = '81666', WABE = '3', VLV_WABE = '5', "
                "BRQ_CONFIG = 1");
    // Behind 81 the board leaves 50 and 55 for its blocks, 199 for deregistration and 300 for the
    // hunting code. WABE_VV is 4, a group the node does not use: the check of a single number goes
    // by it, the whole-node check by the node's own group 3.
    node_->Exec("INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, DEREG_NR, WABE_VV, SAKENNZ) VALUES (1, '8150', "
                "'8155', '81199', '4', '81300')");
}

void TestNumberPlan::conflictTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    // Kinds 0, 6, 7 and 8 are equal numbers, 10 to 14 are overlaps. The text for kind 0 does not
    // name the other number, so O is missing from it.
    QTest::newRow("0") << 0 << "Teilnehmerrufnummer N und Dereg.-Nummer gleich/ineinander enthalten!"
                       << "Station Number N and Dereg.-Number identical!";
    QTest::newRow("6") << 6 << "Teilnehmer N und Sa Kennzahl O gleich!"
                       << "Station Number N and Hunting group access code O are identical!";
    QTest::newRow("7") << 7 << "Ext. Ansagegerät O und Teilnehmer N gleich/ineinander enthalten!"
                       << "Ext. Ann. O and Station Number N identical!";
    QTest::newRow("8") << 8 << "Reg.Tln O und Teilnehmer N gleich/ineinander enthalten!"
                       << "Reg.Number O and Station Number N identical!";
    QTest::newRow("10") << 10 << "Überschneidung Teilnehmerrufnummer N und Dereg.Nummer O vorhanden!"
                        << "Station Number N and Dereg.Number O are overlapping!";
    QTest::newRow("11") << 11 << "Überschneidung Teilnehmerrufnummer N und Reg.Nummer O vorhanden!"
                        << "Station Number N and Reg.Number O are overlapping!";
    QTest::newRow("12") << 12 << "Überschneidung Teilnehmerrufnummer N und Ext. Ansagegerät O vorhanden!"
                        << "Station Number N and Ext. Ann. O are overlapping!";
    QTest::newRow("13") << 13 << "Überschneidung Teilnehmerrufnummer N und Rufnummernblock O vorhanden!"
                        << "Station Number N and Administration Numbers O are overlapping!";
    QTest::newRow("14") << 14 << "Überschneidung Teilnehmerrufnummer N und Verlängerungsblock O vorhanden!"
                        << "Station Number N and Extension Numbers O are overlapping!";
}

void TestNumberPlan::conflictTexts() {
    QFETCH(int, kind);
    QFETCH(QString, german);
    QFETCH(QString, english);
    // Language 0 is German and 1 is English, as in AMO_LANG.
    QCOMPARE(NumberConflictMessage({"N", "O", kind}, 0), german);
    QCOMPARE(NumberConflictMessage({"N", "O", kind}, 1), english);
}

void TestNumberPlan::wholeNodeVirtual_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("wabe");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("master");
    QTest::addColumn<int>("krmb");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // "n|o|kind", empty: none
    // Group 9 belongs neither to the node nor to the board. Equal numbers are a conflict whatever
    // the group, and they are reported in full, with the access code.
    QTest::newRow("the deregistration number") << "81199"
                                               << "9" << 100 << 1 << 1 << ""
                                               << "81199|81199|0";
    QTest::newRow("the external announcement number") << "81666"
                                                      << "9" << 100 << 1 << 1 << ""
                                                      << "81666|81666|7";
    QTest::newRow("the hunting code") << "81300"
                                      << "9" << 100 << 1 << 1 << ""
                                      << "81300|81300|6";
    QTest::newRow("the registration number") << "817999"
                                             << "9" << 100 << 1 << 1 << ""
                                             << "817999|817999|8";
    // Without the code 81 the numbers are 1995 and 199, and the first begins with the second.
    // Overlaps are reported without the access code.
    QTest::newRow("begins with the dereg number, node group") << "811995"
                                                              << "3" << 100 << 1 << 1 << ""
                                                              << "1995|199|10";
    // The same number in the group of the board passes here, while singleNumberVirtual finds it in
    // that group.
    QTest::newRow("the dereg number's board group is not used here") << "811995"
                                                                     << "4" << 100 << 1 << 1 << ""
                                                                     << "";
    // An overlap counts in both directions: here the longer number is the stored one, 7999, and
    // the subscriber's 79 is its beginning.
    QTest::newRow("the registration number begins with it") << "8179"
                                                            << "3" << 100 << 1 << 1 << ""
                                                            << "79|7999|11";
    QTest::newRow("the announcement number begins with it") << "8166"
                                                            << "3" << 100 << 1 << 1 << ""
                                                            << "66|666|12";
    QTest::newRow("in the board's block, link group") << "81501"
                                                      << "5" << 100 << 1 << 1 << ""
                                                      << "501|50|13";
    QTest::newRow("in the link block, link group") << "81551"
                                                   << "5" << 100 << 1 << 1 << ""
                                                   << "551|55|14";
    // The blocks are compared only in the link group 5. In group 3 the rest 501 meets 199, 7999
    // and 666 and overlaps none of them.
    QTest::newRow("in the block but another group") << "81501"
                                                    << "3" << 100 << 1 << 1 << ""
                                                    << "";
    // The rest 501 begins with 50 as above, but the code 82 differs from the block's 81, and only
    // numbers behind the same code are compared.
    QTest::newRow("another access code") << "82501"
                                         << "5" << 100 << 1 << 1 << ""
                                         << "";
    // The same number as in the first row, which does conflict; what exempts it is being a slave
    // on port 88.
    QTest::newRow("a deregistration slave is left out") << "81199"
                                                        << "9" << 88 << 0 << 1 << ""
                                                        << "";
    QTest::newRow("a row without board is left out") << "81199"
                                                     << "9" << 100 << 1 << 0 << ""
                                                     << "";
    // The deregistration number has to be stored as a subscriber of its own, and that one must not
    // clash with the board it belongs to.
    QTest::newRow("the deregistration subscriber by name") << "81199"
                                                           << "9" << 152 << 1 << 1 << "DEREGISTRATION NUMBER"
                                                           << "";
    // The name counts although further text follows it.
    QTest::newRow("a German deregistration name") << "81199"
                                                  << "9" << 152 << 1 << 1 << "DEREGISTRIERTEILNEHMER 1"
                                                  << "";
}

void TestNumberPlan::wholeNodeVirtual() {
    QFETCH(QString, number);
    QFETCH(QString, wabe);
    QFETCH(int, port);
    QFETCH(int, master);
    QFETCH(int, krmb);
    QFETCH(QString, name);
    QFETCH(QString, found);
    VirtualNode();
    // Its rest 400 overlaps nothing, so the check has to get past a good number as well, at least
    // where the tested number sorts behind it.
    Subscriber("81400", "3"); // clean
    Subscriber(number, wabe, krmb, port, master, name);
    QCOMPARE(Describe(CheckAllNumbersVirtual(node_->NodeDir())), found);
}

void TestNumberPlan::wholeNodeVirtualStopsAtTheFirst() {
    VirtualNode();
    Subscriber("81400", "3");
    // Numbers are taken in text order, so this one comes second and 8179 third. Both conflict, but
    // only this one may be reported.
    Subscriber("8166", "3");
    Subscriber("8179", "3");
    QList<QPair<int, int>> steps;
    const std::optional<NumberConflict> conflict =
        CheckAllNumbersVirtual(node_->NodeDir(), [&steps](int done, int total) {
            steps.append({done, total});
        });
    QCOMPARE(Describe(conflict), QString("66|666|12"));
    // The gauge stays where the check stopped.
    QCOMPARE(steps, (QList<QPair<int, int>>{{0, 3}, {1, 3}}));
}

void TestNumberPlan::singleNumberVirtual_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("wabe");
    QTest::addColumn<QString>("found");
    // A single number is checked against the deregistration number in the board's group 4, the
    // reverse of the whole-node check; the next row shows that group 3 finds nothing.
    QTest::newRow("the dereg number in the board's group") << "811995"
                                                           << "4"
                                                           << "1995|199|10";
    QTest::newRow("the dereg number in the node's group") << "811995"
                                                          << "3"
                                                          << "";
    QTest::newRow("the registration number") << "8179"
                                             << "3"
                                             << "79|7999|11";
    // The rest is the single digit 6, with which 666 begins.
    QTest::newRow("the announcement number") << "816"
                                             << "3"
                                             << "6|666|12";
    QTest::newRow("the board's block") << "8150"
                                       << "5"
                                       << "50|50|13";
    // The rest 5 begins both blocks, 50 and 55. The board's own block is tried first, so kind 13
    // is reported and not 14.
    QTest::newRow("the link block") << "815"
                                    << "5"
                                    << "5|50|13";
    // 559 begins with 55 but not with 50, so only the link block is left to report.
    QTest::newRow("the link block alone") << "81559"
                                          << "5"
                                          << "559|55|14";
    QTest::newRow("same digits, other access code") << "8250"
                                                    << "5"
                                                    << "";
    // A number without an access code is compared only with others that have none, and here every
    // stored number has one.
    QTest::newRow("no access code at all") << "50"
                                           << "5"
                                           << "";
}

void TestNumberPlan::singleNumberVirtual() {
    QFETCH(QString, number);
    QFETCH(QString, wabe);
    QFETCH(QString, found);
    VirtualNode();
    // The number and its group are passed in; it need not be stored, and the subscriber table is
    // empty here.
    QCOMPARE(Describe(CheckNumberVirtual(node_->NodeDir(), number, wabe)), found);
}

void TestNumberPlan::huntingCodeVirtual_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("found");
    // Only the typed number loses its access code: 8181300 becomes 81300 and is compared with the
    // whole stored code, which keeps its own leading 81.
    QTest::newRow("the code with an access code") << "8181300"
                                                  << "8181300|81300|6";
    // The number after the hunting code is taken as well. The other side is then written as
    // 81300+1, not as 81301.
    QTest::newRow("the code plus one") << "8181301"
                                       << "8181301|81300+1|6";
    // Its leading 81 is removed like any access code, and the remaining 300 is not the stored
    // 81300.
    QTest::newRow("the code as typed is its own access code") << "81300"
                                                              << "";
    // 81302 is two above the code, and only the code and its successor are taken.
    QTest::newRow("beyond") << "8181302"
                            << "";
}

void TestNumberPlan::huntingCodeVirtual() {
    QFETCH(QString, number);
    QFETCH(QString, found);
    VirtualNode();
    QCOMPARE(Describe(CheckHuntingCode(node_->NodeDir(), number, true)), found);
}

void TestNumberPlan::wholeNodeChoosesItsFamily_data() {
    QTest::addColumn<bool>("virtualNumbering");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("found");
    // 8150 lies in the board's block in both families; only the plain check lists every finding.
    QTest::newRow("plain")
        << false
        << QStringList{"Rufnummer 8150 überschneidet sich mit BRQ 1 : BRQ-RufNr-Block 8150, "
                       "VLV-RufNr-Block 8155, Dereg.-Nr 81199",
                       "Rufnummer 81501 überschneidet sich mit BRQ 1 : BRQ-RufNr-Block "
                       "8150, VLV-RufNr-Block 8155, Dereg.-Nr 81199"}
        << "";
    // Here the check ends at 8150, whose rest equals the block 50, so 81501 is never reported and
    // the lines stay empty.
    QTest::newRow("virtual") << true << QStringList() << "50|50|13";
}

void TestNumberPlan::wholeNodeChoosesItsFamily() {
    QFETCH(bool, virtualNumbering);
    QFETCH(QStringList, lines);
    QFETCH(QString, found);
    VirtualNode();
    Subscriber("8150", "5");
    Subscriber("81501", "5");
    const NumberCheckFindings findings = CheckAllNumbers(node_->NodeDir(), virtualNumbering);
    QCOMPARE(findings.lines, lines);
    QCOMPARE(Describe(findings.conflict), found);
    // Ok() has to look at both results, since each family fills only one of them.
    QVERIFY(!findings.Ok());
}

void TestNumberPlan::emptyTablesPass() {
    VirtualNode();
    QVERIFY(CheckAllNumbers(node_->NodeDir(), true).Ok()); // no subscribers
    node_->Exec("DELETE FROM KRMB");
    // This is the deregistration number of the board just deleted, so the subscriber would
    // conflict if any board were left.
    Subscriber("81199", "3");
    QVERIFY(CheckAllNumbers(node_->NodeDir(), true).Ok()); // no boards
    QVERIFY(CheckAllNumbers(node_->NodeDir(), false).Ok());
}

namespace {

// The whole-node check under virtual numbering as the rule reads, board by board for every subscriber: the
// first conflict ("n|o|kind") and the subscriber's number.
QPair<QString, QString> BoardByBoardWalk(StubNode& node) {
    FolderDatabase db(node.NodeDir());
    QStringList codes;
    // QueryValue gives back a single value, so the column is joined into one text and split again.
    // The inner ORDER BY fixes the sequence, on which codeOf depends.
    for (const QString& c :
         db.QueryValue("SELECT group_concat(VNAC, ',') FROM (SELECT VNAC FROM VirtualNodes "
                       "ORDER BY VNID)")
             .toString()
             .split(',', Qt::SkipEmptyParts))
        codes << c;
    // The first code that fits wins. With 81 and 82 ahead of 8, the number 813 gets 81 and 831
    // gets 8; with 8 in front, it would take both. Without a fitting code the result is empty.
    auto codeOf = [&codes](const QString& n) {
        for (const QString& c : codes)
            if (n.startsWith(c)) return c;
        return QString();
    };
    // Empty parts are ruled out first, because every text begins with the empty one. The number 81
    // is such a case: its access code leaves nothing.
    auto overlap = [](const QString& a, const QString& b) {
        return !a.isEmpty() && !b.isEmpty() && (a.startsWith(b) || b.startsWith(a));
    };
    const QString reg = node.Value("SELECT COALESCE(BRQ_REGNR, '') FROM GLOBAL").toString();
    const QString ext = node.Value("SELECT COALESCE(EXT_NR, '') FROM GLOBAL").toString();
    const QString wabe = node.Value("SELECT COALESCE(WABE, '') FROM GLOBAL").toString();
    const QString vlvWabe = node.Value("SELECT COALESCE(VLV_WABE, '') FROM GLOBAL").toString();
    struct B {
        QString prefix, sprefix, dereg, sak;
    };
    QList<B> boards;
    // The boards are read one by one by their offset, in ascending board number, since the first
    // board that conflicts decides the result.
    const int boardCount = node.Value("SELECT COUNT(*) FROM KRMB").toInt();
    for (int i = 0; i < boardCount; ++i) {
        // NULL becomes empty text, as joining with NULL would make the whole row NULL. Splitting
        // keeps empty parts, so there are four fields even for a board without numbers.
        const QStringList f =
            node.Value("SELECT COALESCE(PREFIX, '') || '|' || COALESCE(SPREFIX, '') || '|' || "
                       "COALESCE(DEREG_NR, '') || '|' || COALESCE(SAKENNZ, '') FROM KRMB "
                       "ORDER BY KRMB LIMIT 1 OFFSET ?",
                       {i})
                .toString()
                .split('|');
        boards.append({f[0], f[1], f[2], f[3]});
    }
    // Sorted by number as text, the order in which the first conflict is expected. Slaves, rows
    // without board and deregistration names are not filtered out here, because the test makes
    // none.
    const QStringList rows =
        node.Value(
                "SELECT group_concat(Rufnummer || '|' || COALESCE(WABE, ''), ',') FROM (SELECT * FROM USER "
                "ORDER BY Rufnummer)")
            .toString()
            .split(',', Qt::SkipEmptyParts);
    for (const QString& row : rows) {
        const QString n = row.section('|', 0, 0);
        const QString w = row.section('|', 1, 1);
        const QString c = codeOf(n);
        // All kinds are tried on one board before the next is looked at, so an overlap on the
        // first board comes before an equal number on the second.
        for (const B& b : boards) {
            // Equality is tested on the whole number, without regard to group or access code. The
            // sequence 0, 7, 6, 8 decides which kind is named when several stored numbers are the
            // same.
            if (!b.dereg.isEmpty() && b.dereg == n) return {n + "|" + n + "|0", n};
            if (!ext.isEmpty() && ext == n) return {n + "|" + n + "|7", n};
            if (!b.sak.isEmpty() && b.sak == n) return {n + "|" + n + "|6", n};
            if (!reg.isEmpty() && reg == n) return {n + "|" + n + "|8", n};
            // Each number is paired with the group in which it counts: the node's own for
            // deregistration, registration and announcement, the link group for the two blocks.
            // The order of the list is the order of precedence.
            const QList<std::tuple<QString, QString, int>> others = {{b.dereg, wabe, 10},
                                                                     {reg, wabe, 11},
                                                                     {ext, wabe, 12},
                                                                     {b.prefix, vlvWabe, 13},
                                                                     {b.sprefix, vlvWabe, 14}};
            for (const auto& [o, group, kind] : others) {
                // Two numbers without any access code have equal, empty codes and are therefore
                // compared.
                if (o.isEmpty() || group != w || codeOf(o) != c) continue;
                const QString bn = n.mid(c.size()), bo = o.mid(codeOf(o).size());
                // The conflict shows the rests, while the second value is the full number, which
                // the caller needs to delete the subscriber.
                if (overlap(bn, bo)) return {QString("%1|%2|%3").arg(bn, bo).arg(kind), n};
            }
        }
    }
    return {};
}

} // namespace

void TestNumberPlan::wholeNodeVirtualAgreesWithABoardByBoardWalk() {
    // Short numbers of few digits in two groups clash often and in every way; each conflicting subscriber
    // found is taken out and the check runs again, until none is left.
    VirtualNode();
    node_->Exec("DELETE FROM KRMB");
    node_->Exec("UPDATE GLOBAL SET BRQ_REGNR = '8177', EXT_NR = '826', WABE = '3', VLV_WABE = '5'");
    // The code 8 is the beginning of 81 and 82, so a number can fit two codes and the choice
    // between them is tested too.
    node_->Exec("INSERT INTO VirtualNodes VALUES ('C', '8', '3', 0)");
    // The fixed seed gives the same numbers in every run, so a disagreement can be repeated.
    QRandomGenerator random(4711);
    auto number = [&random](int minLength, int maxLength) {
        // The empty entry makes numbers without an access code in front, though the digits drawn
        // may still form one.
        static const char* const codes[] = {"81", "82", "8", ""};
        QString n = QString::fromLatin1(codes[random.bounded(4)]);
        // bounded() excludes its limit, hence the 1: for lengths 2 to 4 it draws 0, 1 or 2 and
        // adds it to 2. The access code is not counted in the length.
        const int length = minLength + random.bounded(maxLength - minLength + 1);
        for (int i = 0; i < length; ++i)
            n += QChar(u'1' + random.bounded(3));
        return n;
    };
    {
        FolderDatabase db(node_->NodeDir());
        Transaction tx(db);
        // Twelve boards give the order of boards and kinds some weight, as one number can then
        // conflict with several of them.
        for (int b = 1; b <= 12; ++b)
            db.Exec("INSERT INTO KRMB (KRMB, PREFIX, SPREFIX, DEREG_NR, SAKENNZ) VALUES (?, ?, ?, ?, ?)",
                    {b, number(1, 3), number(1, 3), number(2, 4), number(3, 4)});
        // A number drawn twice is skipped instead of ending the test with an error, so there may
        // be fewer than 200 subscribers. The groups are the two in which overlaps count.
        for (int i = 0; i < 200; ++i)
            db.Exec("INSERT OR IGNORE INTO USER (Rufnummer, KRMB, Port, Master, WABE, Status) VALUES (?, 1, "
                    "100, 1, ?, 1)",
                    {number(1, 5), random.bounded(2) ? "3" : "5"});
        // The rows must be committed before the loop, where the check opens the node's folder by
        // itself.
        tx.Commit();
    }
    int found = 0;
    // Each round removes one subscriber, so the loop ends after at most as many rounds as there
    // are rows.
    for (;;) {
        const auto [expected, subscriber] = BoardByBoardWalk(*node_);
        // Compared before the loop is left, so the two must also agree that a node free of
        // conflicts has none.
        QCOMPARE(Describe(CheckAllNumbersVirtual(node_->NodeDir())), expected);
        if (expected.isEmpty()) break;
        ++found;
        node_->Exec("DELETE FROM USER WHERE Rufnummer = ?", {subscriber});
    }
    // Agreement means little if hardly anything clashed; this fails when the random numbers yield
    // too few conflicts.
    QVERIFY2(found > 20, qPrintable(QString::number(found)));
}

QTEST_GUILESS_MAIN(TestNumberPlan)
#include "tst_numberplan.moc"
