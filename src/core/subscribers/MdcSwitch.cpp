/*
 * Switches mobile data communication on for one node and checks across the nodes of a network
 * whether it is set up consistently. SwitchMdcOn runs its preconditions and the user's
 * confirmation first, then sets the flag and collects the command lines in one ApplyWithNodeFile
 * step, and only afterwards shows the follow-up notes. MdcNetCheck opens the node databases
 * read-only in two passes: the first finds out whether a check is needed at all, the second logs a
 * result for each live node.
 */
#include "core/subscribers/MdcSwitch.h"

#include "core/base/CommandResult.h"
#include "core/base/Feedback.h"
#include "core/base/Translation.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "core/generate/DataSubscribers.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/TemplateFiles.h"
#include "core/network/NetBoardNumber.h"
#include "core/subscribers/RegistrationList.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

namespace cordavo {

namespace {

QString GlobalText(RecordSet& global, const char* field) {
    return global.FieldByName(field).AsString().trimmed();
}

// Line n (from 1) of template k, expanded for the generator's current rows.
QString ExpandedTemplateLine(TGenerateParam& gen, int k, int n) {
    // Asks for the first n lines and uses the last of them, so n = 3 takes index 2. A template
    // failure is thrown as StoreError, which lets it abort the change this is called from.
    const Result<QStringList> lines = FirstTemplateLines(gen.Templates, k, n, gen.Res.VirtualNumbering);
    if (!lines) throw StoreError(lines.Error());
    return gen.ExpandLine(lines.Value().at(n - 1));
}

} // namespace

MdcSwitchOutcome SwitchMdcOn(NodeSession& session, Feedback& fb) {
    MdcSwitchOutcome outcome;
    // A read-only node is opened as such so that the checks can still run and the outcome can be
    // filled; the refusal comes later.
    FolderDatabase db(session.Path(),
                      session.ReadOnly() ? FolderDatabase::Mode::ReadOnly : FolderDatabase::Mode::ReadWrite);
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    global.First();
    // Refreshes NodeGenerated, so it has to run before the flag is copied on the next line.
    session.UpdateNodeGenerated();
    const bool generated = session.NodeGenerated;
    RecordSet boards(db, QStringLiteral("KRMB"));
    boards.Open();
    // Both values are set before the first return, so the caller has them even when nothing is
    // switched. A node that already has the switch on returns here silently with switchedOn false.
    outcome.cordlessVersion = int(global.FieldByName("QMX_VERS").AsInteger());
    outcome.boardConfig = int(global.FieldByName("BRQ_CONFIG").AsInteger());
    if (global.FieldByName("MDC_Global_Switch").AsInteger() == 1) return outcome;

    if (outcome.boardConfig != 0) {
        bool missing = false;
        for (const char* field : {"VLV_COS", "VLV_LCOSS", "VLV_LCOSD", "VLV_WABE", "VLV_VBZ"})
            missing = missing || GlobalText(global, field).isEmpty();
        // Blank VLV fields stop the switch only when the cordless version and the board
        // configuration are both above 0; with version 0 the user is still asked.
        if (missing && outcome.cordlessVersion > 0 && outcome.boardConfig > 0) {
            fb.Inform(Translate("Bitte alle VLV-COS,...,VBZ Daten im Baugruppendialog konfigurieren") +
                          ".\n" + Translate("Die COS der Teilnehmer und VLVs sollten unterschiedlich sein."),
                      false);
            return outcome;
        }
    } else if (boards.RecordCount() == 0) {
        fb.Inform("Bitte erst die Baugruppe konfigurieren.");
        return outcome;
    }
    if (session.ReadOnly()) {
        fb.Warning(Translate("Die Datenbank ist schreibgeschützt.") + "\n" + session.Path(), false);
        return outcome;
    }
    Question question;
    question.text = Translate("Mobile Datenkommunikation (MDC) einschalten.") + "\n" +
                    Translate("Wurde MDC einmal eingeschaltet, kann es nicht mehr ausgeschaltet werden!") +
                    "\n" + Translate("Einschalten ?");
    question.buttons = BtnOk | BtnCancel;
    question.defaultAnswer = BtnOk;
    // The text is put together from pieces that are already translated, so it must not be looked
    // up again as a whole.
    question.translate = false;
    question.key = QStringLiteral("SwitchMdcOn");
    if (fb.Ask(question) != BtnOk) return outcome;

    TGenerateParam gen;
    // The generator works on these same record sets, not on its own: moving boards or global
    // changes the row its templates expand from. Both are declared before gen and so outlive it.
    gen.Res.TableGlobal = &global;
    gen.Res.TableKRMB = &boards;
    gen.Res.QmxVersion = quint8(outcome.cordlessVersion);
    gen.Res.AmoLanguage = quint8(global.FieldByName("AMO_LANG").AsInteger());
    gen.Res.VirtualNumbering = session.VirtualNumbering;
    gen.Templates = NodeTemplateSet(global);
    // Filled inside the change but declared outside, because the message to the user quotes the
    // line afterwards.
    QString linkLine;
    const CommandResult result = ApplyWithNodeFile(db, QStringLiteral("mdc.amo"), [&] {
        global.Edit();
        global.FieldByName("MDC_Global_Switch").SetAsInteger(1);
        global.Post();
        QStringList lines;
        if (generated) {
            for (boards.First(); !boards.Eof(); boards.Next()) {
                lines << ExpandedTemplateLine(gen, TplMDC, 3);
                if (boards.FieldByName("Status").AsInteger() > 0 && !SetRecordStatus(boards, 2))
                    throw StoreError(Translate("Datenbankfehler"));
            }
        }
        if (outcome.boardConfig == 1) {
            // The loop above leaves the cursor past the last row, so it is put back before the VLV
            // lines are expanded from the first board.
            boards.First();
            linkLine = ExpandedTemplateLine(gen, TplVlvDeeCos, 2);
            lines << linkLine << ExpandedTemplateLine(gen, TplVlvDeeCos, 3);
        }
        return lines;
    });
    if (!result) {
        fb.Error(result.Error(), false);
        return outcome;
    }
    outcome.switchedOn = true;

    // Configurations other than 0 and 1 get neither message, although the switch is on.
    if (outcome.boardConfig == 1)
        fb.Inform(Translate("MDC wurde in ZDV eingeschaltet.") + "\n" +
                      Translate("Die VLV-COS-Nr. wird im Dienst DEE erweitert:") + "\n" + linkLine + "\n" +
                      Translate("Evtl. weitere Anpassungen sind manuell durchzuführen.") + "\n" +
                      Translate("Dabei darf der Parameter MULTRA nicht gesetzt werden."),
                  false);
    else if (outcome.boardConfig == 0)
        fb.Inform("MDC wurde in ZDV eingeschaltet.");
    // Only a reminder: missing data COS values do not hold back or undo the switch.
    if (GlobalText(global, "COS1_DATA").isEmpty() || GlobalText(global, "COS2_DATA").isEmpty())
        fb.Inform("Bitte COS1/COS2 für Daten eintragen im Dialog 'Cordless Umgebung'");
    return outcome;
}

// Returns true without logging anything when no live node has version 2 with the switch on. The
// netNodes cursor is moved and not restored, so a caller has to reposition it.
bool MdcNetCheck(const QString& dataFolder, const std::function<void(const QString&)>& log,
                 RecordSet& netNodes) {
    // Node count 7 leads to the folder USER7.DB below dataFolder. A count that does not give a
    // positive number raises StoreError and ends the entire check, not just this node.
    auto folderOf = [&dataFolder](const QString& nodeCount) {
        const int n = PositiveWholeNumber(nodeCount);
        if (n <= 0) throw StoreError(Translate("Ungültige Knotennummer:") + " " + nodeCount);
        return ResolvePath(JoinPath(dataFolder, QStringLiteral("USER%1.DB").arg(n)));
    };
    // Reads the current row at each call, so both passes skip the nodes with NodeStatus 2 in the
    // same way.
    auto live = [&netNodes] { return netNodes.FieldByName("NodeStatus").AsInteger() != 2; };
    if (!netNodes.IsOpen()) netNodes.Open();

    bool anyOn = false;
    // Stops at the first node found switched on. The cursor has then already moved one row
    // further, which is why the second pass begins with First() again.
    for (netNodes.First(); !netNodes.Eof() && !anyOn; netNodes.Next()) {
        if (!live()) continue;
        FolderDatabase node(folderOf(netNodes.FieldByName("NodeCount").AsString()),
                            FolderDatabase::Mode::ReadOnly);
        RecordSet global(node, QStringLiteral("GLOBAL"));
        global.Open();
        global.First();
        anyOn = global.FieldByName("QMX_VERS").AsInteger() == 2 &&
                global.FieldByName("MDC_Global_Switch").AsInteger() == 1;
    }
    if (!anyOn) return true;

    bool ok = true;
    QStringList lines{QStringLiteral("MDC CHECK")};
    log(QStringLiteral(" MDC_NET_CHECK_BEGIN ---> "));
    for (netNodes.First(); !netNodes.Eof(); netNodes.Next()) {
        if (!live()) continue;
        FolderDatabase node(folderOf(netNodes.FieldByName("NodeCount").AsString()),
                            FolderDatabase::Mode::ReadOnly);
        RecordSet global(node, QStringLiteral("GLOBAL"));
        RecordSet boards(node, QStringLiteral("KRMB"));
        RecordSet users(node, QStringLiteral("USER"));
        global.Open();
        boards.Open();
        users.Open();
        global.First();
        log(Translate("Knoten") + " " + netNodes.FieldByName("NodeName").AsString() + "=>");
        // A version 2 node with the switch off fails at once, without a look at its boards and
        // users. A node of another version goes through MdcNodeCheck even when its switch is off.
        if (global.FieldByName("MDC_Global_Switch").AsInteger() == 0 &&
            global.FieldByName("QMX_VERS").AsInteger() == 2) {
            log(Translate("  MDC nicht Eingeschaltet !"));
            ok = false;
        } else if (MdcNodeCheck(boards, users, global, lines)) {
            log(QStringLiteral("  OK"));
        } else {
            ok = false;
            // The list keeps the findings of every failing node so far.
            for (const QString& line : lines)
                log(line);
        }
    }
    log(QStringLiteral("<--- MDC_NET_CHECK_END"));
    return ok;
}

} // namespace cordavo
