// The change from one board to several: the board gets its full set of extension links and their hunt
// group, with the block dialog asking for what is missing.
#include "core/generate/MultiBoardConfig.h"

#include "core/base/Translation.h"
#include "core/boards/BoardCheckSnapshot.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeSession.h"
#include "core/generate/ExtensionLinkRange.h"
#include "core/generate/GenerateParam.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/JournalledChange.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>

namespace cordavo {

namespace {

// Both bounds are inclusive.
struct ServiceRange {
    int min, max;
};

// The two remaining service values, Wabe and Vbz, take the default range, so 0 is allowed for them
// but refused for the three named here.
ServiceRange RangeOf(ExtensionBlockField field) {
    switch (field) {
    case ExtensionBlockField::Cos:
    case ExtensionBlockField::Lcoss:
    case ExtensionBlockField::Lcosd:
        return {1, 1000};
    default:
        return {0, 15};
    }
}

// entered + ": " + the translated message: how the two validators show a refusal.
ExtensionBlockFault Refused(ExtensionBlockField field, const QString& entered, const char* german) {
    return {field, entered + ": " + Translate(german), false};
}

// Trimmed, so a field holding nothing but blanks counts as empty in the checks that decide whether
// the dialog is needed.
QString Text(RecordSet& rs, const char* field) {
    return rs.FieldByName(field).AsString().trimmed();
}

bool HasWildcard(const QString& code) {
    return code.contains(u'*') || code.contains(u'#');
}

// The board's rows as the dialog left them (SPREFIX, SAKENNZ and the five service values), when it was
// shown.
void StoreEntry(RecordSet& board, RecordSet& global, const ExtensionBlockEntry& entry) {
    board.Edit();
    board.FieldByName("SPREFIX").SetAsString(entry.block.trimmed());
    board.FieldByName("SAKENNZ").SetAsString(entry.huntingCode.trimmed());
    board.Post();
    // toInt gives 0 for text that is not a number, so the entry has to have passed
    // ValidateServiceValues before it gets here.
    global.Edit();
    global.FieldByName("VLV_COS").SetAsInteger(entry.cos.trimmed().toInt());
    global.FieldByName("VLV_LCOSS").SetAsInteger(entry.lcoss.trimmed().toInt());
    global.FieldByName("VLV_LCOSD").SetAsInteger(entry.lcosd.trimmed().toInt());
    global.FieldByName("VLV_WABE").SetAsInteger(entry.wabe.trimmed().toInt());
    global.FieldByName("VLV_VBZ").SetAsInteger(entry.vbz.trimmed().toInt());
    global.Post();
}

// Works on the row the table stands on; the caller must have positioned it, as storeRows does with
// FindKey.
void SetBoardInteger(RecordSet& board, const char* field, int value) {
    board.Edit();
    board.FieldByName(field).SetAsInteger(value);
    board.Post();
}

} // namespace

// Checks run from the plain to the costly: presence, length, clash with the board's prefix,
// digits, and then the virtual node lookups. The first fault found is returned, and a
// default-constructed fault means the block is accepted. The final flag is true in a single case,
// when the block is fine so far but the WABE value it needs is still empty.
ExtensionBlockFault ValidateExtensionBlock(const QString& nodeDir, const ExtensionBlockEntry& entry,
                                           bool virtualNumbering, bool colonInNumberFaults) {
    const QString block = entry.block.trimmed();
    if (block.isEmpty())
        return Refused(ExtensionBlockField::Block, block, TrNoop("Die Rufnummer für BRQ VLV fehlt!"));
    if (virtualNumbering) {
        if (block.size() > 12)
            return Refused(ExtensionBlockField::Block, block,
                           TrNoop("Die Nummer darf nicht langer als 12 Ziffern sein!"));
        // Two limits apply with virtual numbering: 12 digits for the whole entry and 4 for what is
        // left once the node prefix is stripped. A remainder of 1234 passes, 12345 is refused, and
        // the message then shows the stripped number instead of the entry.
        const QString bare = StripVirtualNodePrefix(nodeDir, block);
        if (bare.size() > 4)
            return Refused(
                ExtensionBlockField::Block, bare,
                TrNoop("Fur die VNR-Konfiguration kann neben VNAC die Lange der Blocknummer nicht langer als "
                       "4 Ziffern sein (die letzten zwei Ziffern sind reserviert)."));
    } else if (block.size() > 4) {
        return Refused(ExtensionBlockField::Block, block,
                       TrNoop("Die Nummer darf nicht langer als 4 Ziffern sein!"));
    }
    const QString prefix = entry.prefix.trimmed();
    // Applies for qmxVersion 0 alone; with another version the block may overlap the board's own
    // prefix.
    if (entry.qmxVersion == 0 && PrefixesEitherWay(block, prefix))
        return Refused(ExtensionBlockField::Block, block,
                       TrNoop("Der Rufnummernblock für die Verlängerungsverbindungen muss sich von dem "
                              "BRQ-Rufnummernblock unterscheiden!"));
    // Whole numbers only: the block becomes part of every link's number in the commands.
    if (!IsDigitString(block))
        return Refused(ExtensionBlockField::Block, block,
                       TrNoop("Die eingegebene Rufnummer für BRQ VLV ist ungültig!"));
    if (!virtualNumbering) return {};
    // The same refusal in two layouts, "4711: text" or "4711 text", chosen by the caller's
    // colonInNumberFaults.
    const auto numberFault = [&](const char* german) {
        if (colonInNumberFaults) return Refused(ExtensionBlockField::Block, block, german);
        return ExtensionBlockFault{ExtensionBlockField::Block, block + " " + Translate(german), false};
    };
    if (!IsValidCallNumber(block, true))
        return numberFault(TrNoop("ist keine gültige Nebenstellennummer für diese Konfiguration."));
    if (!HasVirtualNodePrefix(nodeDir, block)) return numberFault(TrNoop("enthält keinen gültigen VNAC."));
    QString vnid;
    GetVirtualNodeId(nodeDir, block, vnid);
    const QString wabe = entry.wabe.trimmed();
    // The lookup comes before the test for an empty value, which therefore matters just when the
    // node has no match. Only then is the fault put on the Wabe field; a filled but unmatched
    // value is reported against the block, naming the node's prefix.
    if (VirtualNodeHasWabe(nodeDir, vnid, wabe)) return {};
    if (wabe.isEmpty())
        return {ExtensionBlockField::Wabe, Translate("Sie mussen zuerst die DPLN einstellen."), true};
    QString vnac;
    GetVirtualNodePrefix(nodeDir, block, vnac);
    return {ExtensionBlockField::Block,
            Translate("Fuer Deregistriernummer") + " " + Translate("ist der Virtuelle Knoten mit Kennzahl") +
                " " + vnac + " " + Translate("nicht konfiguriert für WABE") + ": " + wabe,
            false};
}

ExtensionBlockFault ValidateHuntingCode(const QString& nodeDir, const QString& text, bool virtualNumbering) {
    const QString code = text.trimmed();
    // The hunting code is optional: an empty one is valid and later selects the hunt group
    // commands that work without a code.
    if (code.isEmpty()) return {};
    if (code.size() >= 7)
        return Refused(ExtensionBlockField::HuntingCode, code,
                       TrNoop("Der Sammelanschluss Kennzahl darf nicht langer als 6 Ziffern sein!"));
    if (!IsDigitString(code))
        return Refused(ExtensionBlockField::HuntingCode, code,
                       TrNoop("Die eingegebene Sammelanschlusskennzahl ist ungültig!"));
    if (virtualNumbering && HasVirtualNodePrefix(nodeDir, code))
        return Refused(ExtensionBlockField::HuntingCode, code,
                       TrNoop("Sammelanschluss kennzahl sollte nicht VNAC enthalten!"));
    return {};
}

// Returns an empty string when the value is acceptable, otherwise the allowed range as text. For
// Cos, "0" gives "1 ... 1000" after the message while "1000" passes.
QString ServiceValueFault(ExtensionBlockField field, const QString& text) {
    const ServiceRange range = RangeOf(field);
    const QString value = text.trimmed();
    bool ok = IsDigitString(value);
    // toInt can still fail on a pure digit string that is too large for an int, such as
    // 99999999999; ok then turns false and the value is refused instead of being compared as 0.
    const int number = ok ? value.toInt(&ok) : 0;
    if (ok && number >= range.min && number <= range.max) return {};
    return Translate("Erlaubte Werte") + ": " + QString::number(range.min) + " ... " +
           QString::number(range.max);
}

ExtensionBlockFault ValidateServiceValues(const ExtensionBlockEntry& entry) {
    // The order of this table decides which fault is reported when several values are wrong, since
    // the loop below stops at the first.
    const std::pair<ExtensionBlockField, const QString*> values[] = {
        {ExtensionBlockField::Cos, &entry.cos},
        {ExtensionBlockField::Lcoss, &entry.lcoss},
        {ExtensionBlockField::Lcosd, &entry.lcosd},
        {ExtensionBlockField::Wabe, &entry.wabe},
        {ExtensionBlockField::Vbz, &entry.vbz}};
    for (const auto& [field, text] : values) {
        const QString fault = ServiceValueFault(field, *text);
        if (!fault.isEmpty()) return {field, fault, false};
    }
    return {};
}

// Works in three phases: read the current state, ask for missing values, then write everything as
// one change. True means the caller may go on, which includes the cases where there was nothing to
// do. On false, configItem is left as it was.
bool ChangeToMultiBoardConfig(NodeSession& session, int& configItem, const AskExtensionBlock& ask,
                              Feedback& fb) {
    const QString nodeDir = session.Path();
    ExtensionBlockEntry entry;
    bool generated = false, needsDialog = false, noBoard = false;
    int links = 0, boardConfig = 0;
    // The database and its tables live inside this lambda, so they are closed before the dialog
    // opens; what is needed later is copied into entry and the locals.
    const CommandResult read = Attempt([&] {
        FolderDatabase db(nodeDir, FolderDatabase::Mode::ReadOnly);
        RecordSet global(db, QStringLiteral("GLOBAL"));
        global.Open();
        global.First();
        boardConfig = int(global.FieldByName("BRQ_CONFIG").AsInteger());
        entry.qmxVersion = int(global.FieldByName("QMX_VERS").AsInteger());
        entry.cos = Text(global, "VLV_COS");
        entry.lcoss = Text(global, "VLV_LCOSS");
        entry.lcosd = Text(global, "VLV_LCOSD");
        entry.wabe = Text(global, "VLV_WABE");
        entry.vbz = Text(global, "VLV_VBZ");
        RecordSet boards(db, QStringLiteral("KRMB"));
        boards.Open();
        boards.First();
        noBoard = boards.Eof();
        // Leaves the lambda, not the function; noBoard is acted on further down, once the read is
        // known to have succeeded.
        if (noBoard) return;
        entry.board = int(boards.FieldByName("KRMB").AsInteger());
        entry.prefix = Text(boards, "PREFIX");
        entry.huntingCode = Text(boards, "SAKENNZ");
        // Clears the code in the entry, not in the row, so the dialog does not start with a
        // wildcard code.
        if (HasWildcard(entry.huntingCode)) entry.huntingCode.clear();
        generated = boards.FieldByName("Status").AsInteger() > 0;
        links = int(boards.FieldByName("VV_Anz").AsInteger());
        // One missing value out of these six is enough to bring up the dialog.
        needsDialog = Text(boards, "SPREFIX").isEmpty() || entry.cos.isEmpty() || entry.lcoss.isEmpty() ||
                      entry.lcosd.isEmpty() || entry.wabe.isEmpty() || entry.vbz.isEmpty();
    });
    if (!read) {
        fb.Error(read.Error(), false);
        return false;
    }
    // Just the step from a stored 0 to a chosen 1 needs work; other combinations pass through
    // unchanged.
    if (configItem != 1 || boardConfig != 0) return true;
    if (noBoard) {
        configItem = 1;
        return true;
    }
    // Tested before the dialog, so that nobody fills in values that could not be stored.
    if (session.ReadOnly()) {
        fb.Error(Translate("Die Datenbank ist schreibgeschützt."), false);
        return false;
    }
    // A cancelled dialog, or a missing callback when values are needed, ends the change without an
    // error message.
    if (needsDialog && (!ask || !ask(entry))) return false;

    // Last link number of the full set. Numbering starts at 24, so the set holds last - 23 links:
    // 40 up to 63, or 64 up to 87.
    const int last = entry.qmxVersion != 0 ? 87 : 63;
    const int board = entry.board;
    // The rows of the change, on the generator's own tables so that its templates read them.
    auto storeRows = [&entry, needsDialog, board](RecordSet& boards, RecordSet& global) {
        // Besides checking that the board still exists, this places the table on its row, which
        // the later edits and reads of boards rely on.
        if (!boards.FindKey({board}))
            throw StoreError(Translate("Die BRQ-Nr. existiert nicht") + ": " + QString::number(board));
        global.First();
        if (needsDialog) StoreEntry(boards, global, entry);
    };
    CommandResult result;
    // A board already generated needs commands for the added links, so its rows and journal lines
    // are written together; otherwise the rows are stored with an empty list of lines.
    if (generated) {
        result = ApplyGeneratedChange(
            nodeDir,
            [&](FolderDatabase&, TGenerateParam& gen) {
                RecordSet& boards = *gen.Res.TableKRMB;
                RecordSet& global = *gen.Res.TableGlobal;
                storeRows(boards, global);
                SetBoardInteger(boards, "Status", 2);
                // Continues behind the links already there: with 8 of them, 24 to 31 are taken and
                // first is 32. links comes from the earlier read and not from the row, so both
                // runs of this lambda start at the same number.
                const int first = links + 24;
                GenerateExtensionLinkWabe(gen, nodeDir, first, last);
                GenerateExtensionLinks(gen, nodeDir, first, last);
                // Read from the row after storeRows, so a code just entered in the dialog already
                // decides which variant is used.
                if (Text(boards, "SAKENNZ").isEmpty())
                    GenerateExtensionHuntGroup(gen, nodeDir, first, last, true, global, boards);
                else
                    GenerateExtensionHuntGroupWithCode(gen, nodeDir, first, last, true, global, boards);
                SetBoardInteger(boards, "VV_Anz", last - 23);
            },
            [&fb](TGenerateParam& gen) {
                gen.SetFeedback(&fb);
                // The extension links' service values count although BRQ_CONFIG is still 0.
                gen.Res.CosRemapOverride = 1;
            });
    } else {
        FolderDatabase db;
        result = Attempt([&] { db.Open(nodeDir); });
        if (result)
            result = ApplyWithJournal(db, {}, [&] {
                RecordSet boards(db, QStringLiteral("KRMB"));
                RecordSet global(db, QStringLiteral("GLOBAL"));
                boards.Open();
                global.Open();
                storeRows(boards, global);
                SetBoardInteger(boards, "VV_Anz", last - 23);
            });
    }
    if (!result) {
        fb.Error(result.Error(), false);
        return false;
    }
    // Reached after a successful change only; the result of the removal is not checked, so an
    // absent file does not matter.
    if (generated) QFile::remove(ResolvePath(JoinPath(nodeDir, QStringLiteral("MonoFlag.zdv"))));
    configItem = 1;
    return true;
}

} // namespace cordavo
