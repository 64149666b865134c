// The base-station location batch: changed locations become BSName commands of the node's own template set,
// are marked sent, and the batch is handed on.
#include "core/app/MainSession.h"
#include "core/app/MainTables.h"
#include "core/generate/BaseStationBatches.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

// Runs GenerateBSStandortDelta on a small node database and checks what it leaves behind. Each
// test builds a World from BS rows, calls Run, then compares the file name given to the callback,
// the CHANGED flags read back from the node and the bytes of the batch. The templates are one-line
// stubs, so a batch holds one line for each command. Run passes no node path, so the World has to
// set CurrentDbPath first; its destructor clears that shared state again.
class TestBSNameBatch : public QObject {
    Q_OBJECT

    struct World {
        // Declared first and so destroyed last: ui and the strings go while the environment still
        // stands.
        TestEnvironment env;
        ScriptedUserInterface ui;
        QString node;
        // Stays empty unless the generator calls the callback, which is how a test sees that
        // nothing was handed on.
        QString handedOn;
        // bsRows: KRMB, Port, Rufnummer, CHANGED lines.
        explicit World(const QByteArray& bsRows) {
            node = env.Root() + "/Data/User1.DB";
            const QString rows = env.Root() + "/rows";
            TestEnvironment::WriteFile(rows + "/GLOBAL.tsv", "QMX_VERS\tPEXON_VERS\tAMO_LANG\n5\t9\t1\n");
            TestEnvironment::WriteFile(rows + "/KRMB.tsv", "KRMB\tLTG\tLTU\tSLOT\n1\t1\t2\t25\n");
            TestEnvironment::WriteFile(rows + "/BS.tsv", "KRMB\tPort\tRufnummer\tCHANGED\n" + bsRows);
            const Schema schema = Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR) + "/data/schema");
            BuildFolderDatabase(schema, {FolderKind::Node}, rows, node);
            BuildFolderDatabase(schema, {FolderKind::Program}, QString(), env.ProgramDir() + "Data");
            CurrentDbPath = node;
            InitTemplatePathTable();
            // Another window selected another set last: the batch must use the node's own (English) one.
            SetTemplateContext(9, 5, 0, false);
            const QString german = GetTemplateFile(TplBSName);
            SetTemplateContext(9, 5, 1, false);
            const QString english = GetTemplateFile(TplBSName);
            // With one path for both languages the second WriteFile would replace the first, and
            // the batch could not show which set was used.
            QVERIFY(german != english);
            TestEnvironment::WriteFile(english, "CHANGE-BSSU:NAME;\r\n");
            TestEnvironment::WriteFile(german, "AENDERN-BSSU:NAME;\r\n");
            // Language 0 stays selected although GLOBAL says AMO_LANG 1, so a generator that kept
            // the current context would write AENDERN instead of CHANGE.
            SetTemplateContext(9, 5, 0, false);
        }
        ~World() { CurrentDbPath.clear(); }
        bool Run() {
            MainTables tables;
            TGenerateParam gen;
            return GenerateBSStandortDelta(tables, gen, [this](const QString& f) { handedOn = f; });
        }
        QList<int> Changed() const {
            QList<int> out;
            FolderDatabase db(node);
            // The flags come sorted by KRMB and Port, not in the order the rows were given: rows
            // 7/1, 7/2, 1/3 are returned as 1/3, 7/1, 7/2.
            for (const QVariant& v :
                 db.QueryValue("SELECT group_concat(CHANGED) FROM (SELECT CHANGED FROM BS "
                               "ORDER BY KRMB, Port)")
                     .toString()
                     .split(','))
                out << v.toInt();
            return out;
        }
        QByteArray Batch() const { return TestEnvironment::ReadFile(node + "/BSName.amo"); }
    };

private slots:
    void changedLocationsAreSent() {
        World w("1\t3\t4711\t1\n1\t4\t\t1\n1\t5\t4712\t0\n1\t6\t4713\t1\n");
        QVERIFY(w.Run());
        QCOMPARE(w.handedOn, w.node + "/BSName.amo");
        // Ports 3 and 6 have a call number; port 4 has none and gets no command, but counts as sent.
        QCOMPARE(w.Batch(), QByteArray("CHANGE-BSSU:NAME;\r\nCHANGE-BSSU:NAME;\r\n"));
        QCOMPARE(w.Changed(), QList<int>({0, 0, 0, 0}));
        QVERIFY(w.ui.Messages().isEmpty());
    }

    void missingBoardIsReportedPerStation() {
        // KRMB.tsv holds only station 1, so both rows of station 7 lack a board. Each gives its
        // own message, and Run still succeeds for the rest.
        World w("7\t1\t4711\t1\n7\t2\t4712\t1\n1\t3\t4713\t1\n");
        QVERIFY(w.Run());
        QCOMPARE(w.ui.Texts(),
                 QStringList({"Error in GenerateBSStandortDelta", "Error in GenerateBSStandortDelta"}));
        // Station 1 sorts first and is marked sent; the two rows of station 7 keep their 1 and
        // stay pending.
        QCOMPARE(w.Changed(), QList<int>({0, 1, 1}));
        QCOMPARE(w.Batch(), QByteArray("CHANGE-BSSU:NAME;\r\n"));
    }

    void missingTemplateHandsNothingOn() {
        World w("1\t3\t4711\t1\n");
        // The constructor left language 0 selected; without this switch the German file would be
        // removed and the English one still found.
        SetTemplateContext(9, 5, 1, false);
        QVERIFY(QFile::remove(GetTemplateFile(TplBSName)));
        QVERIFY(!w.Run());
        QVERIFY(w.handedOn.isEmpty());
        // The flag is not cleared when the run fails, so the change is still there for a later
        // run.
        QCOMPARE(w.Changed(), QList<int>({1}));
        QVERIFY(!w.ui.Messages().isEmpty()); // the generator said which template is missing
    }

    void nothingChangedGivesAnEmptyBatch() {
        World w("1\t3\t4711\t0\n");
        QVERIFY(w.Run());
        QCOMPARE(w.handedOn, w.node + "/BSName.amo");
        QVERIFY(w.Batch().isEmpty());
    }
};

QTEST_MAIN(TestBSNameBatch)
#include "tst_bsnamebatch.moc"
