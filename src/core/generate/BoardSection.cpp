// The board part of a first or delta batch: board count change, the change from one board to several, the
// set-up of new boards with their extension links, data links and base-station changes, the general card data
// and the node table.
#include "core/base/CommandResult.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbRoutines.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationRequest.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/NetNumbering.h"
#include "core/generate/TemplateFiles.h"
#include "core/network/NetBoardNumber.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QFile>

namespace cordavo {

namespace {

constexpr int kDeleted = 16384;
constexpr int kDataSubscriberChange = 256;

int BoardInt(TSectionContext& ctx, const char* field) {
    return int(ctx.TableKRMB.FieldByName(field).AsInteger());
}

int GlobalInt(TSectionContext& ctx, const char* field) {
    return int(ctx.TableGlobal.FieldByName(field).AsInteger());
}

bool GeneratedLive(int status) {
    return status >= 1 && status < kDeleted;
}

void Call(const std::function<void(bool)>& generator, bool delta) {
    if (generator) generator(delta);
}

void Step(TSectionContext& ctx) {
    if (ctx.StepProgress) ctx.StepProgress();
}

// The extension links, dial-plan entries and hunt group of a new board.
void NewBoardExtensionLinks(TSectionContext& ctx) {
    if (GlobalInt(ctx, "QMX_VERS") == 0) {
        GenerateExtensionLinkBlock(ctx, false);
        return;
    }
    int links = BoardInt(ctx, "VV_Anz");
    if (links == 0) links = 64;
    const int to = links + 23;
    GenerateExtensionLinkWabe(ctx, 24, to);
    WriteExtensionLinkPorts(ctx, 24, to);
    if (ctx.TableKRMB.FieldByName("SAKENNZ").AsString().trimmed().isEmpty())
        GenerateHuntGroupByPrefix(ctx, 24, to);
    else
        GenerateHuntGroupByCode(ctx, 24, to);
}

// The own node's NETNODE row: the member whose folder is the node folder.
int OwnNodeCount(RecordSet& nodes, const QString& nodeDir, QString& ownName) {
    const QString own = ResolvePath(nodeDir);
    for (nodes.First(); !nodes.Eof(); nodes.Next()) {
        const QString folder = MemberNodeFolder(nodes.FieldByName("NodeCount").AsString());
        if (!folder.isEmpty() && folder.compare(own, Qt::CaseInsensitive) == 0) {
            ownName = nodes.FieldByName("NodeName").AsString();
            return int(nodes.FieldByName("NodeCount").AsInteger());
        }
    }
    return 0;
}

// The network node table and, with hidden or individual numbering, the network dial plan. False when the
// network folder or the own member row cannot be found (reported).
bool GenerateNetworkTables(TSectionContext& ctx) {
    const QString netNumber = ctx.TableGlobal.FieldByName("NETZ").AsString().trimmed();
    const QString netFolder = NetworkFolder(netNumber);
    if (netFolder.isEmpty() || !FolderDatabase::Exists(netFolder)) {
        ctx.Skipped << "NETZ \"" + netNumber + "\": " + Translate("Netzdatenbank nicht gefunden");
        return false;
    }
    FolderDatabase net(netFolder);
    RecordSet nodes(net, "NETNODE");
    nodes.Open();
    QString ownName;
    const int own = OwnNodeCount(nodes, ctx.NodeDir, ownName);
    if (own <= 0) {
        ctx.Skipped << "NETZ \"" + netNumber + "\": " + Translate("Anlage ist nicht Mitglied des Netzes");
        return false;
    }
    GenerateNetNodeTable(ctx, netFolder, own, false);
    const int numbering = net.QueryValue("SELECT NUMERIERUNG FROM NETGLOB").toInt();
    if (numbering == 1 || numbering == 2) GenerateNetDialPlan(ctx, 0, netFolder, own, ownName);
    return true;
}

void GenerateBoardLines(TSectionContext& ctx, bool delta);

} // namespace

void GenerateBoards(TSectionContext& ctx, bool delta) {
    UpdateMaxCardNumber(ctx.NodeDir, ctx.TableGlobal);

    NetMemberRun* net = ctx.NetMember;
    // A network member's delta writes board lines only from the board buttons and only when boards or the
    // membership changed; a node-table batch writes none.
    const bool boardLines = !net || (net->kind == NetMemberRun::Kind::First) ||
                            (net->kind == NetMemberRun::Kind::Delta && net->boardPart &&
                             (net->networkChanged || net->boardSubscriberDeleted));
    if (boardLines) GenerateBoardLines(ctx, delta);
    if (net) {
        net->boardLinesWritten = boardLines;
        if (!delta) {
            Call(ctx.GenerateGAC, false);
            GenerateMemberNodeTable(ctx, false);
        } else if (net->boardPart) {
            // A member not yet generated changes every member's node table.
            if (QueryCount(net->netDir, "SELECT 1 FROM NETNODE WHERE NodeStatus IS NOT 1 LIMIT 1") > 0)
                net->networkChanged = true;
            if (net->networkChanged) GenerateMemberNodeTable(ctx, true);
        }
        Step(ctx);
        return;
    }
    Call(ctx.GenerateGAC, delta);
    const bool network =
        ctx.ForUpgrade && !ctx.TableGlobal.FieldByName("NETZ").AsString().trimmed().isEmpty();
    if (!network || !GenerateNetworkTables(ctx)) GenerateNodeTable(ctx, delta ? 1 : 0);
    Step(ctx);
}

void GenerateMemberNodeTable(TSectionContext& ctx, bool readBack) {
    const NetMemberRun& net = *ctx.NetMember;
    GenerateNodeAndHuntTable(ctx, net.netDir, net.nodeCount, readBack, net.maxBoardNumber);
}

void GenerateMemberDialPlan(TSectionContext& ctx, bool delta) {
    const NetMemberRun& net = *ctx.NetMember;
    if (net.upgrade) return;
    NetDialPlanRequest request;
    request.netDir = net.netDir;
    request.nodeName = net.nodeName;
    request.mode = delta ? 1 : 0;
    request.wabeCommands = net.wabeCommands;
    request.adminPorts = net.adminPorts;
    // Told already; the member's batch is not whole without its dial plan.
    if (GenerateWABE(ctx, request) == NetDialPlanResult::DatabaseError)
        throw CommandError(Translate("Datenbankfehler") + ": WABENet " + net.nodeName);
}

namespace {

// The board count change, the change from one board to several and the boards' own lines.
void GenerateBoardLines(TSectionContext& ctx, bool delta) {
    TGenerateParam& gen = ctx.Gen;
    RecordSet& krmb = ctx.TableKRMB;
    int boards = 0;
    int generated = 0;
    for (krmb.First(); !krmb.Eof(); krmb.Next()) {
        ++boards;
        if (GeneratedLive(BoardInt(ctx, "Status"))) ++generated;
    }
    if (delta && boards != generated) gen.ProcessTemplate(TplChaDimsu);

    const int qmx = GlobalInt(ctx, "QMX_VERS");
    const int config = GlobalInt(ctx, "BRQ_CONFIG");
    const int mdc = GlobalInt(ctx, "MDC_Global_Switch");
    const QString monoFlag = ResolvePath(JoinPath(ctx.NodeDir, "MonoFlag.zdv"));
    if (delta && boards > 1 && generated == 1 && QFile::exists(monoFlag)) {
        // One board becomes several: the board generated before gets its extension-link block now.
        QFile::remove(monoFlag);
        for (krmb.First(); !krmb.Eof() && !GeneratedLive(BoardInt(ctx, "Status"));)
            krmb.Next();
        const bool byCode =
            !krmb.FieldByName("SAKENNZ").AsString().trimmed().isEmpty() && qmx != 0 && config != 0;
        GenerateExtensionLinkBlock(ctx, byCode);
    }

    if (ctx.SetProgress) ctx.SetProgress(QStringLiteral("Baugruppen werden generiert"), 0);
    krmb.First();
    if (config == 0) {
        const int status = BoardInt(ctx, "Status");
        if (boards > 0) {
            // A new board is new in the PBX even in a delta run: it is set up as in a first generation.
            if (!delta || status == 0) {
                Call(ctx.GenerateBoard, false);
            } else if (BoardInt(ctx, "BRQ_TYPE") == 4 && (status & kDataSubscriberChange)) {
                if (mdc > 0)
                    gen.ProcessTemplate(TplMDC);
                else
                    Call(ctx.GenerateBaseStations, delta);
            }
        }
        Step(ctx);
    } else {
        for (krmb.First(); !krmb.Eof(); krmb.Next()) {
            const int status = BoardInt(ctx, "Status");
            if (!delta || status == 0) {
                Call(ctx.GenerateBoard, false);
                if (ctx.NetMember)
                    GenerateNetExtensionLinks(ctx);
                else
                    NewBoardExtensionLinks(ctx);
            }
            if (BoardInt(ctx, "BRQ_TYPE") > 3 && status == 0) gen.ProcessTemplate(TplBSSWDeflt);
            if (mdc == 1 && config > 0) Call(ctx.GenerateDataLinks, delta);
            if (delta && GeneratedLive(status)) {
                if (mdc > 0 && BoardInt(ctx, "BRQ_TYPE") == 4 && (status & kDataSubscriberChange))
                    gen.ProcessTemplate(TplMDC);
                Call(ctx.GenerateBaseStations, delta);
            }
            Step(ctx);
        }
    }
}

} // namespace

} // namespace cordavo
