// The template language: comments, placeholders, the prompt for unknown names, and whole templates.
#include "core/base/Switches.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/ParamRules.h"
#include "core/generate/TemplateFiles.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "support/ForbiddenUserInterface.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QHash>
#include <QTest>

using namespace cordavo;

namespace {

// Turns template lines and whole template files into output text and compares the result exactly.
// Rows of TGenerateParam whose values matter get fakeValue through fake(), which answers from the
// shared map below, so expected texts need no node. Qt Test runs init before each test function
// and each data row, giving it a new environment and an empty map. The file tests write a
// template, name an output, open slot 1, process, close slot 1 and then read the bytes back.
QHash<QString, QString> g_values; // placeholder name -> value of the fake procedures

// Tells which placeholder is being asked for from the row in the context, so one plain function
// can serve many rows. The key is the name as the table spells it, not as the template does: $Sw1$
// reaches the row SW1 and finds "JA". QHash keys are case-sensitive, so map keys must use the
// table's spelling; a missing key gives an empty string.
QString fakeValue(const PlaceholderContext& c) {
    return g_values.value(c.Row().Name);
}

// Gives the named rows fixed values instead of their value functions.
void fake(TGenerateParam& gen, const QHash<QString, QString>& values) {
    // Replaces the whole map instead of merging into it. After a second call, rows faked earlier
    // still point at fakeValue but find no value unless the new map names them again.
    g_values = values;
    // ParamIndex gives -1 for a name outside the table and the result is used directly as an
    // index, so each key has to be a real row name.
    for (auto it = values.begin(); it != values.end(); ++it)
        gen.Params[ParamIndex(it.key())].Proc = &fakeValue;
}

} // namespace

class TestTemplateExpansion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void expandLine_data();
    void expandLine();
    void unknownNamesAsk_data();
    void unknownNamesAsk();
    void withoutPromptUnknownNamesAreEmpty();
    void promptFollowsCommandLanguage();
    void allNamesResolveWithoutPrompt();
    void tableRows();
    void expandTemplateKeepsLines();
    void processTemplateFindsFilesWithoutCase();
    void processTemplateMissingRaises();
    void processTemplateReadsAnEditedTemplate();
    void heldTemplatesAreCheckedAgainWhenHeldAgain();
    void templateFirstLinesAreReadOncePerHold();
    void cosRemapOnSingleBoardNodes_data();
    void cosRemapOnSingleBoardNodes();
    void commandSafeText();

private:
    // Owned for the length of one test or data row; test files go below its Root() or its program
    // folder.
    std::unique_ptr<test::TestEnvironment> env;
};

void TestTemplateExpansion::init() {
    env = std::make_unique<test::TestEnvironment>();
    g_values.clear();
}

// Destroys the old environment before the next init builds another. Without this, the assignment
// in init would construct the new one while the old one still existed.
void TestTemplateExpansion::cleanup() {
    env.reset();
}

// The values behind these rows are set in expandLine: LTU is 1, SLOT is 25, SW1 is JA, NAME is
// empty and PNAME holds text that itself looks like template language.
void TestTemplateExpansion::expandLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("placeholder") << "EINR-ZIEL:TYP=$LTU$;"
                                 << "EINR-ZIEL:TYP=1;";
    QTest::newRow("lower case name") << "LTU=$ltu$;"
                                     << "LTU=1;";
    QTest::newRow("mixed case name") << "$Sw1$"
                                     << "JA";
    QTest::newRow("two placeholders") << "$LTU$,$SLOT$"
                                      << "1,25";
    QTest::newRow("empty value disappears") << "X=$NAME$;"
                                            << "X=;";
    QTest::newRow("value with a placeholder stays literal") << "A$PNAME$B"
                                                            << "A$PORT$/*x*/B";
    QTest::newRow("comment line") << "/* LTU=$LTU$"
                                  << "";
    // A comment opening in the first column discards the whole line, even text after its end, so
    // ABC is lost. The next rows show that one blank in front is enough to make it an inline
    // comment, which removes just itself.
    QTest::newRow("comment line closed") << "/*x*/ABC"
                                         << "";
    QTest::newRow("blank before comment") << " /*x*/"
                                          << " ";
    QTest::newRow("inline comment joins") << "ABC /*x*/DEF"
                                          << "ABC DEF";
    // The second comment starts right where the first ends, yet B survives: the rule for a comment
    // in the first column looks at the original line, not at what remains after a cut.
    QTest::newRow("two comments in a row") << "A/*1*//*2*/B"
                                           << "AB";
    QTest::newRow("unclosed comment keeps the front") << "ABC /* rest $LTU$"
                                                      << "ABC ";
    QTest::newRow("slash star slash") << "A/*/B"
                                      << "AB";
    QTest::newRow("comment hides a placeholder") << "A/*$LTU$*/B"
                                                 << "AB";
    // With no closing dollar the name runs to the end of the line, here LTU, and is still looked
    // up.
    QTest::newRow("unclosed placeholder takes the rest") << "X=$LTU"
                                                         << "X=1";
    QTest::newRow("empty line") << ""
                                << "";
    QTest::newRow("no placeholder") << "REG-UCSU;"
                                    << "REG-UCSU;";
}

void TestTemplateExpansion::expandLine() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    test::ScriptedUserInterface ui;
    TGenerateParam gen;
    fake(gen, {{"LTU", "1"}, {"SLOT", "25"}, {"SW1", "JA"}, {"NAME", ""}, {"PNAME", "$PORT$/*x*/"}});
    QCOMPARE(gen.ExpandLine(line), expected);
    QCOMPARE(ui.PendingAnswers(), 0);
}

void TestTemplateExpansion::unknownNamesAsk_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("expected");
    // Two dollars are a placeholder with an empty name, not an escaped dollar sign, so the prompt
    // is called and its answer lands between A and B.
    QTest::newRow("double dollar asks for the empty name") << "A$$B" << QStringList{"x"} << "AxB";
    // Two different answers for the same name prove that an answer is not remembered: the first
    // occurrence takes 1, the second takes 2.
    QTest::newRow("asked once per occurrence") << "$FOO$-$FOO$" << QStringList{"1", "2"} << "1-2";
    QTest::newRow("one letter longer than BSPORT") << "P=$BSPORTS$;" << QStringList{"07"} << "P=07;";
    // LTU is faked as 1 in this test, so scanning the answer again would turn "$LTU$" into "1".
    QTest::newRow("answer is not scanned again") << "$FOO$" << QStringList{"$LTU$"} << "$LTU$";
    QTest::newRow("unclosed unknown") << "X$FOO" << QStringList{"y"} << "Xy";
}

void TestTemplateExpansion::unknownNamesAsk() {
    QFETCH(QString, line);
    QFETCH(QStringList, answers);
    QFETCH(QString, expected);
    test::ForbiddenUserInterface ui;
    TGenerateParam gen;
    QStringList queue = answers;
    // Hands out the answers in order and refuses if the caption or label is not the German one. A
    // refusal leaves its answer in the queue, so the check for an empty queue below also catches
    // wrong prompt texts. The queue is captured by reference and must outlive the calls to
    // ExpandLine.
    gen.EnterVarForm.Prompt = [&queue](const QString& caption, const QString& label, QString& value) {
        if (queue.isEmpty() || caption != "Variable eingeben" || !label.startsWith("Die Variable $"))
            return false;
        value = queue.takeFirst();
        return true;
    };
    fake(gen, {{"LTU", "1"}});
    QCOMPARE(gen.ExpandLine(line), expected);
    QVERIFY(queue.isEmpty());
    QVERIFY(ui.Calls().isEmpty());
}

// Nobody to ask (no prompt handed in): the value is empty and nothing waits.
void TestTemplateExpansion::withoutPromptUnknownNamesAreEmpty() {
    test::ForbiddenUserInterface ui;
    TGenerateParam gen;
    QCOMPARE(gen.ExpandLine("A=$FOO$;B=$FOO$;"), QString("A=;B=;"));
    // A cancelled prompt leaves it empty as well.
    gen.EnterVarForm.Prompt = [](const QString&, const QString&, QString& value) {
        // Text is left in value although the prompt reports a cancel, so the empty result shows
        // that the return value decides, not what the prompt wrote.
        value = "typed";
        return false;
    };
    QCOMPARE(gen.ExpandLine("A=$FOO$;"), QString("A=;"));
    QVERIFY(ui.Calls().isEmpty());
}

// Prepare builds the labels from a language number, 0 for German and 1 for English, and puts the
// name between dollar signs.
void TestTemplateExpansion::promptFollowsCommandLanguage() {
    TGenerateParam gen;
    gen.EnterVarForm.Prepare(0, "X");
    QCOMPARE(gen.EnterVarForm.LabelText1, QString("Die Variable $X$ ist unbekannt."));
    QCOMPARE(gen.EnterVarForm.LabelText2,
             QString::fromUtf8("Bitte geben Sie den gewünschten Inhalt dieser Variable ein."));
    gen.EnterVarForm.Prepare(1, "Y");
    QCOMPARE(gen.EnterVarForm.LabelText1, QString("The variable $Y$ is unknown."));
    QCOMPARE(gen.EnterVarForm.LabelText2, QString("Please enter the content of this variable."));
    gen.EnterVarForm.Prepare(2, "Z"); // another language leaves the labels
    // The label still names Y, not Z: for language 2 not even the variable name is refreshed.
    QCOMPARE(gen.EnterVarForm.LabelText1, QString("The variable $Y$ is unknown."));
}

void TestTemplateExpansion::allNamesResolveWithoutPrompt() {
    test::ScriptedUserInterface ui; // any prompt fails the test
    TGenerateParam gen;
    // Equal sizes make the loop over the names below cover as many names as the table has rows.
    QCOMPARE(gen.ParamNames.size(), kParamCount);
    // Only the look-up counts here: the real functions need a node (tst_placeholders evaluates them).
    QString evaluated;
    // Each row gets a function that records its own name and returns nothing. The expansion is
    // therefore empty whether or not the right row was hit, and the recorded name is what proves
    // the look-up.
    for (TParam& row : gen.Params)
        row.Proc = [&evaluated](const PlaceholderContext& c) {
            evaluated = c.Row().Name;
            return QString();
        };
    for (const QString& name : gen.ParamNames) {
        QCOMPARE(gen.ExpandLine("$" + name + "$"), QString());
        QCOMPARE(evaluated, name);
        // The lower-case spelling must find a row too; if it were unknown, the expansion would
        // turn to the prompt instead of a row function.
        QCOMPARE(gen.ExpandLine("$" + name.toLower() + "$"), QString());
        QCOMPARE(evaluated, name);
    }
}

void TestTemplateExpansion::tableRows() {
    const TParams& rows = ParamTableRows();
    // Positions are fixed as well as names, because ParamIndex returns a position and callers
    // index the rows with it.
    QCOMPARE(rows[0].Name, QString("ADMINPORTS"));
    QCOMPARE(rows[254].Name, QString("VNR_DPLN"));
    QCOMPARE(ParamIndex("BSPORT"), 9);
    QCOMPARE(ParamIndex("bsport"), 9);
    QCOMPARE(ParamIndex("BSPORTS"), -1);
    QCOMPARE(ParamIndex("PortAnz"), 106);
    QCOMPARE(ParamIndex("Eco_Mode"), 249);
    // Totals over the whole table act as a checksum: a changed Field or Flag in a row that is not
    // sampled below usually shifts one of them.
    int equal = 0, dflt = 0, flagged = 0;
    QSet<QString> upper;
    for (const TParam& p : rows) {
        QVERIFY(p.Proc);
        // Names are looked up without regard to case, so two rows differing just in case would
        // hide one another. The set then holds fewer entries than the table and the size check
        // fails.
        upper.insert(p.Name.toUpper());
        equal += p.Field == p.Name;
        dflt += p.Field == "DEFAULT";
        // Adds the flag values themselves, so the sum is a count of flagged rows as long as flags
        // are 0 or 1.
        flagged += p.Flag;
    }
    QCOMPARE(upper.size(), kParamCount);
    QCOMPARE(equal, 110);
    QCOMPARE(dflt, 30);
    QCOMPARE(flagged, 39);
    struct Row {
        const char* name;
        const char* field;
        int flag;
    };
    // Mostly rows whose field cannot be derived from the name, such as PP_VNAC reading
    // "Rufnummer". BASENO and MAC_ADDR are the plain case with equal names, once with the flag and
    // once without.
    const Row samples[] = {
        {"ADMPORT1", "PREFIX", 1},       {"TR_BSDATA07", "07", 1},    {"BG3S", "AMO_LANG", 1},
        {"QMXPIN", "QMX_PIN", 0},        {"PROP", "LTG", 0},          {"PROP12", "LTG12", 0},
        {"SW4", "HS_LANGPEXON_VERS", 0}, {"TLCOSS2", "LCOSS2", 0},    {"PINART_S", "PIN_ART", 0},
        {"EXTOLDRUFNU", "DEFAULT", 1},   {"PP_VNAC", "Rufnummer", 1}, {"BASENO", "BASENO", 1},
        {"RNGI", "RNGIAMO_LANG", 1},     {"TIMER2", "DEFAULT", 0},    {"MAC_ADDR", "MAC_ADDR", 0}};
    for (const Row& r : samples) {
        const TParam& p = rows[ParamIndex(r.name)];
        QCOMPARE(p.Field, QString(r.field));
        QCOMPARE(p.Flag, r.flag);
    }
}

void TestTemplateExpansion::expandTemplateKeepsLines() {
    const QString in = env->Root() + "/in.zdv";
    const QString out = env->Root() + "/out.amo";
    // Five lines with mixed ends. The comment line vanishes completely while the empty third line
    // stays, although ExpandLine returns an empty string for both, so ExpandTemplate has to tell
    // them apart. The bare line feed after B and the missing end after C both come out as CR LF.
    QVERIFY(test::TestEnvironment::WriteFile(in, "/* header comment\r\nA=$LTU$;\r\n\r\nB /*c*/=$SLOT$;\nC;"));
    TGenerateParam gen;
    fake(gen, {{"LTU", "1"}, {"SLOT", "25"}});
    gen.SetFiles(in, out);
    // Slot 0 is the template and slot 1 the output, in the order SetFiles takes them.
    QVERIFY(gen.OpenFile(0));
    QVERIFY(gen.OpenFile(1));
    gen.ExpandTemplate();
    gen.CloseFile(0);
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), QByteArray("A=1;\r\n\r\nB =25;\r\nC;\r\n"));
}

void TestTemplateExpansion::processTemplateFindsFilesWithoutCase() {
    const TemplateSet set(12, 7, 0);
    // The set names this file STAPEL/UV70/V70/Deutsch/Base.zdv. Folders and file are written in
    // other capitals here, so the read succeeds on a case-sensitive file system just if the
    // look-up ignores case.
    QVERIFY(test::TestEnvironment::WriteFile(env->ProgramDir() + "stapel/uv70/v70/DEUTSCH/base.ZDV",
                                             "X=$LTU$;\r\n"));
    const QString out = env->Root() + "/first.amo";
    TGenerateParam gen;
    gen.Templates = set;
    fake(gen, {{"LTU", "3"}});
    gen.SetOutputFile(out);
    QVERIFY(gen.OpenFile(1));
    // Two calls append to the same open output; processing a template does not restart the file.
    gen.ProcessTemplate(TplBase);
    gen.ProcessTemplate(TplBase);
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), QByteArray("X=3;\r\nX=3;\r\n"));
}

void TestTemplateExpansion::processTemplateMissingRaises() {
    test::ScriptedUserInterface ui;
    const TemplateSet set(12, 7, 0);
    const QString out = env->Root() + "/first.amo";
    TGenerateParam gen;
    gen.Templates = set;
    gen.SetOutputFile(out);
    QVERIFY(gen.OpenFile(1));
    // Written before the failure to show that the exception leaves the output usable: it can be
    // closed normally and keeps this line.
    gen.WriteLine("BEFORE;");
    QVERIFY_THROWS_EXCEPTION(TextFileError, gen.ProcessTemplate(TplKrmb));
    QCOMPARE(gen.Fb().Notices().size(), 1); // told once, then one silent retry
    QCOMPARE(gen.Fb().Notices()[0].kind, MessageKind::Error);
    QVERIFY(gen.Fb().Notices()[0].text.endsWith("\r\n" + set.File(TplKrmb, false)));
    // The error is collected in the notices of Fb() and not shown as a message, so a caller has to
    // look there.
    QVERIFY(ui.Messages().isEmpty());
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), QByteArray("BEFORE;\r\n"));
}

// Templates are read once per batch, but an edit is never missed: within a batch a changed file (size,
// time or a file put in its place) is read again, and the next batch reads every template afresh.
void TestTemplateExpansion::processTemplateReadsAnEditedTemplate() {
    const TemplateSet set(12, 7, 0);
    const QString tpl = set.File(TplBase, false);
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "X=$LTU$;\r\n"));
    const QString out = env->Root() + "/first.amo";
    TGenerateParam gen;
    gen.Templates = set;
    fake(gen, {{"LTU", "3"}});
    gen.SetOutputFile(out);
    QVERIFY(gen.OpenFile(1));
    gen.ProcessTemplate(TplBase);
    // Grows the file from 10 to 31 bytes, so the size alone gives this edit away.
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "/* now two lines\r\nYY=$LTU$;\r\nZ;"));
    gen.ProcessTemplate(TplBase);
    const QString other = env->Root() + "/other.zdv";
    // Also 31 bytes: 21 for the comment line and 10 for the second. The size cannot reveal the
    // exchange, so the time or the identity of the file has to.
    QVERIFY(test::TestEnvironment::WriteFile(other, "/* put in its place\r\nW=$LTU$;\r\n")); // same size
    // The old file goes first because QFile::rename does not overwrite an existing target.
    QVERIFY(QFile::remove(tpl) && QFile::rename(other, tpl));
    gen.ProcessTemplate(TplBase);
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), QByteArray("X=3;\r\nYY=3;\r\nZ;\r\nW=3;\r\n"));

    // Same size, written at once: the next batch sees it.
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "/* edited in place\r\nVV=$LTU$;\r\n"));
    // Again 31 bytes, 20 and 11. Closing and reopening the output is what separates the batches
    // here, and reopening also starts the file anew, so the earlier lines are gone from the
    // result.
    QVERIFY(gen.OpenFile(1));
    gen.ProcessTemplate(TplBase);
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), QByteArray("VV=3;\r\n"));

    // A template that disappears is reported as before.
    test::ScriptedUserInterface ui;
    QVERIFY(QFile::remove(tpl));
    // Opening a new batch drops the text read before; otherwise the deleted template could still
    // be answered from memory.
    QVERIFY(gen.OpenFile(1));
    QVERIFY_THROWS_EXCEPTION(TextFileError, gen.ProcessTemplate(TplBase));
    gen.CloseFile(1);
}

// A running generation holds its templates: read once, then used without looking at the file. The next
// hold (the next generation) must not keep the old text, even without a new batch in between.
void TestTemplateExpansion::heldTemplatesAreCheckedAgainWhenHeldAgain() {
    const TemplateSet set(12, 7, 0);
    const QString tpl = set.File(TplBase, false);
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "X=$LTU$;\r\n"));
    const QString out = env->Root() + "/first.amo";
    TGenerateParam gen;
    gen.Templates = set;
    fake(gen, {{"LTU", "3"}});
    gen.SetOutputFile(out);
    gen.HoldTemplates(true);
    QVERIFY(gen.OpenFile(1));
    gen.ProcessTemplate(TplBase);
    // Releasing and taking the hold again while slot 1 stays open gives a second hold inside the
    // same batch.
    gen.HoldTemplates(false);
    gen.HoldTemplates(true);
    // The edit comes after the second hold has begun but before its first use of the template. The
    // file must therefore be looked at on first use within a hold; text carried over from the
    // first hold would give X=3; twice.
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "/* longer now\r\nYY=$LTU$;\r\n"));
    gen.ProcessTemplate(TplBase);
    gen.HoldTemplates(false);
    gen.CloseFile(1);
    QCOMPARE(test::TestEnvironment::ReadFile(out), QByteArray("X=3;\r\nYY=3;\r\n"));
}

// A template's first line (the line templates built line by line take) is read once per hold like the
// templates themselves; outside a hold every call reads the file. Every line end is cut off.
void TestTemplateExpansion::templateFirstLinesAreReadOncePerHold() {
    const QString tpl = env->Root() + "/Vv1.zdv";
    // The first line ends in CR CR LF, and all three characters have to go. The placeholder stays
    // as it is, since TemplateFirstLine returns the raw line without expanding it.
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "VV=$LTU$;\r\r\nSECOND;\r\n"));
    TGenerateParam gen;
    QString line;
    QVERIFY(gen.TemplateFirstLine(tpl, line));
    QCOMPARE(line, QString("VV=$LTU$;"));
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "NEW;\n"));
    QVERIFY(gen.TemplateFirstLine(tpl, line));
    QCOMPARE(line, QString("NEW;"));

    gen.HoldTemplates(true);
    // The first call in the hold fixes the answer as "NEW;", which is why the rewrite that follows
    // stays unseen until the next hold.
    QVERIFY(gen.TemplateFirstLine(tpl, line));
    QVERIFY(test::TestEnvironment::WriteFile(tpl, "CHANGED;\r\n"));
    QVERIFY(gen.TemplateFirstLine(tpl, line));
    QCOMPARE(line, QString("NEW;"));
    // A missing file is reported by the return value, during a hold too.
    QVERIFY(!gen.TemplateFirstLine(env->Root() + "/missing.zdv", line));
    gen.HoldTemplates(false);
    gen.HoldTemplates(true);
    QVERIFY(gen.TemplateFirstLine(tpl, line));
    QCOMPARE(line, QString("CHANGED;"));
    QVERIFY(test::TestEnvironment::WriteFile(tpl, ""));
    gen.HoldTemplates(false);
    // An empty file counts as read: the call succeeds with an empty line, unlike the missing file
    // above.
    QVERIFY(gen.TemplateFirstLine(tpl, line));
    QCOMPARE(line, QString());
}

// The remap applies when BRQ_CONFIG is 0 and the override is 0; changing either one brings back
// the node-wide values.
void TestTemplateExpansion::cosRemapOnSingleBoardNodes_data() {
    QTest::addColumn<int>("brqConfig");
    QTest::addColumn<int>("override");
    QTest::addColumn<QString>("expected");
    // Own values 2x, node-wide ones 1x (the values are checked as numbers like every class of service).
    QTest::newRow("single board") << 0 << 0 << "21:21:22:23";
    QTest::newRow("single board, remap off") << 0 << 1 << "11:11:12:13";
    QTest::newRow("multi board") << 1 << 0 << "11:11:12:13";
}

void TestTemplateExpansion::cosRemapOnSingleBoardNodes() {
    QFETCH(int, brqConfig);
    QFETCH(int, override);
    QFETCH(QString, expected);
    const QString dir = env->Root() + "/User1.DB";
    CopyFolderDatabase(QString(CORDAVO_PROGRAM_DIR) + "/Data/Empty", dir);
    FolderDatabase db(dir);
    // The copied database supplies the tables. Clearing GLOBAL first leaves exactly one record,
    // the one inserted next, before the record set is opened on it.
    db.Exec("DELETE FROM GLOBAL");
    db.Exec("INSERT INTO GLOBAL (BRQ_CONFIG) VALUES (?)", {brqConfig});
    RecordSet global(db, "GLOBAL");
    global.Open();

    TGenerateParam gen;
    // The generator keeps a plain pointer. The record set is declared before it and so is
    // destroyed after it.
    gen.Res.TableGlobal = &global;
    gen.Res.CosRemapOverride = override;
    // The values come in pairs: with the remap COS1 answers with TCOS1, LCOSS2 with TLCOSS2,
    // VBZGLOB with VBZ and WABEGLOB with WABE. That turns 11:11:12:13 into 21:21:22:23.
    fake(gen, {{"COS1", "11"},
               {"TCOS1", "21"},
               {"LCOSS2", "11"},
               {"TLCOSS2", "21"},
               {"VBZGLOB", "12"},
               {"VBZ", "22"},
               {"WABEGLOB", "13"},
               {"WABE", "23"}});
    QCOMPARE(gen.ExpandLine("$COS1$:$LCOSS2$:$VBZGLOB$:$WABEGLOB$"), expected);
    QCOMPARE(gen.ExpandLine("$TCOS1$"), QString("21")); // the T rows themselves are never remapped
}

void TestTemplateExpansion::commandSafeText() {
    // Quotes, the semicolon and the line break are dropped without a blank in their place, so
    // "Nord" and "Halle" run together. A semicolon ends the commands in these templates, so one
    // inside a text would cut a command short.
    QCOMPARE(CommandSafeText("Lager \"Nord\";\r\nHalle 2"), QString("Lager NordHalle 2"));
    // Umlauts, hyphen, comma, full stop and blanks pass unchanged.
    QCOMPARE(CommandSafeText(QString::fromUtf8("Müller-Lüdenscheidt, 3. OG")),
             QString::fromUtf8("Müller-Lüdenscheidt, 3. OG"));
}

// Builds a main function with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTemplateExpansion)
#include "tst_templateexpansion.moc"
