/*
 * Loads the board and port counters of one node from its database, shapes one board into grid
 * texts, and turns a filled sheet into export lines or a drawn page. ReadStatisticsNode is the one
 * step that touches the database; ShowBoardStatistics works on the StatisticsNode it returns.
 * Print and export take a StatisticsSheet, whose grid begins with the header row. Headers, widths
 * and rows are all sized by a column count, so the same StatGridColumns result has to go to all
 * three. Missing counters travel as empty texts and become "n.a." when the board is shown.
 */
#include "core/views/BoardStatistics.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

namespace cordavo {

namespace {

const QString kNa = QStringLiteral("n.a.");

QString OrNa(const QString& value) {
    return value.isEmpty() ? kNa : value;
}

// A field from FindField is invalid when the table lacks the column; it then reads as empty, just
// like a blank value.
QString Text(Field& f) {
    return f.IsValid() ? f.AsString().trimmed() : QString();
}

} // namespace

// Compares the key texts exactly, so "07" does not find "7". The pointer leads into boards and
// holds only while that list stays unchanged; nullptr means there is no such board.
const StatBoardRow* StatisticsNode::Board(const QString& krmb) const {
    for (const StatBoardRow& b : boards)
        if (b.krmb == krmb) return &b;
    return nullptr;
}

StatisticsNode ReadStatisticsNode(const QString& nodeFolder) {
    StatisticsNode node;
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    {
        Query global(db, QStringLiteral("SELECT * FROM GLOBAL LIMIT 1"));
        global.Open();
        // Without a GLOBAL record qmxText stays empty and the three numbers stay 0.
        if (!global.IsEmpty()) {
            Field qmx = global.FindField("QMX_VERS");
            node.qmxText = Text(qmx);
            // toInt also gives 0 for an empty or non-numeric text, so only qmxText tells a stored
            // version 0 from a missing one.
            node.qmxVersion = node.qmxText.toInt();
            node.pexonVersion = int(global.FieldByName("PEXON_VERS").AsInteger());
            node.amoLanguage = int(global.FieldByName("AMO_LANG").AsInteger());
        }
    }
    Query boards(db, QStringLiteral("SELECT * FROM KRMB ORDER BY KRMB"));
    boards.Open();
    Field fKrmb = boards.FieldByName("KRMB"), fLtg = boards.FieldByName("LTG"),
          fLtu = boards.FieldByName("LTU"), fSlot = boards.FieldByName("SLOT"),
          fPrefix = boards.FieldByName("PREFIX"), fSprefix = boards.FieldByName("SPREFIX"),
          fState = boards.FindField("ZUSTAND"), fReset = boards.FindField("RESET_STATISTIK"),
          fRequest = boards.FindField("Request_Statistik"), fCho = boards.FindField("RESET_CHO_STAT");
    std::array<Field, 4> fCounters;
    for (int i = 0; i < 4; ++i)
        fCounters[size_t(i)] = boards.FindField(QString("KRMB_Stat%1").arg(i + 1));
    std::array<Field, kStatPorts> fId, fIbs;
    for (int n = 0; n < kStatPorts; ++n) {
        fId[size_t(n)] = boards.FieldByName(QString("ID%1").arg(n + 1));
        fIbs[size_t(n)] = boards.FieldByName(QString("IBS%1").arg(n + 1));
    }
    for (; !boards.Eof(); boards.Next()) {
        StatBoardRow b;
        b.krmb = Text(fKrmb);
        b.ltg = Text(fLtg);
        b.ltu = Text(fLtu);
        b.slot = Text(fSlot);
        b.prefix = Text(fPrefix);
        b.sprefix = Text(fSprefix);
        b.state = Text(fState);
        for (int i = 0; i < 4; ++i)
            b.counters[size_t(i)] = Text(fCounters[size_t(i)]);
        b.reset = Text(fReset);
        b.request = Text(fRequest);
        // An absent column and a blank value both read as empty text; this flag keeps them apart,
        // so that ShowBoardStatistics can show "n.a." for the absent column.
        b.hasChoField = fCho.IsValid();
        b.choReset = Text(fCho);
        for (int n = 0; n < kStatPorts; ++n) {
            b.id[size_t(n)] = int(fId[size_t(n)].AsInteger());
            b.ibs[size_t(n)] = fIbs[size_t(n)].AsString().trimmed();
        }
        node.boards << b;
    }
    Query stat(db, QStringLiteral("SELECT * FROM STAT ORDER BY BRQ_NR, PORT"));
    stat.Open();
    Field fBoard = stat.FieldByName("BRQ_NR"), fPort = stat.FieldByName("PORT"),
          fStatReset = stat.FieldByName("RESET_STATISTIK"), fFrames = stat.FindField("Total_Frame_Cnt"),
          fCrc = stat.FindField("Total_Crc_Err_Cnt"), fPwm = stat.FindField("PWM"),
          fLlu = stat.FindField("LLU_STATE");
    std::array<Field, 9> fFp;
    for (int i = 0; i < 9; ++i)
        fFp[size_t(i)] = stat.FieldByName(QString("FP_Stat%1").arg(i + 1));
    for (; !stat.Eof(); stat.Next()) {
        // PORT is matched from 0 while the ID and IBS columns are numbered from 1: board 12 with
        // PORT 4 gives key 12004, which is looked up for ID5. Keys stay distinct as long as ports
        // are below 1000.
        const qint64 key = StatisticsNode::PortKey(int(fBoard.AsInteger()), int(fPort.AsInteger()));
        if (node.ports.contains(key)) continue; // the first row of the board and port counts
        StatPortRow p;
        for (int i = 0; i < 9; ++i)
            p.counters[size_t(i)] = Text(fFp[size_t(i)]);
        p.reset = Text(fStatReset);
        p.totalFrames = Text(fFrames);
        p.totalCrcErrors = Text(fCrc);
        p.pwm = Text(fPwm);
        p.lluState = Text(fLlu);
        node.ports.insert(key, p);
    }
    return node;
}

int StatGridColumns(bool olderBuild) {
    return olderBuild ? 12 : 16;
}

QStringList StatGridHeaders(int columns, const QString& qmxText, const QString& startCaption) {
    QStringList h = {"BS No.",
                     "Intra\r BRQ HO",
                     "Inter\r BRQ HO",
                     "Abnormal\r release",
                     "Inc/Outg\r calls",
                     "Overload\r sit.",
                     " BHO\r succ.",
                     "BS\r resets",
                     "L1/L2\r\nerrors",
                     "BHO\r unsucc.",
                     "UP0/E",
                     startCaption,
                     "Total\r frame cnt.",
                     "Total crc\r error cnt.",
                     "Auto-tune\r value",
                     "LLU state"};
    // Both tests compare texts, not numbers: "2" and "10" sort after "1", while "1" itself and an
    // empty text keep the captions above.
    if (qmxText == "0") {
        h[6] = "BHO";
        h[9] = " ";
    } else if (qmxText > "1") {
        h[6] = "BHO\r succ.";
        h[9] = "BHO\r unsucc.";
    }
    return h.mid(0, columns);
}

QList<int> StatGridWidths(int columns, const QString& qmxText) {
    QList<int> w = {50, 60, 60, 60, 60, 60, 60, 60, 60, 60, 50, 85, 60, 60, 60, 60};
    // Export and print test for this zero width, so it also blanks the column there, not only on
    // screen.
    if (qmxText == "0") w[9] = 0;
    return w.mid(0, columns);
}

QStringList StatHeaderLines(const QString& header) {
    // "L1/L2\r\nerrors" splits into "L1/L2" and "\nerrors" and gives the lines "L1/L2" and
    // "errors"; the final trim also takes the leading blank off " BHO".
    QStringList lines;
    const QStringList pieces = header.split('\r');
    for (int i = 0; i < pieces.size(); ++i)
        lines << (i == 0 ? pieces[i] : pieces[i].mid(1)).trimmed(); // the character after a CR is dropped
    return lines;
}

BoardStatisticsView ShowBoardStatistics(const StatisticsNode& node, const QString& krmb, int columns) {
    BoardStatisticsView v;
    const StatBoardRow* b = node.Board(krmb);
    v.found = b != nullptr;
    if (b) {
        for (int i = 0; i < 4; ++i)
            v.counters[size_t(i)] = OrNa(b->counters[size_t(i)]);
        v.reset = FormatMonthDayTime(b->reset);
        v.request = FormatMonthDayTime(b->request);
        v.choReset = b->hasChoField ? FormatMonthDayTime(b->choReset) : kNa;
        // The list gets one entry per flagged port, so a base station on ID3 and ID7 appears twice
        // and gets two rows, both with the counters of port index 6.
        for (int n = 0; n < kStatPorts; ++n)
            if (b->id[size_t(n)] == 1) v.baseStations << b->ibs[size_t(n)];
    } else {
        v.counters.fill(kNa);
        v.reset = QStringLiteral("n.a");
        v.choReset = kNa;
    }
    // An unknown board always returns here, because only a found one fills baseStations. The code
    // below relies on that when it dereferences b.
    if (v.baseStations.isEmpty()) {
        v.rows << QStringList(columns, kNa);
        return v;
    }
    for (const QString& bs : std::as_const(v.baseStations)) {
        // A base station on several ports shows the statistics of its highest one.
        int port = -1;
        for (int n = kStatPorts - 1; n >= 0 && port < 0; --n)
            if (b->ibs[size_t(n)] == bs && b->id[size_t(n)] == 1) port = n;
        // Without a STAT row for the port, value() gives an empty StatPortRow, and its counters
        // turn into "n.a.".
        const StatPortRow p = node.ports.value(StatisticsNode::PortKey(b->krmb.toInt(), port));
        // The row starts as empty texts and is then written by index, so columns must be at least
        // 12, and at least 16 once it exceeds 12.
        QStringList row(columns);
        row[0] = bs;
        for (int i = 0; i < 9; ++i)
            row[i + 1] = OrNa(p.counters[size_t(i)]);
        row[11] = FormatMonthDayTime(p.reset);
        if (columns > 12) {
            row[12] = OrNa(p.totalFrames);
            row[13] = OrNa(p.totalCrcErrors);
            row[14] = OrNa(p.pwm);
            row[15] = OrNa(p.lluState);
        }
        v.rows << row;
    }
    // UP0/E: how many ports carry the base station, in the first row that shows it.
    for (int k = 0; k < kStatPorts; ++k) {
        const QString& bs = b->ibs[size_t(k)];
        if (bs.isEmpty() || b->id[size_t(k)] != 1) continue;
        // The count takes in ports whose name differs only in case and does not look at their ID
        // flag. Further rows of the same base station keep column 10 empty.
        int count = 0;
        for (int j = 0; j < kStatPorts; ++j)
            if (b->ibs[size_t(j)].compare(bs, Qt::CaseInsensitive) == 0) ++count;
        for (QStringList& row : v.rows)
            if (row[0] == bs) {
                row[10] = QString::number(count);
                break;
            }
    }
    return v;
}

namespace {

// A grid line as print and export give it: cells of hidden columns are left out (print) or empty (export).
QString PlainCell(const QString& cell) {
    // The blank after a carriage return stays as the word gap: "Inter\r BRQ HO" becomes "Inter BRQ
    // HO", but "L1/L2\r\nerrors" becomes "L1/L2errors".
    QString text = cell;
    text.remove('\r');
    text.remove('\n');
    return text;
}

} // namespace

QStringList BoardStatisticsExportLines(const StatisticsSheet& sheet, int languageIndex) {
    const QString counters = Translate("Statistikzähler");
    QStringList lines;
    lines << (languageIndex == 1
                  ? "Statistic Counter: Module: " + sheet.board + "  BRQ Slot Position: " + sheet.position
                  : "Statistikzähler: Baugruppe: " + sheet.board + "  BRQ Lage: " + sheet.position);
    lines << "BRQ " + counters + ": ";
    QStringList captions(sheet.captions.begin(), sheet.captions.end());
    // The fourth caption is replaced by a fixed text, whatever the sheet holds there.
    captions[3] = QStringLiteral("HDLC errors");
    lines << captions.join(';');
    lines << QStringList(sheet.values.begin(), sheet.values.end()).join(';');
    lines << "BS " + counters;
    for (const QStringList& row : sheet.grid) {
        QStringList cells;
        // A hidden column leaves an empty cell, so the semicolons still line up between rows. A
        // column with no width entry counts as visible.
        for (int c = 0; c < row.size(); ++c)
            cells << (sheet.widths.value(c, 1) == 0 ? QString() : row[c]);
        QString line = cells.join(';');
        // The header row has a CR LF in column 8 and so loses the breaks of all its cells; a line
        // with lone carriage returns would keep them.
        if (line.contains("\r\n")) line = PlainCell(line);
        lines << line;
    }
    // The empty line sets this board's block apart from whatever is appended next.
    lines << QString();
    return lines;
}

PrintJob BoardStatisticsJob(bool olderBuild) {
    return PrintJob{Translate("Statistikzähler"), PageGrid{94, 135},
                    olderBuild ? PageOrientation::Landscape : PageOrientation::AsPrinter};
}

void PrintBoardStatistics(PageDrawer& d, const StatisticsSheet& sheet, const StatisticsPrintHeader& header) {
    const bool english = header.languageIndex == 1;
    const PageFont regular{10, false, false}, bold{10, true, false};
    d.Text(2, 4, english ? "Statistic Counter" : "Statistikzähler", PageFont::Title());
    d.Text(16, 5,
           (english ? "of DB \"" : "von DB \"") + header.nodeName +
               (english ? "\",  Report at " : "\",  Protokoll vom ") + header.printedAt +
               (english ? " with " : " mit ") + header.versionText,
           bold);
    d.Text(3, 10, sheet.boardCaption + " " + sheet.board, bold);
    d.Text(16, 10, sheet.positionCaption + " " + sheet.position, bold);
    const QString counters = Translate("Statistikzähler");
    d.Text(4, 13, "BRQ " + counters + ":", regular);
    d.Text(4, 41, "BS " + counters + ":", regular);
    // The seven values stand at 18 to 36 in steps of 3, above the base-station caption at 41; an
    // eighth would stand at 39, right against it.
    for (int i = 0; i < 7; ++i) {
        const double line = 18 + 3 * i;
        d.Text(5, line, i == 3 ? QStringLiteral("HDLC errors:") : sheet.captions[size_t(i)], regular);
        d.Text(28, line, sheet.values[size_t(i)], regular);
    }
    // Sixteen columns fit the page only at five units each; the older build's twelve keep seven.
    const int step = sheet.widths.size() > 12 ? 5 : 7;
    const PageFont cells{8, false, false};
    for (int r = 0; r < sheet.grid.size(); ++r)
        for (int c = 0; c < sheet.grid[r].size(); ++c) {
            if (sheet.widths.value(c, 1) == 0) continue;
            // The position follows the column index, so a hidden column leaves a gap. With sixteen
            // columns the last starts at 5 + 5 * 15 = 80, where a step of 7 would put it at 110.
            d.Text(5 + step * c, 46 + 3 * r, PlainCell(sheet.grid[r][c]), cells);
        }
}

} // namespace cordavo
