// Subscriber templates: the dialog's range check and the generation of templates from the subscribers
// (new combinations only, names by handset type with running numbers, every subscriber pointed at its
// template).
#include "core/subscribers/SubscriberTemplates.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"
#include "support/StubNodeFixture.h"

#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// Checks templates on a stub node: add writes USER rows with chosen service values, the generation
// turns their distinct combinations into named rows of UserTempl, and each subscriber's Templ_ID
// is set to the template that fits. names and direct SQL read back the outcome.
// GenerateTemplatesFromSubscribers works on an open database and throws when it cannot write,
// while the window commands take a SubscriberAcceptContext and return a result with an error text.
// The range check needs no database and works on the dialog's texts.
class TestSubscriberTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void inputCheck_data();
    void inputCheck();
    void generationNamesNewTemplatesByType();
    void generationAgainAddsNothing();
    void generationCoversOnlySubscriberPorts();
    void generationAssignsTemplateIds();
    void generationIsRefusedOnReadOnlyNode();
    void windowCommandsOfTheNode();
    void windowCommandsChangeNothingWhenRefused_data();
    void windowCommandsChangeNothingWhenRefused();

private:
    // A subscriber with service values: config, handset, missed calls, COS1, WABE, RNGZ2.
    void add(const QString& number, int port, int config, int handset, int storecall, int cos1,
             const QString& wabe = "3", const QString& rngz2 = "");
    QStringList names();
    TemplateNaming naming() const;
    // Made in init and dropped in cleanup, which QTest runs around each test function and each
    // data row, so no test sees the rows of another.
    std::unique_ptr<StubNodeFixture> node_;
};

// add puts its subscribers on KRMB 1, so that board is set up here, and the template table is
// created empty before a test reads it.
void TestSubscriberTemplates::init() {
    node_ = std::make_unique<StubNodeFixture>();
    node_->AddBoard(1, "30", {1});
    FolderDatabase db(node_->NodeDir());
    CreateUserTemplIfNotExist(db);
}

void TestSubscriberTemplates::cleanup() {
    node_.reset();
}

// The parameters are the values the tests vary; the rest is the same for each row. Two calls with
// equal values after the port therefore share one combination. The fixed RNGI of 10 is what
// appears as RNGI:10 in the expected names, and Status 1 with Master 1 makes the row a live
// master.
void TestSubscriberTemplates::add(const QString& number, int port, int config, int handset, int storecall,
                                  int cos1, const QString& wabe, const QString& rngz2) {
    node_->Exec("INSERT INTO USER (Rufnummer, KRMB, Port, Master, User_MDC_Config, Handset, MCL_DTB, RNGI, "
                "COS1, COS2, LCOSS1, LCOSS2, LCOSD1, LCOSD2, WABE, VBZ, RNGZ1, RNGZ2, PP_AuthorityClass, "
                "Status) VALUES (?, 1, ?, 1, ?, ?, ?, '10', ?, 2, 3, 4, 5, 6, ?, '1', 0, ?, 0, 1)",
                {number, port, config, handset, storecall, cos1, wabe, rngz2});
}

// Keeps the order in which LoadTemplates returns the rows, and the expected lists below depend on
// it.
QStringList TestSubscriberTemplates::names() {
    QStringList names;
    for (const SubscriberTemplate& t : LoadTemplates(node_->NodeDir()))
        names << t.name;
    return names;
}

// The items are picked by the stored missed-calls value: 0 gives keine and 2 gives letzten fünf.
// Only the first word of the caption gets into a name, as in Anrufe:keine.
TemplateNaming TestSubscriberTemplates::naming() const {
    TemplateNaming n;
    n.rngiAsNumber = true;
    n.rngiCaption = "RNGI";
    n.missedCallsCaption = "Anrufe Speich.";
    n.missedCallsItems = QStringList{"keine", "ersten fünf", "letzten fünf"};
    return n;
}

void TestSubscriberTemplates::inputCheck_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault"); // the field named in the message, "" when it passes
    // RNGZ2 may be left blank, while the same blank text in WABE is a fault.
    QTest::newRow("RNGZ2 empty") << "RNGZ2"
                                 << ""
                                 << "";
    QTest::newRow("RNGZ2 15") << "RNGZ2"
                              << "15"
                              << "";
    QTest::newRow("RNGZ2 16") << "RNGZ2"
                              << "16"
                              << "RNGZ2 Bereich ist : 1 - 15";
    // 1024 is the last value allowed for COS1 and the next row goes one beyond it. The LCOS fields
    // end earlier, at 1000, so they need a row of their own.
    QTest::newRow("COS1 1024") << "COS1"
                               << "1024"
                               << "";
    QTest::newRow("COS1 1025") << "COS1"
                               << "1025"
                               << "COS1 Bereich ist : 1 - 1024";
    QTest::newRow("LCOSS2 1001") << "LCOSS2"
                                 << "1001"
                                 << "LCOSS2 Bereich ist : 1 - 1000";
    QTest::newRow("WABE empty") << "WABE"
                                << ""
                                << "WABE Bereich ist : 0 - 15";
    // Zero is inside the range of VBZ, whereas RNGZ2 and COS1 begin at 1.
    QTest::newRow("VBZ 0") << "VBZ"
                           << "0"
                           << "";
    // A text that is no number gets the same range message as a number outside the range.
    QTest::newRow("VBZ not a number") << "VBZ"
                                      << "x"
                                      << "VBZ Bereich ist : 0 - 15";
}

void TestSubscriberTemplates::inputCheck() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, fault);
    // Each field starts with a valid value, so the one that the row replaces is the only possible
    // cause of a message.
    QMap<QString, QString> texts{{"COS1", "5"},   {"COS2", "6"},   {"LCOSS1", "7"},
                                 {"LCOSS2", "8"}, {"LCOSD1", "9"}, {"LCOSD2", "10"},
                                 {"WABE", "3"},   {"VBZ", "4"},    {"RNGZ2", ""}};
    texts[field] = text;
    const QString message = TemplateInputFault(texts);
    // An empty message means that the input passes; otherwise the general sentence is followed by
    // the field and its range.
    if (fault.isEmpty())
        QCOMPARE(message, QString());
    else
        QCOMPARE(message, "Die Zahl ist außerhalb des gültigen Bereichs. " + fault);
}

void TestSubscriberTemplates::generationNamesNewTemplatesByType() {
    FolderDatabase db(node_->NodeDir());
    // This template is there before the run and matches none of the added subscribers. It must
    // stay first in the list and must not be counted as made.
    FillWithDefaultTemplate(db, false, "GLOBAL DEFAULT");
    // Three comfort combinations, a standard one, a data one, and a second subscriber sharing a combination.
    add("3001", 89, 0, 1, 0, 11);
    add("3002", 90, 0, 1, 2, 12);
    add("3003", 91, 0, 1, 0, 13);
    // Has the same values as 3001, so six subscribers give five templates.
    add("3004", 92, 0, 1, 0, 11);
    add("3005", 93, 0, 0, 0, 14);
    // Config 2 makes this a data subscriber whatever its handset value of 1 says, and its template
    // is named DAT.
    add("3006", 94, 2, 1, 0, 15);
    const GeneratedTemplates made = GenerateTemplatesFromSubscribers(db, naming());
    QCOMPARE(made.count, 5);
    // Numbers run separately for each type and do not follow the subscriber numbers. Within KMT
    // the missed-calls value sorts before COS1: 3003 with 0 and COS 13 becomes KMT 02, and 3002
    // with 2 and COS 12 becomes KMT 03. Only the KMT names carry the missed-calls part.
    QCOMPARE(names(), (QStringList{"GLOBAL DEFAULT", "SMT 01/RNGI:10/COS:14",
                                   "KMT 01/RNGI:10/COS:11/Anrufe:keine", "KMT 02/RNGI:10/COS:13/Anrufe:keine",
                                   "KMT 03/RNGI:10/COS:12/Anrufe:letzten fünf", "DAT 01/RNGI:10/COS:15"}));
    // The first template made in this run is SMT 01, so an ID taken simply from the first new row
    // would be wrong here.
    QCOMPARE(made.firstComfortId,
             node_->Value("SELECT ID FROM UserTempl WHERE TemplName LIKE 'KMT 01%'").toInt());
    // A data template has no handset.
    QCOMPARE(node_->Value("SELECT HandSet FROM UserTempl WHERE TemplName LIKE 'DAT%'").toInt(), 3);
}

void TestSubscriberTemplates::generationAgainAddsNothing() {
    FolderDatabase db(node_->NodeDir());
    // A blank RNGZ2 and a blank COS2 must not make a new template on every run.
    add("3001", 89, 0, 1, 0, 11, "3", "0");
    // RNGZ2 is 0 in the row above and blank in this one. Both must fall into one combination,
    // which together with the data subscriber below gives the count of 2.
    add("3002", 90, 0, 1, 0, 11, "3", "");
    // Runs before 3003 is added, so only the two voice rows lose their COS2. In SQL a comparison
    // of NULL with NULL is not true, so a plain equals would miss the existing template and add it
    // again.
    node_->Exec("UPDATE USER SET COS2 = NULL");
    // A data subscriber whose row still names a handset: its template has none.
    add("3003", 91, 2, 0, 0, 31);
    QCOMPARE(GenerateTemplatesFromSubscribers(db, naming()).count, 2);
    QCOMPARE(GenerateTemplatesFromSubscribers(db, naming()).count, 0);
    QCOMPARE(names().size(), 2);
    // The row says handset 0 and its template holds 3, so the two can only be matched if the
    // handset is left out for data subscribers.
    QCOMPARE(node_->Value("SELECT Templ_ID FROM USER WHERE Rufnummer = '3003'").toInt(),
             node_->Value("SELECT ID FROM UserTempl WHERE TemplName LIKE 'DAT 01%'").toInt());
    // The live RNGZ2 of 0 became blank.
    QVERIFY(node_->Value("SELECT RNGZ2 FROM USER WHERE Rufnummer = '3001'").isNull());
}

// One row after another misses a single condition for being a template source; only 3001 meets
// them all. Each has its own COS1, so a wrongly included row would raise the count and show in the
// name.
void TestSubscriberTemplates::generationCoversOnlySubscriberPorts() {
    FolderDatabase db(node_->NodeDir());
    add("3001", 88, 0, 1, 0, 21);  // master on port 88: counts
    add("3002", 152, 0, 1, 0, 22); // deregistration port
    add("3003", 87, 0, 1, 0, 23);  // below the subscriber ports
    add("3004", 95, 0, 1, 0, 24);
    node_->Exec("UPDATE USER SET Status = 16385 WHERE Rufnummer = '3004'"); // deleted
    add("3005", 96, 0, 1, 0, 25);
    node_->Exec("UPDATE USER SET MCL_DTB = NULL WHERE Rufnummer = '3005'"); // missing missed-calls value
    add("3006", 97, 0, 1, 0, 26);
    // add writes Master 1, so the row is changed afterwards. It then shares port 88 with 3001 and
    // differs in Master, which decides there.
    node_->Exec("UPDATE USER SET Master = 0, Port = 88 WHERE Rufnummer = '3006'"); // slave on 88
    QCOMPARE(GenerateTemplatesFromSubscribers(db, naming()).count, 1);
    QCOMPARE(names(), QStringList{"KMT 01/RNGI:10/COS:21/Anrufe:keine"});
}

void TestSubscriberTemplates::generationAssignsTemplateIds() {
    FolderDatabase db(node_->NodeDir());
    add("3001", 89, 0, 1, 0, 11);
    // Handset 2 gives a GAP template, so two different IDs have to be handed out.
    add("3002", 90, 0, 2, 0, 12);
    add("3003", 91, 0, 1, 0, 11);
    // Port 3 is outside the subscriber ports, so this row makes no template, yet its values equal
    // those of 3001 and it must get that template's ID.
    node_->Exec("UPDATE USER SET Port = 3 WHERE Rufnummer = '3003'"); // matched though not a template source
    add("3004", 92, 0, 1, 0, 19);
    node_->Exec("UPDATE USER SET Port = 3, RNGZ2 = '4' WHERE Rufnummer = '3004'"); // no template has RNGZ2 4
    // A stale ID on each row shows both effects: 99 is overwritten where a template fits and
    // cleared to NULL where none does. Without it, the NULL of 3004 could simply be untouched.
    node_->Exec("UPDATE USER SET Templ_ID = 99");
    GenerateTemplatesFromSubscribers(db, naming());
    const int kmt = node_->Value("SELECT ID FROM UserTempl WHERE TemplName LIKE 'KMT%'").toInt();
    const int gap = node_->Value("SELECT ID FROM UserTempl WHERE TemplName LIKE 'GAP%'").toInt();
    QCOMPARE(node_->Value("SELECT Templ_ID FROM USER WHERE Rufnummer = '3001'").toInt(), kmt);
    QCOMPARE(node_->Value("SELECT Templ_ID FROM USER WHERE Rufnummer = '3002'").toInt(), gap);
    QCOMPARE(node_->Value("SELECT Templ_ID FROM USER WHERE Rufnummer = '3003'").toInt(), kmt);
    QVERIFY(node_->Value("SELECT Templ_ID FROM USER WHERE Rufnummer = '3004'").isNull());
}

void TestSubscriberTemplates::generationIsRefusedOnReadOnlyNode() {
    // There has to be a subscriber that would give a template. Otherwise the table would stay
    // empty even if the run were allowed.
    add("3001", 89, 0, 1, 0, 11);
    FolderDatabase db(node_->NodeDir(), FolderDatabase::Mode::ReadOnly);
    // The function itself throws, whereas the command GenerateTemplates reports the same refusal
    // as a result that is not Ok.
    QVERIFY_THROWS_EXCEPTION(StoreError, GenerateTemplatesFromSubscribers(db, naming()));
    QCOMPARE(node_->Value("SELECT COUNT(*) FROM UserTempl").toInt(), 0);
}

// The template window's commands: added with the node's defaults, stored, generated and deleted on the node.
void TestSubscriberTemplates::windowCommandsOfTheNode() {
    // The second value is the read-only mark. The commands get the folder and not an open
    // database, so none is held open here between the calls.
    const SubscriberAcceptContext node{node_->NodeDir(), false, false, {}};
    EnsureDefaultTemplates(node.folder);
    QCOMPARE(names(), QStringList{kGlobalDefaultTemplate});
    const Result<int> added = AddTemplate(node, "Neu");
    QVERIFY2(added.Ok(), qPrintable(added.Error()));
    // Fields are given by column name, and a null QVariant clears its column: WABE ends up NULL,
    // while COS1 becomes 44 and the name changes too.
    QVERIFY(SaveTemplate(node, added.Value(), "Neu 2", {{"COS1", 44}, {"WABE", QVariant()}}).Ok());
    const QList<SubscriberTemplate> templates = LoadTemplates(node.folder);
    // The added template comes after the default one, so the last entry must carry the ID that
    // AddTemplate returned.
    QCOMPARE(templates.last().id, added.Value());
    QCOMPARE(templates.last().name, QString("Neu 2"));
    QCOMPARE(templates.last().Value("COS1").toInt(), 44);
    QVERIFY(templates.last().Value("WABE").isNull());
    add("3001", 89, 0, 1, 0, 11);
    const Result<GeneratedTemplates> made = GenerateTemplates(node, naming());
    QVERIFY2(made.Ok(), qPrintable(made.Error()));
    QCOMPARE(made.Value().count, 1);
    QVERIFY(DeleteTemplate(node, added.Value()).Ok());
    QVERIFY(!names().contains("Neu 2"));
    // The default template and the one generated from 3001 remain, so the deletion took only the
    // row it was given.
    QCOMPARE(names().size(), 2);
}

void TestSubscriberTemplates::windowCommandsChangeNothingWhenRefused_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("id"); // 0: the node's first template
    QTest::newRow("read-only node") << true << 0;
    QTest::newRow("no such template") << false << 999;
}

void TestSubscriberTemplates::windowCommandsChangeNothingWhenRefused() {
    QFETCH(bool, readOnly);
    QFETCH(int, id);
    EnsureDefaultTemplates(node_->NodeDir());
    add("3001", 89, 0, 1, 0, 11);
    // The real ID is known only once the default template exists in this run's node, so the data
    // row gives 0 and it is looked up here.
    if (id == 0) id = LoadTemplates(node_->NodeDir()).first().id;
    const SubscriberAcceptContext node{node_->NodeDir(), readOnly, false, {}};
    // Puts the whole table into one text of ID, name and COS1. COALESCE matters: joining with a
    // NULL COS1 would make the row's text NULL, group_concat would skip it, and a change to it
    // would go unseen.
    const QString table =
        "SELECT group_concat(ID || ':' || TemplName || ':' || COALESCE(COS1, ''), ',') FROM "
        "UserTempl";
    const QString before = node_->Value(table).toString();
    const CommandResult stored = SaveTemplate(node, id, "Anders", {{"COS1", 1}});
    QVERIFY(!stored.Ok());
    QVERIFY(!stored.Error().isEmpty());
    // Only a read-only node refuses these commands too. In the row with the unknown ID the node is
    // writable, so adding or generating would succeed and change the table that is compared below.
    if (readOnly) {
        QCOMPARE(stored.Error(), QString("Die Datenbank ist schreibgeschützt."));
        QVERIFY(!AddTemplate(node, "Neu").Ok());
        QVERIFY(!DeleteTemplate(node, id).Ok());
        QVERIFY(!GenerateTemplates(node, naming()).Ok());
    }
    QCOMPARE(node_->Value(table).toString(), before);
}

QTEST_GUILESS_MAIN(TestSubscriberTemplates)
#include "tst_subscribertemplates.moc"
