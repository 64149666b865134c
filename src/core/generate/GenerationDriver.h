#pragma once
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationRequest.h"
#include "core/link/BatchRunReport.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace cordavo {

class NodeSession;
class PendingBatch;
class TGenerationDriver;

// The parts of a batch that Generate writes between its fixed steps. Each section plugs in when it exists; a
// missing one writes nothing. They work on the driver's tables and generator with the output open.
struct GenerationSections {
    std::function<void(TGenerationDriver&, bool delta)> GenerateBoards;
    std::function<void(TGenerationDriver&, bool delta)> GenerateSubscribers;
    std::function<void(TGenerationDriver&, bool delta)> GenerateActivation;
    // A network member's dial plan and, for a node-table batch, its node table.
    std::function<void(TGenerationDriver&, bool delta)> GenerateMemberDialPlan;
    std::function<void(TGenerationDriver&, bool delta)> GenerateMemberNodeTable;
};

// The single-node generation: turns the node database of its session into its first batch (the
// whole cordless configuration) or its delta batch (the change journal DELTA.ZDV and what changed since), and
// sends it to the PBX or copies it into a file.
//
// A generation is all or nothing: the batch is written to a temporary file that becomes first.amo/delta.amo
// only when complete, and every database write of the run (Status, port states, deleted rows, dial-plan
// counts, registration data) is one transaction committed only when the batch was written. On any failure the
// database, the journal and the flag files stay as they were and no batch appears. Every batch is also kept
// in the node folder under a time-stamped name, so an unsent batch is never lost.
class TGenerationDriver {
public:
    explicit TGenerationDriver(NodeSession& session);
    ~TGenerationDriver();
    TGenerationDriver(const TGenerationDriver&) = delete;
    TGenerationDriver& operator=(const TGenerationDriver&) = delete;

    // --- What the main window provides ---
    bool OutputToPbx = true; // mnuPexon ticked; false: mnuFile
    GenerationSections Sections;
    // Sends zdv.tmp through the batch runner; true when the whole batch was sent. Unset: there is no runner
    // and nothing can be sent.
    std::function<bool(const QString& tempBatch)> ExecuteTempBatch;
    // What the runner did to each line of the last send, when the runner tells it (ExecuteTempBatch sets it):
    // a send with a refused or unsent line is not complete, and the user sees the counts.
    std::optional<TBatchRunReport> SendReport;
    // Progress display of the main window (all optional).
    std::function<void()> OnShowProgress;
    std::function<void(const QString& text, int position)> OnSetProgress;
    std::function<void()> OnHideProgress;
    // Called with the complete batch just before it is sent and committed (tests inject failures here).
    std::function<void(const QString& batchFile)> BeforeCommit;
    // Called right after the commit, before the batch replaces the node-folder batch.
    std::function<void(const QString& batchFile)> AfterCommit;

    // The node this driver generates, its folder and a file in it.
    NodeSession& Session() const { return session_; }
    QString NodeDir() const;
    QString NodeFile(const QString& name) const;
    bool NodeFileExists(const QString& name) const;

    // --- The node's tables and generator (bound to the node folder by BindTables) ---
    TGenerateParam GenerateParam;
    RecordSet TableGlobal, TableKRMB, TableKRMB2, TableUser, TableUser2, TableBRQNode, TableBS, TableStat;
    std::unique_ptr<Query> QueryUser;
    FolderDatabase Db; // the node's database while a generation runs

    // --- Commands ---
    // Each runs with the request its caller filled: what the run tells and asks goes to request.Fb, files
    // are chosen and placeholders asked for through it, and its switches and flags decide what is written.
    // The first-generation command: the empty BRQFLAG.zdv, the dial-plan counts cleared, then
    // Generate(false).
    bool StartFirstGeneration(GenerationRequest& request);
    // The delta command: a network member asks first; then Generate(true).
    bool StartDeltaGeneration(GenerationRequest& request);
    // One complete generation. True when the batch was written and handed on.
    bool Generate(bool delta, GenerationRequest& request);
    // Sends a batch file to the PBX (through zdv.tmp) or saves it into a file chosen through the request;
    // comment lines are left out, nothing is expanded again. True when it was sent or saved.
    bool OutputBatch(const QString& batchFile, GenerationRequest& request);

    // Makes request the one of the command under way while it lives (the generator tells and asks through
    // it too); for the batches the driver's tables and generator write outside its own commands.
    class Running {
    public:
        Running(TGenerationDriver& driver, GenerationRequest& request);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        TGenerationDriver& driver_;
        GenerationRequest* previous_;
    };
    // The request of the command under way (outside one: a request nobody filled).
    GenerationRequest& Request() { return request_ ? *request_ : idle_; }
    Feedback& Fb() { return Request().Fb; }

    // --- Steps ---
    bool CheckBeforeGeneration(bool delta);
    // The checks add what they find to findings (shown together by CheckBeforeGeneration).
    bool CheckGlobalSettings(QStringList& findings);
    bool CheckBoards(bool delta, QStringList& findings);
    bool CheckSubscribers(bool delta);
    // The generator's template set := the node's (first row of its GLOBAL table, which must be open).
    void SetNodeTemplateContext();
    // False, with a message, when the node's versions have no shipped template set.
    bool HasTemplateSet();
    bool OpenGenerationOutput(bool delta);
    // Whether a board needs the board section in a delta run; a database error raises.
    bool BoardsNeedGeneration();
    void GenerateDeletions();
    void AppendMdcBatch();
    void ShowGenerationDone();
    // Sends the finished batch or copies it into the chosen file.
    void FinishGeneration(bool delta);
    void WriteUpgradeBatch();
    // Copies a batch into zdv.tmp and hands it to the batch runner; true when all of it was taken.
    bool SendBatch(const QString& batchFile);

    void BindTables();
    // withSubscribers false leaves TableUser and TableUser2 closed (bound only), to be opened when needed.
    void OpenTables(bool withSubscribers = true, bool nodeTableCursor = true);
    void CloseTables();

    void SetProgress(const QString& germanText, int position);

    // The node-folder batch of the last generation, its time-stamped copy and the file it was copied to.
    QString BatchFile;
    QString BatchCopy;
    QString ChosenFile;

private:
    // Points the generator at the request's feedback and prompt (none: its own, nobody asked).
    void bindRequest(GenerationRequest* request);
    bool Run(bool delta);
    // After a failed or stopped run: the database, the output and the node-folder batch as they were.
    void undo(std::optional<Transaction>& tx, std::optional<PendingBatch>& pending);
    bool AskRegistrationData();
    // After a send that was refused or not complete: tells where batch and log are; true only when the user
    // chooses to keep the generation's database changes.
    bool KeepUnsentGeneration();
    QString UnsentText(const QString& batchFile) const { return SendText(batchFile, false); }
    // The outcome of a send: whether it went through, the runner's counts, where the batch and the log are.
    QString SendText(const QString& batchFile, bool sent) const;
    // Reads the subscriber rows again in whichever of TableUser, TableUser2 is open.
    void RefreshSubscriberTables();
    QString TempBatch() const;
    // The batch being written and its copies are removed: the run ends before its commit.
    void dropBatchFiles();

    NodeSession& session_;
    GenerationRequest* request_ = nullptr;
    GenerationRequest idle_;
    bool clearWabe_ = false;
    QString batchTarget_; // the node-folder batch the run writes (its .part and its copy's part beside it)
    QString lastSaveName_;
    // The batch written under a name of its own beside the chosen file before the commit, renamed onto it
    // after the commit; removed when the run does not get there.
    class ChosenPart {
    public:
        ChosenPart() = default;
        ChosenPart(const ChosenPart&) = delete;
        ChosenPart& operator=(const ChosenPart&) = delete;
        ~ChosenPart() { Drop(); }
        // Made empty beside chosen; none for a link, which is replaced by the file it points to only through
        // the plain copy after the commit. Path() is empty when there is none.
        void Create(const QString& chosen);
        const QString& Path() const { return path_; }
        // Takes the complete batch unless it holds it already (written with it); none is left on a failure.
        void Fill(const QString& batch, bool holdsBatch);
        // Starts syncing it in the background (the commit need not wait for it).
        void StartSync();
        // Synced and renamed onto chosen; false when there is none or that failed (nothing is left then).
        bool Finish(const QString& chosen);
        void Drop();

    private:
        bool waitForSync(); // false when none ran or it failed
        QString path_;
        std::thread syncer_;
        bool synced_ = false;
    };
    ChosenPart chosenPart_;
};

// The generation driver of a node session, made with the node generation's sections on first use; it lives
// as long as the session.
TGenerationDriver& NodeGenerationDriver(NodeSession& session);

// True unless table is given and holds records; then a query on dbTable's folder looks for a live USER row
// (none: true).
bool NoSubscribers(RecordSet* table, RecordSet* dbTable);

// Copies a text file line by line; with dropComments lines beginning "/*" are left out. Written whole or not
// at all, readable by the owner only (batches hold PINs). False when either file failed.
bool CopyBatchFile(const QString& source, const QString& target, bool dropComments);

} // namespace cordavo
