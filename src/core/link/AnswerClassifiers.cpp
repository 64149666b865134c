#include "core/link/AnswerClassifiers.h"

#include "platform/os/Clock.h"

#include <QLocale>

namespace cordavo {

const TProtocolWriter ProtocolStartWriter = WriteProtocolStart;
const TProtocolWriter ProtocolEndWriter = WriteProtocolEnd;
const TAnswerClassifier ProtocolLineFilter = AcceptAllReplies;

// Runs on every answer of a batch: the texts are compared as they are, without building strings.
quint8 ClassifyReply(const QString& answer) {
    // Every refusal holds "NICHT" or "NOT ": most answers hold neither, and two searches tell so.
    const bool german = answer.contains(QLatin1StringView("NICHT"));
    const bool english = answer.contains(QLatin1StringView("NOT "));
    quint8 cls = kAnswerCompleted;
    if (!answer.contains(QLatin1StringView("DURCHGEFUEHRT")) &&
        !answer.contains(QLatin1StringView("COMPLETED"))) {
        cls = kAnswerError;
    } else if ((german && answer.contains(QLatin1StringView("NICHT DURCHGEFUEHRT"))) ||
               (english && answer.contains(QLatin1StringView("NOT COMPLETED")))) {
        cls = (german && answer.contains(QLatin1StringView("NICHT ZULAESSIG"))) ||
                      (english && answer.contains(QLatin1StringView("NOT ALLOWED")))
                  ? kAnswerNotPossible
                  : kAnswerError;
    }
    if (answer.contains(QLatin1StringView("S Y S L O A D   S T A R T E D"))) cls = kAnswerRestart;
    if ((german && answer.contains(QLatin1StringView("WERT NICHT IM ZULAESSIGEN BEREI"))) ||
        (english && answer.contains(QLatin1StringView("VALUE NOT WITHIN ADMISSIBLE RANGE"))))
        cls = kAnswerNotPossible;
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
    const bool matched =
        destination && (upperRest.contains("BG1,1") || upperRest.contains("AD1,1")) &&
        (negative || positive || ContainsPlainOrQuoted(rest, "07,1,0") || (acceptZero && zero));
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
