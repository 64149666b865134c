#pragma once
#include "core/base/BuildProfile.h"
#include "core/views/PageLayout.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace cordavo {

// The board overview of one node (TFormShowBase's data): the first GLOBAL record as the panels show it, one
// row per KRMB row with its subscriber count, the shelf nodes, the printout and the list file. It reads the
// node database and never writes it. Reading raises StoreError; what was read before the error stays.

struct BoardOverviewOptions {
    const BuildProfile* build = &BuildProfile::NewerBuild();
    int language = 0;                // LanguageIndex: 0 German, else English
    bool nodeIdentification = false; // switch bit 9 and JT6100Enabled: the node column and the shelf nodes
    QStringList pbxVersions;         // the version list's names by PEXON_VERS code
};

// The panels' values, as texts; all empty when GLOBAL has no record.
struct BoardOverviewGlobals {
    QString dectDecimal, dectHex, pexonVersion, amoLanguage, qmxDbVersion;
    QString regNr, tapro, pinLength;
    QString vlvCos, vlvLcoss, vlvLcosd;
    std::array<QString, 5> emc;
    QString handsetLanguage, softkey, extNr, extTmr;
    QString mdcSwitch, aclAppl, earlyRoaming, postMortem; // extended only
    QString boardCount, subscriberCount;
};

// One KRMB row: the fields the overview uses, as text ("" for a blank field).
struct BoardOverviewRow {
    QString krmb, ltg, ltu, slot, type, nodeId, deregNr, prefix, sprefix, vvCount, huntCode, ports, dataLinks,
        loadware;
    int subscribers = 0; // CountuserproBRQ
};

struct OverviewShelfNode {
    QString nodeNr, extShelf, nodeName;
};

class BoardOverview {
public:
    enum class Col {
        Board,
        Position,
        Type,
        Node,
        Dereg,
        NumberBlock,
        ExtLinks,
        HuntCode,
        Subscribers,
        Ports,
        DataLinks,
        Loadware
    };

    BoardOverview(const QString& folder, const BoardOverviewOptions& options);

    // Reads GLOBAL, the subscriber counts, KRMB and BRQNode (absent reads as empty), in this order.
    void Read();

    const BoardOverviewOptions& Options() const { return options_; }
    // QMX_VERS of the first GLOBAL record above 1.
    bool Extended() const { return extended_; }
    bool NodeIdentification() const { return options_.nodeIdentification; }
    bool HasGlobal() const { return hasGlobal_; }
    const BoardOverviewGlobals& Globals() const { return globals_; }
    const std::vector<BoardOverviewRow>& Rows() const { return rows_; }
    const std::vector<OverviewShelfNode>& ShelfNodes() const { return shelfNodes_; }

    // The grid's columns as they stand (without the hidden last one).
    const std::vector<Col>& Columns() const { return columns_; }
    // The index of a column, -1 when it is absent.
    int ColumnOf(Col col) const;
    QStringList Captions() const;
    QList<int> Widths() const;
    QString Cell(int row, int column) const;
    QString CellOf(int row, Col col) const;
    // The shelf-node grid's rows: node number, "Ja"/"Nein" (translated), name.
    QList<QStringList> ShelfTexts() const;
    // CountuserproBRQ: the board's subscribers with Status below 16384 and a call number, as text.
    QString CountuserproBRQ(const QString& board) const;

    // --- Printout and list file ---
    struct PrintRequest {
        QString nodeName;    // first line of User.dat, "????" when unreadable
        QDateTime printedAt; // the header's date and time
        QString versionText; // GetVersionText
    };
    // The job for a printer standing as landscape says; the older build always prints portrait.
    PrintJob Job(bool landscape) const;
    // Lays the printout of job out on drawer (within RunPrintJob).
    void Print(PageDrawer& drawer, const PrintJob& job, const PrintRequest& request) const;
    // The list file's lines: the caption line, then one per board.
    QStringList ListFileLines() const;

private:
    void readGlobal();
    void readBoards();
    void readShelfNodes();
    void makeColumns();

    QString folder_;
    BoardOverviewOptions options_;
    bool extended_ = false;
    bool hasGlobal_ = false;
    int qmxVersion_ = 0;
    BoardOverviewGlobals globals_;
    std::vector<BoardOverviewRow> rows_;
    std::vector<OverviewShelfNode> shelfNodes_;
    std::vector<Col> columns_;
};

// The data-link count a cell shows: 0..99 as stored, 100 and above mod 100, negative empty.
QString DataLinkText(const QString& stored);
// The extension-link range of a board: SPREFIX + "24 - " + SPREFIX + "63" below QMX_VERS 1, else up to
// SPREFIX + (VV_Anz + 23).
QString ExtensionLinkRange(const QString& sprefix, const QString& vvCount, int qmxVersion);

} // namespace cordavo
