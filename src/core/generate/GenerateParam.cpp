/*
 * Handles the text files of a generation, caches compiled templates and opens a node's tables into
 * Res. WriteLine gathers plain commands in pending_, and putPending hands them to the output in
 * blocks; a line that fails its quick test goes through writeCheckedLine, which empties pending_
 * first so that the order holds. Code that closes the output or uses its size therefore has to
 * flush it through flushFile before. OpenFile or OpenForAppend starts a batch and CloseFile ends
 * it: CloseFile completes the mirrors and throws on a failed write, while the destructor drops
 * them and only reports.
 */
#include "core/generate/GenerateParam.h"

#include "core/base/MessageBox.h" // IoErrorText
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/generate/ParamRules.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CommandValues.h"
#include "platform/files/Paths.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>

namespace cordavo {

namespace {

// The classic file error codes the error box knows (IoErrorText).
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kReadError = 100;
constexpr int kWriteError = 101;
constexpr int kFileNotOpen = 103;
constexpr int kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105;

QString errorText(int code, const QString& fileName) {
    return IoErrorText(code) + "\r\n" + fileName;
}

// Finds the reason after an open has failed, from the widest cause to the narrowest: a missing
// folder gives 3 even though the file is missing too. When writing, a missing file is no cause by
// itself, so the general write error is left.
int openErrorCode(const QString& path, bool forReading) {
    const QFileInfo info(path);
    if (!info.dir().exists()) return kPathNotFound;
    if (forReading && !info.exists()) return kFileNotFound;
    if (info.exists() && !(forReading ? info.isReadable() : info.isWritable())) return kAccessDenied;
    return forReading ? kReadError : kWriteError;
}

} // namespace

// The message is kept as UTF-8 for what(); the code and the file name stay available separately
// for callers that build their own text.
TextFileError::TextFileError(int code, const QString& fileName)
    : std::runtime_error(errorText(code, fileName).toStdString()), code_(code), fileName_(fileName) {}

namespace {

// The table, read first when it is not yet and the run reads it on first use.
RecordSet* ReadOnFirstUse(RecordSet* table, const std::function<void()>& open) {
    // Without an open function the table is returned as it is, closed or null. The pointer was
    // taken before open() runs, so the function has to open this same table; one put in its place
    // would not be returned by this call.
    if (open && table && !table->IsOpen()) open();
    return table;
}

} // namespace

RecordSet* TGenResourcen::SubscriberTable() {
    return ReadOnFirstUse(TableUser, OpenTableUser);
}

RecordSet* TGenResourcen::BaseStationTable() {
    return ReadOnFirstUse(TableBS, OpenTableBS);
}

RecordSet* TGenResourcen::NodeTable() {
    return ReadOnFirstUse(TableBRQNode, OpenTableBRQNode);
}

RecordSet* TGenResourcen::StatTable() {
    return ReadOnFirstUse(TableStat, OpenTableStat);
}

TGenerateParam::TGenerateParam()
    : kept_(std::make_unique<KeptValue[]>(kParamCount)), profile_(&GetProgramProfile()) {
    // Needs profile_, which the initialiser list has set by now.
    LoadParamTable();
}

TGenerateParam::~TGenerateParam() {
    // The quiet close is used because an exception leaving a destructor would end the program;
    // CloseFile throws on a failed write.
    closeQuietly(input_, InputName);
    closeQuietly(output_, OutputName);
    CloseResources();
}

void TGenerateParam::LoadParamTable() {
    // Params keeps all rows, while ParamNames lists only those the profile has. A position in
    // ParamNames is therefore not a row number; ParamRow gives that.
    Params = ParamTableRows();
    ParamNames.clear();
    for (int i = 0; i < kParamCount; ++i)
        if (InParamTable(*profile_, i)) ParamNames << Params[size_t(i)].Name;
}

void TGenerateParam::SetProfile(const BuildProfile& profile) {
    // Only the address is kept, so the profile has to live as long as this object uses it.
    profile_ = &profile;
    LoadParamTable();
    templates_.clear(); // compiled against the other table
}

// A name that exists but is not in the current profile's table gives -1 as well.
int TGenerateParam::ParamRow(const QString& name) const {
    const int row = ParamIndex(name);
    return InParamTable(*profile_, row) ? row : -1;
}

// A failure sticks: the gathered lines are discarded, and later calls return false until the
// output is opened again. This way a write that failed in the middle of a batch is still seen at
// its close.
bool TGenerateParam::putPending() {
    if (pending_.empty()) return !output_.failed;
    const qint64 n = qint64(pending_.size());
    if (output_.file.write(pending_.data(), n) != n) output_.failed = true;
    pending_.clear();
    return !output_.failed;
}

bool TGenerateParam::flushFile(TextFile& f) {
    if (!f.writing) return true;
    // The gathered lines go into the file object before its own flush, or they would miss it. The
    // flush is tried even when this step failed.
    const bool put = &f != &output_ || putPending();
    return f.file.flush() && put;
}

bool TGenerateParam::MirrorOutput(const QString& path) {
    // Flushed first, so the file on disk holds everything written so far when the mirror is added.
    if (!output_.file.isOpen() || !output_.writing || !flushFile(output_)) return false;
    return mirrors_.Add(output_.file.fileName(), path);
}

bool TGenerateParam::MirrorComplete(const QString& path) {
    return mirrors_.Complete(path);
}

void TGenerateParam::FlushBesideOutput(const QString& path) {
    mirrors_.Follow(path);
}

void TGenerateParam::DropMirrors() {
    mirrors_.Clear();
}

// The close that does not throw: a failed flush is reported through Fb, and the file is closed in
// any case.
void TGenerateParam::closeQuietly(TextFile& f, const QString& name) {
    if (&f == &output_) DropMirrors(); // a copy of an output not closed the ordinary way is not complete
    if (!f.file.isOpen()) return;
    const bool flushed = flushFile(f);
    f.file.close();
    if (!flushed && !name.isEmpty())
        Fb().Error(Translate("Die Datei") + "\"" + name + "\"\n\r" +
                       Translate("kann nicht geschlossen werden!"),
                   false);
}

// --- Files -------------------------------------------------------------------------------------------------

void TGenerateParam::SetInputFile(const QString& name) {
    InputName = name;
}

void TGenerateParam::SetOutputFile(const QString& name) {
    OutputName = name;
}

void TGenerateParam::SetFiles(const QString& inputName, const QString& outputName) {
    SetInputFile(inputName);
    SetOutputFile(outputName);
}

bool TGenerateParam::tryOpen(int which, bool append, int& errorCode) {
    TextFile& f = which == 0 ? input_ : output_;
    const QString name = which == 0 ? InputName : OutputName;
    if (f.file.isOpen()) {
        flushFile(f); // what the old file was given goes to it, as its close would
        f.file.close();
    }
    errorCode = 0;
    if (name.isEmpty()) {
        errorCode = 102; // no file assigned
        return false;
    }
    // Template folders and node folders are found without regard to case.
    const QString path = ResolvePath(name);
    f.file.setFileName(path);
    // A write error of the previous file must not count against the new one.
    f.failed = false;
    // Has to be asked before the open, which creates a missing output file.
    const bool existed = QFileInfo::exists(path);
    bool ok = false;
    if (which == 0) {
        // An input opened for append is created when missing, so the read-only open below succeeds
        // and the caller gets an empty file.
        if (append && !existed) {
            QFile create(path);
            if (create.open(QIODevice::WriteOnly)) create.close();
        }
        ok = f.file.open(QIODevice::ReadOnly);
        f.writing = false;
        // Known from the start, so a loop on InputEof reads nothing from an empty file.
        if (ok) InputEof = f.file.atEnd();
    } else {
        // A new batch reads its templates afresh (an edit within one clock tick keeps size and time) and
        // looks its boards up again.
        templates_.clear();
        LowestBoards.clear();
        // The mirrors belong to the output that was open before.
        DropMirrors();
        ok = f.file.open(append ? QIODevice::WriteOnly | QIODevice::Append
                                : QIODevice::WriteOnly | QIODevice::Truncate);
        f.writing = true;
        f.unsynced = 0;
        // Only a new file is limited to its owner; an existing one keeps the rights it has.
        if (ok && !existed) f.file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!ok) {
        errorCode = openErrorCode(path, which == 0);
        // Loops that run until InputEof then end at once instead of reading from a closed file.
        if (which == 0) InputEof = true;
    }
    return ok;
}

// The first failure is shown, and the second try follows once that message returns, so a cause
// removed in the meantime is enough to go on. A second failure shows nothing and only returns
// false.
bool TGenerateParam::openWithRetry(int which, bool append) {
    if (which != 0 && which != 1) return false;
    int code = 0;
    if (tryOpen(which, append, code)) return true;
    Fb().Error(errorText(code, which == 0 ? InputName : OutputName), false);
    return tryOpen(which, append, code);
}

bool TGenerateParam::OpenFile(int which) {
    return openWithRetry(which, false);
}

bool TGenerateParam::OpenForAppend(int which) {
    return openWithRetry(which, true);
}

void TGenerateParam::CloseFile(int which) {
    if (which != 0 && which != 1) return;
    TextFile& f = which == 0 ? input_ : output_;
    const QString& name = which == 0 ? InputName : OutputName;
    if (name.isEmpty() || !f.file.isOpen()) return;
    // The order matters: flush, then mirrors, which need the final size, then close. The error is
    // thrown last, so the file is closed even when the write failed.
    const bool flushed = flushFile(f);
    if (&f == &output_) finishMirrors(flushed);
    f.file.close();
    if (!flushed) throw TextFileError(kWriteError, name);
}

// Reopens the file for reading from its start. For the output this makes ReadOutputLine possible,
// while WriteLine throws until the output is opened for writing again.
bool TGenerateParam::ResetFile(int which) {
    if (which != 0 && which != 1) return false;
    TextFile& f = which == 0 ? input_ : output_;
    const QString& name = which == 0 ? InputName : OutputName;
    bool& eof = which == 0 ? InputEof : OutputEof;
    if (f.file.isOpen()) {
        const bool flushed = flushFile(f);
        if (&f == &output_) finishMirrors(flushed);
        f.file.close();
    }
    f.file.setFileName(ResolvePath(name));
    f.writing = false;
    if (name.isEmpty() || !f.file.open(QIODevice::ReadOnly)) {
        Fb().Error(errorText(name.isEmpty() ? 102 : openErrorCode(f.file.fileName(), true), name), false);
        eof = true;
        return false;
    }
    eof = f.file.atEnd();
    return true;
}

bool TGenerateParam::FileExists(int which) const {
    if (which != 0 && which != 1) return false;
    const QString& name = which == 0 ? InputName : OutputName;
    // The qualified name is needed: inside the class, FileExists alone would find this method.
    return !name.isEmpty() && cordavo::FileExists(name);
}

// Returns whether the file is at its end after this line. True therefore comes together with the
// last line, which still has to be used.
bool TGenerateParam::readLine(TextFile& f, const QString& name, QString& line, bool& eof) {
    if (!f.file.isOpen()) throw TextFileError(kFileNotOpen, name);
    if (f.writing) throw TextFileError(kNotOpenForInput, name);
    QByteArray bytes = f.file.readLine();
    // An empty line of the file still brings its LF, so no bytes at all means the end or an error,
    // and only error() tells them apart.
    if (bytes.isEmpty() && f.file.error() != QFileDevice::NoError) throw TextFileError(kReadError, name);
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    line = QString::fromUtf8(bytes);
    eof = f.file.atEnd();
    return eof;
}

// Gives the compiled lines of a template, from the cache while the file on disk is unchanged. The
// result is false when the file is missing, not a regular file or unreadable.
bool TGenerateParam::templateLines(const QString& name, QList<CompiledLine>& lines) {
    // Size, time in nanoseconds and inode together identify the state of a file. The inode catches
    // a file that another one replaced with equal size and time.
    auto stamp = [](const QString& path, CachedTemplate& t) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        t.size = st.st_size;
        t.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        t.inode = st.st_ino;
        return true;
    };
    const auto it = templates_.find(name);
    if (it != templates_.end()) {
        // During a hold, one check per template is enough; further uses do not ask the disk.
        if (holdTemplates_ && it->checkedInHold) {
            lines = it->lines;
            return true;
        }
        CachedTemplate now;
        if (stamp(it->path, now) && now.size == it->size && now.modifiedNs == it->modifiedNs &&
            now.inode == it->inode) {
            it->checkedInHold = holdTemplates_;
            lines = it->lines;
            return true;
        }
    }
    // Removed before reading, so a failed read leaves no outdated lines in the cache.
    templates_.remove(name);
    CachedTemplate entry;
    entry.path = ResolvePath(name);
    // Stamped before reading: a change while it is read gives a new stamp, and the next use reads it again.
    if (!stamp(entry.path, entry)) return false;
    QFile file(entry.path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return false;
    // The lines ReadInputLine gives: split at LF, one CR before it dropped, no empty line after a final LF.
    qsizetype start = 0;
    // For "A", CR, LF, "B", LF the first round finds the LF at 2, drops the CR at 1 and goes on at
    // 3; the second takes "B" and reaches the size 5, which ends the loop. A last line without LF
    // is taken up to the end of the file.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0) end = bytes.size();
        if (end > start && bytes[end - 1] == '\r') --end;
        entry.lines << CompileLine(QString::fromUtf8(bytes.constData() + start, end - start));
        start = next;
    }
    // Filled before the entry is moved into the cache, after which its lines must not be used.
    lines = entry.lines;
    entry.checkedInHold = holdTemplates_;
    templates_.insert(name, std::move(entry));
    return true;
}

// Both the start and the end of a hold clear the marks, so a new hold checks each template on disk
// once more.
void TGenerateParam::HoldTemplates(bool hold) {
    holdTemplates_ = hold;
    for (CachedTemplate& t : templates_)
        t.checkedInHold = false;
    firstLines_.clear();
}

// Reads the raw first line without compiling the file. The result is remembered only during a
// hold; outside one, the file is read on every call. An empty file gives an empty line and true.
bool TGenerateParam::TemplateFirstLine(const QString& path, QString& line) {
    if (holdTemplates_) {
        const auto known = firstLines_.constFind(path);
        if (known != firstLines_.cend()) {
            line = *known;
            return true;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromUtf8(bytes);
    if (holdTemplates_) firstLines_.insert(path, line);
    return true;
}

bool TGenerateParam::ReadInputLine(QString& line) {
    return readLine(input_, InputName, line, InputEof);
}

bool TGenerateParam::ReadOutputLine(QString& line) {
    return readLine(output_, OutputName, line, OutputEof);
}

namespace {

// Printable ASCII into bytes, in one pass without a branch per character: true when every character was
// printable ASCII (the bytes are of use only then).
bool NarrowPrintable(const char16_t* chars, qsizetype n, char* out) {
    qsizetype i = 0;
    unsigned outside = 0;
#ifdef __SSE2__
    // Sixteen characters a step: c - 0x20 below 0x5F for each, then packed into bytes.
    const __m128i low = _mm_set1_epi16(0x20), span = _mm_set1_epi16(0x5E);
    __m128i bad = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i + 8));
        // The subtraction wraps for characters below 0x20, and the saturating one leaves 0 only
        // for 0x20..0x7E. "A" (0x41) gives 0x21 and then 0; a tab (0x09) wraps to 0xFFE9 and 0x7F
        // gives 0x5F, so both leave a bit in bad.
        bad = _mm_or_si128(bad, _mm_subs_epu16(_mm_sub_epi16(a, low), span));
        bad = _mm_or_si128(bad, _mm_subs_epu16(_mm_sub_epi16(b, low), span));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    // All sixteen mask bits are set only when every lane of bad stayed zero.
    outside = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(bad, _mm_setzero_si128())) != 0xFFFF);
#endif
    for (; i < n; ++i) {
        const char16_t c = chars[i];
        // The same test for the rest, up to fifteen characters after the wide steps or the whole
        // text without SSE2. The cast back to 16 bits makes small values wrap: 0x1F becomes 0xFFFF
        // and is refused.
        outside |= unsigned(char16_t(c - 0x20) >= 0x5F);
        out[i] = char(c);
    }
    return outside == 0;
}

} // namespace

void TGenerateParam::WriteLine(const QString& line) {
    // Printable ASCII ending in its only ";" is one command as it stands (nearly every line): its bytes are
    // made in the same pass, straight into the lines gathered for the file, which takes them a block at a
    // time.
    const char16_t* chars = reinterpret_cast<const char16_t*>(line.constData());
    const qsizetype n = line.size();
    if (!output_.file.isOpen()) throw TextFileError(kFileNotOpen, OutputName);
    if (!output_.writing) throw TextFileError(kNotOpenForOutput, OutputName);
    constexpr size_t kBlock = 64 * 1024;
    // The block is written before the new line would exceed it, so lines stay whole. A line longer
    // than a block is still gathered in one piece.
    if (pending_.size() + size_t(n) + 2 > kBlock && !putPending())
        throw TextFileError(kWriteError, OutputName);
    const size_t at = pending_.size();
    pending_.resize(at + size_t(n) + 2);
    char* out = pending_.data() + at;
    // Three cases leave the quick path: a character outside printable ASCII, a ";" before the last
    // place, and a ":" without a closing ";". The last includes comments with a colon, which the
    // full check lets pass.
    if (!NarrowPrintable(chars, n, out) || (n > 1 && std::memchr(out, ';', size_t(n - 1))) ||
        (n > 0 && out[n - 1] != ';' && std::memchr(out, ':', size_t(n)))) {
        // The reserved bytes are taken back first, because the checked path writes out pending_
        // and would put a half-made line into the file.
        pending_.resize(at);
        writeCheckedLine(line);
        return;
    }
    out[n] = '\r';
    out[n + 1] = '\n';
    startWriteback(output_, n + 2);
}

void TGenerateParam::startWriteback(TextFile& f, qint64 written) {
    // Small enough that the disk has taken nearly all of a batch when it is done.
    constexpr qint64 kChunk = 1 << 18;
    // Bytes are counted up to 256 KiB; then the file is flushed and the system is asked to start
    // writing. The flush comes before the mirrors are told the new size, so the bytes up to that
    // size are already in the file.
    f.unsynced += written;
    if (f.unsynced < kChunk) return;
    f.unsynced = 0;
    if (!flushFile(f)) throw TextFileError(kWriteError, OutputName);
    StartWriteback(f.file.handle());
    if (&f == &output_) mirrors_.Written(f.file.size());
}

// Call it after the flush and before the close, while the size is final and the file still open. A
// failed flush, or an output opened for reading, drops the mirrors instead.
void TGenerateParam::finishMirrors(bool outputFlushed) {
    if (outputFlushed && output_.writing)
        mirrors_.Finish(output_.file.size());
    else
        DropMirrors();
}

namespace {

// The last guard before a line goes into a batch: a command (a line with its parameters after ":") ends
// with its ";" (blanks may follow); a comment ("/*" or "//", which the runner does not send) passes. A line
// cut short (a value missing at its end) never reaches the PBX.
QString batchLineFault(const QString& line) {
    const QString fault = CommandLineFault(line);
    if (!fault.isEmpty()) return fault;
    // Trailing blanks are ignored for the ";" test only. "ADD-SA:STN," is a fault here; an empty
    // line, or one without a colon, passes.
    qsizetype end = line.size();
    while (end > 0 && line[end - 1].isSpace())
        --end;
    if (end == 0 || line[end - 1] == u';' || !line.contains(u':') || line.startsWith(QLatin1String("/*")) ||
        line.startsWith(QLatin1String("//")))
        return {};
    return Translate("endet nicht wie ein Befehl mit \";\"");
}

} // namespace

// Names the template and its line while one is being processed, otherwise the output file, so a
// refusal points to the text that has to be changed.
QString TGenerateParam::writingPlace() const {
    if (writingTemplate_.isEmpty()) return QFileInfo(OutputName).fileName();
    return Translate("Vorlage") + " " + QFileInfo(writingTemplate_).fileName() + ", " + Translate("Zeile") +
           " " + QString::number(writingTemplateLine_);
}

// The full check for lines the quick path did not take. A fault raises an error with the place
// and, where it can be read, the board, before any byte of the line is written.
void TGenerateParam::writeCheckedLine(const QString& line) {
    const QString fault = batchLineFault(line);
    if (!fault.isEmpty()) {
        const QString where = writingPlace();
        ValueSource source{where, Translate("Befehlszeile"), QString()};
        try {
            if (Res.TableKRMB && Res.TableKRMB->IsOpen() && !Res.TableKRMB->IsEmpty())
                source.row = Translate("Baugruppe mit der Nummer") + " " +
                             Res.TableKRMB->FieldByName("KRMB").AsString();
        } catch (const StoreError&) {
            // Best effort: the refusal goes out without the board when its row cannot be read.
        }
        RefuseValue(source, line, fault);
    }
    if (!output_.file.isOpen()) throw TextFileError(kFileNotOpen, OutputName);
    if (!output_.writing) throw TextFileError(kNotOpenForOutput, OutputName);
    // Encoded into a buffer kept between lines: a batch has tens of thousands of them.
    const QChar* chars = line.constData();
    const qsizetype n = line.size();
    qsizetype ascii = 0;
    while (ascii < n && chars[ascii].unicode() < 0x80)
        ++ascii;
    // Plain ASCII is copied character by character. Other text becomes UTF-8 and can have more
    // bytes than characters, so the write and the count below use the size of the buffer.
    if (ascii == n) {
        lineBytes_.resize(n);
        char* out = lineBytes_.data();
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(chars[i].unicode());
    } else {
        lineBytes_ = line.toUtf8();
    }
    lineBytes_ += "\r\n";
    // The gathered lines are older than this one and have to reach the file before it.
    if (!putPending() || output_.file.write(lineBytes_) != lineBytes_.size())
        throw TextFileError(kWriteError, OutputName);
    startWriteback(output_, lineBytes_.size());
}

void TGenerateParam::RequireOpenInput() const {
    if (!input_.file.isOpen()) throw TextFileError(kFileNotOpen, InputName);
}

void TGenerateParam::CopyInputToOutput() {
    // Needed because a failed open sets InputEof: the loop would then end at once and an unopened
    // input would look like an empty one.
    RequireOpenInput();
    QString line;
    while (!InputEof) {
        ReadInputLine(line);
        WriteLine(line);
    }
}

// --- Resources ---------------------------------------------------------------------------------------------

bool TGenerateParam::OpenResources(const QString& dbDir, int context) {
    // Res receives plain pointers to objects this class owns. When a store error ends the opening
    // halfway, the tables made so far stay in Res until CloseResources or the destructor removes
    // them.
    try {
        // The tables are bound to the folder by name; the folder's database is opened with the first of them.
        ownUser_ = std::make_unique<RecordSet>(dbDir, "User.DB");
        Res.TableUser = ownUser_.get();
        ownGlobal_ = std::make_unique<RecordSet>(dbDir, "Global.DB");
        Res.TableGlobal = ownGlobal_.get();
        ownKrmb_ = std::make_unique<RecordSet>(dbDir, "KRMB.DB");
        Res.TableKRMB = ownKrmb_.get();
        ownBs_ = std::make_unique<RecordSet>(dbDir, "BS.DB");
        Res.TableBS = ownBs_.get();
        // The query works on this database, so it is opened before the query is made.
        resourceDb_.Open(dbDir);
        ownQueryUser_ = std::make_unique<Query>(resourceDb_);
        Res.QueryUser = ownQueryUser_.get();

        ownGlobal_->Open();
        Res.QmxVersion = quint8(ownGlobal_->FieldByName("QMX_VERS").AsInteger());
        Res.AmoLanguage = quint8(ownGlobal_->FieldByName("AMO_LANG").AsInteger());
        Res.Context = quint8(context);
        // Only the value 1 turns virtual numbering on.
        Res.VirtualNumbering = ownGlobal_->FieldByName("NUNP_ACTIVE").AsInteger() == 1;
        ownKrmb_->Open();
        ownUser_->Open();
        ownBs_->Open();
        return true;
    } catch (const StoreError&) {
        return false; // the caller reports the folder it could not open
    }
}

void TGenerateParam::CloseResources() {
    auto drop = [](auto& owned, auto*& slot) {
        if (!owned) return;
        // A slot is cleared only when it still points to the owned object; a table a caller has
        // put there since is left alone.
        if (slot == owned.get()) slot = nullptr;
        owned.reset();
    };
    drop(ownBs_, Res.TableBS);
    drop(ownKrmb_, Res.TableKRMB);
    drop(ownUser_, Res.TableUser);
    drop(ownGlobal_, Res.TableGlobal);
    drop(ownQueryUser_, Res.QueryUser);
    // Closed last, after the query that uses it is gone.
    resourceDb_.Close();
}

// The versions come from the current row of the node's GLOBAL table, so it has to be open before
// the call.
TemplateSet NodeTemplateSet(RecordSet& global) {
    return TemplateSet(int(global.FieldByName("PEXON_VERS").AsInteger()),
                       int(global.FieldByName("QMX_VERS").AsInteger()),
                       int(global.FieldByName("AMO_LANG").AsInteger()));
}

} // namespace cordavo
