// Core decides and reports, windows ask and show: a core routine takes the Feedback its caller hands in and
// returns its outcome, and the program context and the current node are reached at the edges (windows,
// program start, launch-file run). These lists hold the core files still allowed to talk to the user
// themselves or to reach the ambient accessors, each with its reason; they only shrink.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

// The root must come without a closing slash: the folder to walk is made by appending "/src/core",
// and rel() cuts one character more than the root's length.
const QString kSource = QStringLiteral(CORDAVO_SOURCE_DIR);

// Calls that show a message or ask a question.
const QRegularExpression kTalk(
    R"(\b(ShowMsg|AskMsgDefaultNo|ShowBilingualMsg|AskYesNo|UserFeedback|ShowNotices)\s*\(|\bUi\s*\(\s*\))");
// The ambient program context and current node.
const QRegularExpression kAmbient(R"(\b(Program|CurrentNode)\s*\(\s*\))");

// The most talking calls core may hold; lowered as files are converted, never raised.
constexpr int kTalkCeiling = 29;

// file -> why it may still show a message or ask.
const QHash<QString, QString>& talkAllowed() {
    // The keys must be written just as rel() yields them, from "src/" on with forward slashes; a
    // key spelled differently matches no file, so its file would be reported as unexpected.
    static const QHash<QString, QString> list = {
        {"src/core/app/DummyAdmin.cpp",
         "its notices carry the dummy dialog's own caption, which a Feedback notice has no place for"},
        {"src/core/app/LaunchRun.cpp", "the launch-file run is an edge: it makes the unattended run's user "
                                       "interface and tells how it ended"},
        {"src/core/base/CommandResult.cpp",
         "RunCommand, the windows' wrapper that reports what a command raised"},
        {"src/core/base/MessageBox.cpp", "the message box itself and the windows' feedback made from it"},
        {"src/core/base/MessageBox.h", "declares the message box and the windows' feedback"},
        {"src/core/base/ProtocolFiles.cpp", "opening a text file tells its failure at once; the batch "
                                            "windows and the upload's work files rely on it"},
        {"src/core/base/Settings.cpp",
         "a settings write that fails is told at once; windows and core alike rely on it"},
        {"src/core/base/Translation.cpp", "developer mode: a text missing from the language table is told "
                                          "inside whatever translation meets it"},
        {"src/core/base/WorkingDir.cpp",
         "the start-up messages about the working directory, in a plain box before translation exists"},
        {"src/core/link/BatchWorkFiles.cpp", "ReportBusy: the one box for a working directory another "
                                             "program is sending from; runs with a feedback use BusyText()"},
        {"src/core/link/LiteralCommands.cpp",
         "a value that would change a command is refused as the command text is built: the builders "
         "return only the text, so the refusal is told where it is found"},
        {"src/core/link/TerminalSession.cpp",
         "the link's not-installed warning as a terminal session connects, to whoever started the run"},
    };
    return list;
}

// file -> why it may still reach Program() or CurrentNode().
const QHash<QString, QString>& ambientAllowed() {
    // Being here does not cover talking: a file that does both, such as Settings.cpp, needs an
    // entry in each list.
    static const QHash<QString, QString> list = {
        {"src/core/app/LaunchRun.cpp", "the launch-file run is an edge: it opens the node it names"},
        {"src/core/base/MessageBox.cpp", "the message box follows the program's UI language"},
        {"src/core/base/ProgramContext.cpp", "the accessors themselves"},
        {"src/core/base/ProgramContext.h", "declares the accessors"},
        {"src/core/base/Settings.cpp", "the settings of the one program context, made on first use"},
        {"src/core/base/Switches.cpp", "parses the start's switches into the program context"},
        {"src/core/base/Translation.cpp", "translates into the program's UI language"},
        {"src/core/base/WorkingDir.cpp", "determines the program context's working directory"},
        {"src/core/trace/TracePoints.cpp",
         "the trace points of the program folder, read by the logging wherever it runs"},
    };
    return list;
}

// The source without comments and string literals, so that a call named in either is not counted.
QString codeOf(const QString& file) {
    // A file that cannot be opened gives empty text, so both tests take it for one without calls.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    QString out;
    out.reserve(text.size());
    // One pass over the characters with a single state. Comment openers count only in Code, so the
    // slashes in "//x" inside a string do not start a comment, and a quote inside a comment does
    // not open a string.
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line, ++i;
            else if (c == '/' && next == '*')
                state = Block, ++i;
            else if (c == '"')
                state = Str, out += ' ';
            else if (c == '\'')
                state = Chr, out += ' ';
            else
                out += c;
            break;
        case Line:
            // The line end is kept, so the last word before the comment and the first word of the
            // next line stay apart for the \b in the patterns.
            if (c == '\n') state = Code, out += c;
            break;
        case Block:
            if (c == '*' && next == '/')
                state = Code, ++i;
            else if (c == '\n')
                out += c;
            break;
        case Str:
        case Chr:
            // The character after a backslash is skipped, whatever it is: in "a\"b" the inner
            // quote does not end the string, and in '\\' the second backslash does not hide the
            // closing quote.
            if (c == '\\')
                ++i;
            else if (c == (state == Str ? '"' : '\''))
                state = Code;
            break;
        }
    }
    return out;
}

// Full paths, each beginning with kSource as rel() expects. The order in which a folder is walked
// is not fixed, so sorting keeps the failure text the same from run to run.
QStringList coreFiles() {
    QStringList files;
    QDirIterator it(kSource + "/src/core", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QString rel(const QString& file) {
    // The extra one drops the slash after the root: with the root "/r", "/r/src/core/a.cpp"
    // becomes "src/core/a.cpp".
    return file.mid(kSource.size() + 1);
}

} // namespace

// Both tests read the sources as text and run none of the core code. A call reached through a
// macro or an alias is therefore seen only where one of the names in the patterns is written out.
class TestCoreBoundary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyListedCoreFilesTalkToTheUser();
    void onlyListedCoreFilesReachTheAmbientContext();
};

void TestCoreBoundary::onlyListedCoreFilesTalkToTheUser() {
    QStringList unexpected;
    int calls = 0;
    for (const QString& file : coreFiles()) {
        // The pattern sees a name followed by a parenthesis, so a declaration such as "void
        // ShowMsg(" counts like a call. Headers therefore add to the total too.
        const int n = int(codeOf(file).count(kTalk));
        if (n == 0) {
            // A listed file that has become quiet gives a warning, not a failure. An entry whose
            // file is gone gives not even that, since only files found on disk are looked up.
            if (talkAllowed().contains(rel(file)))
                qWarning("talks no more, drop it from the list: %s", qPrintable(rel(file)));
            continue;
        }
        // Calls in listed files count as well, so being on the list does not exempt a file from
        // the ceiling.
        calls += n;
        if (!talkAllowed().contains(rel(file))) unexpected << QString("%1 (%2 calls)").arg(rel(file)).arg(n);
    }
    // A failed check leaves the test at once, so while an unlisted file talks the ceiling below is
    // not judged.
    QVERIFY2(unexpected.isEmpty(),
             qPrintable("core files that show messages or ask themselves; hand a Feedback "
                        "in instead:\n  " +
                        unexpected.join("\n  ")));
    // This catches a new call in a file already listed: a total of 29 passes, 30 fails although no
    // file is unexpected.
    QVERIFY2(
        calls <= kTalkCeiling,
        qPrintable(QString("%1 talking calls in core, at most %2 allowed").arg(calls).arg(kTalkCeiling)));
}

void TestCoreBoundary::onlyListedCoreFilesReachTheAmbientContext() {
    QStringList unexpected;
    for (const QString& file : coreFiles()) {
        const QString r = rel(file);
        // One match is enough here; there is no ceiling for these calls, so a listed file may add
        // more of them unnoticed.
        if (!codeOf(file).contains(kAmbient)) {
            if (ambientAllowed().contains(r))
                qWarning("reaches them no more, drop it from the list: %s", qPrintable(r));
            continue;
        }
        if (!ambientAllowed().contains(r)) unexpected << r;
    }
    QVERIFY2(unexpected.isEmpty(),
             qPrintable("core files that reach Program() or CurrentNode(); hand the context in instead:\n  " +
                        unexpected.join("\n  ")));
}

QTEST_GUILESS_MAIN(TestCoreBoundary)
#include "tst_coreboundary.moc"
