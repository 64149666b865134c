/*
 * Turns a node's version values into a short list of AMO commands, sends them one at a time and
 * sorts the answers into five record files. CreateUploadBatch writes the commands,
 * ExecuteUploadBatch reads them back from that file and collects the raw answers in mylog.txt, and
 * SplitUploadOutput distributes the collected lines by their markers. CheckKeptUploadAnswers takes
 * the place of the execution when answers of an earlier run are used. Both ways judge an answer
 * with CheckUploadAnswer and its class, so the split should run only after one of them has
 * succeeded.
 */
#include "core/upload/UploadBatch.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/link/AnswerClassifiers.h"
#include "core/link/BatchRunReport.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/CommandValues.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/QueryBatch.h"
#include "core/upload/ReadBackRun.h"

#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

namespace cordavo {

namespace {

// Prefixes only, since the rest of such a line varies. IsFrameLine skips lines by both, and
// CheckKeptUploadAnswers cuts the kept answers into sections at the first.
constexpr const char* kStartLine = "***** Protokoll Start: ";
constexpr const char* kEndLine = "***** Protokoll Ende: ";

// The record files in the order of SplitOutput::files, with their markers.
const struct {
    // The position in this table is also the index into SplitOutput::files, and the loops over the
    // files count to a fixed 5: a new kind needs a change in all these places. A null marker means
    // the kind has only one.
    int kind;
    const char* markers[2];
} kRecordFiles[] = {{PrtQmxOut, {"*CI", "*CN"}},
                    {PrtEmcOut, {"*EM", nullptr}},
                    {PrtPortOut, {"*LI", "*LN"}},
                    {PrtNameOut, {"*FD", nullptr}},
                    {PrtPinOut, {"*PE", nullptr}}};

// Expects exactly the three marker characters. It uses the table the split uses, so a record
// accepted here also finds its file there.
bool IsKnownMarker(const QString& marker) {
    for (const auto& file : kRecordFiles)
        for (const char* m : file.markers)
            if (m && marker == QLatin1String(m)) return true;
    return false;
}

bool IsFrameLine(const QString& line) {
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(kStartLine) || t.startsWith(kEndLine);
}

// "Zeile 3 des Stapels: Exec-Uplo2:Port,,V600;"
QString BatchLineText(int number, const QString& line) {
    return Translate("Zeile %1 des Stapels: %2").arg(number).arg(line);
}

// Writes the file whole or not at all, readable by the owner only.
bool WriteWhole(const QString& fileName, const QStringList& lines, Feedback& fb) {
    QSaveFile f(fileName);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        // Set before the content is written, so the data does not stand in the file with wider
        // permissions first. An empty list is valid and gives an empty file.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray text;
        for (const QString& line : lines)
            text += line.toUtf8() + "\r\n";
        ok = f.write(text) == text.size() && f.commit();
    }
    if (!ok) fb.Error(Translate("Fehler beim Schreiben der Datei") + " " + fileName, false);
    return ok;
}

// The lines of mylog.txt as the split reads them: cut at LF, a CR before it dropped, any other CR a blank.
bool ReadCollectedAnswers(QStringList& lines) {
    QFile f(ProtocolFileName(PrtMylog));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(f.readAll());
    lines = text.split(u'\n');
    // Text ending in LF leaves one empty piece after the split, which is no line. "a\rb\r\nc\r\n"
    // thus becomes the two lines "a b" and "c".
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        line.replace(u'\r', u' ');
    }
    return true;
}

bool CopyAnswer(const QString& from, const QString& to, bool append, Feedback& fb) {
    QFile in(from);
    QFile out;
    if (!in.open(QIODevice::ReadOnly)) {
        fb.Error(Translate("Fehler beim Öffnen der Datei") + " '" + from + "'", false);
        return false;
    }
    if (!OpenAnswerFile(to, append ? FileAppend : FileRewrite, out, fb)) return false;
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) == bytes.size()) return true;
    fb.Error(Translate("Fehler beim Schreiben der Datei") + " " + to, false);
    return false;
}

// The message of a line the PBX did not carry out, by its class.
void TellRefusedLine(ReadBackRun& run, quint8 answerClass, int number, const QString& line, Feedback& fb) {
    // Reached only for answers that are not completed. An unlisted class falls to the default, so
    // a new class still gives a message with the line's number and text.
    switch (answerClass) {
    case kAnswerError:
        fb.Inform(
            Translate("Keine Verbindung hergestellt, Verbindung unterbrochen oder") + "\r\n" +
                Translate("Fehler bei Ausführung des UPLO2 AMOs.") + " " + line + "\r\n" +
                Translate("Überprüfen Sie in diesem Fall die Installation des AMOs und die Schnittstelle.") +
                "\r\n" + Translate("Starten Sie dann erneut."),
            false);
        break;
    case kAnswerRestart:
        run.Status("Pexon restart!!!!");
        fb.Error(Translate("Restart der Pexon! Wiederholen Sie bitte das Zurücklesen.") + "\r\n" +
                     BatchLineText(number, line),
                 false);
        break;
    case kAnswerNotPossible:
        run.Status(Translate("Fehler beim Upload"));
        fb.Error(Translate("Installierte Version vom AMO UPLO2 überprüfen!") + "\r\n" +
                     BatchLineText(number, line),
                 false);
        break;
    default:
        fb.Error(Translate("Der AMO-Stapel wurde nicht bis zum Ende ausgeführt.") + "\r\n" +
                     BatchLineText(number, line),
                 false);
        break;
    }
}

void TellFault(const AnswerFault& fault, int number, const QString& line, Feedback& fb) {
    // A record can be very long, so only its first 120 characters are shown. The fault text is a
    // German source text and is translated here, not where the fault is found.
    fb.Error(Translate(fault.what) + "\r\n" + BatchLineText(number, line) + "\r\n" + fault.line.left(120) +
                 "\r\n" + Translate("Das Zurücklesen ist fehlgeschlagen."),
             false);
}

} // namespace

UploadBatch BuildUploadBatch(int qmxVers, int pexonVers, bool uploadV362, bool qmxV23OrHigher,
                             const QString& ltg, const QString& ltu, const QString& slot) {
    // The tag of all lines but the board and PIN ones. QMX 0 with PEXON 1 gives "V310", QMX 0 with
    // PEXON 2 or more "V311"; from QMX 1 on, PEXON 6 gives "V600" and a lower one "V312".
    const QString version =
        qmxVers == 0 ? (pexonVers < 2 ? "V310" : "V311") : (pexonVers >= 6 ? "V600" : "V312");
    const QString board = uploadV362 || (qmxVers < 3 && !qmxV23OrHigher) ? "V362" : "V365";
    UploadBatch batch;
    // The board line has its own tag only for PEXON below 6 and QMX 1 to 4. QMX 2 with PEXON 4 and
    // neither switch set gives "V362" here and "V312" on the EMC and Port lines; with
    // qmxV23OrHigher the board tag becomes "V365", unless uploadV362 forces "V362".
    batch.boardTag = pexonVers < 6 && qmxVers >= 1 && qmxVers <= 4 ? board : version;
    // Without a location the commas stay, as in "Exec-Uplo2:QMXBOARD,,,,V362;", so the tag keeps
    // its position.
    batch.lines << "Exec-Uplo2:QMXBOARD," + ltg + "," + ltu + "," + slot + "," + batch.boardTag + ";"
                << "Exec-Uplo2:EMC,,,,," + version + ";"
                << "Exec-Uplo2:Port,," + version + ";";
    if (pexonVers >= 6) batch.lines << "Exec-Uplo2:NAME,," + version + ";";
    batch.lines << (pexonVers >= 6 ? "Exec-Uplo2:PIN,,,," + version + ";"
                                   : QString("Exec-Uplo2:PIN,,,,V330;"));
    return batch;
}

bool CreateUploadBatch(ReadBackRun& run, Feedback& fb) {
    // The location goes into the command: digits only, and all three or none.
    const QString location = run.Ltg + "-" + run.Ltu + "-" + run.Slot;
    const struct {
        const char* field;
        const QString& value;
    } parts[] = {{"LTG", run.Ltg}, {"LTU", run.Ltu}, {"SLOT", run.Slot}};
    for (const auto& part : parts) {
        QString fault = ValueKindFault(ValueKind::Digits, part.value);
        // OneBoard() is true as soon as one part is set, so LTG 1 and LTU 2 without a slot is
        // refused as missing, while three empty parts pass and mean the whole node.
        if (fault.isEmpty() && run.OneBoard() && part.value.isEmpty()) fault = Translate("fehlt");
        if (!fault.isEmpty()) {
            fb.Error(RefusedValueText({"KRMB", part.field, location}, part.value, fault), false);
            return false;
        }
    }
    const UploadBatch batch = BuildUploadBatch(run.QmxVers, run.PexonVers, run.UploadV362, run.QmxV23OrHigher,
                                               run.Ltg, run.Ltu, run.Slot);
    const QString fileName = GetWorkDir() + kUploadBatchFile;
    QSaveFile f(fileName);
    QByteArray text;
    for (const QString& line : batch.lines)
        text += line.toLatin1() + "\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        // No batch may run then: whatever the file held before is another run's.
        QFile::remove(fileName);
        fb.Error("File Error CreateUploadBatch " + fileName, false);
        return false;
    }
    // Set only once the batch is on disk, so the tag belongs to a batch that exists.
    run.BoardTagUsed = batch.boardTag;
    return true;
}

namespace {

// QChar::isDigit would also accept digits of other scripts.
bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// "F" with one or two digits and a colon after leading blanks: the PBX reports an error. Tested once a line
// of answers that run to many thousand lines, so without a pattern or a trimmed copy.
bool IsErrorLine(QStringView line) {
    qsizetype at = 0;
    while (at < line.size() && line[at].isSpace())
        ++at;
    const QStringView t = line.mid(at);
    // "F5:" matches at the third character, "F23:" at the fourth, "F123:" not at all. The size
    // tests come first because they guard the index accesses.
    return t.size() >= 3 && t[0] == u'F' && IsAsciiDigit(t[1]) &&
           (t[2] == u':' || (t.size() >= 4 && IsAsciiDigit(t[2]) && t[3] == u':'));
}

// A record: "*" and two capitals at the line's start.
bool IsRecordLine(QStringView line) {
    // Plain A to Z, where isUpper would also take accented letters. The protocol's start and end
    // lines are no records, as their second character is another "*".
    auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return line.size() >= 3 && line[0] == u'*' && capital(line[1]) && capital(line[2]);
}

} // namespace

AnswerFault CheckUploadAnswer(const QStringList& answerLines, bool completed) {
    // Blank and frame lines at the end are passed over, so that last is the last line with
    // content; a record broken off just before the end line is still seen as the last one. With
    // nothing but such lines it becomes -1 and no fault is returned.
    qsizetype last = answerLines.size() - 1;
    while (last >= 0 && IsFrameLine(answerLines[last]))
        --last;
    for (qsizetype i = 0; i <= last; ++i) {
        const QString& line = answerLines[i];
        if (IsErrorLine(line)) return {QStringLiteral("Die Anlage hat einen Fehler gemeldet."), line, false};
        if (!IsRecordLine(line)) continue;
        if (!IsKnownMarker(line.left(3)))
            return {QStringLiteral("Die Anlage hat einen unbekannten Datensatz geliefert."), line, false};
        const QString record = line.trimmed();
        // A ";" inside an open quote does not end a record: a line ending in ";" with an odd
        // number of quotes was broken within a text.
        if (record.endsWith(u';') && record.count(u'"') % 2 == 0) continue;
        // Only an answer that did not complete can be cut off, and only in its last content line.
        // The same broken record further up, or in a completed answer, is reported as malformed.
        if (!completed && i == last)
            return {QStringLiteral("Die Antwort der Anlage bricht mitten in einem Datensatz ab."), line,
                    true};
        return {QStringLiteral("Die Anlage hat einen fehlerhaften Datensatz geliefert."), line, false};
    }
    return {};
}

bool ExecuteUploadBatch(ReadBackRun& run, Feedback& fb) {
    TLinkora* link = run.link();
    if (!link->Active || link->IsNotAvailable()) {
        fb.Error("Komponente Linkora ist nicht verfügbar!");
        return false;
    }
    // Held until the function returns, because the line, answer and collecting files have fixed
    // names that a second batch run would overwrite.
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        fb.Error(BatchFilesBusyText());
        return false;
    }
    const QString batchName = GetWorkDir() + kUploadBatchFile;
    QStringList lines;
    if (!ReadAnswerLines(batchName, lines)) {
        fb.Error(Translate("Fehler beim Öffnen der Datei") + " '" + batchName + "'", false);
        return false;
    }
    // Nothing of an earlier run (maybe of another node) may pass for this run's answers.
    MakePrtklDir();
    const QString lineName = GetWorkDir() + kUploadLineFile;
    const QString answerName = ProtocolFileName(PrtMylogTmp);
    for (const QString& name : {lineName, answerName, ProtocolFileName(PrtMylog)})
        if (!RemoveStaleAnswer(name, fb)) return false;
    for (const auto& file : kRecordFiles)
        if (!RemoveStaleAnswer(ProtocolFileName(file.kind), fb)) return false;

    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The user's stop between two lines ends the run: what came so far is no whole node.
        if (i > 0 && link->Stop) {
            run.Stopped = true;
            run.Status(Translate("*****Abbruch*******"));
            return false;
        }
        QFile one, answer;
        if (!OpenAnswerFile(lineName, FileRewrite, one, fb)) return false;
        one.write(line.toLatin1() + "\r\n");
        one.close();
        if (!OpenAnswerFile(lineName, FileRead, one, fb) ||
            !OpenAnswerFile(answerName, FileRewrite, answer, fb))
            return false;
        QTextStream input(&one);
        QTextStream log(&answer);
        QStringList sent;
        // Starts as an error, so a run that sets no class is not taken for completed.
        quint8 answerClass = kAnswerError;
        int syncState = kSyncNoFinalAnswer;
        // The lambda works on locals by reference and their results are used right after it, so
        // this relies on RunOnLinkThread returning only when the lambda is done.
        RunOnLinkThread([&] {
            link->ExecuteBatch(ProtocolStartWriter, ProtocolEndWriter, ClassifyReply, answerClass, input, log,
                               &sent, nullptr, false, false, "130", syncState);
        });
        // The stream's buffer goes to the file before the file is closed, because CopyAnswer and
        // ReadAnswerLines open it again by name.
        log.flush();
        answer.close();
        one.close();
        for (const QString& s : std::as_const(sent))
            run.Status(s);
        // Copied before it is checked, so the collected file also keeps the answer that ends the
        // run. The first line starts the file anew, later ones append.
        if (!CopyAnswer(answerName, ProtocolFileName(PrtMylog), i > 0, fb)) return false;

        QStringList answerLines;
        ReadAnswerLines(answerName, answerLines);
        const AnswerFault fault = CheckUploadAnswer(answerLines, answerClass == kAnswerCompleted);
        // In an answer that did not complete, a fault is told here only when a record was cut off;
        // otherwise the answer's class explains the failure better and TellRefusedLine speaks.
        if (!fault.IsEmpty() && (answerClass == kAnswerCompleted || fault.cut)) {
            TellFault(fault, i + 1, line, fb);
            return false;
        }
        if (answerClass != kAnswerCompleted) {
            TellRefusedLine(run, answerClass, i + 1, line, fb);
            return false;
        }
    }
    return true;
}

SplitOutput SplitUploadLines(const QStringList& lines) {
    SplitOutput out;
    for (const QString& original : lines) {
        QString line = original;
        // Each entry must stay one line in its record file, also for callers whose lines still
        // contain line breaks.
        line.replace(u'\r', u' ').replace(u'\n', u' ');
        // Each "*CI" opens a new count and "*CN" lines add to the latest: "*CI", "*CN", "*CN",
        // "*CI" appends 2 and then 0. The order of the answer lines therefore must be kept.
        if (line.startsWith("*CI")) out.nodeLineCounts << 0;
        if (line.startsWith("*CN")) ++out.nodeLineCounts.last();
        for (int f = 0; f < 5; ++f)
            for (const char* m : kRecordFiles[f].markers)
                if (m && line.startsWith(QLatin1String(m))) out.files[f] << line;
    }
    return out;
}

bool SplitUploadOutput(ReadBackRun& run, Feedback& fb) {
    QStringList lines;
    if (!ReadCollectedAnswers(lines)) {
        fb.Error(Translate("Fehler beim Öffnen der Datei") + " '" + ProtocolFileName(PrtMylog) + "'", false);
        return false;
    }
    const SplitOutput out = SplitUploadLines(lines);
    MakePrtklDir();
    for (int f = 0; f < 5; ++f) {
        if (!WriteWhole(ProtocolFileName(kRecordFiles[f].kind), out.files[f], fb)) {
            // A split that did not come through leaves no record file to be read as data.
            for (const auto& file : kRecordFiles)
                QFile::remove(ProtocolFileName(file.kind));
            return false;
        }
    }
    // Handed over only after all five files are written, so the counts always match the records on
    // disk.
    run.NodeLineCounts = out.nodeLineCounts;
    return true;
}

bool CheckKeptUploadAnswers(Feedback& fb) {
    const QString fileName = ProtocolFileName(PrtMylog);
    QStringList lines, batch;
    ReadAnswerLines(GetWorkDir() + kUploadBatchFile, batch);
    const int expected = int(std::count_if(batch.cbegin(), batch.cend(), IsBatchCommandLine));
    // The answers of each batch line, framed by the protocol start line of its run.
    QList<QStringList> sections;
    if (ReadCollectedAnswers(lines)) {
        for (const QString& line : std::as_const(lines)) {
            // Lines before the first start line belong to no section and are dropped.
            if (line.trimmed().startsWith(kStartLine)) sections << QStringList();
            if (!sections.isEmpty()) sections.last() << line;
        }
    }
    auto incomplete = [&](const QString& detail) {
        fb.Error(Translate("Die gespeicherten Antworten des letzten Zurücklesens sind unvollständig.") +
                     "\r\n" + fileName + (detail.isEmpty() ? QString() : "\r\n" + detail),
                 false);
        return false;
    };
    // One section per command is required, so a run stopped early is refused. Zero is tested
    // separately, since no sections for an empty batch would otherwise count as equal.
    if (sections.size() != expected || expected == 0) return incomplete(QString());
    for (int i = 0; i < sections.size(); ++i) {
        const QStringList& section = sections[i];
        // After a refused version tag the answer to "V362" is the line's answer.
        qsizetype from = 0;
        for (qsizetype k = 0; k < section.size(); ++k)
            if (section[k].trimmed() == "V362") from = k;
        // The class is taken from the last "V362" line on, or from the whole section without one,
        // while the records are checked over the whole section.
        const quint8 answerClass = ClassifyReply(section.mid(from).join("\r\n"));
        const AnswerFault fault = CheckUploadAnswer(section, answerClass == kAnswerCompleted);
        if (!fault.IsEmpty())
            return incomplete(BatchLineText(i + 1, batch.value(i)) + "\r\n" + Translate(fault.what));
        if (answerClass != kAnswerCompleted) return incomplete(BatchLineText(i + 1, batch.value(i)));
    }
    return true;
}

} // namespace cordavo
