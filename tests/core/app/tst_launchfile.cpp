/*
 * Checks how a launch file is written and read and how an unattended run carries one out. The run
 * tests write a file into the working directory, set the silent switch, and pass RunLaunchFile the
 * hooks of a Recorder, which logs each request as a line of text; comparing that log checks both
 * what was asked and in what order. A TestEnvironment has to exist before the helpers are used,
 * since they work on the one program context. Tests whose hooks make a node current set it back to
 * null before they finish.
 */
#include "core/app/LaunchFile.h"
#include "core/app/LaunchRun.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"
#include "support/OpenNode.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace cordavo;
using namespace cordavo::test;

// The environment is made inside the tests and not in a common init(), because
// generateSingleNode() has to choose the build profile for each row. As a local it is renewed for
// every row.
class TestLaunchFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedBytesAndRoundTrip();
    void saveWithoutFolderGoesToProgramFolder();
    void reading_data();
    void reading();
    void missingOrBrokenFile();
    void stripQuotes_data();
    void stripQuotes();
    void switchValue_data();
    void switchValue();

    // From here on the tests go through RunLaunchFile and its hooks; those above use
    // TLaunchXMLFile and GetSwitchValue directly.
    void withoutSilentSwitchNothingHappens();
    void refusedOrMissingFileStillCloses_data();
    void refusedOrMissingFileStillCloses();
    void generateSingleNode_data();
    void generateSingleNode();
    void saveChoiceIsAnsweredWithoutAPerson_data();
    void saveChoiceIsAnsweredWithoutAPerson();
    void targetsThatMayNotBeWritten_data();
    void targetsThatMayNotBeWritten();
    void noCurrentDatabaseStopsTheRun();
    void networkRun();
    void openDialog();
    void windowPosition_data();
    void windowPosition();
};

namespace {

// The file a writer produces for a first generation of an upgrade: the layout other builds read.
const QByteArray kUpgradeFile = "<LAUNCH_CORDAVO>\r"
                                "<DATABASENAME>Node &amp; Co</DATABASENAME>\r"
                                "<NETDATABASENAME></NETDATABASENAME>\r"
                                "<MAINFORMPOSITION>120x340</MAINFORMPOSITION>\r"
                                "<NO_POPUPS></NO_POPUPS>\r"
                                "<COMMAND>\r<NAME>GENERATE</NAME>\r"
                                "<ARGUMENT Name=\"Type\" Value=\"First\"/>\r"
                                "<ARGUMENT Name=\"Upgrade\" Value=\"True\"/>\r"
                                "<ARGUMENT Name=\"Net\" Value=\"False\"/>\r"
                                "<ARGUMENT Name=\"FileName\" Value=\"/tmp/a &quot;b&quot;.amo\"/>\r"
                                "</COMMAND>\r"
                                "</LAUNCH_CORDAVO>";

// The in-memory twin of kUpgradeFile. The network name is left unset and must still be written as
// an empty element; the ampersand and the inner quotes are there to exercise the escaping, and the
// arguments must keep the order in which they are added.
TLaunchXMLFile upgradeFile() {
    TLaunchXMLFile f;
    f.SetDatabaseName("Node & Co");
    f.SetMainFormPosition("120x340");
    f.SetCommandName("GENERATE");
    f.AddArgument("Type", "First");
    f.AddArgument("Upgrade", "True");
    f.AddArgument("Net", "False");
    f.AddArgument("FileName", "/tmp/a \"b\".amo");
    return f;
}

// A launch file with the given command and arguments ("Name=Value" pairs) in the working directory.
QString writeLaunchFile(const QString& command, const QStringList& arguments, const QString& position = "",
                        const QString& fileName = "Launch.xml") {
    // Both database names are filled in whatever the command is, so a log line shows which of them
    // the run used.
    TLaunchXMLFile f;
    f.SetDatabaseName("Anlage 1");
    f.SetNetDatabaseName("Netz 1");
    f.SetMainFormPosition(position);
    f.SetCommandName(command);
    // Split at the first equals sign only, so a value may hold more of them: "FileName=/a=b" gives
    // the name FileName and the value "/a=b".
    for (const QString& a : arguments)
        f.AddArgument(a.section('=', 0, 0), a.section('=', 1));
    // Must come before WorkDir is read, since this call determines it. The file name is appended
    // directly, so WorkDir has to end in a slash.
    GetWorkingDir();
    const QString path = Program().WorkDir + fileName;
    // QVERIFY leaves its function with a plain return, which a function returning a QString cannot
    // have, hence the lambda. A failed save is recorded, but only the lambda is left and the
    // caller goes on.
    [&] { QVERIFY(f.SaveToFile(path)); }();
    return path;
}

// Records what the run asked of the main window and the working parts.
struct Recorder {
    // The requests in the order they came; tests compare the whole list, so an extra or misplaced
    // call fails too.
    QStringList calls;
    bool openSucceeds = true;
    bool generationSucceeds = true;
    // The hooks hold a pointer to this recorder, so it must outlive the run. Assigning a new
    // Recorder() to the same variable clears the log and the flags but keeps the address.
    LaunchRunHooks Hooks(bool withGenerate = true) {
        LaunchRunHooks h;
        h.PlaceMainWindow = [this](int top, int left) { calls << QString("place %1 %2").arg(top).arg(left); };
        h.HideMainWindow = [this] { calls << "hide"; };
        h.OpenNodeDatabase = [this](const QString& name) {
            calls << "open " + name;
            // Opening is seen in two ways, the return value and the current node, and the recorder
            // keeps them in step: a session on success, null otherwise. The session's folder does
            // not exist, so nothing in these runs can depend on a real node.
            SetCurrentNode(openSucceeds ? std::make_unique<NodeSession>(Program(), 1, name,
                                                                        QDir::tempPath() + "/no-such-node")
                                        : nullptr);
            return openSucceeds;
        };
        // Without it the Generate hook stays unset, which stands for a program that has no
        // generation.
        if (withGenerate)
            h.Generate = [this](bool first, bool v3ToV7) {
                calls << QString("generate %1%2").arg(first ? "First" : "Delta", v3ToV7 ? " v3ToV7" : "");
                return generationSucceeds;
            };
        h.GenerateNetwork = [this](const QString& net, const QString& db, bool first, const QString& file,
                                   bool wabeCommands) {
            // The strings are filled in together, so a percent sign in a name is not taken for a
            // place marker. An empty file name still leaves its blank: "First" and " without WABE"
            // then stand two blanks apart.
            calls << QString("net %1 %2 %3 %4%5")
                         .arg(net, db, first ? "First" : "Delta", file, wabeCommands ? "" : " without WABE");
            return generationSucceeds;
        };
        // The request is logged before the answer, so a dialog that is not offered still shows in
        // the list. MODULES is the one name this recorder accepts.
        h.OpenDialog = [this](const QString& name) {
            calls << "dialog " + name;
            return name == "MODULES";
        };
        h.CloseMainWindow = [this] { calls << "close"; };
        return h;
    }
};

// Has a side effect: it sets the switch in the program context, without which RunLaunchFile does
// nothing. The returned arguments only name the file, so call this after the environment is made.
QStringList silentArgs(const QString& file = "Launch.xml") {
    Program().AddSwitch(Switch::SilentMode);
    return {"/SilentMode", file};
}

} // namespace

void TestLaunchFile::savedBytesAndRoundTrip() {
    TestEnvironment env;
    TLaunchXMLFile f = upgradeFile();
    const QString path = env.Root() + "/Launch.xml";
    QVERIFY(f.SaveToFile(path));
    // Compared byte for byte: lines end in a carriage return alone, there is none after the
    // closing tag, and empty elements are written as a pair of tags.
    QCOMPARE(TestEnvironment::ReadFile(path), kUpgradeFile);

    // A fresh object, so that what it returns can only come from the file.
    TLaunchXMLFile read;
    QVERIFY(read.LoadFromFile(path));
    QString text;
    read.GetDatabaseName(text);
    QCOMPARE(text, QString("Node & Co"));
    read.GetMainFormPosition(text);
    QCOMPARE(text, QString("120x340"));
    read.GetCommandName(text);
    QCOMPARE(text, QString("GENERATE"));
    QCOMPARE(read.GetArgumentNames(), QStringList({"Type", "Upgrade", "Net", "FileName"}));
    // The quotes inside the value survive; only quotes at both ends are taken off.
    QCOMPARE(read.GetArgumentValues(), QStringList({"First", "True", "False", "/tmp/a \"b\".amo"}));

    // Saving what was read must give the same bytes again, so neither the order of the arguments
    // nor the escaping may be lost on the way through memory.
    const QString again = env.Root() + "/Again.xml";
    QVERIFY(read.SaveToFile(again));
    QCOMPARE(TestEnvironment::ReadFile(again), kUpgradeFile);
}

void TestLaunchFile::saveWithoutFolderGoesToProgramFolder() {
    TestEnvironment env;
    TLaunchXMLFile f = upgradeFile();
    // The second argument is the folder for a name that brings none of its own.
    QVERIFY(f.SaveToFile("Launch.xml", Program().ProgramFolder()));
    QCOMPARE(TestEnvironment::ReadFile(env.ProgramDir() + "Launch.xml"), kUpgradeFile);
}

// An empty net or type stands for an argument that is missing or has no value; the getter does not
// tell these apart.
void TestLaunchFile::reading_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("type");

    // Quotes are taken off the element texts and off both attributes, so the argument named "Net"
    // in quotes is found under plain Net.
    QTest::newRow("quoted values") << QByteArray("<LAUNCH_CORDAVO><DATABASENAME>\"Knoten\"</DATABASENAME>"
                                                 "<COMMAND><NAME>\"GENERATE\"</NAME>"
                                                 "<ARGUMENT Name='\"Net\"' Value='\"True\"'/></COMMAND>"
                                                 "</LAUNCH_CORDAVO>")
                                   << "Knoten"
                                   << "GENERATE"
                                   << "True"
                                   << "";
    // Reading hands the value on as written. That only the exact word True counts is decided by
    // the run, as the row with Net=true in generateSingleNode_data() shows.
    QTest::newRow("small letters are not True")
        << QByteArray("<LAUNCH_CORDAVO><COMMAND><NAME>GENERATE</NAME><ARGUMENT Name=\"Net\" Value=\"true\"/>"
                      "</COMMAND></LAUNCH_CORDAVO>")
        << ""
        << "GENERATE"
        << "true"
        << "";
    // Both arguments are in the file, but the lookup stops at the first: Delta is returned, not
    // First.
    QTest::newRow("first of two arguments wins")
        << QByteArray(
               "<LAUNCH_CORDAVO><COMMAND><NAME>GENERATE</NAME><ARGUMENT Name=\"Type\" Value=\"Delta\"/>"
               "<ARGUMENT Name=\"Type\" Value=\"First\"/></COMMAND></LAUNCH_CORDAVO>")
        << ""
        << "GENERATE"
        << ""
        << "Delta";
    // The first argument has no name and the second no value. Neither makes the file malformed.
    QTest::newRow("element at any depth, missing attribute empty")
        << QByteArray(
               "<LAUNCH_CORDAVO><X><DATABASENAME>Tief</DATABASENAME></X><COMMAND><NAME>OPEN_DIALOG</NAME>"
               "<ARGUMENT Value=\"True\"/><ARGUMENT Name=\"Type\"/></COMMAND></LAUNCH_CORDAVO>")
        << "Tief"
        << "OPEN_DIALOG"
        << ""
        << "";
    QTest::newRow("empty element and no command")
        << QByteArray("<LAUNCH_CORDAVO><DATABASENAME/></LAUNCH_CORDAVO>") << ""
        << ""
        << ""
        << "";
}

void TestLaunchFile::reading() {
    QFETCH(QByteArray, xml);
    TestEnvironment env;
    const QString path = env.Root() + "/Launch.xml";
    QVERIFY(TestEnvironment::WriteFile(path, xml));
    TLaunchXMLFile f;
    QVERIFY(f.LoadFromFile(path));
    QString text;
    f.GetDatabaseName(text);
    QTEST(text, "database");
    f.GetCommandName(text);
    QTEST(text, "command");
    // The same variable still holds the command from the call before, so an argument that is not
    // found must overwrite it with an empty text instead of leaving it alone.
    f.GetArgument("Net", text);
    QTEST(text, "net");
    f.GetArgument("Type", text);
    QTEST(text, "type");
}

void TestLaunchFile::missingOrBrokenFile() {
    TestEnvironment env;
    // Starts filled, so the checks after the failed load show that old contents are cleared and
    // cannot be carried out by mistake.
    TLaunchXMLFile f = upgradeFile();
    QVERIFY(!f.LoadFromFile(env.Root() + "/none.xml"));
    QString text;
    f.GetDatabaseName(text);
    QVERIFY(text.isEmpty());
    QVERIFY(f.GetArgumentNames().isEmpty());

    QCOMPARE(f.LoadState(), TLaunchXMLFile::Load::Missing);

    // The file breaks off after the name "x" has been met. The part read up to there must be
    // dropped, not kept as a half-filled launch file.
    QVERIFY(TestEnvironment::WriteFile(env.Root() + "/broken.xml", "<LAUNCH_CORDAVO><DATABASENAME>x"));
    QVERIFY(!f.LoadFromFile(env.Root() + "/broken.xml"));
    QCOMPARE(f.LoadState(), TLaunchXMLFile::Load::Malformed);
    f.GetDatabaseName(text);
    QVERIFY(text.isEmpty());

    // Well-formed XML of something else is no launch file either.
    QVERIFY(TestEnvironment::WriteFile(env.Root() + "/other.xml",
                                       "<OTHER><DATABASENAME>x</DATABASENAME></OTHER>"));
    QVERIFY(!f.LoadFromFile(env.Root() + "/other.xml"));
    QCOMPARE(f.LoadState(), TLaunchXMLFile::Load::Malformed);
    f.GetDatabaseName(text);
    QVERIFY(text.isEmpty());
}

// At most one quote goes from each end, and each end is judged by itself. A lone quote is both
// ends at once and leaves an empty text.
void TestLaunchFile::stripQuotes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both ends") << "\"abc\""
                               << "abc";
    QTest::newRow("lone quote") << "\""
                                << "";
    QTest::newRow("only trailing") << "abc\""
                                   << "abc";
    QTest::newRow("only leading") << "\"abc"
                                  << "abc";
    QTest::newRow("inner kept") << "a\"b"
                                << "a\"b";
    QTest::newRow("two at the end, one goes") << "abc\"\""
                                              << "abc\"";
}

void TestLaunchFile::stripQuotes() {
    QFETCH(QString, text);
    QString result;
    TLaunchXMLFile::StripQuotes(text, result);
    QTEST(result, "expected");
}

// The value is whatever argument follows the switch, compared with capitals and small letters kept
// apart. A switch with nothing after it gives an empty value.
void TestLaunchFile::switchValue_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("found") << QStringList{"/NOINFO", "/SilentMode", "Launch.xml"} << "Launch.xml";
    QTest::newRow("small letters are not the switch") << QStringList{"/silentmode", "Launch.xml"} << "";
    QTest::newRow("last parameter") << QStringList{"/SilentMode"} << "";
    QTest::newRow("first of two") << QStringList{"/SilentMode", "a.xml", "/SilentMode", "b.xml"} << "a.xml";
}

void TestLaunchFile::switchValue() {
    QFETCH(QStringList, arguments);
    // Filled beforehand, so the rows that expect an empty text show that a miss clears the
    // variable.
    QString value = "old";
    GetSwitchValue(arguments, "/SilentMode", value);
    QTEST(value, "expected");
}

void TestLaunchFile::withoutSilentSwitchNothingHappens() {
    TestEnvironment env;
    writeLaunchFile("GENERATE", {"Type=First"});
    Recorder r;
    // The arguments do name the switch and the file exists, but the switch was not set in the
    // program context. That alone decides, so not even the close hook is called.
    const LaunchRunResult result = RunLaunchFile({"/SilentMode", "Launch.xml"}, r.Hooks());
    QVERIFY(!result.ran);
    QVERIFY(r.calls.isEmpty());
}

// The message column is only a fragment to look for. The launch file must be a bare name in the
// working directory: one that climbs out of it or is absolute is refused with the same exit as a
// missing file, while a damaged file has an exit of its own.
void TestLaunchFile::refusedOrMissingFileStillCloses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exit");
    const int none = int(LaunchExit::NoLaunchFile);
    QTest::newRow("missing") << QStringList{"/SilentMode", "None.xml"} << "fehlt" << none;
    QTest::newRow("path refused") << QStringList{"/SilentMode", "../Launch.xml"} << "Arbeitsverzeichnis"
                                  << none;
    QTest::newRow("absolute path refused")
        << QStringList{"/SilentMode", "/tmp/Launch.xml"} << "Arbeitsverzeichnis" << none;
    QTest::newRow("no name") << QStringList{"/SilentMode"} << "Keine Startdatei" << none;
    QTest::newRow("switch in small letters names no file")
        << QStringList{"/silentmode", "Launch.xml"} << "Keine Startdatei" << none;
    QTest::newRow("malformed is not missing")
        << QStringList{"/SilentMode", "Broken.xml"} << "fehlerhaft" << int(LaunchExit::MalformedLaunchFile);
}

void TestLaunchFile::refusedOrMissingFileStillCloses() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TestEnvironment env;
    ScriptedUserInterface ui; // fails the test if anything waited for an answer
    writeLaunchFile("GENERATE", {"Type=First"});
    // Written for every row, so Broken.xml is damaged and not missing when the last row asks for
    // it.
    QVERIFY(TestEnvironment::WriteFile(Program().WorkDir + "Broken.xml", "<LAUNCH_CORDAVO><COMMAND>"));
    // Set directly and not through silentArgs(), because the arguments of the row are the subject
    // here.
    Program().AddSwitch(Switch::SilentMode);
    Recorder r;
    const LaunchRunResult result = RunLaunchFile(arguments, r.Hooks(), {"said at the start"});
    QVERIFY(result.ran);
    QVERIFY(!result.loaded);
    // With no file loaded there is neither a window position nor a database name to act on, so
    // closing is the only request, and it must still come or the unattended program would stay
    // open.
    QCOMPARE(r.calls, QStringList{"close"});
    QCOMPARE(result.messages.size(), 2);
    // Texts handed in from the start of the program come before the run's own.
    QCOMPARE(result.messages[0], QString("said at the start"));
    QVERIFY2(result.messages[1].contains(message), qPrintable(result.messages[1]));
    // During the run Ui() is the unattended one, which answers questions itself; afterwards the
    // caller's must be back in place.
    QCOMPARE(&Ui(), static_cast<UserInterface*>(&ui));
    QTEST(int(result.exit), "exit");
    // The exit line has to fit one line of output, so it must hold no line break even when it
    // carries a message.
    QVERIFY(!LaunchExitLine(result).isEmpty());
    QVERIFY(!LaunchExitLine(result).contains('\n'));
}

// An empty generate column means that the command is refused. The database is opened all the same,
// and the run ends with one message and CommandFailed.
void TestLaunchFile::generateSingleNode_data() {
    QTest::addColumn<bool>("older"); // run by cordavo3
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("generate");
    QTest::addColumn<bool>("upgradeBit");
    QTest::newRow("first") << false << QStringList{"Type=First", "Net=False"} << "generate First" << false;
    QTest::newRow("delta") << false << QStringList{"Type=Delta"} << "generate Delta" << false;
    QTest::newRow("net in small letters is single")
        << false << QStringList{"Type=Delta", "Net=true"} << "generate Delta" << false;
    // Upgrade=True outweighs the type: Delta is asked for, yet a first generation is run.
    QTest::newRow("upgrade is first")
        << false << QStringList{"Type=Delta", "Upgrade=True"} << "generate First" << true;
    QTest::newRow("upgrade from v3") << false << QStringList{"Upgrade=True", "v3ToV7=True"}
                                     << "generate First v3ToV7" << true;
    QTest::newRow("v3ToV7 only counts with upgrade")
        << false << QStringList{"Type=First", "v3ToV7=True"} << "generate First" << false;
    // The type is matched exactly. "first" is neither First nor Delta, and it is refused instead
    // of being taken for one of them.
    QTest::newRow("unknown type is refused") << false << QStringList{"Type=first"} << "" << false;
    // The older program has no loadware change after an upgrade: it does not read v3ToV7.
    QTest::newRow("cordavo3: upgrade from v3 is a first generation")
        << true << QStringList{"Upgrade=True", "v3ToV7=True"} << "generate First" << true;
}

void TestLaunchFile::generateSingleNode() {
    QFETCH(bool, older);
    QFETCH(QStringList, arguments);
    QFETCH(QString, generate);
    QFETCH(bool, upgradeBit);
    TestEnvironment env(older ? BuildProfile::OlderBuild() : BuildProfile::NewerBuild());
    writeLaunchFile("GENERATE", arguments);
    Recorder r;
    const LaunchRunResult result = RunLaunchFile(silentArgs(), r.Hooks());
    QStringList expected{"hide", "open Anlage 1"};
    if (!generate.isEmpty()) expected << generate;
    expected << "close";
    QCOMPARE(r.calls, expected);
    // The upgrade is passed on through this switch in the program context, because the Generate
    // hook has no parameter for it.
    QCOMPARE(Program().IsSwitchSet(Switch::SingleUpgradeRun), upgradeBit);
    QCOMPARE(result.messages.size(), generate.isEmpty() ? 1 : 0);
    QCOMPARE(result.exit, generate.isEmpty() ? LaunchExit::CommandFailed : LaunchExit::Done);
    QCOMPARE(LaunchExitLine(result).isEmpty(), !generate.isEmpty());
    // The session was built on the program context, so it is dropped while the environment still
    // stands.
    SetCurrentNode(nullptr);
}

// Four ways to read FileName: empty takes the proposal, a full path is used as it is, a folder
// gets the proposed name put into it, and a bare name goes into the proposed folder.
void TestLaunchFile::saveChoiceIsAnsweredWithoutAPerson_data() {
    QTest::addColumn<QString>("fileName"); // FileName argument, "<root>" for the test's folder
    QTest::addColumn<QString>("expected");
    QTest::newRow("the proposal") << ""
                                  << "<batches>/NEW.AMO";
    QTest::newRow("a file") << "<root>/upgrade.amo"
                            << "<root>/upgrade.amo";
    QTest::newRow("a folder") << "<root>"
                              << "<root>/NEW.AMO";
    QTest::newRow("a name in the proposed folder") << "mine.amo"
                                                   << "<batches>/mine.amo";
}

void TestLaunchFile::saveChoiceIsAnsweredWithoutAPerson() {
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    TestEnvironment env;
    const QString batches = env.Root() + "/batches";
    fileName.replace("<root>", env.Root());
    expected.replace("<root>", env.Root()).replace("<batches>", batches);
    QStringList arguments{"Type=First"};
    if (!fileName.isEmpty()) arguments << "FileName=" + fileName;
    writeLaunchFile("GENERATE", arguments);
    Recorder r;
    // A copy whose Generate is replaced below; the remaining hooks still write into r.
    LaunchRunHooks hooks = r.Hooks();
    // The marker tells a question that was never put from one answered with an empty text.
    QString chosen, opened = "not asked";
    hooks.Generate = [&](bool, bool) {
        // Asks as a real generation would. Ui() is looked up inside the hook, since the unattended
        // user interface is only in place while the run lasts.
        chosen = Ui().ChooseFile({FileRequest::Mode::Save, "Stapel", batches, "NEW.AMO", "*.amo"});
        opened = Ui().ChooseFile({FileRequest::Mode::Open, "Stapel", batches, "", "*.amo"});
        return true;
    };
    RunLaunchFile(silentArgs(), hooks);
    QCOMPARE(chosen, expected);
    QCOMPARE(opened, QString()); // nothing is opened on a guess
    SetCurrentNode(nullptr);
}

void TestLaunchFile::targetsThatMayNotBeWritten_data() {
    // FileName ("<work>": the working directory, "<root>": the test's folder); what the verdict names
    // (empty: the target is written).
    QTest::addColumn<QString>("fileName");
    // Only a fragment of the refusal is compared; it has to turn up in the exit line.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the node's own database") << "<work>/Data/User1.DB/tables.sqlite"
                                             << "inside the database store";
    QTest::newRow("the catalogue") << "<work>/Data/tables.sqlite"
                                   << "inside the database store";
    QTest::newRow("a node folder") << "<work>/Data/User1.DB"
                                   << "inside the database store";
    QTest::newRow("a new file in a node folder") << "<work>/Data/User1.DB/new.amo"
                                                 << "inside the database store";
    // The relative name is worked out from the batches folder, as that is the folder a relative
    // FileName is resolved against.
    QTest::newRow("into the store by a relative name") << "<rel>/Data/User1.DB/tables.sqlite"
                                                       << "inside the database store";
    // The path as written lies outside the store; only following the link shows where the file
    // would end up.
    QTest::newRow("through a link into the store") << "<root>/link/tables.sqlite"
                                                   << "inside the database store";
    QTest::newRow("the conversion's metadata") << "<work>/DBUpd/x.amo"
                                               << "inside the database store";
    QTest::newRow("the launch file") << "<work>/Launch.xml"
                                     << "holds open";
    QTest::newRow("the settings file") << "<work>/ZDV.INI"
                                       << "holds open";
    QTest::newRow("the log") << "<work>/zdv.log"
                             << "holds open";
    QTest::newRow("a file held open") << "<root>/held.amo"
                                      << "holds open";
    QTest::newRow("a file held open, by a link") << "<root>/heldlink.amo"
                                                 << "holds open";
    // With no FileName the proposal batches/NEW.AMO is taken, and the test has made a folder of
    // that name.
    QTest::newRow("a folder where the proposed file should go") << ""
                                                                << "is a folder";
    QTest::newRow("a file outside") << "<root>/out.amo"
                                    << "";
    // The counterpart of the row before last: NEW.AMO does not exist directly under the test's
    // folder, so naming that folder leads to a normal write.
    QTest::newRow("a folder outside") << "<root>"
                                      << "";
}

// A launch file is outside input: its target never replaces the store, a folder or a file in use.
void TestLaunchFile::targetsThatMayNotBeWritten() {
    QFETCH(QString, fileName);
    QFETCH(QString, refusal);
    TestEnvironment env;
    GetWorkingDir();
    const QString work = WithoutTrailingSlash(Program().WorkDir);
    QVERIFY(QDir().mkpath(work + "/Data/User1.DB") && QDir().mkpath(env.Root() + "/batches/NEW.AMO"));
    QVERIFY(QDir().mkpath(work + "/DBUpd"));
    QVERIFY(TestEnvironment::WriteFile(work + "/Data/User1.DB/tables.sqlite", "node"));
    QVERIFY(TestEnvironment::WriteFile(work + "/ZDV.INI", "[x]\n"));
    QVERIFY(QFile::link(work + "/Data/User1.DB", env.Root() + "/link"));
    // Stays open until the test ends, which is what makes it a file in use during the run. The
    // link made below leads to the same file by another name.
    QFile held(env.Root() + "/held.amo");
    QVERIFY(held.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(env.Root() + "/held.amo", env.Root() + "/heldlink.amo"));
    fileName.replace("<rel>", QDir(env.Root() + "/batches").relativeFilePath(work))
        .replace("<work>", work)
        .replace("<root>", env.Root());
    writeLaunchFile("GENERATE", {"Type=First", "FileName=" + fileName});
    // Read after writing and before the run, to show at the end that the launch file was not
    // replaced by its own target.
    const QByteArray launchBytes = TestEnvironment::ReadFile(work + "/Launch.xml");
    Recorder r;
    LaunchRunHooks hooks = r.Hooks();
    QString chosen = "not asked";
    hooks.Generate = [&](bool, bool) {
        chosen =
            Ui().ChooseFile({FileRequest::Mode::Save, "Stapel", env.Root() + "/batches", "NEW.AMO", "*.amo"});
        // An empty answer means no target may be written. The hook then reports failure, as a
        // generation without a batch file would.
        if (chosen.isEmpty()) return false;
        TestEnvironment::WriteFile(chosen, "batch");
        return true;
    };
    const LaunchRunResult result = RunLaunchFile(silentArgs(), hooks);
    // Done before the checks, because a failing check returns at once and would leave the session
    // behind.
    SetCurrentNode(nullptr);
    // Checked for every row, the permitted ones included: the database, the settings and the
    // launch file must be just as they were.
    QCOMPARE(TestEnvironment::ReadFile(work + "/Data/User1.DB/tables.sqlite"), QByteArray("node"));
    QCOMPARE(TestEnvironment::ReadFile(work + "/ZDV.INI"), QByteArray("[x]\n"));
    QCOMPARE(TestEnvironment::ReadFile(work + "/Launch.xml"), launchBytes);
    if (refusal.isEmpty()) {
        QCOMPARE(result.exit, LaunchExit::Done);
        // Only the beginning is compared, because a folder as the target gives a longer path: the
        // test's folder becomes that folder plus "/NEW.AMO".
        QVERIFY2(chosen.startsWith(fileName), qPrintable(chosen));
        return;
    }
    QCOMPARE(result.exit, LaunchExit::CommandFailed);
    const QString line = LaunchExitLine(result);
    QVERIFY2(line.contains(refusal) && !line.contains('\n'), qPrintable(line));
    // Both ways of refusing are accepted: turned down before the generation starts, or by an empty
    // answer when it asks.
    QVERIFY2(chosen.isEmpty() || chosen == "not asked", qPrintable(chosen));
    QVERIFY(!QFileInfo::exists(work + "/Data/User1.DB/new.amo") && !QFileInfo::exists(work + "/DBUpd/x.amo"));
}

void TestLaunchFile::noCurrentDatabaseStopsTheRun() {
    TestEnvironment env;
    writeLaunchFile("GENERATE", {"Type=First"});
    Recorder r;
    // The node does not open, so the run must end without asking for a generation, though the file
    // names one.
    r.openSucceeds = false;
    LaunchRunResult result = RunLaunchFile(silentArgs(), r.Hooks());
    QCOMPARE(r.calls, QStringList({"hide", "open Anlage 1", "close"}));
    QCOMPARE(result.messages.size(), 1);
    QVERIFY(result.messages[0].contains("Anlage 1"));
    QCOMPARE(result.exit, LaunchExit::NoDatabase);

    // A node another running copy holds (opened read-only) is not worked on.
    r = Recorder();
    LaunchRunHooks held = r.Hooks();
    // This hook reports success, so the run cannot go by the return value alone; it has to look at
    // the session's read-only state before it works on the node.
    held.OpenNodeDatabase = [&r](const QString& name) {
        r.calls << "open " + name;
        SetCurrentNode(std::make_unique<NodeSession>(Program(), 1, name, QDir::tempPath() + "/no-such-node"));
        CurrentNode()->SetReadOnly(true);
        return true;
    };
    result = RunLaunchFile(silentArgs(), held);
    SetCurrentNode(nullptr);
    QCOMPARE(r.calls, QStringList({"hide", "open Anlage 1", "close"}));
    QCOMPARE(result.exit, LaunchExit::NodeHeldElsewhere);
    QVERIFY(result.messages.value(0).contains("Anlage 1"));

    // A generation that did not complete is a failed run.
    r = Recorder();
    // Here the request is made and appears in the log, unlike in the two cases above; only its
    // result turns the run into a failure.
    r.generationSucceeds = false;
    result = RunLaunchFile(silentArgs(), r.Hooks());
    QCOMPARE(r.calls, QStringList({"hide", "open Anlage 1", "generate First", "close"}));
    QCOMPARE(result.exit, LaunchExit::CommandFailed);
    QVERIFY(LaunchExitLine(result).contains("generation"));

    // A program without the generation says so instead of doing nothing quietly.
    r = Recorder();
    result = RunLaunchFile(silentArgs(), r.Hooks(false));
    QCOMPARE(r.calls, QStringList({"hide", "open Anlage 1", "close"}));
    QCOMPARE(result.messages.size(), 1);
    QVERIFY(result.messages[0].contains("Generierung"));
    QCOMPARE(result.exit, LaunchExit::CommandFailed);
    SetCurrentNode(nullptr);
}

// A network run makes no open request: both names go to the network hook, which is left to deal
// with the databases.
void TestLaunchFile::networkRun() {
    TestEnvironment env;
    writeLaunchFile("GENERATE", {"Net=True", "Type=Delta", "FileName=/out"});
    Recorder r;
    RunLaunchFile(silentArgs(), r.Hooks());
    QCOMPARE(r.calls, QStringList({"hide", "net Netz 1 Anlage 1 Delta /out", "close"}));
    // Checked before the upgrade run below, since a switch once set stays in the program context
    // for the rest of the test.
    QVERIFY(!Program().IsSwitchSet(Switch::NetUpgradeRun));

    writeLaunchFile("GENERATE", {"Net=True", "Type=Delta", "Upgrade=True", "FileName=/out"});
    r = Recorder();
    RunLaunchFile(silentArgs(), r.Hooks());
    QCOMPARE(r.calls, QStringList({"hide", "net Netz 1 Anlage 1 First /out", "close"}));
    // Network and single upgrades have separate switches, and a network upgrade must not set the
    // single one.
    QVERIFY(Program().IsSwitchSet(Switch::NetUpgradeRun));
    QVERIFY(!Program().IsSwitchSet(Switch::SingleUpgradeRun));

    // The starting build's No to the dial-plan question comes with the file.
    writeLaunchFile("GENERATE", {"Net=True", "Type=First", "WabeCommands=False"});
    r = Recorder();
    RunLaunchFile(silentArgs(), r.Hooks());
    // No FileName was given, so its place is empty and two blanks stand before "without WABE".
    QCOMPARE(r.calls, QStringList({"hide", "net Netz 1 Anlage 1 First  without WABE", "close"}));
}

void TestLaunchFile::openDialog() {
    TestEnvironment env;
    writeLaunchFile("OPEN_DIALOG", {"Name=MODULES"});
    Recorder r;
    LaunchRunResult result = RunLaunchFile(silentArgs(), r.Hooks());
    QCOMPARE(r.calls, QStringList({"hide", "open Anlage 1", "dialog MODULES", "close"}));
    // The command in the result carries the dialog's name as well, so a report can say which
    // dialog was asked for.
    QCOMPARE(result.command, QString("OPEN_DIALOG MODULES"));

    // A dialog this program does not offer is reported, and the run still ends.
    writeLaunchFile("OPEN_DIALOG", {"Name=TRACE_SETTINGS"});
    r = Recorder();
    result = RunLaunchFile(silentArgs(), r.Hooks());
    QCOMPARE(r.calls, QStringList({"hide", "open Anlage 1", "dialog TRACE_SETTINGS", "close"}));
    QCOMPARE(result.messages.size(), 1);
    QVERIFY(result.messages[0].contains("TRACE_SETTINGS"));

    // An unknown command is turned down before the database is opened, so a file that cannot be
    // carried out does not touch a node.
    writeLaunchFile("DELETE", {});
    r = Recorder();
    result = RunLaunchFile(silentArgs(), r.Hooks());
    QCOMPARE(r.calls, QStringList({"hide", "close"}));
    QCOMPARE(result.messages.size(), 1);
    SetCurrentNode(nullptr);
}

// The first number is the top and the second the left: "120x340" places the window at top 120,
// left 340. A text that does not fit this form is handled as if it were empty, with one message
// more.
void TestLaunchFile::windowPosition_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("messages");
    QTest::newRow("top and left") << "120x340"
                                  << "place 120 340" << 0;
    QTest::newRow("empty hides") << ""
                                 << "hide" << 0;
    QTest::newRow("malformed hides and is reported") << "12y4"
                                                     << "hide" << 1;
}

void TestLaunchFile::windowPosition() {
    QFETCH(QString, position);
    TestEnvironment env;
    // An unknown command keeps the run short: no node is opened, so the first request is the
    // window's and the last is the closing.
    writeLaunchFile("NOTHING_KNOWN", {}, position);
    Recorder r;
    const LaunchRunResult result = RunLaunchFile(silentArgs(), r.Hooks());
    // value(0) gives an empty text when nothing was logged, so the comparison fails cleanly
    // instead of reading past the end.
    QTEST(r.calls.value(0), "call");
    QCOMPARE(r.calls.last(), QString("close"));
    // The unknown command is reported as well.
    QTEST(int(result.messages.size()) - 1, "messages");
}

// Runs without a display: the windows are stood in for by the hooks, and a core application is
// enough.
QTEST_GUILESS_MAIN(TestLaunchFile)
#include "tst_launchfile.moc"
