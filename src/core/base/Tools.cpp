/*
 * Collects helpers for running programs, timed waiting, text and hex conversion, file copying and
 * checking a node's default fields. They keep no state between calls and report bad input through
 * their results: an empty text, 0, false or a failed CommandResult. The hex text routines assume
 * fixed columns, two digits and one separator, and do not verify them. WaitWithGauge is the one to
 * call with care, since other event handlers of the thread can run before it returns.
 */
#include "core/base/Tools.h"

#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace cordavo {

namespace {
// An odd last character stands alone: "AABBC" with a blank gives "AA BB C".
QString joinPairs(const QString& text, QChar separator) {
    QString result;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        if (i > 0) result += separator;
        result += text.mid(i, 2);
    }
    return result;
}

// The limit is tested after each digit, so the 64-bit value cannot wrap before an overflow of the
// 32-bit result is noticed. For qint32 "7FFFFFFF" passes and "80000000" fails.
template <typename T> T hexValue(const QString& hexText, bool* ok) {
    quint64 value = 0;
    constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<T>::max());
    for (QChar c : hexText) {
        value = value * 16 + static_cast<quint64>(HexDigitValue(c));
        if (value > limit) {
            if (ok) *ok = false;
            return 0;
        }
    }
    if (ok) *ok = true;
    return static_cast<T>(value);
}
} // namespace

QString GetVersionText() {
    return QStringLiteral("Cordavo V7.0.50");
}

// The blank-joined command serves the message only; the program receives its arguments as a
// separate list.
CommandResult RunProgramAndWait(const QString& program, const QStringList& arguments) {
    if (RunProgramWaiting(program, arguments)) return {};
    return CommandResult::Failure("Unable to run " +
                                  QStringList(QStringList{program} + arguments).join(u' '));
}

void WaitWithGauge(quint32 durationMs, WaitGauge* gauge, const std::function<bool()>& stopRequested) {
    // The cap is checked against the elapsed time, so it also holds when a gauge raises its
    // maximum during the wait.
    constexpr qint64 kLongest = 300000;
    qint64 duration = durationMs == 0 ? 1000 : durationMs;
    if (gauge) gauge->Start(static_cast<int>(std::min<qint64>(duration, std::numeric_limits<int>::max())));
    Clock& clock = CurrentClock();
    // Time is measured from here rather than counted in steps, so slow event handlers do not add
    // up to a longer wait.
    const qint64 start = clock.Msecs();
    qint64 elapsed = 0;
    const auto going = [&] {
        return elapsed <= duration && elapsed <= kLongest && !(stopRequested && stopRequested());
    };
    const auto step = [&] {
        clock.Sleep(20);
        elapsed = clock.Msecs() - start;
        if (gauge) {
            gauge->SetPosition(static_cast<int>(std::min<qint64>(elapsed, std::numeric_limits<int>::max())));
            // Reading the maximum back lets a handler lengthen or shorten the running wait.
            duration = gauge->Maximum();
        }
    };
    if (QCoreApplication::instance()) {
        // One step per turn of a local event loop: the thread's other events (a handler asking to stop) are
        // handled between the steps.
        QEventLoop loop;
        QTimer steps;
        // Interval 0 fires once per turn of the loop, after pending events had their chance.
        steps.setInterval(0);
        QObject::connect(&steps, &QTimer::timeout, &loop, [&] {
            if (going()) step();
            // Asked again after the step so the loop ends without another turn. stopRequested can
            // thus be called twice per step and should have no side effects.
            if (!going()) loop.quit();
        });
        steps.start();
        if (going()) loop.exec();
    } else {
        // Without an application object there is no event loop to run, so this branch only sleeps.
        while (going())
            step();
    }
    if (gauge) gauge->Finish();
}

// The padding makes short codes usable: "0412" gives "12.04. 00:00". Characters after the eighth
// are ignored.
QString FormatMonthDayTime(const QString& code) {
    const QString c = code + "00000000";
    return c.mid(2, 2) + "." + c.mid(0, 2) + ". " + c.mid(4, 2) + ":" + c.mid(6, 2);
}

void AppendChar(QString& text, QChar ch) {
    text += ch;
}

QString RemoveChar(const QString& text, QChar ch) {
    QString result = text;
    result.remove(ch);
    return result;
}

QString RemoveBlanksAndTabs(const QString& text) {
    return RemoveChar(RemoveChar(text, u' '), u'\t');
}

// "0" reaches the last return like any invalid character, so callers cannot tell them apart: "1a"
// converts to 16.
int HexDigitValue(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'1' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 0;
}

qint32 HexToInt(const QString& hexText, bool* ok) {
    return hexValue<qint32>(hexText, ok);
}
quint32 HexToCardinal(const QString& hexText, bool* ok) {
    return hexValue<quint32>(hexText, ok);
}

QString BackslashToSlash(const QString& path) {
    QString result = path;
    result.replace(u'\\', u'/');
    return result;
}

// There is no range check: a text of twenty digits passes although it fits no int.
bool IsInteger(const QString& text) {
    if (text.isEmpty()) return false;
    for (int i = 0; i < text.size(); ++i)
        if (!(text[i] >= u'0' && text[i] <= u'9') && !(i == 0 && text[i] == u'-')) return false;
    return true;
}

bool ContainsDigit(const QString& text) {
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') return true;
    return false;
}

// An empty field and a missing one look the same to the caller. An empty separator means the text
// is one single field.
QString ExtractField(const QString& text, const QString& separator, int n) {
    if (n < 1) return QString();
    if (separator.isEmpty()) return n == 1 ? text : QString();
    const QStringList fields = text.split(separator);
    return n <= fields.size() ? fields.at(n - 1) : QString();
}

// The third place of each group is the separator and stays: " 5 A " becomes "05 A0".
QString ZeroPadHexBytes(const QString& text) {
    if (text.trimmed().isEmpty()) return QString();
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i)
        if (i % 3 < 2 && result[i] == u' ') result[i] = u'0';
    return result;
}

// The third character is dropped whatever it is, so the input must have separators: "AABBCC" would
// give "AABC".
QString JoinHexBytes(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); i += 3)
        result += text.mid(i, 2);
    return result;
}

QString SpaceHexBytes(const QString& text) {
    return joinPairs(text, u' ');
}
QString DashHexBytes(const QString& text) {
    return joinPairs(text, u'-');
}

// Two blanks in a row end the result: "1 2  3" gives "1-2".
QString BlanksToDashes(const QString& text) {
    QStringList parts;
    for (const QString& field : text.trimmed().split(u' ')) {
        if (field.isEmpty()) break;
        parts << field;
    }
    return parts.join(u'-');
}

// Only text is upper-cased, so sub must be passed in upper case. "B" in "abcb" from 3 gives 4.
int PosFrom(const QString& sub, const QString& text, int start) {
    if (sub.isEmpty()) return 0;
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from >= text.size()) return 0;
    const qsizetype at = text.toUpper().indexOf(sub, from);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

int CommonPrefixLength(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return static_cast<int>(i);
}

// The source is opened first, so a missing one leaves the target untouched. A later failure can
// leave a partly written target.
bool CopyFileByStream(const QString& sourceFile, const QString& destFile, int mode) {
    QFile source(ResolvePath(sourceFile));
    if (!source.open(QIODevice::ReadOnly)) return false;
    QFile dest(ResolvePath(destFile));
    const QIODevice::OpenMode how = mode == CopyCreate ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                                       : (QIODevice::ReadWrite | QIODevice::ExistingOnly);
    if (!dest.open(how) || !dest.seek(dest.size())) return false;
    while (!source.atEnd()) {
        const QByteArray block = source.read(64 * 1024);
        // A read error also yields an empty block; without this test the loop might never reach
        // the end.
        if (block.isEmpty() && source.error() != QFileDevice::NoError) return false;
        if (dest.write(block) != block.size()) return false;
    }
    return dest.flush();
}

// 5 becomes "005" and gives no flags; the fallback "015" gives "010", as only the digit 1 counts.
// With more than three digits the first three decide.
void DecodeFlagDigits(const QString& text, bool& first, bool& second, bool& third, QString& normalized) {
    int value = 0;
    const QString digits = IniFile::ParseInteger(text, value) ? QString::asprintf("%.3d", value) : "015";
    first = digits.at(0) == u'1';
    second = digits.at(1) == u'1';
    third = digits.at(2) == u'1';
    normalized = QString(first ? "1" : "0") + (second ? "1" : "0") + (third ? "1" : "0");
}

bool CheckGlobalDefaults(const std::function<QString(const QString&)>& field, QString& missing, bool& mdcOk) {
    static const char* const kFields[] = {
        "BRQ_REGNR", "COS1", "COS2", "COS1_DATA", "COS2_DATA", "LCOSS1",    "LCOSS2",   "LCOSD1", "LCOSD2",
        "TAPRO",     "WABE", "VBZ",  "VLV_COS",   "VLV_LCOSS", "VLV_LCOSD", "VLV_WABE", "VLV_VBZ"};
    const int mdcSwitch = field("MDC_Global_Switch").trimmed().toInt();
    const int brqConfig = field("BRQ_CONFIG").trimmed().toInt();
    missing.clear();
    mdcOk = mdcSwitch > 0;
    bool result = true;
    for (const char* f : kFields) {
        const QString name = QString::fromLatin1(f);
        // Fields that the node's configuration does not use are skipped, so they cannot appear in
        // missing.
        if (name.contains("VLV_") && brqConfig == 0) continue;
        if (name.contains("_DATA") && mdcSwitch == 0) continue;
        if (!field(name).isEmpty()) continue;
        missing += " " + name;
        result = false;
        // With the switch at 1 and only COS1_DATA empty, the result is false but mdcOk stays true;
        // an empty WABE clears both.
        if (mdcSwitch > 0 && !name.contains("_DATA")) mdcOk = false;
    }
    return result;
}

} // namespace cordavo
