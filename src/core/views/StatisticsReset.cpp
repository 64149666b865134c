/*
 * Expands a reset template into command lines for one board or the whole node, writes them as a
 * batch file and turns the run's report into a readable result list. BuildStatResetBatch comes
 * first and gives each board an entry, either with the index of its command or with the reason why
 * it got none. StatResetResult needs that same batch after the run, because it follows these
 * indexes back to the command texts and compares them with the refused lines and the number sent.
 */
#include "core/views/StatisticsReset.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/CommandValues.h"
#include "core/views/ListFile.h"
#include "platform/files/Paths.h"
#include "platform/files/TextFile.h"

#include <QSet>

namespace cordavo {

QString StatResetSyncCode(StatResetKind kind) {
    switch (kind) {
    case StatResetKind::Board:
        return QStringLiteral("0070");
    case StatResetKind::BaseStations:
        return QStringLiteral("0071");
    case StatResetKind::Cho:
        return QStringLiteral("0072");
    }
    return {};
}

int StatResetTemplate(StatResetKind kind) {
    switch (kind) {
    case StatResetKind::Board:
        return TplResetbrq;
    case StatResetKind::BaseStations:
        return TplResetbs;
    case StatResetKind::Cho:
        return TplResetcho;
    }
    return TplResetbrq;
}

bool IsStatResetLine(const QString& line) {
    // Only the copy is upper-cased: the template may be written in any case, and the caller still
    // expands the line as it stands.
    const QString upper = line.toUpper();
    return (upper.contains("CHA-BRQB") || upper.contains("CHANGE-BRQB") || upper.contains("AEND-BRQB")) &&
           upper.contains("CDAC") && upper.contains("POS=0");
}

namespace {

QString ReplaceFirst(QString line, const QString& placeholder, const QString& value) {
    // One occurrence is replaced; a line without the placeholder comes back unchanged.
    const qsizetype at = line.indexOf(placeholder);
    if (at >= 0) line.replace(at, placeholder.size(), value);
    return line;
}

} // namespace

Result<StatResetBatch> BuildStatResetBatch(const StatisticsNode& node, const StatResetRequest& request) {
    QStringList templateLines;
    const QString file = ResolvePath(request.templateFile);
    if (!FileExists(file) || !ReadTextLines(file, templateLines))
        return Result<StatResetBatch>::Failure(Translate("Die Vorlage kann nicht gelesen werden:") + " " +
                                               request.templateFile);
    const bool nodeWide = request.board.isEmpty();
    QList<const StatBoardRow*> boards;
    if (nodeWide) {
        for (const StatBoardRow& b : node.boards)
            if (!b.prefix.isEmpty()) boards << &b;
    } else if (const StatBoardRow* b = node.Board(request.board)) {
        // An unknown board leaves the list empty, which ends in a batch without commands, not in a
        // failure.
        boards << b;
    }
    StatResetBatch batch;
    batch.shortTitle = request.shortTitle;
    QSet<QString> named; // a board is named once as skipped or refused
    // The template line is the outer loop, so two lines and the boards A and B give the order 1A,
    // 1B, 2A, 2B.
    for (const QString& raw : std::as_const(templateLines)) {
        if (raw.startsWith("/*") || !IsStatResetLine(raw)) continue;
        for (const StatBoardRow* b : std::as_const(boards)) {
            const QString status = "BRQ " + b->krmb + ": Status = " + b->state;
            if (b->sprefix.isEmpty()) {
                if (!named.contains(b->krmb))
                    batch.entries << StatResetEntry{"BRQ " + b->krmb + ": " +
                                                    Translate("übergangen, kein Verlängerungsnummernblock")};
                named.insert(b->krmb);
                continue;
            }
            // The board's position goes into the command: digits only.
            QString fault = b->ltu.isEmpty() ? Translate("leer") : ValueKindFault(ValueKind::Digits, b->ltu);
            QString field = "LTU", value = b->ltu;
            // The slot is looked at only when LTU passed, so field and value name the first thing
            // that was refused.
            if (fault.isEmpty()) {
                fault = b->slot.isEmpty() ? Translate("leer") : ValueKindFault(ValueKind::Digits, b->slot);
                field = "SLOT";
                value = b->slot;
            }
            QString line = ReplaceFirst(ReplaceFirst(raw, "$LTU$", b->ltu), "$SLOT$", b->slot);
            // The finished line is checked as a whole too, since the template's own text is part
            // of what goes out.
            if (fault.isEmpty()) fault = CommandLineFault(line);
            if (!fault.isEmpty()) {
                if (!named.contains(b->krmb))
                    batch.entries << StatResetEntry{status + "  --->  " +
                                                    RefusedValueText({"KRMB", field, b->krmb}, value, fault)};
                named.insert(b->krmb);
                continue;
            }
            // An empty state counts as usable. This case does not use named, so the board gets one
            // entry per template line.
            if (b->state != "READY" && !b->state.isEmpty()) {
                batch.entries << StatResetEntry{status + "  --->  " + Translate("Kein") + " " +
                                                request.shortTitle + " " + Translate("wegen BRQ-Status")};
                continue;
            }
            // The index is taken before the append: the first command gets 0, the next 1.
            batch.entries << StatResetEntry{status, int(batch.commands.size())};
            batch.commands << line;
        }
    }
    // commands stays apart from lines, so the end-marker lines added below count neither in
    // Written() nor in the entries' indexes.
    batch.lines = batch.commands;
    if (nodeWide) {
        // The marker lines come last, so the marker file is made only after the macro has passed
        // the commands.
        const QString marker = BackslashToSlash(WithTrailingSlash(request.workDir)) + kMacroEndMarkerFile;
        batch.lines << "@define fp fname = \"" + QuoteMacroText(marker) + "\""
                    << "FOPEN fp \"%fname\""
                    << "FCLOSE fp"
                    << "// " + Translate("Ende des AMO-Stapels");
    }
    return batch;
}

CommandResult WriteStatResetBatch(const StatResetBatch& batch, const QString& fileName, bool nodeWide) {
    QByteArray bytes;
    for (int i = 0; i < batch.lines.size(); ++i) {
        bytes += EncodeCp1252(batch.lines[i]);
        // Four node-wide lines get three line ends, four lines for a single board get four.
        if (!nodeWide || i + 1 < batch.lines.size()) bytes += "\r\n";
    }
    return WriteFileWhole(fileName, bytes);
}

StatResetOutcome StatResetResult(const StatResetBatch& batch, const QString& title, bool ran,
                                 const TBatchRunReport& report) {
    StatResetOutcome out;
    QSet<QString> refused;
    // Both sides are trimmed before the comparison, so blanks around a line do not hide a refusal.
    for (const TBatchRunReport::RefusedLine& r : report.Refused)
        refused.insert(r.Line.trimmed());
    int accepted = 0;
    for (const StatResetEntry& e : batch.entries) {
        if (e.command < 0) {
            out.lines << e.text;
            continue;
        }
        const QString& line = batch.commands[e.command];
        QString text = e.text + "  --->  " + batch.shortTitle;
        // The order of the cases matters: a refused line is reported as refused before its index
        // is held against Sent. With Sent 3, the indexes 0 to 2 went out and 3 did not.
        if (!ran) {
            text += ": " + Translate("nicht gesendet (offline)");
        } else if (refused.contains(line.trimmed())) {
            text += ": " + Translate("von der Anlage abgelehnt");
        } else if (e.command >= report.Sent) {
            text += ": " + Translate("nicht gesendet");
        } else {
            // An accepted line keeps the plain text without an addition.
            ++accepted;
        }
        out.lines << text;
    }
    const QString ended = title + " " + Translate("beendet");
    // Boards left out do not count against success, but a batch without any command is no success.
    out.allAccepted = ran && batch.Written() > 0 && accepted == batch.Written();
    if (batch.Written() == 0)
        out.caption = ended + ": " + Translate("kein Rücksetzbefehl gesendet");
    else if (!ran)
        out.caption = ended + ": " + Translate("offline, nichts gesendet");
    else
        out.caption =
            ended + ": " + Translate("%1 von %2 Befehlen ausgeführt").arg(accepted).arg(batch.Written());
    return out;
}

} // namespace cordavo
