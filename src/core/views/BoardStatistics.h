#pragma once
#include "core/base/CommandResult.h"
#include "core/views/PageLayout.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace cordavo {

// The statistics window's data: the board counters of KRMB and one row of counters per base station from
// STAT, as the last statistics upload stored them; what the window shows of a board, its print and its text
// export.

inline constexpr int kStatPorts = 24;

// One board row as the statistics read it.
struct StatBoardRow {
    QString krmb, ltg, ltu, slot, prefix, sprefix, state;
    std::array<QString, 4> counters; // KRMB_Stat1..4
    QString reset, request, choReset;
    bool hasChoField = true; // older tables lack RESET_CHO_STAT
    std::array<int, kStatPorts> id{};
    std::array<QString, kStatPorts> ibs;
    // LTG, LTU and slot as the position list shows them.
    QString Position() const { return ltg + " - " + ltu + " - " + slot; }
};

// The counters of one port.
struct StatPortRow {
    std::array<QString, 9> counters; // FP_Stat1..9
    QString reset, totalFrames, totalCrcErrors, pwm, lluState;
};

// The node's boards and port counters, read once when the window opens.
struct StatisticsNode {
    QString qmxText; // QMX_VERS as text: the grid's columns follow it
    int pexonVersion = 0, qmxVersion = 0, amoLanguage = 0;
    QList<StatBoardRow> boards; // key order
    QHash<qint64, StatPortRow> ports;

    static qint64 PortKey(int board, int port) { return qint64(board) * 1000 + port; }
    const StatBoardRow* Board(const QString& krmb) const;
};
// Raises StoreError when the tables cannot be read.
StatisticsNode ReadStatisticsNode(const QString& nodeFolder);

// The base-station grid: 16 columns in cordavo7, 12 in cordavo3 (no frame, CRC, auto-tune and LLU columns).
int StatGridColumns(bool olderBuild);
// Header texts: a line break is a carriage return and the character after it (a blank; in column 8 a line
// feed), as the grid stores them. qmxText adapts columns 6 and 9; startCaption heads column 11.
QStringList StatGridHeaders(int columns, const QString& qmxText, const QString& startCaption);
// Column widths in pixels; 0 hides column 9 on a node of cordless version 0.
QList<int> StatGridWidths(int columns, const QString& qmxText);
// The header text's lines as the grid draws them.
QStringList StatHeaderLines(const QString& header);

// What the window shows of one board.
struct BoardStatisticsView {
    bool found = false;
    std::array<QString, 4> counters;
    QString reset;            // "n.a" when the board is not there
    QString request;          // unchanged (empty) when the board is not there
    QString choReset;         // "n.a." without the field or the board
    QStringList baseStations; // the board's base stations, one per port flagged in ID<n>
    QList<QStringList> rows;  // grid rows below the header, each of the grid's columns
};
BoardStatisticsView ShowBoardStatistics(const StatisticsNode& node, const QString& krmb, int columns);

// One board as the window shows it, for print and export.
struct StatisticsSheet {
    QString board, position;               // the chosen board and its position item
    QString boardCaption, positionCaption; // LblBRQNr, LblBRQLage
    std::array<QString, 7> captions;       // LabelBRQ1..3, HDLC, lblReset, LblRequest, lblCHOReset
    std::array<QString, 7> values;         // BRQ1..4, edtReset, edtRequest, edtCHOReset
    QList<QStringList> grid;               // the header row first
    QList<int> widths;                     // of the grid's columns
};

// The lines ExportBoardStatistics appends for one board (the last one empty).
QStringList BoardStatisticsExportLines(const StatisticsSheet& sheet, int languageIndex);

struct StatisticsPrintHeader {
    QString nodeName, printedAt, versionText;
    int languageIndex = 0;
};
// The print job of one board: cordavo3 prints in landscape whatever the printer stood at.
PrintJob BoardStatisticsJob(bool olderBuild);
// Draws one board on the current page.
void PrintBoardStatistics(PageDrawer& drawer, const StatisticsSheet& sheet,
                          const StatisticsPrintHeader& header);

} // namespace cordavo
