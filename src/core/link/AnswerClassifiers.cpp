#include "core/link/AnswerClassifiers.h"

#include "platform/os/Clock.h"

#include <QLocale>
#include <QStringMatcher>

namespace cordavo {

const TProtocolWriter ProtocolStartWriter = WriteProtocolStart;
const TProtocolWriter ProtocolEndWriter = WriteProtocolEnd;
const TAnswerClassifier ProtocolLineFilter = AcceptAllReplies;

namespace {

// The texts of the rarer answers, each with its skip table built once.
struct RefusalTexts {
    QStringMatcher nichtDurchgefuehrt{u"NICHT DURCHGEFUEHRT"}, notCompleted{u"NOT COMPLETED"},
        nichtZulaessig{u"NICHT ZULAESSIG"}, notAllowed{u"NOT ALLOWED"},
        wertNicht{u"WERT NICHT IM ZULAESSIGEN BEREI"}, valueNot{u"VALUE NOT WITHIN ADMISSIBLE RANGE"};
};

// Whether text (ASCII) stands at, whose first character is known to match; left counts the characters
// from at on.
template <qsizetype N> bool TextAt(const char16_t* at, qsizetype left, const char (&text)[N]) {
    if (left < N - 1) return false;
    for (qsizetype i = 1; i < N - 1; ++i)
        if (at[i] != char16_t(text[i])) return false;
    return true;
}

} // namespace

quint8 ClassifyReply(const QString& answer) {
    return ClassifyReplyText(answer);
}

quint8 ClassifyReplyText(QStringView answer) {
    // One pass finds the texts every answer is judged by: this runs on every answer of a batch. Every refusal
    // holds "NICHT" or "NOT ": most answers hold neither, and the texts of refusals are looked for only then.
    bool german = false, english = false, done = false, restart = false;
    const char16_t* const text = answer.utf16();
    const qsizetype size = answer.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t* at = text + i;
        const qsizetype left = size - i;
        switch (*at) {
        case u'N':
            if (!german && TextAt(at, left, "NICHT"))
                german = true;
            else if (!english && TextAt(at, left, "NOT "))
                english = true;
            break;
        case u'D':
            done = done || TextAt(at, left, "DURCHGEFUEHRT");
            break;
        case u'C':
            done = done || TextAt(at, left, "COMPLETED");
            break;
        case u'S':
            restart = restart || TextAt(at, left, "S Y S L O A D   S T A R T E D");
            break;
        default:
            break;
        }
    }
    static const RefusalTexts t;
    const auto has = [answer](const QStringMatcher& matcher) { return matcher.indexIn(answer) >= 0; };
    quint8 cls = kAnswerCompleted;
    if (!done) {
        cls = kAnswerError;
    } else if ((german && has(t.nichtDurchgefuehrt)) || (english && has(t.notCompleted))) {
        cls = (german && has(t.nichtZulaessig)) || (english && has(t.notAllowed)) ? kAnswerNotPossible
                                                                                  : kAnswerError;
    }
    if (restart) cls = kAnswerRestart;
    if ((german && has(t.wertNicht)) || (english && has(t.valueNot))) cls = kAnswerNotPossible;
    return cls;
}

quint8 AcceptAllReplies(const QString&) {
    return kAnswerCompleted;
}

bool IsSyncStartCommand(const QString& line, const QString& code) {
    if (line.contains("/*")) return false;
    for (const char* group : {",BG1,1", ",AD1,1"}) {
        if (line.contains("00,1," + code + group) || line.contains("00,1,\"" + code + "\"" + group))
            return true;
    }
    return false;
}

QString BuildSyncQuery(const QString& line) {
    const qsizetype start = qMax<qsizetype>(0, line.toUpper().indexOf("ZIEL"));
    const qsizetype end = line.indexOf("00,1");
    const QString part = end > start ? line.mid(start, end - start) : QString();
    return "REG-" + part + "00," + ";";
}

namespace {

// The text itself or its quoted form, with a double quote between the last comma and what follows it.
bool ContainsPlainOrQuoted(const QString& text, const QString& pattern) {
    if (text.contains(pattern)) return true;
    const qsizetype comma = pattern.lastIndexOf(',');
    return text.contains(pattern.left(comma + 1) + '"' + pattern.mid(comma + 1));
}

} // namespace

bool IsRegenerateCommand(const QString& line) {
    const QString upper = line.toUpper();
    if (!upper.contains("REG") || !upper.contains("-ZIEL:")) return false;
    if (line.contains(",00;") || line.contains("&&") || line.contains("/*")) return false;
    if (line.contains("00;")) return true;
    // Each end also counts with its number in double quotes (00,"270";) or only opened by one (00,"270;).
    for (const char* end :
         {"00,270", "00,271", "00,272", "00,260", "00,250", "00,210", "00,26", "00,25", "00,21", "07,0"}) {
        const QString text = QString::fromLatin1(end);
        const qsizetype comma = text.lastIndexOf(u',');
        if (ContainsPlainOrQuoted(line, text + u';') ||
            line.contains(text.left(comma + 1) + u'"' + text.mid(comma + 1) + QStringLiteral("\";")))
            return true;
    }
    return false;
}

bool ClassifySyncAnswer(const QString& query, const QString& answer, bool acceptZero, int& state) {
    const QString upperAnswer = answer.toUpper();
    const bool completed =
        upperAnswer.contains("REGENERIEREN DURCHGEFUEHRT;") || upperAnswer.contains("REGENERATE COMPLETED;");
    // The answer begins with the echo of the query; this skips it but for its last character.
    const qsizetype from = qMax<qsizetype>(0, query.length() - 1);
    const qsizetype count = query.isEmpty() ? answer.length() : answer.length() - query.length();
    const QString rest = count > 0 ? answer.mid(from, count) : QString();
    const QString upperRest = rest.toUpper();

    const bool destination = upperRest.contains("EINR-ZIEL:NA,") ||
                             upperRest.contains("EINRICHTEN-ZIEL:NA,") ||
                             upperRest.contains("ADD-ZIEL:NAME,");
    const bool positive = ContainsPlainOrQuoted(rest, "00,1,2");
    const bool zero = ContainsPlainOrQuoted(rest, "00,1,0");
    const bool negative = ContainsPlainOrQuoted(rest, "00,1,3");
    const bool refused = ContainsPlainOrQuoted(rest, "07,1,5");
    const bool matched =
        destination && (upperRest.contains("BG1,1") || upperRest.contains("AD1,1")) &&
        (negative || positive || refused || ContainsPlainOrQuoted(rest, "07,1,0") || (acceptZero && zero));
    const bool final = (completed && matched) || upperRest.contains("NOUN SYNT");

    if (!final || !(completed && matched)) {
        // A syntax error ends the polling but says nothing about the synchronisation.
        state = kSyncNoFinalAnswer;
    } else if (positive) {
        state = kSyncPositive;
    } else if (zero) {
        state = kSyncFieldNotSet;
    } else if (negative) {
        state = kSyncNegative;
    } else if (refused) {
        state = kSyncRefused;
    } else {
        state = kSyncFieldNotSet;
    }
    return final;
}

namespace {

QString DateSeparator() {
    const QString sample = QLocale::system().toString(QDate(2000, 11, 22), QLocale::ShortFormat);
    for (const QChar c : sample)
        if (!c.isDigit()) return c;
    return ".";
}

} // namespace

void WriteProtocolStart(QTextStream& log) {
    const QDateTime now = CurrentClock().Now();
    const QString sep = DateSeparator();
    log << "***** Protokoll Start: " << now.toString("dd" + sep + "MM" + sep + "yyyy") << " - "
        << now.toString("HH:mm:ss") << " *****\r\n"
        << " \r\n";
    log.flush();
}

void WriteProtocolEnd(QTextStream& log) {
    const QDateTime now = CurrentClock().Now();
    log << " \r\n"
        << "***** Protokoll Ende: " << QLocale::system().toString(now.date(), QLocale::ShortFormat) << " - "
        << now.toString("HH:mm:ss") << " *****\r\n";
    log.flush();
}

} // namespace cordavo
