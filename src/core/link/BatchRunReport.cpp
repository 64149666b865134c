/*
 * Keeps the tally of a batch run and turns it into texts for the user. AddAnswered is called once
 * for each answered line and stores refused lines with their answers; the text functions only read
 * the report, so they can be called during or after a run. Total does not grow with the answers
 * and has to be set separately, for which CountBatchCommandLines applies the same rule of what
 * counts as a command.
 */
#include "core/link/BatchRunReport.h"

#include "core/base/Translation.h"
#include "platform/files/TextFile.h"

namespace cordavo {

namespace {
constexpr int kShownRefusedLines = 20; // the log holds the rest
}

// Each call raises Sent and exactly one of Accepted and Refused, so Sent stays their sum as long
// as the counts change only here.
void TBatchRunReport::AddAnswered(const QString& line, const QString& answer, bool accepted) {
    ++Sent;
    if (accepted)
        ++Accepted;
    else
        Refused.append({line, AnswerWithoutEcho(line, answer)});
}

// Looks only at how the trimmed line begins: an indented comment is no command, but a command with
// a comment behind it is one.
bool IsBatchCommandLine(const QString& line) {
    const QStringView text = QStringView(line).trimmed();
    return !text.isEmpty() && !text.startsWith(u"/*") && !text.startsWith(u"//");
}

int CountBatchCommandLines(const QString& fileName) {
    QStringList lines;
    if (!ReadTextLines(fileName, lines)) return 0;
    return int(std::count_if(lines.cbegin(), lines.cend(), IsBatchCommandLine));
}

QString AnswerWithoutEcho(const QString& line, const QString& answer) {
    QStringList parts;
    // Splitting at LF leaves a CR on each part, which trimmed() removes before the comparison. For
    // the line "X;" the answer "X;\r\nF01\r\nNOT COMPLETED" becomes "F01 / NOT COMPLETED". A
    // repeated echo is dropped wherever it stands.
    for (const QString& part : answer.split('\n')) {
        const QString text = part.trimmed();
        if (!text.isEmpty() && text != line.trimmed()) parts << text;
    }
    return parts.join(" / ");
}

QString BatchProgressText(const TBatchRunReport& report) {
    // arg() applies to the number pattern alone, so a percent sign in the translated word cannot
    // be taken for a placeholder.
    return Translate("Zeile") + QString(" %1 / %2").arg(report.Sent).arg(report.Total);
}

QString BatchRunSummary(const TBatchRunReport& report) {
    QString text = Translate("Zeilen des Stapels:") + " " + QString::number(report.Total) + "\r\n" +
                   Translate("gesendet:") + " " + QString::number(report.Sent) + "\r\n" +
                   Translate("angenommen:") + " " + QString::number(report.Accepted) + "\r\n" +
                   Translate("abgelehnt:") + " " + QString::number(report.RefusedCount()) + "\r\n" +
                   Translate("nicht gesendet:") + " " + QString::number(report.NotSent());
    if (report.WrongLanguage)
        text += "\r\n" +
                Translate("Die Anlage spricht eine andere AMO Sprache als dieser Knoten; der Stapel "
                          "wurde angehalten.") +
                "\r\n" +
                Translate("Stellen Sie die AMO Sprache im Dialog \"Cordless Umgebung\" auf die Sprache der "
                          "Anlage um und generieren Sie den Stapel neu.");
    if (report.Refused.isEmpty()) return text;
    text += "\r\n" + Translate("Abgelehnte Zeilen:");
    for (int i = 0; i < report.RefusedCount() && i < kShownRefusedLines; ++i)
        text += "\r\n" + report.Refused[i].Line + "\r\n    " + report.Refused[i].Answer;
    // With 25 refused lines the loop shows 20 and this adds that 5 more are in the log; with
    // exactly 20 nothing is added.
    if (report.RefusedCount() > kShownRefusedLines)
        text += "\r\n… " + QString::number(report.RefusedCount() - kShownRefusedLines) + " " +
                Translate("weitere, siehe Protokoll");
    return text;
}

QString BatchRunEndedEarlyText(const TBatchRunReport& report) {
    // The first cause that applies is the one told: a lost connection hides a stopping line, and
    // that hides Reason. The last text covers a run that ended with none of them set.
    const QString why =
        report.ConnectionLost
            ? Translate("Die Verbindung zur Anlage ist abgebrochen oder die Anlage antwortet nicht.")
        : !report.StoppedBy.Line.isEmpty()
            ? Translate("Der AMO-Stapel wurde angehalten; die Anlage hat diese Zeile nicht ausgeführt:") +
                  "\r\n" + report.StoppedBy.Line + "\r\n    " + report.StoppedBy.Answer
        : !report.Reason.isEmpty() ? report.Reason
                                   : Translate("Der AMO-Stapel wurde nicht bis zum Ende ausgeführt.");
    return why + "\r\n" + Translate("Zeilen, die die Anlage erreicht haben:") +
           QString(" %1 / %2").arg(report.Sent).arg(report.Total);
}

} // namespace cordavo
