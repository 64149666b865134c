#pragma once
#include "core/base/IssState.h"
#include "core/upload/WorkFileRun.h"
#include "core/views/PageLayout.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace cordavo {

class Feedback;
class TLinkora;

// The synchronisation overview of the two master boards and the handover (CHO) statistics of every board:
// the boards and masters of a node database, the container reads and writes through the work file, their
// decoding, the detail texts, the printed pages and the text reports. The windows ask and show.

// One cordless line card of KRMB.
struct IssBoard {
    int number = 0;
    QString ltg, ltu, slot, node; // node: BRQ_OWN_NODE_ID
    QString Location() const { return ltg + "-" + ltu + "-" + slot; }
};

// The node list's extra entry of the older build: every board of the database.
inline constexpr const char* kIssWholeNode = "Whole Node";

// Every board of KRMB in table order; the NodeNr of every BRQNode row in table order; AMO_LANG of GLOBAL.
// Raise StoreError when the database cannot be read.
QList<IssBoard> ReadIssBoards(const QString& nodeFolder);
QStringList ReadIssShelfNodes(const QString& nodeFolder);
int ReadIssCommandLanguage(const QString& nodeFolder);

// Master 1 and Master 2 of a node: the boards of that node (all boards with wholeNode) with the smallest and
// the next board number above 0; zero, one or two boards.
QList<IssBoard> FindMasterBoards(const QList<IssBoard>& boards, const QString& node, bool wholeNode);
// Takes the masters found into state; with none found the state stays. A master whose board changed loses
// what was read of the other board.
void SetMasterBoards(IssState& state, const QList<IssBoard>& masters);

enum class IssContainer { Cdac, Cdsc, Cddc };
int IssProtocolKind(IssContainer container);

// The display commands of one container for the state's masters, Master 1 first. Raise CommandValueError for
// a location that is no number.
QStringList IssReadCommands(const IssState& state, int amoLang, IssContainer container);
// Decodes one answer record of the container into the master; a field whose first byte is FF stays.
void DecodeIssRecord(IssContainer container, const QString& record, IssMasterData& master);
// One character per pair of hex digits, control and 8-bit values as ".".
QString IssHexToText(const QString& hex);

// The switch and trigger boxes of the overview.
struct IssSwitches {
    std::array<bool, 2> iss{};          // ISS on per master
    bool kesto = false;                 // KESTO debug on
    bool syncMasters = false;           // trigger: synchronise the masters
    std::array<bool, 2> resetBrqsm{};   // trigger: reset the synchronisation module
    bool resetCho = false;              // trigger: reset the handover counters
    std::array<bool, 2> transmErrors{}; // trigger: reset the transmission error counters
    bool TriggersEnabled() const { return iss[0] || iss[1]; }
};
// The boxes as the masters' read digits set them: ISS on where digit 1 is "0", KESTO from Master 1's digit 5,
// every trigger off.
IssSwitches IssSwitchesFromDigits(const IssState& state);
// The seven control digits a master (0 or 1) gets from the boxes; digit 2 as read, "0" when never read.
QString IssWriteDigits(const IssState& state, int master, const IssSwitches& switches);
// The write command of one board: the digits at CDAC 62, one byte each. "" for a refused value.
QString IssDigitsWriteCommand(int amoLang, const QString& ltu, const QString& slot, const QString& digits);
QStringList IssWriteCommands(const IssState& state, int amoLang, const IssSwitches& switches);

// What one or more runs of the window did, for its box.
struct IssRunReport {
    bool completed = true; // every run completed
    bool ran = true;       // the PBX was asked every time
    QStringList lines;     // what went wrong or was not answered
};

// Runs commands through the work file into the protocol file of kind, which is emptied first, so no earlier
// run's answers can pass for this one's. Told through fb: a busy working directory, a work file that cannot
// be written; the outcome says whether the run completed.
UploadRunOutcome RunIssCommands(const QStringList& commands, int kind, TLinkora* link, Feedback& fb);

// Reads the three containers of the masters (or only CDAC) and decodes each completed run; records are
// matched to masters by their header's location. A master without its answer stays as it was and is named.
IssRunReport ReadIssData(IssState& state, int amoLang, TLinkora* link, Feedback& fb, bool onlyDigits = false);
// Writes the boxes' digits to the masters; once the PBX took them they are the masters' digits.
IssRunReport WriteIssSwitches(IssState& state, int amoLang, const IssSwitches& switches, TLinkora* link,
                              Feedback& fb);

// --- The grid of the overview: 14 rows, 3 columns.
inline constexpr int kIssGridRows = 14;
using IssGrid = std::array<std::array<QString, 3>, kIssGridRows>;
// Captions and values; a missing Master 2 shows "n.a." in its value rows.
IssGrid IssGridCells(const IssState& state);
// Value rows (1-5, 7, 8, 10-13), whose column 0 is drawn centred.
bool IssIsValueRow(int row);

// --- Detail dialogs of grid rows 1 to 5.
struct IssDetail {
    QString caption;                     // with "  (Master n)"
    QList<QPair<QString, QString>> rows; // label, value
};
// The dialog a double click on the cell opens; none outside columns 1, 2 and rows 1 to 5.
std::optional<IssDetail> IssDetailForCell(const IssState& state, int column, int row);
// The flags of a text: "On" where the character (from 1) is "1".
IssDetail IssDetailFor(int row, const QString& text, int master);

// --- Printed page and text report of the overview.
struct IssPrint {
    QString title, dateLine, pageText;
    std::array<int, 2> boards{};
    std::array<QString, 2> locations;
    IssGrid grid;
};
// Title and texts by UI language (0 German); dateLine: date and time + " with " / " mit " + version.
IssPrint IssPrintFor(const IssState& state, int uiLanguage, const QString& dateTime, const QString& version);
PrintJob IssPageJob(bool olderBuild);
void LayoutIssPage(PageDrawer& drawer, const IssPrint& print);
QStringList IssTextReport(const IssPrint& print);

// --- Handover statistics.
inline constexpr int kChoCounters = 10;
struct ChoRow {
    IssBoard board;
    std::array<QString, kChoCounters> cells;
};
QStringList ChoHeaders();          // "BRQ No.", "S: H-H", ...
QString ChoLegend(int uiLanguage); // the header hint
QList<ChoRow> ChoRowsFor(const QList<IssBoard>& boards);
QStringList ChoReadCommands(const QList<ChoRow>& rows, int amoLang);
// The counters of one record into the row; a counter whose first byte is FF stays.
void DecodeChoRecord(const QString& record, ChoRow& row);
IssRunReport ReadChoStatistics(QList<ChoRow>& rows, int amoLang, TLinkora* link, Feedback& fb);
// The reset digits of a board: only the handover trigger set; a master keeps its digits 1, 2 and 5 as read.
QString ChoResetDigits(const IssState& state, int boardNumber);
QStringList ChoResetCommands(const QList<ChoRow>& rows, const IssState& state, int amoLang);
// Resets the counters of every board. digitsFresh: the masters' digits were read in this window; otherwise
// they are read first, and without them nothing is written.
IssRunReport ResetChoCounters(const QList<ChoRow>& rows, IssState& state, bool digitsFresh, int amoLang,
                              TLinkora* link, Feedback& fb);

struct ChoPrint {
    QString title, dateLine, pageText;
    QList<ChoRow> rows;
};
ChoPrint ChoPrintFor(const QList<ChoRow>& rows, int uiLanguage, const QString& dateTime,
                     const QString& version);
PrintJob ChoPageJob(bool olderBuild);
// Rows per page before the table breaks and its header repeats.
inline constexpr int kChoRowsPerPage = 32;
void LayoutChoPage(PageDrawer& drawer, const ChoPrint& print);
QStringList ChoTextReport(const ChoPrint& print);

} // namespace cordavo
