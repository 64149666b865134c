// The template set the build lays out under STAPEL/: exactly the catalogue's files, and every command line
// they can produce is one the PBX (our simulator) accepts in the file's language.
#include "core/boards/VirtualNodes.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/generate/TemplateLayout.h"
#include "core/link/AnswerClassifiers.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "simulator/PbxSimulator.h"
#include "support/GeneratorTables.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

class TestShippedTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutIsTheCatalogues();
    void defaultTemplateWritesNothing();
    void everyLineIsAccepted_data();
    void everyLineIsAccepted();
    void everyLineExpandsOnANode_data();
    void everyLineExpandsOnANode();
    void sourceRules();
};

namespace {

const QString kStapel = QStringLiteral(CORDAVO_PROGRAM_DIR "/STAPEL/");
const int kShippedVariants[] = {7, 8};

QString bytes(int n, const char* byte = "01") {
    QStringList b;
    for (int i = 0; i < n; ++i)
        b << byte;
    return b.join('-');
}

// Values of the length the generation gives them, so positions and lengths meet the containers' limits.
QString sampleValue(const QString& name) {
    static const QHash<QString, QString> values = {
        {"DECTID", bytes(10)},
        {"EXT1", bytes(22)},
        {"FREQ", bytes(10)},
        {"KN_NAME", bytes(30)},
        {"IPUI_N", bytes(13)},
        {"QMXPIN", bytes(8)},
        {"PP_ANMELDE_PIN", bytes(8)},
        {"REG_PIN", bytes(8)},
        {"TR_DEST_NUMBER", bytes(20)},
        {"FW_VERSION", bytes(10)},
        {"TR_BS_RUFNUM", bytes(10)},
        {"PROP", bytes(2)},
        {"NODENO", bytes(2)},
        {"KRMBNR", bytes(2)},
        {"UNITYVER", bytes(2)},
        {"PT_CAP", bytes(2)},
        {"BRQ_CAP", bytes(2)},
        {"MAX_CARD", bytes(2)},
        {"PP_LOC", bytes(2)},
        {"FBASE", bytes(2)},
        {"TR_POS", "101"},
        {"POS", "21"},
        {"LTU", "2"},
        {"SLOT", "31"},
        {"LTG", "1"},
        {"PORT", "5"},
        {"RUFNU", "3001"},
        {"NAME", "Muster, Anna"},
        {"PNAME", "Flur 2"},
        {"TR_FOLLOW_UP_COUNT", bytes(2)},
        {"TR_TF_LOCATION", bytes(2)},
        {"TR_SF_LOCATION", bytes(2)},
        {"TR_PERIOD", bytes(2)},
    };
    return values.value(name.toUpper(), "01");
}

// The line as the expander would give it: inline comments removed, placeholders filled.
QString expand(const QString& line) {
    QString out;
    for (qsizetype p = 0; p < line.size();) {
        if (line.mid(p, 2) == "/*") {
            const qsizetype end = line.indexOf("*/", p + 1);
            if (end < 0) break;
            p = end + 2;
        } else if (line[p] == '$') {
            const qsizetype end = line.indexOf('$', p + 1);
            const QString name = line.mid(p + 1, end < 0 ? -1 : end - p - 1);
            out += sampleValue(name);
            p = end < 0 ? line.size() : end + 1;
        } else {
            out += line[p++];
        }
    }
    return out.replace("VVPORT", "24"); // the extension-link port token of Vv1
}

QSet<QString> shippedFiles() {
    QSet<QString> files;
    QDirIterator it(kStapel, {"*.zdv"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(kStapel.size());
    return files;
}

// A node with one board, one base station, a master subscriber and one row of each trace table.
const char* const kNode[] = {
    "UPDATE GLOBAL SET QMX_VERS = 7, PEXON_VERS = 13, VERQMXDB = '5.00', NODE_NR = '12', BRQ_MAX_CARD_NUM = "
    "127, "
    "PIN_LAE = 4, BRQ_CONFIG = 1, VLV_COS = 5, VLV_LCOSD = 6, VLV_LCOSS = 7, VLV_VBZ = 8, VLV_WABE = 9, "
    "TAPRO = '3', PIN_ART = 1, DECT_SYS = '1234567890', EMC1 = '1234', EXT_NR = '12', BRQ_REGNR = '4711', "
    "FP_FREQ = 5, BS_FREQ_BAND = 3, HS_LANG = 2, EXT_TMR = '30', ACL_APPL = '240', QADPCM = '101'",
    "INSERT INTO KRMB (KRMB, LTG, LTU, SLOT, BRQ_TYPE, Comm_Anz, PREFIX, SPREFIX, DEREG_NR, VV_Anz, "
    "Daten_VLV_Anz, WABE_VV, BRQ_OWN_NODE_ID, LTG1, ISS_Triggers, BS_DATA_PORT) VALUES (300, 1, 2, 25, 5, "
    "216, "
    "'40', '4711', '1234', 8, 105, '3', '7', 123, '0012345', 100)",
    "INSERT INTO USER (Rufnummer, KRMB, Port, Master, Name, MSN, QMX_PIN, Pexon_PIN, PP_ANMELDE_PIN, COS1, "
    "WABE, "
    "PP_LOC, PP_TYPE, Handset, SECR_PHONE, RNGI, PP_UAK, OK_FLAG, REGCNT) VALUES ('4001', 300, 5, 1, "
    "'Meier', "
    "'4002', 12345678, '123456', '1234', 12, '4', '32', 2, 1, 2, '0', '00112233445566778899AABBCCDDEEFF', 1, "
    "3)",
    "INSERT INTO BS (KRMB, Port, PNAME) VALUES (300, 5, 'Flur 1')",
    "INSERT INTO BRQNode (NodeNr, NodeName, ClockOutput) VALUES (7, 'AB', 2)",
    "INSERT INTO STAT (BRQ_NR, PORT, FP_FW_Vers, FP_HW_Vers) VALUES (300, 5, 'V1', 'A1B2')",
    "INSERT INTO TR_GLB (BRQ, Bch_Dest_Number) VALUES (300, '089')",
    "INSERT INTO TR_TF (BRQ, Filter_Index, FeatureID) VALUES (300, 1, '01 02')",
    "INSERT INTO TR_SF (BRQ, Filter_Index, PosValAry_0_Type, PosValAry_0_Offset) VALUES (300, 1, '1', '00 "
    "10')",
    "INSERT INTO TR_STAT (BRQ, Filter_Index, Component, Type, Period) VALUES (300, 1, 3, '4', '10')",
    "INSERT INTO VirtualNodes (VNID, VNAC, WABE, \"DEFAULT\") VALUES ('1', '47', '1&2', 0)",
};

} // namespace

void TestShippedTemplates::layoutIsTheCatalogues() {
    QSet<QString> expected{"V34/Deutsch/Default.zdv", "V34/Englisch/Default.zdv"};
    for (int row = 0; row < kTemplateRows; ++row)
        for (int variant : kShippedVariants)
            for (int language = 0; language < 2; ++language)
                for (int k = 0; k < kTemplateCount; ++k)
                    if (HasTemplateFile(row, variant, k))
                        expected << TemplateRowFolder(row) + "/" + TemplateVariantFolder(variant) + "/" +
                                        TemplateLanguageFolder(language) + "/" + TemplateFileName(k) + ".zdv";
    // 623 files of V70 and 868 of V70_NUN over the five version rows, in two languages.
    QCOMPARE(expected.size(), 2 * (623 + 868) + 2);
    const QSet<QString> shipped = shippedFiles();
    QCOMPARE(shipped - expected, QSet<QString>());
    QCOMPARE(expected - shipped, QSet<QString>());

    // The catalogue finds them: a V70_NUN node of PBX version code 12 gets its own files.
    TestEnvironment env;
    Program().SetProgramFolder(CORDAVO_PROGRAM_DIR);
    const TemplateSet english(12, 8, 1);
    QCOMPARE(english.File(TplVvSakzNUN, false), kStapel + "UV70/V70_NUN/Englisch/VvSakzNUN.zdv");
    QVERIFY(QFile::exists(english.File(TplBRQULWChange, false)));
    QCOMPARE(TemplateSet(9, 7, 0).File(TplBRQULWChange, false), DefaultTemplatePath(0));
}

void TestShippedTemplates::defaultTemplateWritesNothing() {
    for (const char* language : {"Deutsch", "Englisch"}) {
        QFile f(kStapel + "V34/" + language + "/Default.zdv");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QVERIFY(lines.size() >= 2);
        for (const QByteArray& line : lines)
            QVERIFY2(line.isEmpty() || line.startsWith("/*"), line.constData());
    }
}

void TestShippedTemplates::everyLineIsAccepted_data() {
    QTest::addColumn<QString>("folder");
    for (int row = 0; row < kTemplateRows; ++row)
        for (int variant : kShippedVariants)
            for (int language = 0; language < 2; ++language)
                if (HasTemplateFile(row, variant, TplBase)) {
                    const QString folder = TemplateRowFolder(row) + "/" + TemplateVariantFolder(variant) +
                                           "/" + TemplateLanguageFolder(language);
                    QTest::newRow(qPrintable(folder)) << folder;
                }
}

void TestShippedTemplates::everyLineIsAccepted() {
    QFETCH(QString, folder);
    PbxSimulator sim;
    // A PBX of one language answers a command of the other with "wrong language".
    sim.SetLanguage(folder.endsWith("Deutsch") ? PbxLanguage::German : PbxLanguage::English);
    static const QRegularExpression placeholderName("^[A-Za-z][A-Za-z0-9_]*$");
    PbxSimulator::SessionState session;
    session.language = folder.endsWith("Deutsch") ? "Deutsch" : "English";
    int commands = 0;
    QDirIterator it(kStapel + folder, {"*.zdv"}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.endsWith("\r\n") && text.count("\r\n") == text.count('\n'), qPrintable(path));
        const QStringList lines = QString::fromUtf8(text).split("\r\n").mid(0, text.count('\n'));
        bool explained = false;
        for (const QString& line : lines) {
            if (line.startsWith("/*")) {
                explained = true;
                continue;
            }
            QVERIFY2(!line.trimmed().isEmpty(), qPrintable(path + ": empty line"));
            QVERIFY2(line.count('$') % 2 == 0, qPrintable(path + ": " + line));
            const QStringList pieces = line.split('$');
            for (qsizetype i = 1; i < pieces.size(); i += 2)
                QVERIFY2(placeholderName.match(pieces[i]).hasMatch(), qPrintable(path + ": " + line));
            const QString command = expand(line);
            const QString answer = sim.Process(command, session).text;
            QVERIFY2(ClassifyReply(answer) == 0, qPrintable(path + "\n" + command + "\n" + answer));
            ++commands;
        }
        QVERIFY2(explained, qPrintable(path + ": no comment line"));
    }
    QVERIFY(commands > 0);
}

void TestShippedTemplates::everyLineExpandsOnANode_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("language");
    for (const char* variant : {"V70", "V70_NUN"})
        for (int language : {0, 1})
            QTest::newRow(qPrintable(QString("%1 %2").arg(variant).arg(language)))
                << QString(variant) << language;
}

// Every line of every template of the newest version row, expanded by the generator on a node in the file's
// command language without asking for any placeholder, gives a command the PBX accepts.
void TestShippedTemplates::everyLineExpandsOnANode() {
    QFETCH(QString, variant);
    QFETCH(int, language);
    TestEnvironment env;
    ScriptedUserInterface ui; // an unknown placeholder would ask, which fails the test
    const QString node = env.Root() + "/User1.DB";
    CopyFolderDatabase(QStringLiteral(CORDAVO_PROGRAM_DIR "/Data/Empty"), node);
    FolderDatabase db(node);
    EnsureVirtualNumberingTable(db, "VirtualNodes");
    EnsureVirtualNumberingTable(db, "WabeNUN");
    for (const char* sql : kNode)
        db.Exec(QString::fromUtf8(sql));
    db.Exec(QString("UPDATE GLOBAL SET AMO_LANG = %1").arg(language));

    std::vector<std::unique_ptr<RecordSet>> tables;
    TGenerateParam gen;
    TGenResourcen& res = gen.Res;
    test::BindGenerationTables(db, res, tables);
    res.TableKRMB->FindKey({300});
    res.TableBS->FindKey({300, 5});
    res.QmxVersion = 7;
    res.AmoLanguage = quint8(language);
    res.Port = 5;
    res.Number = "4001";
    res.MasterNumber = "4001";
    res.OldNumber = "4003";
    res.PortFrom = 0;
    res.PortTo = 23;
    res.TracerPort = "5";
    res.TracerNumberLength = "4";
    res.TracerNumber = "4711";
    res.TracerRows.fill(QString(22, '0'));
    res.TracePosition = 101;

    PbxSimulator sim;
    sim.SetLanguage(language == 0 ? PbxLanguage::German : PbxLanguage::English);
    PbxSimulator::SessionState session;
    session.language = language == 0 ? "Deutsch" : "English";
    int commands = 0;
    const QString folder = kStapel + "UV80/" + variant + "/" + TemplateLanguageFolder(language) + "/";
    for (int k = 0; k < kTemplateCount; ++k) {
        // RegisterSubscriber is filled by its own writer, not by the generator.
        if (!HasTemplateFile(11, variant == "V70" ? 7 : 8, k) || k == TplRegisterSubscriber) continue;
        QFile f(folder + TemplateFileName(k) + ".zdv");
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        for (const QString& line : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)) {
            res.TracePosition = 101;
            QString command;
            try {
                command = gen.ExpandLine(line).replace("VVPORT", "24");
            } catch (const std::exception& e) {
                QFAIL(qPrintable(TemplateFileName(k) + ": " + line + ": " + e.what()));
            }
            if (command.isEmpty()) continue; // a comment line
            const QString answer = sim.Process(command, session).text;
            ++commands;
            QVERIFY2(ClassifyReply(answer) == 0,
                     qPrintable(TemplateFileName(k) + "\n" + command + "\n" + answer));
        }
    }
    QVERIFY(commands > 0);
    QVERIFY(ui.Texts().isEmpty());
    // The node's values reach the commands.
    QVERIFY(sim.ReceivedLines().join('\n').contains("LTU=2"));
}

void TestShippedTemplates::sourceRules() {
    TestEnvironment env;
    const QString dir = env.Root() + "/src";
    TestEnvironment::WriteFile(dir + "/V70.Deutsch.tpl", "## note\n@@ Base\n/* Base\nEINR-QTLN:RUFNU=1;\n\n\n"
                                                         "@@ Pin\nAB-BRQB:CTYP=GAC;\n");
    TestEnvironment::WriteFile(dir + "/V70_NUN.Deutsch.tpl", "@inherit V70\n@@ Pin\n/* own\n");
    QStringList lines;
    QString error;
    // Trailing empty lines of a template are dropped; a variant takes what it lacks from the one it inherits.
    QVERIFY(TemplateLines(dir, "V70_NUN", "Deutsch", "Base", lines, error));
    QCOMPARE(lines, QStringList({"/* Base", "EINR-QTLN:RUFNU=1;"}));
    QVERIFY(TemplateLines(dir, "V70_NUN", "Deutsch", "Pin", lines, error));
    QCOMPARE(lines, QStringList({"/* own"}));
    QVERIFY(!TemplateLines(dir, "V70_NUN", "Deutsch", "Sync", lines, error));
    QVERIFY(error.contains("Sync"));

    // A set that lacks a template of the catalogue is not laid out.
    QStringList written;
    QVERIFY(!LayOutTemplateSet(dir, env.Root() + "/STAPEL", written, error));
    QVERIFY(error.contains("BaseStat"));

    TestEnvironment::WriteFile(dir + "/V70.Deutsch.tpl", "@@ Base\nA;\n@@ Base\nB;\n");
    TemplateSource source;
    QVERIFY(!ReadTemplateSource(dir + "/V70.Deutsch.tpl", source, error));
    TestEnvironment::WriteFile(dir + "/V70.Deutsch.tpl", "A;\n@@ Base\n");
    QVERIFY(!ReadTemplateSource(dir + "/V70.Deutsch.tpl", source, error));
}

QTEST_GUILESS_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"
