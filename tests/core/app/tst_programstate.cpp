// What the program and an open node keep lives in the program context and the node session: the sources hold
// no other mutable global (namespace-scope variable, static data member, function-local static), apart from a
// short list of process-wide resources, caches of immutable data and hooks, each with its reason.
#include "support/SourceScan.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace cordavo::test;

namespace {

const QString kSource = QStringLiteral(CORDAVO_SOURCE_DIR);

// "file:name" -> why it may stay.
const QHash<QString, QString>& allowed() {
    static const QHash<QString, QString> list = {
        // The two accessors of the context and the session objects themselves.
        {"src/core/base/ProgramContext.cpp:context", "the installed program context (ProgramScope)"},
        {"src/core/base/ProgramContext.cpp:fallback",
         "the context before any scope (bare tests, benchmarks)"},
        {"src/core/base/ProgramContext.cpp:held", "the program's current node session"},
        {"src/core/db/NodeSession.cpp:live", "this process's node sessions, for the read-only check"},
        // Installed interfaces and hooks, set once at start like the user interface.
        {"src/platform/ui/UserInterface.cpp:handOver",
         "hands a worker thread's questions to the installed one"},
        {"src/platform/ui/WorkerRun.cpp:t_run", "the worker run of this thread"},
        {"src/platform/ui/UserInterface.cpp:g_ui", "the installed user interface"},
        {"src/platform/ui/UserInterface.cpp:fallback",
         "the rule-answering interface before one is installed"},
        {"src/platform/os/Clock.cpp:g_clock", "the installed clock (tests install their own)"},
        {"src/platform/os/Clock.cpp:clock", "the system clock"},
        {"src/platform/os/Clock.cpp:timer", "the monotonic time base of the system clock"},
        {"src/core/db/DbSelect.cpp:w", "the main window's hooks into node selection"},
        {"src/core/db/DbUpdate.cpp:hook", "the conversion's progress hook"},
        {"src/core/db/DiskInterface.cpp:factory", "the save-state display the windows install"},
        {"src/core/db/LoadDatabases.cpp:hook", "the load's progress hook"},
        {"src/core/db/LoadDatabases.cpp:a", "the new-name prompt the windows install"},
        {"src/linkserver/LinkServer.cpp:hook", "the connection dialog the windows install"},
        {"src/gui/base/PagePrinter.cpp:answer", "the print dialog's answer tests install"},
        // Per-process resources: the kernel holds locks, connections and threads per process.
        {"src/platform/store/TableLock.cpp:locks", "per-process registry of advisory locks"},
        {"src/platform/store/TableLock.cpp:lockMutex", "guards the lock registry"},
        {"src/platform/store/FolderDatabase.cpp:registry", "per-process registry of open connections"},
        {"src/platform/store/FolderDatabase.cpp:mutex", "guard the connection registry and the definitions"},
        {"src/platform/store/FolderDatabase.cpp:defs",
         "per-process cache of table definitions, keyed by the statements that made them"},
        {"src/platform/store/FieldDef.cpp:known", "per-thread cache of parsed declared column types"},
        {"src/platform/store/ResultSet.cpp:pool", "per-thread memory pool of result rows"},
        {"src/platform/store/ResultSet.cpp:poolGone", "the pool's end at thread exit"},
        {"src/platform/automation/AutomationRegistry.cpp:servers",
         "the process's registered automation servers"},
        {"src/platform/automation/AutomationRegistry.cpp:g_mutex", "guards the automation registry"},
        {"src/platform/automation/AutomationRegistry.cpp:t_initCount", "per-thread initialisation count"},
        {"src/platform/ipc/RunningCopies.cpp:instanceCounter", "distinct names of this process's listeners"},
        {"src/core/link/BatchWorkFiles.cpp:lock", "this process's lock on the shared batch work files"},
        {"src/core/link/BatchWorkFiles.cpp:depth", "nesting of that lock"},
        {"src/core/link/LinkThread.cpp:state", "the process's link I/O thread"},
        {"src/core/app/HelpGidCleanup.cpp:worker", "the background help-index cleanup thread"},
        {"src/core/app/HelpGidCleanup.cpp:stopSignal", "stops that thread"},
        {"src/core/app/HelpGidCleanup.cpp:stopMutex", "guards its stop"},
        {"src/core/app/HelpGidCleanup.cpp:HelpGidStop", "asks that thread to stop"},
        {"src/gui/app/QtTranslations.cpp:translator", "Qt keeps the installed translator by pointer"},
    };
    return list;
}

// Names of globals that moved into the context or the session; no source may use them any more.
const QStringList kGone = {
    "ProgramRequests",
    "programFolderOverride",
    "QString ProgramTitle",     // the caption as a global; the build profile holds it as a constant
    "Switch::VirtualNumbering", // the node session's flag
    // The template set is held by each generator.
    "SetTemplateContext",
    "SetTemplateContextB",
    "GetTemplateFile",
    "InitTemplatePathTable",
    // The settings are reached through the context; the batch folder through GetBatchDir.
    "IniReadInteger",
    "IniReadBool",
    "IniReadString",
    "IniWriteInteger",
    "IniWriteBool",
    "IniWriteString",
    "SettingsFileName",
    "ReadMainSettings",
    "WriteMainSettings",
    "LanguageFromSettings",
    "AddIniDefaults",
    "BatchDir",
    // The trace point table is the context's.
    "TracePointCount",
    // The main window is reached through the windows that own it, never through a pointer of its own.
    "FormMain->",
    // The link's data module is the application's child, reached through ProgramLink().
    "dtmLinkora",
    // A wait or a loop that can be stopped asks its caller's flag (WaitWithGauge) or its worker run.
    "g_abort",
    "IsAbortRequested",
    // Which way an upload reads its protocol is a field of the upload's request.
    "UploadLogFromPbx",
};

QStringList sourceFiles(const QStringList& roots) {
    QStringList files;
    for (const QString& root : roots) {
        QDirIterator it(kSource + "/" + root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

QString readAll(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestProgramState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scannerFindsMutableState_data();
    void scannerFindsMutableState();
    void noMutableGlobalsOutsideContextAndSession();
    void movedGlobalsAreGone();
};

void TestProgramState::scannerFindsMutableState_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("namespace variables")
        << "namespace a {\nint x = 1;\nQString y;\nstd::atomic<bool> z{false};\n}"
        << QStringList{"x", "y", "z"};
    QTest::newRow("constants")
        << "namespace {\nconst int a = 1;\nconstexpr int b = 2;\nconst char* const c = \"\";\n"
           "const QString d = QStringLiteral(\"x\");\nconst std::array<const char*, 2> e = {\"a\", \"b\"};\n}"
        << QStringList{};
    QTest::newRow("pointer to const") << "const char* name = nullptr;" << QStringList{"name"};
    QTest::newRow("extern") << "extern bool Flag;\nextern const int Limit;" << QStringList{"Flag"};
    QTest::newRow("function static")
        << "int& f() {\n  static int n = 0;\n  static const int k = 1;\n  return n;\n}" << QStringList{"n"};
    QTest::newRow("static with lambda")
        << "void f() { static QElapsedTimer t = [] { QElapsedTimer e; return e; }(); }" << QStringList{"t"};
    QTest::newRow("functions and types")
        << "int f(int a = 1);\nstruct S { int m = 0; static int s; static int g(); };\n"
           "enum class E { A = 1 };\nbool operator==(const S&, const S&);\n"
           "using T = int;\ntemplate <typename X = int> X h() { return X(); }"
        << QStringList{"s"};
    QTest::newRow("inline member functions") << "class C {\npublic:\n  bool f() const { return x_ == 1; }\n"
                                                "  static constexpr int k = 2;\nprivate:\n  int x_ = 0;\n};"
                                             << QStringList{};
    QTest::newRow("comments and strings")
        << "// int a = 1;\n/* static int b; */\nconst char* const s = \"int c;\";" << QStringList{};
}

void TestProgramState::scannerFindsMutableState() {
    QFETCH(QString, code);
    QFETCH(QStringList, found);
    QStringList names;
    for (const MutableState& s : FindMutableState(code))
        names << s.name;
    QCOMPARE(names, found);
}

void TestProgramState::noMutableGlobalsOutsideContextAndSession() {
    QStringList unexpected;
    QSet<QString> seen;
    for (const QString& file : sourceFiles({"src"})) {
        const QString rel = file.mid(kSource.size() + 1);
        for (const MutableState& s : FindMutableState(readAll(file))) {
            const QString key = rel + ":" + s.name;
            seen.insert(key);
            if (!allowed().contains(key))
                unexpected << QString("%1:%2: %3 (%4)").arg(rel).arg(s.line).arg(s.name, s.kind);
        }
    }
    for (auto it = allowed().begin(); it != allowed().end(); ++it)
        if (!seen.contains(it.key()))
            qWarning("no longer found, drop it from the list: %s", qPrintable(it.key()));
    QVERIFY2(unexpected.isEmpty(),
             qPrintable("mutable state outside the program context and the node session:\n  " +
                        unexpected.join("\n  ")));
}

void TestProgramState::movedGlobalsAreGone() {
    QStringList uses;
    for (const QString& file : sourceFiles({"src", "tests", "bench"})) {
        if (file.endsWith("/tst_programstate.cpp")) continue;
        const QString text = readAll(file);
        for (const QString& name : kGone)
            if (text.contains(QRegularExpression("\\b" + QRegularExpression::escape(name) + "\\b")))
                uses << file.mid(kSource.size() + 1) + ": " + name;
    }
    QVERIFY2(uses.isEmpty(), qPrintable(uses.join("\n")));
}

QTEST_GUILESS_MAIN(TestProgramState)
#include "core/base/Settings.h"
#include "tst_programstate.moc"
