#include "core/generate/GenerationDriver.h"

#include "core/base/CommandResult.h"
#include "core/base/MainSession.h"
#include "core/base/Settings.h"
#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "core/db/PendingBatch.h"
#include "core/generate/DataSubscribers.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/BatchRunReport.h"
#include "core/link/BatchWorkFiles.h"
#include "core/upload/BoardNumbers.h"
#include "platform/files/Paths.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextStream>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace cordavo {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const char* const kUnregisteredHandset = "1000000000000";

QString SavePathStapel() {
    return GetBatchDir();
}

// Creates or empties a file; false when it cannot be written.
bool CreateEmptyFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// Read in pieces of this size into one buffer: the whole file in fresh memory costs more than the copy.
constexpr qint64 kCopyPiece = 256 * 1024;

// Does every line of the file end in exactly one CR LF (the last one too)? A batch this program wrote does.
bool EveryLineEndsInCrLf(QFile& in) {
    QByteArray buffer(kCopyPiece, Qt::Uninitialized);
    // The two bytes before the piece: a CR LF may straddle two pieces.
    char before1 = '\n', before2 = '\n';
    const int fd = in.handle();
    for (qint64 offset = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), size_t(kCopyPiece), offset);
        if (got < 0) return false;
        if (got == 0) return before1 == '\n';
        const char* const data = buffer.constData();
        const auto at = [&](qint64 i) { return i >= 0 ? data[i] : (i == -1 ? before1 : before2); };
        for (const char* lf = static_cast<const char*>(std::memchr(data, '\n', size_t(got))); lf;
             lf = static_cast<const char*>(std::memchr(lf + 1, '\n', size_t(data + got - lf - 1)))) {
            const qint64 i = lf - data;
            if (at(i - 1) != '\r' || at(i - 2) == '\r') return false;
        }
        before2 = got >= 2 ? data[got - 2] : before1;
        before1 = data[got - 1];
        offset += got;
    }
}

// Copies the file's bytes as they are, in the kernel where it can.
bool CopyBytes(QFile& in, QFileDevice& out) {
    return CopyRange(in.handle(), out.handle(), 0, in.size());
}

// A copy of a batch this run wrote, made without waiting for the disk: whoever needs it safe syncs it later.
// Nothing of a failed copy is left.
bool StartCopy(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    out.setPermissions(kOwnerOnly);
    if (!CopyBytes(in, out) || !out.flush()) {
        out.close();
        QFile::remove(target);
        return false;
    }
    StartWriteback(out.handle());
    return true;
}

} // namespace

namespace {

// Copies a batch this run wrote (every line ends in one CR LF: WriteLine writes nothing else) as it is,
// without reading it through first.
bool CopyWrittenBatch(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.setPermissions(kOwnerOnly);
    if (!CopyBytes(in, out)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

bool CopyBatchFile(const QString& source, const QString& target, bool dropComments) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // A file already in its written form (every batch this program wrote) is copied as it is.
    if (!dropComments && EveryLineEndsInCrLf(in)) return CopyWrittenBatch(source, target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.setPermissions(kOwnerOnly);
    // Read and written whole: a batch is a few megabytes at most, and line by line costs as much again. The
    // file is mapped where it can be: reading it into fresh memory costs more than the copy itself.
    const qint64 size = in.size();
    const uchar* mapped = size > 0 ? in.map(0, size) : nullptr;
    const QByteArray bytes =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size) : in.readAll();
    if (!mapped && in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    // Lines already ending in one CR LF are taken over in runs; a batch this program wrote is one run.
    QByteArray text;
    qsizetype runStart = 0;
    bool changed = false;
    const auto keepRun = [&](qsizetype upTo) {
        if (!changed) text.reserve(bytes.size() + bytes.size() / 32 + 2);
        changed = true;
        text.append(bytes.constData() + runStart, upTo - runStart);
    };
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
        qsizetype end = lf < 0 ? bytes.size() : lf;
        while (end > start && bytes[end - 1] == '\r')
            --end;
        const QByteArrayView line(bytes.constData() + start, end - start);
        const bool comment = dropComments && line.startsWith("/*");
        const bool canonical = lf >= 0 && end == lf - 1;
        if (comment || !canonical) {
            keepRun(start);
            if (!comment) {
                text += line;
                text += "\r\n";
            }
            runStart = next;
        }
        start = next;
    }
    if (changed) keepRun(bytes.size());
    if (!changed) text = bytes;
    if (out.write(text) != text.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool NoSubscribers(RecordSet* table, RecordSet* dbTable) {
    bool none = true;
    if (table && table->IsOpen() && !table->IsEmpty()) none = false;
    if (none && dbTable)
        none = QueryCount(dbTable->DatabaseName(),
                          "SELECT 1 FROM USER WHERE Status < 16384 OR Status IS NULL LIMIT 1") == 0;
    return none;
}

namespace {

// The name as the folder's listing spells it (the name itself first, else its first spelling in any case),
// or empty when the folder has no such file.
QString SpelledIn(const QStringList& files, const QString& name) {
    if (files.contains(name)) return name;
    for (const QString& file : files)
        if (file.compare(name, Qt::CaseInsensitive) == 0) return file;
    return {};
}

} // namespace

TGenerationDriver::TGenerationDriver(NodeSession& session) : session_(session) {}
TGenerationDriver::~TGenerationDriver() {
    bindRequest(nullptr);
}

void TGenerationDriver::bindRequest(GenerationRequest* request) {
    request_ = request;
    GenerateParam.SetFeedback(request ? &request->Fb : nullptr);
    GenerateParam.EnterVarForm.Prompt = request ? request->PromptVariable : VariablePrompt();
}

TGenerationDriver::Running::Running(TGenerationDriver& driver, GenerationRequest& request)
    : driver_(driver), previous_(driver.request_) {
    driver.bindRequest(&request);
}

TGenerationDriver::Running::~Running() {
    driver_.bindRequest(previous_);
}

QString TGenerationDriver::NodeDir() const {
    return session_.Path();
}

QString TGenerationDriver::NodeFile(const QString& name) const {
    return ResolvePath(JoinPath(session_.Path(), name));
}

bool TGenerationDriver::NodeFileExists(const QString& name) const {
    return FileExists(JoinPath(session_.Path(), name));
}

TGenerationDriver& NodeGenerationDriver(NodeSession& session) {
    if (!session.Driver()) {
        auto* driver = new TGenerationDriver(session);
        driver->Sections = NodeGenerationSections();
        session.SetDriver({driver, [](TGenerationDriver* d) { delete d; }});
    }
    return *session.Driver();
}

// --- Tables ---

void TGenerationDriver::BindTables() {
    CloseTables();
    const QString db = session_.Path();
    TableUser.Bind(db, "USER.DB");
    TableUser2.Bind(db, "USER.DB");
    TableKRMB.Bind(db, "KRMB.DB");
    TableKRMB2.Bind(db, "KRMB.DB");
    TableGlobal.Bind(db, "GLOBAL.DB");
    TableBRQNode.Bind(db, "BRQNode.DB");
    TableBS.Bind(db, "BS.DB");
    TableStat.Bind(db, "STAT.DB");
}

void TGenerationDriver::OpenTables(bool withSubscribers, bool nodeTableCursor) {
    Db.Open(session_.Path());
    for (RecordSet* t : {&TableKRMB, &TableGlobal})
        t->Open();
    if (nodeTableCursor) TableKRMB2.Open();
    if (withSubscribers) {
        TableUser.Open();
        TableUser2.Open();
    }
    QueryUser = std::make_unique<Query>(Db);
    TGenResourcen& res = GenerateParam.Res;
    res.TableKRMB = &TableKRMB;
    res.TableGlobal = &TableGlobal;
    res.TableUser = &TableUser;
    res.TableStat = &TableStat;
    res.TableBRQNode = &TableBRQNode;
    res.TableBS = &TableBS;
    // The base stations are read when a template or a section first needs them.
    res.OpenTableBS = [this] { TableBS.Open(); };
    res.OpenTableBRQNode = [this] { TableBRQNode.Open(); };
    res.OpenTableStat = [this] { TableStat.Open(); };
    res.QueryUser = QueryUser.get();
    res.Context = Request().NetMember ? ContextNetwork : ContextGeneration;
    res.QmxVersion = quint8(TableGlobal.FieldByName("QMX_VERS").AsInteger());
    res.AmoLanguage = quint8(TableGlobal.FieldByName("AMO_LANG").AsInteger());
    res.VirtualNumbering = session_.VirtualNumbering;
    res.Switches = Request().Switches;
}

void TGenerationDriver::CloseTables() {
    for (RecordSet* t : {&TableUser, &TableUser2, &TableKRMB, &TableKRMB2, &TableGlobal, &TableBRQNode,
                         &TableBS, &TableStat})
        t->Close();
    if (QueryUser) QueryUser->Close();
    TGenResourcen& res = GenerateParam.Res;
    res.TableKRMB = res.TableGlobal = res.TableUser = res.TableStat = res.TableBRQNode = res.TableBS =
        nullptr;
    res.QueryUser = nullptr;
    res.OpenTableUser = nullptr;
    res.OpenTableBS = nullptr;
    res.OpenTableBRQNode = nullptr;
    res.OpenTableStat = nullptr;
    QueryUser.reset();
    Db.Close();
}

void TGenerationDriver::SetProgress(const QString& germanText, int position) {
    if (OnSetProgress) OnSetProgress(germanText, position);
}

// --- Commands ---

bool TGenerationDriver::StartFirstGeneration(GenerationRequest& request) {
    // Without its flag the first generation would not start over the boards: it does not start at all.
    if (!CreateEmptyFile(NodeFile("BRQFLAG.zdv"))) {
        request.Fb.Error(Translate("Die Datei kann nicht geschrieben werden:") + " BRQFLAG.zdv", false);
        return false;
    }
    clearWabe_ = true; // inside the generation's transaction, so a failed run keeps the counts
    return Generate(false, request);
}

bool TGenerationDriver::StartDeltaGeneration(GenerationRequest& request) {
    if (NodeFileExists("NetFlag.zdv")) {
        const QString text =
            Translate("Vorsicht! Der Knoten ist Mitglied eines vernetzten Systems.") + "\r\n" +
            Translate("Mit einer Einzel-Deltagenerierung zerstören Sie die Netzkonfiguration.") + "\r\n" +
            Translate("Sie sollten die Deltagenerierung im Netzadministrationsdialog ausführen. "
                      "Trotzdem fortfahren?");
        if (!request.Fb.AskYes(text, true, MessageKind::Warning, false, QStringLiteral("NetworkMemberDelta")))
            return false;
    }
    return Generate(true, request);
}

bool TGenerationDriver::Generate(bool delta, GenerationRequest& request) {
    const Running running(*this, request);
    GenerateParam.Delta = delta;
    GenerateParam.NetworkRun = request.NetMember != nullptr;
    // A network member's batch goes into its file of the network folder, never to the PBX; a first one
    // starts the member's dial-plan counts afresh.
    const bool toPbx = OutputToPbx;
    if (request.NetMember) {
        OutputToPbx = false;
        clearWabe_ = request.NetMember->kind == NetMemberRun::Kind::First;
    }
    const bool done = Run(delta);
    OutputToPbx = toPbx;
    clearWabe_ = false;
    GenerateParam.NetworkRun = false;
    GenerateParam.Delta = true;
    return done;
}

bool TGenerationDriver::Run(bool delta) {
    // The templates stay as they are while this batch is written.
    struct TemplateHold {
        TGenerateParam& gen;
        explicit TemplateHold(TGenerateParam& g) : gen(g) { gen.HoldTemplates(true); }
        ~TemplateHold() { gen.HoldTemplates(false); }
    } hold(GenerateParam);
    // Nothing is written before the output is open: a failure here only closes the tables again.
    bool ready = false;
    try {
        BindTables();
        // The subscriber rows are read once, after the deletions and the registration reset have changed
        // them; until then only their folder is asked for.
        // A delta opens the node table's board cursor once it knows the boards are written.
        NetMemberRun* const net = Request().NetMember;
        OpenTables(false, !delta || net);
        // A generation killed earlier is finished or undone before this one starts.
        if (!session_.ReadOnly()) {
            RecoverPendingBatches(Db);
            // A node made before these indexes gets them with its first generation here.
            EnsureGenerationIndexes(Db);
        }
        TableGlobal.First();
        GenerateParam.Res.CosRemapOverride = qint32(TableGlobal.FieldByName("BRQ_CONFIG").AsInteger());
        ready = CheckBeforeGeneration(delta);
        if (ready) {
            SetNodeTemplateContext();
            ready = HasTemplateSet() && OpenGenerationOutput(delta);
        }
    } catch (const std::exception& e) {
        Fb().Error(Translate("Datenbankfehler") + "\r\n" + QString::fromUtf8(e.what()), false);
        ready = false;
    } catch (const WorkStopped&) {
        ready = false;
    }
    if (!ready) {
        CloseTables();
        return false;
    }
    if (OnShowProgress) OnShowProgress();
    SetProgress(TrNoop("initialisiere..."), 0);

    std::optional<Transaction> tx(std::in_place, Db);
    std::optional<PendingBatch> pending;
    bool sent = true;
    NetMemberRun* const net = Request().NetMember;
    const bool nodeTableOnly = net && net->kind == NetMemberRun::Kind::NodeTableOnly;
    try {
        if (nodeTableOnly) {
            // The node and hunt table alone, read back; the member's records stay as they are.
            if (Sections.GenerateMemberNodeTable) Sections.GenerateMemberNodeTable(*this, true);
            ShowGenerationDone();
        } else {
            if (clearWabe_) ClearWabeTable(session_.Path());
            if (delta) GenerateDeletions();
            if (!delta && !AskRegistrationData()) {
                tx.reset(); // nothing changed
                GenerateParam.CloseFile(1);
                dropBatchFiles();
                CloseTables();
                if (OnHideProgress) OnHideProgress();
                return false;
            }
            // Read when a template first needs it: the sections read the subscribers they generate
            // themselves.
            GenerateParam.Res.OpenTableUser = [this] { TableUser.Open(); };
            if (delta && net) {
                // The section decides from the network's state which board lines the member gets.
                if (Sections.GenerateBoards) Sections.GenerateBoards(*this, true);
            } else if (delta) {
                if (BoardsNeedGeneration()) {
                    if (Sections.GenerateBoards) Sections.GenerateBoards(*this, true);
                } else {
                    const bool mdc = TableGlobal.FieldByName("MDC_Global_Switch").AsInteger() > 0;
                    for (TableKRMB.First(); !TableKRMB.Eof(); TableKRMB.Next()) {
                        if (mdc && TableKRMB.FieldByName("BRQ_TYPE").AsInteger() == 4 &&
                            (TableKRMB.FieldByName("Status").AsInteger() & 256))
                            GenerateParam.ProcessTemplate(TplMDC);
                        GenerateBaseStations(GenerateParam, true);
                    }
                }
            } else {
                // A node made from the templates has no format yet: it has the one this program writes.
                const int major = DatabaseFormatMajor(TableGlobal.FieldByName("VERQMXDB").AsString());
                if (major <= 2)
                    GenerateParam.ProcessTemplate(TplQMXInit);
                else if (major <= 5)
                    GenerateParam.ProcessTemplate(TplQMXInitDBVer3 + major - 3);
                if (Sections.GenerateBoards) Sections.GenerateBoards(*this, false);
            }
            if (Sections.GenerateSubscribers) Sections.GenerateSubscribers(*this, delta);
            if (net && Sections.GenerateMemberDialPlan) Sections.GenerateMemberDialPlan(*this, delta);
            if (delta && TableGlobal.FieldByName("BRQ_CONFIG").AsInteger() == 0) {
                TableKRMB.First();
                if (!TableKRMB.IsEmpty()) SetRecordStatus(TableKRMB, 256);
            }
            AppendMdcBatch();
            GenerateBSStandort(GenerateParam, delta);
            if (Sections.GenerateActivation) Sections.GenerateActivation(*this, delta);
            ShowGenerationDone();
        }
        // A delta without a single command: nothing is sent or written, and the node stays as it was. A
        // network member's batch is written all the same: the walk lists one for every member.
        if (delta && !net && CountBatchCommandLines(TempBatch()) == 0) {
            undo(tx, pending);
            Fb().Inform(Translate("Keine Änderungen seit der letzten Generierung: es gibt nichts zu senden."),
                        false);
            return false;
        }

        // The batch is complete: it replaces the node-folder batch and is kept under a time-stamped name too.
        // Both are on the disk before the commit, and the replacement is finished or undone as one step even
        // when the run is killed (see PendingBatch).
        BatchFile = NodeFile(delta ? "delta.amo" : "first.amo");
        BatchCopy = NodeFile((delta ? "delta_" : "first_") +
                             QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz") + ".amo");
        pending.emplace(BatchFile, BatchCopy);
        // A node-table batch leaves the member's pending changes for its next batch.
        if (!nodeTableOnly) {
            // One listing of the folder for all the flags: it holds a batch copy of every run.
            const QStringList files =
                QDir(ResolvePath(NodeDir())).entryList(QDir::Files | QDir::Hidden | QDir::System);
            for (const char* name : {"DelFlag.ZDV", "BRQFLAG.zdv", "EREASE.ZDV", "DELTA.ZDV", "mdc.amo"}) {
                const QString present = SpelledIn(files, QString::fromLatin1(name));
                if (!present.isEmpty()) pending->RemoveAfter << present;
            }
            TableGlobal.First();
            const QString config = TableGlobal.FieldByName("BRQ_CONFIG").AsString();
            if (config == QLatin1String("0")) {
                pending->CreateAfter << QStringLiteral("MonoFlag.zdv");
            } else if (config == QLatin1String("1")) {
                const QString present = SpelledIn(files, QStringLiteral("MonoFlag.zdv"));
                if (!present.isEmpty()) pending->RemoveAfter << present;
            }
        }
        pending->Prepare(Db);
        // The copy is written beside the batch (with it, unless that failed) and takes its name once both
        // are synced (Seal); what a crash leaves of it before that is removed on the next start.
        if (!GenerateParam.MirrorComplete(pending->CopyPart()) &&
            !StartCopy(TempBatch(), pending->CopyPart()))
            throw CommandError(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + BatchCopy);
        // So is the chosen file, under a name of its own; it replaces the chosen file only after the commit.
        if (!OutputToPbx) chosenPart_.Fill(TempBatch(), GenerateParam.MirrorComplete(chosenPart_.Path()));
        pending->Seal(Db);
        // The chosen file's copy goes to the disk beside the commit; it takes its name only after it.
        if (!OutputToPbx) chosenPart_.StartSync();
        // The last moment a stop undoes everything; a send under way is stopped by its runner.
        ThrowIfWorkStopped();
        if (BeforeCommit) BeforeCommit(TempBatch());
        // Sent before the commit: what the PBX did not take leaves the node as it was unless the user keeps
        // it.
        if (OutputToPbx) {
            sent = SendBatch(TempBatch());
            if (!sent && !KeepUnsentGeneration()) {
                tx.reset();
                pending->Discard(true);
                CloseTables();
                if (OnHideProgress) OnHideProgress();
                return false;
            }
        }
        tx->Commit();
    } catch (const std::exception& e) {
        undo(tx, pending);
        Fb().Error(Translate("Datenbankfehler") + "\r\n" + QString::fromUtf8(e.what()), false);
        return false;
    } catch (const WorkStopped&) {
        undo(tx, pending);
        Fb().Inform(Translate("Bearbeitung abgebrochen"), false);
        return false;
    }
    try {
        if (AfterCommit) AfterCommit(TempBatch());
        pending->Complete();
        // A complete send is told too; an incomplete one was told with the question to keep it.
        if (OutputToPbx && sent && SendReport) Fb().Inform(SendText(BatchCopy, true), false);
        FinishGeneration(delta);
        if (Request().UpgradeBatch) WriteUpgradeBatch();
    } catch (const std::exception& e) {
        // The generation itself stands; say where its batch is.
        Fb().Error(QString::fromUtf8(e.what()) + "\r\n" + Translate("Der Stapel liegt in:") + "\r\n" +
                       BatchFile,
                   false);
    }
    chosenPart_.Drop(); // not renamed onto the chosen file after all
    CloseTables();
    if (OnHideProgress) OnHideProgress();
    return sent;
}

void TGenerationDriver::undo(std::optional<Transaction>& tx, std::optional<PendingBatch>& pending) {
    tx.reset();
    for (int which : {0, 1}) {
        try {
            GenerateParam.CloseFile(which);
        } catch (const std::exception&) {
            // The run failed already and its files are dropped: a failing close adds nothing.
        }
    }
    dropBatchFiles();
    if (pending) pending->Discard(false); // the records were not committed: no batch stands for them
    CloseTables();
    if (OnHideProgress) OnHideProgress();
}

QString TGenerationDriver::TempBatch() const {
    return GenerateParam.OutputName;
}

void TGenerationDriver::dropBatchFiles() {
    GenerateParam.DropMirrors();
    QFile::remove(TempBatch());
    if (!batchTarget_.isEmpty()) QFile::remove(PendingBatch::CopyPartOf(batchTarget_));
    chosenPart_.Drop();
}

bool TGenerationDriver::AskRegistrationData() {
    // Only whether one registered handset exists matters: the first row found answers it.
    const int groups =
        QueryCount(session_.Path(),
                   // The handset first: on most rows it decides alone.
                   "SELECT 1 FROM USER WHERE IPUI_N <> ? AND IPUI_N IS NOT NULL AND IPUI_N <> '' "
                   "AND (Status < 16384 OR Status IS NULL) LIMIT 1",
                   {QString(kUnregisteredHandset)});
    int answer = BtnYes;
    if (groups > 0) {
        Question question;
        question.text = QStringLiteral("Sollen alle Mobilteil-Anmeldedaten (IPUI_N) gelöscht werden ?");
        // A network member is asked Yes or No, and nobody there resets the handsets by default.
        const bool net = Request().NetMember != nullptr;
        question.buttons = net ? BtnYes | BtnNo : BtnYes | BtnNo | BtnCancel;
        question.defaultAnswer = net ? BtnNo : BtnYes;
        question.key = QStringLiteral("ResetRegistrationData");
        answer = Fb().Ask(question);
    }
    if (answer == BtnCancel) return false;
    if (answer == BtnYes) {
        // Rows already reset are left alone: the result is the same for every row.
        const int changed =
            Db.Exec("UPDATE USER SET REGCNT = 0, DEREGFLAG = 1, IPUI_N = ? WHERE REGCNT IS NOT 0 "
                    "OR DEREGFLAG IS NOT 1 OR IPUI_N IS NOT ?",
                    {QString(kUnregisteredHandset), QString(kUnregisteredHandset)});
        // The tables read their rows when opened; a later post must not write the old values back.
        if (changed > 0) RefreshSubscriberTables();
    }
    return true;
}

// --- Checks ---

bool TGenerationDriver::CheckBeforeGeneration(bool delta) {
    // Every check runs, and what they find is shown together in one list before any question.
    QStringList findings;
    bool ok = CheckGlobalSettings(findings);
    ok = CheckBoards(delta, findings) && ok;
    bool mdcOk = true;
    try {
        TableKRMB.First();
        mdcOk = MdcNodeCheck(TableKRMB, TableUser2, TableGlobal, findings);
    } catch (const StoreError&) {
        mdcOk = false;
        findings << Translate("Datenbankfehler");
    }
    if (!findings.isEmpty()) Fb().List(Translate("Fehler"), findings);
    ok = CheckSubscribers(delta) && ok;
    return ok && mdcOk;
}

bool TGenerationDriver::CheckGlobalSettings(QStringList& findings) {
    TableGlobal.First();
    if (TableGlobal.IsEmpty()) {
        findings << Translate("Global Einstellungen fehlen");
        return false;
    }
    bool ok = true;
    if (TableGlobal.FieldByName("DECT_SYS").AsString().isEmpty()) {
        findings << Translate("EIC-Kennung fehlt");
        ok = false;
    }
    if (TableGlobal.FieldByName("BRQ_REGNR").AsString().isEmpty()) {
        findings << Translate("Registriernummer fehlt");
        ok = false;
    }
    // The message names the range; a length above 12 is refused as well.
    const qint64 pinLength = TableGlobal.FieldByName("PIN_LAE").AsInteger();
    if (pinLength < 1 || pinLength > 12) {
        findings << Translate("Nur Werte von 1 bis 12 erlaubt fuer PIN Laenge.");
        ok = false;
    }
    const bool shelfNodes = Request().Switches.ShelfNodes;
    if ((!shelfNodes && TableGlobal.FieldByName("NODE_NR").AsString().isEmpty()) ||
        (shelfNodes && GenerateParam.Res.NodeTable()->IsEmpty())) {
        findings << Translate("BRQ-Knotennummer fehlt");
        ok = false;
    }
    return ok;
}

bool TGenerationDriver::CheckBoards(bool delta, QStringList& findings) {
    if (TableKRMB.IsEmpty()) {
        if (delta && NodeFileExists("DELTA.ZDV")) return true;
        findings << Translate("Es sind keine Baugruppen eingerichtet.");
        return false;
    }
    bool ok = true;
    for (TableKRMB.First(); !TableKRMB.Eof(); TableKRMB.Next()) {
        if (TableKRMB.FieldByName("LTG").AsString().isEmpty() ||
            TableKRMB.FieldByName("LTU").AsString().isEmpty() ||
            TableKRMB.FieldByName("SLOT").AsString().isEmpty()) {
            findings << Translate("Die Lage dieser Baugruppe fehlt oder ist unvollständig:") + " " +
                            TableKRMB.FieldByName("KRMB").AsString();
            ok = false;
        }
    }
    TableKRMB.First();
    return ok;
}

bool TGenerationDriver::CheckSubscribers(bool delta) {
    if (Request().Switches.UpgradeRun()) return true;
    if (NoSubscribers(nullptr, &TableUser)) {
        if (delta && NodeFileExists("DELTA.ZDV")) return true;
        return Fb().AskYes(
            QStringLiteral("Es sind keine Teilnehmer eingerichtet. Soll dennoch generiert werden?"), true,
            MessageKind::Confirmation, true, QStringLiteral("GenerateWithoutSubscribers"));
    }
    if (HasUserWithoutPort(session_.Path())) return true;
    // Nobody there means no.
    Question question;
    question.kind = MessageKind::Warning;
    question.defaultAnswer = BtnNo;
    question.focusButton = BtnNo;
    question.key = QStringLiteral("InconsistentRegistrationSubscriber");
    question.translate = false;
    if (!Request().Switches.Build->BilingualRegistrationWarning) {
        // The older program asks through its translated message box.
        question.translate = true;
        question.text = QStringLiteral("Registrier teilnehmer fehlt. Wollen Sie irgendwie weitermachen?");
    } else if (Request().Language == 0) {
        question.text =
            QStringLiteral("Inkonsistenz in der Konfiguration für den Registrierungsteilnehmer!\r\n"
                           "Überprüfen Sie, ob im System mehrere SCSU-Einträge mit dem PERSI-Namen "
                           "REGISTRIERTEILNEHMER (oder "
                           "REGISTRATION NUMBER) vorhanden sind.\r\n\r\n  Möchten Sie trotzdem fortfahren?");
    } else {
        question.text = QStringLiteral("Inconsistency in configuration for the Registration subscriber !\r\n"
                                       "Check if multiple SCSU entries with the PERSI name REGISTRATION "
                                       "NUMBER (or REGISTRIERTEILNEHMER) "
                                       "exists in the system.\r\n\r\n  Do you want to continue anyway?");
    }
    return Fb().Ask(question) != BtnNo;
}

// --- Steps ---

void TGenerationDriver::SetNodeTemplateContext() {
    TableGlobal.First();
    GenerateParam.Templates = NodeTemplateSet(TableGlobal);
}

bool TGenerationDriver::HasTemplateSet() {
    // Every template of a version without a set of its own resolves to the default file, which writes no
    // command: a batch made of it would look complete and do nothing.
    const TemplateSet& templates = GenerateParam.Templates;
    if (templates.File(TplBase, GenerateParam.Res.VirtualNumbering) != templates.DefaultFile()) return true;
    Fb().Error(QString::fromUtf8(TrNoop(
        "Für die PBX-Version und Cordless-Version dieser Anlage wird kein Vorlagensatz mitgeliefert.")));
    return false;
}

bool TGenerationDriver::OpenGenerationOutput(bool delta) {
    ChosenFile.clear();
    if (Request().NetMember) {
        ChosenFile = Request().NetMember->file;
    } else if (!OutputToPbx) {
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.directory = SavePathStapel();
        request.fileName = Request().Switches.SingleUpgradeRun
                               ? QStringLiteral("NEW.AMO")
                               : (delta ? "Delta_" : "First_") + session_.Name() + ".amo";
        request.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*)";
        QString chosen = Request().ChosenFile(request);
        if (chosen.isEmpty()) return false;
        if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".amo";
        ChosenFile = chosen;
        Request().RememberBatchFolder(chosen);
    }
    // Written beside the batch and renamed onto it only when complete.
    batchTarget_ = NodeFile(delta ? "delta.amo" : "first.amo");
    GenerateParam.SetOutputFile(batchTarget_ + ".part");
    if (!GenerateParam.OpenFile(1)) return false;
    GenerateMacroPrompt(GenerateParam);
    // Its copies are written with it, so that the disk takes them while the batch is generated: the node
    // folder's time-stamped copy and the chosen file. One that cannot be is copied when the batch is done.
    GenerateParam.MirrorOutput(PendingBatch::CopyPartOf(batchTarget_));
    if (!OutputToPbx) {
        chosenPart_.Create(ChosenFile);
        if (!chosenPart_.Path().isEmpty()) GenerateParam.MirrorOutput(chosenPart_.Path());
    }
    // The run's changes wait in the database's journal, which the commit syncs first.
    GenerateParam.FlushBesideOutput(Db.FilePath() + QStringLiteral("-journal"));
    return true;
}

bool TGenerationDriver::BoardsNeedGeneration() {
    // Only the boards not marked generated are read (through their index), and only their Status: the board
    // table is wide.
    Query unmarked(Db, QStringLiteral("SELECT Status FROM KRMB WHERE ") + QLatin1String(kPendingMark));
    unmarked.Open();
    const Field status = unmarked.FieldByName("Status");
    bool need = false;
    for (unmarked.First(); !unmarked.Eof() && !need; unmarked.Next()) {
        const qint64 s = status.AsInteger();
        need = s == 0 || (s & (2 | 32 | 256));
    }
    // The node table's cursor is read only when the boards are generated (it reads the boards as they are
    // now, after the deletions).
    if (need) {
        TableKRMB2.Close();
        TableKRMB2.SetFilter(QString());
        TableKRMB2.Open();
    }
    return need;
}

void TGenerationDriver::GenerateDeletions() {
    SetProgress(TrNoop("Teilnehmer und Baugruppen werden gelöscht"), -1);
    if (NodeFileExists("DELTA.ZDV")) {
        GenerateParam.SetInputFile(NodeFile("DELTA.ZDV"));
        if (!GenerateParam.OpenFile(0)) throw TextFileError(2, GenerateParam.InputName);
        GenerateParam.CopyInputToOutput();
        GenerateParam.CloseFile(0);
    }
    Db.Exec(QStringLiteral("DELETE FROM USER WHERE ") + kPendingMark + " AND Status >= 16384");
    RefreshSubscriberTables();
}

void TGenerationDriver::RefreshSubscriberTables() {
    for (RecordSet* t : {&TableUser, &TableUser2})
        if (t->IsOpen()) t->Refresh();
}

void TGenerationDriver::AppendMdcBatch() {
    if (!NodeFileExists("mdc.amo")) return;
    GenerateParam.SetInputFile(NodeFile("mdc.amo"));
    if (!GenerateParam.OpenFile(0)) throw TextFileError(2, GenerateParam.InputName);
    GenerateParam.CopyInputToOutput();
    GenerateParam.CloseFile(0);
}

void TGenerationDriver::ShowGenerationDone() {
    SetProgress(TrNoop("Generierung abgeschlossen"), 100);
    GenerateParam.CloseFile(1);
}

void TGenerationDriver::FinishGeneration(bool delta) {
    Q_UNUSED(delta);
    // The flag files changed with the batch; a batch for the PBX was sent before the commit.
    if (OutputToPbx) return;
    // Written before the commit when it could be, else copied now.
    if (!chosenPart_.Finish(ChosenFile) && !CopyWrittenBatch(BatchFile, ChosenFile)) {
        Fb().Error(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + ChosenFile + "\r\n" +
                       Translate("Der Stapel liegt in:") + " " + BatchFile,
                   false);
        return;
    }
    Fb().Inform(Translate("Der Stapel wurde in die Datei geschrieben:") + " " + ChosenFile, false);
    lastSaveName_ = ChosenFile;
}

bool TGenerationDriver::SendBatch(const QString& batchFile) {
    const QString temp = GetWorkDir() + kTempBatchFile;
    // Another running copy may share the working directory's zdv.tmp: hold it from writing to the end.
    BatchWorkLock lock;
    if (!lock.IsHeld()) {
        Fb().Error(BatchWorkLock::BusyText(), false);
        return false;
    }
    SendReport.reset();
    const bool ran = CopyBatchFile(batchFile, temp, true) && ExecuteTempBatch && ExecuteTempBatch(temp);
    // Every line went out, yet the PBX may have refused some of them.
    return ran && (!SendReport || SendReport->AllAccepted());
}

QString TGenerationDriver::SendText(const QString& batchFile, bool sent) const {
    QString where = batchFile;
    if (!BatchCopy.isEmpty() && BatchCopy != batchFile && QFileInfo::exists(BatchCopy))
        where += "\r\n" + BatchCopy;
    QString text = sent ? Translate("Der Stapel wurde an die Anlage gesendet.")
                        : Translate("Der Stapel wurde nicht oder nicht vollständig an die Anlage gesendet.");
    text += "\r\n" + Translate("Der Stapel liegt in:") + "\r\n" + where;
    const QString runLog = GetWorkDir() + kRunLogFile;
    if (QFileInfo::exists(runLog)) text += "\r\n" + Translate("Protokoll:") + " " + runLog;
    if (SendReport) text += "\r\n\r\n" + BatchRunSummary(*SendReport);
    // Why it stopped, and what to do about it: the node is generated only by a send that reached its end.
    if (!sent && SendReport && (SendReport->ConnectionLost || !SendReport->Reason.isEmpty()))
        text += "\r\n\r\n" + BatchRunEndedEarlyText(*SendReport) + "\r\n" +
                Translate("Sobald die Anlage wieder erreichbar ist, die Generierung erneut starten.");
    return text;
}

bool TGenerationDriver::KeepUnsentGeneration() {
    // Kept only when the user says so; an unattended run keeps nothing.
    return Fb().AskYes(UnsentText(BatchCopy) + "\r\n\r\n" +
                           Translate("Die Änderungen der Generierung in der Datenbank trotzdem behalten?"),
                       false, MessageKind::Warning, false, QStringLiteral("KeepUnsentGeneration"));
}

bool TGenerationDriver::OutputBatch(const QString& batchFile, GenerationRequest& request) {
    const Running running(*this, request);
    if (OutputToPbx) {
        const bool sent = SendBatch(batchFile);
        if (!sent)
            Fb().Warning(UnsentText(batchFile), false);
        else if (SendReport)
            Fb().Inform(SendText(batchFile, true), false);
        return sent;
    }
    FileRequest choice;
    choice.mode = FileRequest::Mode::Save;
    choice.directory = SavePathStapel();
    choice.fileName = QFileInfo(lastSaveName_).fileName();
    choice.filter = Translate("AMO-Stapel") + " (*.amo);;" + Translate("Alle Dateien") + " (*)";
    const QString chosen = request.ChosenFile(choice);
    if (chosen.isEmpty()) return false;
    if (!CopyBatchFile(batchFile, chosen, true)) {
        Fb().Error(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + chosen, false);
        return false;
    }
    lastSaveName_ = chosen;
    Fb().Inform(Translate("Die Daten wurden in die Datei geschrieben:") + " " + chosen, false);
    request.RememberBatchFolder(chosen);
    return true;
}

void TGenerationDriver::WriteUpgradeBatch() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = QStringLiteral("Generate Batch file");
    request.fileName = QStringLiteral("UPGRADE.AMO");
    request.directory = SavePathStapel();
    const QString chosen = Request().ChosenFile(request);
    if (chosen.isEmpty()) return;
    Request().RememberBatchFolder(chosen);
    TableGlobal.First();
    const qint64 language = TableGlobal.FieldByName("AMO_LANG").AsInteger();
    QSaveFile out(chosen);
    if (!out.open(QIODevice::WriteOnly)) {
        Fb().Error(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + chosen, false);
        return;
    }
    out.setPermissions(kOwnerOnly);
    if (language == 0)
        out.write("AENDERN-ZAND:TYP=LOADWARE,LWTYP=\"BRQ2\",LWVAR=7;\r\n");
    else if (language == 1)
        out.write("CHANGE-ZAND:TYPE=LOADWARE,LWTYPE=\"BRQ2\",LWVAR=7;\r\n");
    if (!out.commit()) {
        Fb().Error(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + chosen, false);
        return;
    }
    Fb().Inform("Batch file was generated succesfuly to " + chosen, false);
}

void TGenerationDriver::ChosenPart::Create(const QString& chosen) {
    Drop();
    if (chosen.isEmpty() || QFileInfo(chosen).isSymLink()) return;
    QTemporaryFile part(chosen + QStringLiteral(".XXXXXX"));
    part.setAutoRemove(false);
    if (!part.open()) return;
    path_ = part.fileName();
    part.close();
}

void TGenerationDriver::ChosenPart::Fill(const QString& batch, bool holdsBatch) {
    if (path_.isEmpty() || holdsBatch) return;
    if (!StartCopy(batch, path_)) path_.clear();
}

void TGenerationDriver::ChosenPart::StartSync() {
    if (path_.isEmpty() || syncer_.joinable()) return;
    synced_ = false;
    syncer_ = std::thread([this, part = QFile::encodeName(path_)] {
        const int fd = ::open(part.constData(), O_RDONLY | O_CLOEXEC);
        synced_ = fd >= 0 && ::fdatasync(fd) == 0;
        if (fd >= 0) ::close(fd);
    });
}

bool TGenerationDriver::ChosenPart::waitForSync() {
    if (!syncer_.joinable()) return false;
    syncer_.join();
    return synced_;
}

bool TGenerationDriver::ChosenPart::Finish(const QString& chosen) {
    if (path_.isEmpty()) return false;
    const QString part = std::exchange(path_, QString());
    bool synced = waitForSync();
    if (!synced) {
        QFile file(part);
        synced = file.open(QIODevice::ReadOnly) && ::fdatasync(file.handle()) == 0;
    }
    // A batch replaced is let go by a thread of its own: freeing a large file takes the file system a while.
    int replaced = -1;
    if (synced) {
        replaced =
            ::open(QFile::encodeName(chosen).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat info = {};
        if (replaced >= 0 && (::fstat(replaced, &info) != 0 || !S_ISREG(info.st_mode)))
            ::close(std::exchange(replaced, -1));
    }
    const bool ok =
        synced && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(chosen).constData()) == 0;
    if (!ok) QFile::remove(part);
    if (replaced >= 0) {
        try {
            std::thread([replaced] { ::close(replaced); }).detach();
        } catch (const std::system_error&) {
            ::close(replaced);
        }
    }
    return ok;
}

void TGenerationDriver::ChosenPart::Drop() {
    waitForSync();
    if (!path_.isEmpty()) QFile::remove(std::exchange(path_, QString()));
}

} // namespace cordavo
