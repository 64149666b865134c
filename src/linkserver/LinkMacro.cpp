/*
 * Runs the lines of a macro file one at a time against a PBX session. Start queues step(), which
 * takes one line, lets directive() handle it or sends it, and queues itself again until the lines
 * run out or something fails. Both ends go through finish(), which closes the files and tells the
 * owner through finished_. The session is a plain pointer and must outlive the run.
 */
#include "linkserver/LinkMacro.h"

#include "core/base/WorkingDir.h"
#include "core/link/BatchWorkFiles.h"
#include "linkserver/LinkSession.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace cordavo::linkserver {

namespace {

// Reads a "..." text at pos (blanks before it skipped); '\' escapes the next character.
bool ReadQuoted(const QString& s, qsizetype& pos, QString& out) {
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
    if (pos >= s.size() || s[pos] != '"') return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        // The text "a\"b" gives a"b; in a quoted path each backslash has to be doubled.
        if (s[pos] == '\\' && pos + 1 < s.size()) {
            out += s[++pos];
        } else if (s[pos] == '"') {
            ++pos;
            return true;
        } else {
            out += s[pos];
        }
    }
    // No closing quote: out holds what was read so far and must not be used.
    return false;
}

bool OnlyBlanksFrom(const QString& s, qsizetype pos) {
    return s.mid(pos).trimmed().isEmpty();
}

} // namespace

LinkMacroRun::LinkMacroRun(LinkSession* session, QStringList lines, std::function<void()> finished)
    : session_(session), lines_(std::move(lines)), finished_(std::move(finished)) {}

LinkMacroRun::~LinkMacroRun() = default;

QString LinkMacroRun::ParsePathArgument(const QString& argument) {
    const QString arg = argument.trimmed();
    // A plain path is taken as it stands, with single backslashes; escapes belong to the quoted
    // form.
    if (!arg.startsWith('"')) return arg;
    qsizetype pos = 0;
    QString path;
    if (!ReadQuoted(arg, pos, path) || !OnlyBlanksFrom(arg, pos)) return {};
    return path;
}

bool LinkMacroRun::IsAllowedMacroFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isAbsolute() || info.isSymLink()) return false;
    if (info.fileName().compare(kMacroEndMarkerFile, Qt::CaseInsensitive) != 0) return false;
    // canonicalPath() resolves links and dot segments, so two spellings of the working folder
    // compare equal. It is empty for a folder that does not exist, and without the check below two
    // empty texts would match.
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return !folder.isEmpty() && folder == QDir(GetWorkingDir()).canonicalPath();
}

// Each line is a posted call, queued behind the calls that came meanwhile (a log-off, a progress query), so
// the server answers them between two lines.
void LinkMacroRun::Start() {
    running_ = true;
    QMetaObject::invokeMethod(this, &LinkMacroRun::step, Qt::QueuedConnection);
}

// Applies to FOPEN paths alone: a line sent to the PBX keeps its %name as written.
QString LinkMacroRun::expand(const QString& text) const {
    QString out = text;
    // Longer names first, so %fname is not taken for %f.
    QStringList names = names_.keys();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : names)
        out.replace("%" + name, names_.value(name));
    return out;
}

// True when the line was a directive; an invalid one ends the run.
bool LinkMacroRun::directive(const QString& line) {
    static const QRegularExpression define(R"(^@define\s+(\w+)\s+(\w+)\s*=\s*)",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fopen(R"(^FOPEN\s+(\w+)\s+)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fclose(R"(^FCLOSE\s+(\w+)\s*$)",
                                           QRegularExpression::CaseInsensitiveOption);
    // The checks use a trimmed copy, while step() sends the line untrimmed. A blank line is no
    // directive and goes to the PBX.
    const QString text = line.trimmed();
    if (text.startsWith("//")) return true;
    if (const auto m = define.match(text); m.hasMatch()) {
        qsizetype pos = m.capturedEnd();
        QString value;
        if (!ReadQuoted(text, pos, value) || !OnlyBlanksFrom(text, pos)) {
            finish("invalid @define: " + text);
            return true;
        }
        // The handle, captured(1), is not stored; a second @define of the same name replaces the
        // value.
        names_[m.captured(2)] = value;
        return true;
    }
    // Takes whatever @ line the pattern above did not match, so a mistyped one stops the macro
    // instead of being sent.
    if (text.startsWith("@")) {
        finish("unknown directive: " + text);
        return true;
    }
    if (const auto m = fopen.match(text); m.hasMatch()) {
        qsizetype pos = m.capturedEnd();
        QString path;
        if (!ReadQuoted(text, pos, path) || !OnlyBlanksFrom(text, pos)) {
            finish("invalid FOPEN: " + text);
            return true;
        }
        path = expand(path);
        if (!IsAllowedMacroFile(path)) {
            finish("FOPEN refused, only the end marker of the working directory may be created: " + path);
            return true;
        }
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            finish("FOPEN failed: " + path);
            return true;
        }
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Handles ignore case. Reusing one drops the former QFile, whose destructor closes it.
        files_[m.captured(1).toLower()] = file;
        return true;
    }
    if (const auto m = fclose.match(text); m.hasMatch()) {
        if (const auto file = files_.take(m.captured(1).toLower())) file->close();
        return true;
    }
    return false;
}

void LinkMacroRun::step() {
    if (!running_) return;
    if (next_ >= lines_.size()) {
        finish();
        return;
    }
    const QString line = lines_[next_++];
    if (!directive(line)) {
        if (session_->CurrentStatus() != LinkSession::LoggedOn) {
            finish("the PBX session is closed");
            return;
        }
        sent_ << line;
        output_ << session_->Send(line);
        // The answer is stored before this check, so the line that ended the session still shows
        // in Output().
        if (session_->CurrentStatus() != LinkSession::LoggedOn) {
            finish("the PBX session went away");
            return;
        }
    }
    // finish() may have run inside directive(), hence the test; finished_ must therefore not
    // delete this object.
    if (running_) QMetaObject::invokeMethod(this, &LinkMacroRun::step, Qt::QueuedConnection);
}

// The guard keeps finished_ from being called twice for one run. error_ is set and the files are
// closed first, so the callback finds the final state.
void LinkMacroRun::finish(const QString& error) {
    if (!running_) return;
    running_ = false;
    error_ = error;
    for (const auto& file : std::as_const(files_))
        file->close();
    files_.clear();
    if (finished_) finished_();
}

} // namespace cordavo::linkserver
