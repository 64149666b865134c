#pragma once
#include "core/base/CommandResult.h"
#include "core/views/PageLayout.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace cordavo {

// The subscriber overview of one node (TFormShowUser's data): the subscriber query in force, the grid's
// columns and cells, the sort list, the printout, the list file and the spreadsheet. It reads the node
// database and never writes it. Reading raises StoreError; the window reports it.

// The USER fields the overview reads, in the order of its query.
enum class UserField {
    Rufnummer,
    PP_LOC,
    KRMB,
    Port,
    Master,
    Name,
    QMX_PIN,
    Pexon_PIN,
    PP_ANMELDE_PIN,
    PP_AC_UAK_SELECT,
    PP_AuthorityClass,
    Handset,
    User_MDC_Config,
    BRQ_CAP,
    COS1,
    COS2,
    LCOSS1,
    LCOSS2,
    LCOSD1,
    LCOSD2,
    SECR_PHONE,
    RNGI,
    RNGZ1,
    RNGZ2,
    WABE,
    VBZ,
    DEREGFLAG,
    REGCNT,
    PT_CAP,
    Eco_PPSC,
    Enhanced_PPSC,
    PP_DEV_NAME,
    IPUI_N,
    Dummy,
    Count
};

// One row of the query: every field as text ("" for a blank field).
struct OverviewSubscriber {
    std::array<QString, size_t(UserField::Count)> fields;
    const QString& operator[](UserField f) const { return fields[size_t(f)]; }
    // The field as a number; blank or not a number reads 0.
    int Int(UserField f) const { return fields[size_t(f)].toInt(); }
    bool IsDummy() const { return Int(UserField::Dummy) != 0; }
};

struct OverviewOptions {
    bool olderBuild = false; // the older generation's build: one board column, no Eco or enhanced security
    int language = 0;        // LanguageIndex: 0 German, else English
    int pexonVersion = 0;    // PexonVersion of the node
};

struct SortEntry {
    QString caption; // translated
    QString orderBy; // the fixed field list of the order clause
};

// GetDPSCap: "ja" when capText is an integer text (digits, optionally a leading "-") with bit 4 set, else
// "nein" (both translated).
QString GetDPSCap(const QString& capText);

class SubscriberOverview {
public:
    enum class Col;

    // Binds to the node folder and reads GLOBAL (raises StoreError).
    SubscriberOverview(const QString& folder, const OverviewOptions& options);

    QString Folder() const { return folder_; }
    const OverviewOptions& Options() const { return options_; }
    // QMX_VERS above 1 as last read: the extended columns, sort list and print columns.
    bool Extended() const { return extended_; }
    int PinLength() const { return pinLength_; }
    // Reads GLOBAL again (QMX_VERS, PIN_LAE) and sets the grid's columns by it.
    void ReadGlobal();

    // The board key set from the live rows of KRMB (raises StoreError; the keys read so far stay).
    void ReadBoards();
    const QSet<QString>& BoardKeys() const { return boardKeys_; }

    // The sort entries offered now (eight, or seven when extended).
    QList<SortEntry> SortEntries() const;
    QString SortCaption() const { return sortCaption_; }
    // The first list: live rows with a call number above "0", by call number.
    void ReadFirstList();
    // All live rows in the order of the offered entry (raises StoreError; then no rows are listed).
    void ReadSorted(int entry);

    // The rows of the query in force, dummies included (the printout and the list file use them).
    const std::vector<OverviewSubscriber>& Rows() const { return rows_; }
    // The rows the grid lists (no dummies), as indexes into Rows().
    const std::vector<int>& GridRows() const { return gridRows_; }

    // The grid's columns as they stand.
    int ColumnCount() const { return int(columns_.size()); }
    QStringList Captions() const;
    QList<int> Widths() const;
    // The cell of a listed row (gridRow from 0) in a column.
    QString Cell(int gridRow, int column) const;
    // The whole grid: the caption row, then a row per listed subscriber.
    QList<QStringList> GridTexts() const;

    // --- Printout and list file ---
    struct PrintRequest {
        QString nodeName;    // first line of User.dat, "????" when unreadable
        QDateTime printedAt; // the header's date and time
        QString versionText; // GetVersionText
        bool selection = false;
        int selFirstRow = 0, selLastRow = 0; // grid rows from 1, when selection
    };
    PrintJob Job() const;
    // Lays the printout out on drawer (within RunPrintJob). progress gets "Seite n von m" at each page.
    void Print(PageDrawer& drawer, const PrintRequest& request,
               const std::function<void(const QString&)>& progress = {}) const;
    // The list file's lines: the header line, then every row of the query.
    QStringList ListFileLines() const;

private:
    void readUsers(const QString& where, const QString& orderBy);
    QString cell(const OverviewSubscriber& row, Col col, int runningNumber) const;
    QString dataPortText(const OverviewSubscriber& row) const;
    QString pexonPin(const OverviewSubscriber& row) const;
    void makeColumns();

    QString folder_;
    OverviewOptions options_;
    bool extended_ = false;
    int pinLength_ = 0;
    QSet<QString> boardKeys_;
    QString sortCaption_;
    std::vector<OverviewSubscriber> rows_;
    std::vector<int> gridRows_;
    std::vector<Col> columns_;
    // The translated texts the cells use, taken once per reading of GLOBAL.
    struct Texts {
        QString yes, no, data, fixed, dynamic, bChannel;
    } text_;
};

// SaveAsExcelFile: the grid (rows of cells, row 0 the captions) as a minimal spreadsheet: BOF, one LABEL per
// cell column by column, EOF; texts in cp1252. Written whole and owner-only.
QByteArray SpreadsheetBytes(const QList<QStringList>& rows);
CommandResult SaveAsExcelFile(const QList<QStringList>& rows, const QString& fileName);

} // namespace cordavo
