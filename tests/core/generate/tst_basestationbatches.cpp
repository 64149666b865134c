// The base-station port batch and the base-station location batch: written on the node's own template set,
// record states kept only with a complete batch, the batch handed to the output.
#include "core/base/MainSession.h"
#include "core/base/MessageBox.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/BaseStationBatches.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"
#include "support/CurrentNodeScope.h"
#include "support/GenerationRequests.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QtTest>

using namespace cordavo;
using namespace cordavo::test;

class TestBaseStationBatches : public QObject {
    Q_OBJECT

    struct World {
        TestEnvironment env;
        ScriptedUserInterface ui;
        QString node = env.Root() + "/Data/User1.DB";
        QStringList sent; // the batches handed to the runner
        CurrentNodeScope session{Program(), 1, QStringLiteral("Knoten1"), node};
        TGenerationDriver driver{session.Session()};
        GenerationRequest request = AskingRequest();
        // bsRows: KRMB, Port, Rufnummer, CHANGED lines.
        explicit World(const QByteArray& bsRows, const QByteArray& sd = "3\t2\t1") {
            const QString rows = env.Root() + "/rows";
            TestEnvironment::WriteFile(rows + "/GLOBAL.tsv", "QMX_VERS\tPEXON_VERS\tAMO_LANG\n5\t9\t0\n");
            TestEnvironment::WriteFile(rows + "/KRMB.tsv", "KRMB\tLTG\tLTU\tSLOT\tPREFIX\tSD1\tSD2\tSD3\n"
                                                           "1\t1\t2\t25\t71\t" +
                                                               sd + "\n");
            TestEnvironment::WriteFile(rows + "/BS.tsv", "KRMB\tPort\tRufnummer\tCHANGED\n" + bsRows);
            const Schema schema = Schema::LoadFolder(QStringLiteral(CORDAVO_SOURCE_DIR) + "/data/schema");
            BuildFolderDatabase(schema, {FolderKind::Node}, rows, node);
            GetWorkingDir();
            // The German set is the node's; the driver's generator last wrote for an English node.
            const TemplateSet german(9, 5, 0);
            TestEnvironment::WriteFile(german.File(TplBSName, false), "AENDERN-BSSU:NAME;\r\n");
            TestEnvironment::WriteFile(german.File(TplBS, false), "/* new station\r\nEINR-BS;\r\n");
            TestEnvironment::WriteFile(german.File(TplLBS, false), "LOESCHEN-BS;\r\n");
            TestEnvironment::WriteFile(german.File(TplLinkoraPrompt, false), "PROMPT;\r\n");
            driver.GenerateParam.Templates = TemplateSet(9, 5, 1);
            driver.OutputToPbx = true;
            driver.ExecuteTempBatch = [this](const QString& temp) {
                sent << QString::fromUtf8(TestEnvironment::ReadFile(temp));
                return true;
            };
            ui.Clear(); // the working directory's first-use note
        }
        QVariant Value(const QString& sql) const { return FolderDatabase(node).QueryValue(sql); }
        QString Changed() const {
            return Value("SELECT group_concat(CHANGED, '') FROM (SELECT CHANGED FROM BS ORDER BY KRMB, Port)")
                .toString();
        }
        QString PortStates() const { return Value("SELECT SD1 || SD2 || SD3 FROM KRMB").toString(); }
    };

private slots:
    void locationsOfChangedStations() {
        World w("1\t3\t4711\t1\n1\t4\t\t1\n1\t5\t4712\t0\n1\t6\t4713\t1\n");
        QVERIFY(GenerateBSStandortDelta(w.driver, w.request));
        // Ports 3 and 6 have a call number; port 4 has none and gets no command, but counts as sent.
        QCOMPARE(w.sent, QStringList({"AENDERN-BSSU:NAME;\r\nAENDERN-BSSU:NAME;\r\n"}));
        QCOMPARE(w.Changed(), QString("0000"));
        QVERIFY(w.ui.Messages().isEmpty());
        QVERIFY(QFile::exists(w.node + "/BSName.amo"));
    }

    void missingBoardIsReportedPerStation() {
        World w("7\t1\t4711\t1\n7\t2\t4712\t1\n1\t3\t4713\t1\n");
        QVERIFY(GenerateBSStandortDelta(w.driver, w.request));
        QCOMPARE(w.ui.Texts(),
                 QStringList({"Error in GenerateBSStandortDelta", "Error in GenerateBSStandortDelta"}));
        QCOMPARE(w.Changed(), QString("011"));
        QCOMPARE(w.sent, QStringList({"AENDERN-BSSU:NAME;\r\n"}));
    }

    void noChangedStationSendsAnEmptyBatch() {
        World w("1\t3\t4711\t0\n");
        QVERIFY(GenerateBSStandortDelta(w.driver, w.request));
        QCOMPARE(w.sent, QStringList({""}));
    }

    void portBatchOfARedistribution() {
        World w("");
        QVERIFY(GenerateDirectBatch(w.driver, w.request, true));
        QCOMPARE(w.sent, QStringList({"PROMPT;\r\nEINR-BS;\r\nEXEC-BRQB:CTYP=BSAC,LTU=2,EBT=25,PORT=0;\r\n"
                                      "LOESCHEN-BS;\r\n"}));
        QCOMPARE(w.PortStates(), QString("101"));
    }

    void onlyRemovedStationsGiveOnlyDeletes() {
        World w("", "2\t2\t0");
        QVERIFY(GenerateDirectBatch(w.driver, w.request, false));
        QCOMPARE(w.sent, QStringList({"LOESCHEN-BS;\r\nLOESCHEN-BS;\r\n"}));
    }

    // A batch the PBX did not take leaves the ports and locations pending for the next delta generation.
    void unsentBatchKeepsTheRecordsPending() {
        World w("1\t3\t4711\t1\n");
        w.driver.ExecuteTempBatch = [](const QString&) { return false; };
        QVERIFY(!GenerateDirectBatch(w.driver, w.request, true));
        QCOMPARE(w.PortStates(), QString("321"));
        QVERIFY(!GenerateBSStandortDelta(w.driver, w.request));
        QCOMPARE(w.Changed(), QString("1"));
        QVERIFY(!w.ui.Messages().isEmpty()); // the user was told the batch did not go out
    }

    // A batch that cannot be written whole keeps every record as it was and hands nothing on.
    void missingTemplateKeepsTheRecords() {
        World w("1\t3\t4711\t1\n");
        const TemplateSet german(9, 5, 0);
        QVERIFY(QFile::remove(german.File(TplLBS, false)));
        QVERIFY(QFile::remove(german.File(TplBSName, false)));
        QVERIFY(!GenerateDirectBatch(w.driver, w.request, false));
        QCOMPARE(w.PortStates(), QString("321"));
        QVERIFY(!GenerateBSStandortDelta(w.driver, w.request));
        QCOMPARE(w.Changed(), QString("1"));
        QVERIFY(w.sent.isEmpty());
        QVERIFY(!w.ui.Messages().isEmpty()); // the generator said which template is missing
    }

    // A batch the disk does not take is told, and nothing is handed on or settled.
    void unwritableBatchIsTold() {
        World w("");
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), w.node + "/" + kDirectBatchFile));
        QVERIFY(!GenerateDirectBatch(w.driver, w.request, false));
        QVERIFY(w.sent.isEmpty());
        QCOMPARE(w.PortStates(), QString("321"));
        QCOMPARE(w.ui.Texts(), QStringList{IoErrorText(101) + "\r\n" + w.node + "/" + kDirectBatchFile});
    }

    void aReadOnlyNodeSendsAndSettlesNothing() {
        World w("1\t3\t4711\t1\n");
        w.session.Session().SetReadOnly(true);
        QVERIFY(!GenerateDirectBatch(w.driver, w.request, true));
        QVERIFY(!GenerateBSStandortDelta(w.driver, w.request));
        QCOMPARE(w.PortStates(), QString("321"));
        QCOMPARE(w.Changed(), QString("1"));
        QVERIFY(w.sent.isEmpty());
        QVERIFY(!QFile::exists(w.node + "/" + kDirectBatchFile));
        QCOMPARE(w.ui.Texts().value(0), "Die Datenbank ist schreibgeschützt.\n" + w.node);
    }
};

QTEST_MAIN(TestBaseStationBatches)
#include "tst_basestationbatches.moc"
