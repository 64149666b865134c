/*
 * Checks and carries out changes to a node's set of boards. Each of the three operations turns
 * down read-only mode first, tests its preconditions and tells refusals through the Feedback, then
 * changes rows inside one ApplyWithJournal call. Deletion and renumbering create a
 * BoardCommandWriter within that call and hand its lines back as the commands that belong to the
 * rows; adding passes none. A throw inside the call gives up the whole change. The flag file comes
 * after success, outside that unit, so failing to write it only brings a warning.
 */
#include "core/boardchanges/BoardSetCommands.h"

#include "core/base/Translation.h"
#include "core/boardchanges/BoardCommandWriter.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/db/NetMembership.h"
#include "core/db/NodeStore.h"
#include "core/generate/DataSubscribers.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QFile>

namespace cordavo {

namespace {

// Shown as it stands, while the two texts below are only marked here and go through Translate
// where they are used.
constexpr const char* kKrmbMissing = "KRMB.DB nicht gefunden.";
constexpr const char* kNumberTaken = TrNoop("Diese Nummer wurde bereits vergeben.");
constexpr const char* kRestartCards =
    TrNoop("Nachdem die von Cordavo generierten Befehle ausgefuhrt wurden, starten Sie die Karten neu. ");

// A number the user typed or a table holds, as a board number: a whole number above 0, else -1.
qint64 WholeNumber(const QString& text) {
    // Signs, decimal points and inner spaces are turned down by the digit test, so "+5" and "5.0"
    // give -1 while "05" gives 5. Zero and digit strings too long for qint64 also give -1, so
    // callers need to test only for a negative result.
    const QString t = text.trimmed();
    if (t.isEmpty()) return -1;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return -1;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok && n > 0 ? n : -1;
}

// Both ends belong to a range: 192 and 255 are inside, 256 to 447 lie between the two ranges and
// are outside.
bool InVisitorRange(qint64 n) {
    for (const auto& range : kVisitorRanges)
        if (n >= range[0] && n <= range[1]) return true;
    return false;
}

// Board krmb's live subscribers: the first one's DUMMY flag, or -1 when there is none.
int FirstLiveSubscriberDummy(FolderDatabase& db, int krmb) {
    // Only the first row in Rufnummer order is read. The caller takes any result of 0 or more as
    // "subscribers exist" and uses the value 1 just to pick the wording of its refusal.
    Query live(db, QStringLiteral("SELECT DUMMY FROM USER WHERE KRMB = ? AND ") + kLiveRowCondition +
                       QStringLiteral(" ORDER BY Rufnummer"));
    live.SetParams({krmb});
    live.Open();
    if (live.IsEmpty()) return -1;
    return int(live.FieldByName("DUMMY").AsInteger());
}

// Status mark on every board of the writer's table, then back on board krmb.
void MarkEveryBoard(BoardCommandWriter& writer, int value) {
    // The walk ends behind the last row and does not return to a board, so callers must position
    // the table again before they read or delete a row: DeleteBoard uses PositionBoard for this,
    // RenumberBoard uses Reload.
    RecordSet& boards = writer.Boards();
    for (boards.First(); !boards.Eof(); boards.Next())
        if (!SetRecordStatus(boards, value)) throw StoreError(QStringLiteral("KRMB Status"));
}

void MarkGlobal(BoardCommandWriter& writer, int value) {
    writer.Global().First();
    if (!SetRecordStatus(writer.Global(), value)) throw StoreError(QStringLiteral("GLOBAL Status"));
}

// Both conditions must hold. DeleteKRMB uses the answer, together with a non-empty SAKENNZ, to
// choose between the template groups with and without that code.
bool HuntingCodeShown(RecordSet& global) {
    return global.FieldByName("BRQ_CONFIG").AsInteger() == 1 &&
           global.FieldByName("QMX_VERS").AsInteger() >= 1;
}

// Tells why the node folder's tables refused the change (an empty text was told already).
void TellFailure(Feedback& fb, const CommandResult& result) {
    if (!result && !result.Error().isEmpty()) fb.Error(result.Error(), false);
}

void TellFlagNotWritten(Feedback& fb) {
    fb.Warning(Translate("Die Datei kann nicht geschrieben werden:") + " BRQFLAG.zdv", false);
}

} // namespace

int BoardLimit(int boardConfig, int qmxVersion) {
    if (boardConfig == 0) return 1;
    return qmxVersion == 0 ? 4 : 150;
}

QString BoardNumberFault(const QString& text, int minBoard, int maxBoard, int qmxVersion) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    const QString range = Translate("Die Nummer muss im Bereich sein zwischen") + " " +
                          QString::number(minBoard) + " " + Translate("und") + " " +
                          QString::number(maxBoard);
    // The order of the tests decides the message. With limits 1 to 150 and QMX_VERS 2, "12a" and
    // "151" get the range text, "99999999999" is all digits but does not fit an int and gets the
    // invalid-number text, and "32" reaches the last test and fails as a multiple of 16. From
    // version 3 on "32" passes.
    if (!std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) return range;
    bool isInteger = false;
    const int n = t.toInt(&isInteger);
    if (!isInteger) return Translate("Ungültige Baugruppennummer.");
    if (n < minBoard || n > maxBoard) return range;
    if (qmxVersion < 3 && n % 16 == 0)
        return Translate("Vielfache von 16 sind nicht als Baugruppennummer erlaubt.");
    return QString();
}

QString NotVisitorNumberFault(const QString& text, int qmxVersion) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    // Zero and text that is no whole number come back as -1 and share the message for the visitor
    // ranges. "200" is refused as a visitor number; "256" lies outside the ranges but is still
    // refused below QMX_VERS 3, being 16 times 16.
    const qint64 n = WholeNumber(t);
    if (n < 0 || InVisitorRange(n))
        return Translate("Aufenthalts-BRQ Nummer eingegeben! Die Nummer muss ausser den folgenden "
                         "Aufenthalts-BRQ-Bereichen sein: ") +
               "192..255 " + Translate("und") + " 448..511";
    if (qmxVersion < 3 && n % 16 == 0)
        return Translate("Vielfache von 16 sind nicht als Baugruppennummer erlaubt.");
    return QString();
}

bool CheckBoardNumberFree(const QString& nodeFolder, const QString& number, Feedback& fb) {
    const QString wanted = number.trimmed();
    QString net;
    qint64 maxCard = 0;
    try {
        FolderDatabase node(nodeFolder, FolderDatabase::Mode::ReadOnly);
        // NETZ decides how far the search goes. If it is empty, only this node's boards are
        // compared; otherwise the members listed in NETNODE are, and this node is covered only
        // through its own entry there. AddBoard and RenumberBoard therefore still count the number
        // in this node's KRMB table themselves.
        net = node.QueryValue(QStringLiteral("SELECT NETZ FROM GLOBAL")).toString().trimmed();
        maxCard = node.QueryValue(QStringLiteral("SELECT BRQ_MAX_CARD_NUM FROM GLOBAL")).toLongLong();
    } catch (const StoreError&) {
        // Told, and the number counts as free: the command that follows fails on the same unreadable node.
        fb.Error(kKrmbMissing, false);
        return true;
    }
    auto boardsOf = [&wanted](const QString& folder) {
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        Query boards(db, QStringLiteral("SELECT KRMB FROM KRMB ORDER BY KRMB"));
        boards.Open();
        for (boards.First(); !boards.Eof(); boards.Next())
            if (boards.FieldByName("KRMB").AsString().trimmed() == wanted) return true;
        return false;
    };
    if (!net.isEmpty()) {
        // NETZ and NodeCount become folder names: whole numbers only.
        const qint64 netNumber = WholeNumber(net);
        try {
            // A network number that is not whole, or one without a folder, is thrown on purpose so
            // that it ends in the same handler as a network table that cannot be opened.
            if (netNumber < 0 || !FolderDatabase::Exists(NetFolderPath(int(netNumber))))
                throw StoreError(QString());
            RecordSet members(NetFolderPath(int(netNumber)), QStringLiteral("NETNODE"), true);
            members.Open();
            for (members.First(); !members.Eof(); members.Next()) {
                // Deleted members are passed over, so a number that is used only on a deleted node
                // counts as free.
                if (!IsNodeNotDeleted(members)) continue;
                const qint64 count = WholeNumber(members.FieldByName("NodeCount").AsString());
                bool used = false;
                try {
                    // A bad NodeCount takes the same path as an unreadable board table: one
                    // message, then the next member. No folder path is built from it.
                    if (count < 0) throw StoreError(QString());
                    used = boardsOf(NodeFolderPath(int(count)));
                } catch (const StoreError&) {
                    // Told, and the walk goes on: a member whose boards cannot be read holds none of them.
                    fb.Error(kKrmbMissing, false);
                    continue;
                }
                if (used) {
                    fb.Inform(Translate("Die gewählte BRQ-Nummer") + " " + wanted + " " +
                                  Translate("wird bereits im folgenden Knoten benutzt:") +
                                  members.FieldByName("NodeName").AsString(),
                              false);
                    return false;
                }
            }
        } catch (const StoreError&) {
            // Told, and the network's other members are not asked: the number counts as free there.
            fb.Error(Translate("Knotentabelle konnte nicht geöffnet werden."), false);
        }
    } else {
        try {
            if (boardsOf(nodeFolder)) {
                fb.Inform(Translate("Die gewählte BRQ-Nummer") + " " + wanted + " " +
                              Translate("wird bereits benutzt."),
                          false);
                return false;
            }
        } catch (const StoreError&) {
            // Told, and the number counts as free: the command that follows fails on the same unreadable
            // node.
            fb.Error(kKrmbMissing, false);
        }
    }
    // Reached only when no clash was found. With BRQ_MAX_CARD_NUM 20, board 12 brings the restart
    // hint, while 20 and 21 do not. Text that is no number gives -1 and brings none.
    const qint64 n = WholeNumber(wanted);
    if (n > 0 && n < maxCard) fb.Inform(Translate(kRestartCards), false);
    return true;
}

QString NewBoardRefusal(const QString& nodeFolder, int language) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    RecordSet global(db, QStringLiteral("GLOBAL"));
    global.Open();
    global.First();
    // The limit is tested before the required fields. With BRQ_CONFIG 1 and QMX_VERS 0, for
    // example, the limit is 4, so a node with four boards is refused even if all fields are
    // filled. A limit below 2 arises only from BRQ_CONFIG 0 and gets its own text.
    const int limit = BoardLimit(int(global.FieldByName("BRQ_CONFIG").AsInteger()),
                                 int(global.FieldByName("QMX_VERS").AsInteger()));
    if (db.RowCount(QStringLiteral("KRMB")) >= limit) {
        if (limit < 2)
            return Translate("Um mehr als eine Baugruppe einzutragen, müssen Sie auf Multi-BRQ umstellen.");
        return language == 0 ? "Es sind bereits " + QString::number(limit) + " Baugruppen eingetragen."
                             : "You still have " + QString::number(limit) + " BRQ entered.";
    }
    const std::pair<const char*, const char*> required[] = {
        {"DECT_SYS", TrNoop("EIC-Kennung ist nicht vorhanden.")},
        {"PIN_LAE", TrNoop("PIN-Länge ist nicht vorhanden.")},
        {"TAPRO", TrNoop("Es ist kein Tastenstandard eingestellt.")},
    };
    // Stops at the first empty field in the order of the list, so a node that lacks several values
    // reports them one at a time. A field holding only spaces counts as empty.
    for (const auto& [field, text] : required)
        if (global.FieldByName(QString::fromLatin1(field)).AsString().trimmed().isEmpty())
            return Translate(text);
    return QString();
}

bool CreateBRQFlag(const QString& nodeFolder) {
    QFile flag(ResolvePath(JoinPath(nodeFolder, QStringLiteral("BRQFLAG.zdv"))));
    // Truncate empties a flag file that is already there, so repeating the call has the same
    // result. The file is closed when flag goes out of scope.
    return flag.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

CommandResult AddBoard(const QString& nodeFolder, const QString& number, const QString& nodeId,
                       const BoardEditorMode& mode, Feedback& fb) {
    // Read-only mode fails with an empty text and without a message; the caller sees only the
    // failed result.
    if (mode.readOnly) return CommandResult::Failure(QString());
    const qint64 krmb = WholeNumber(number);
    if (krmb < 0) {
        fb.Error(Translate("Ungültige Baugruppennummer."), false);
        return CommandResult::Failure(QString());
    }
    int boardConfig = 0, qmx = 0;
    QString dectSys;
    {
        // The surrounding block closes this read-only handle before the writing one is opened
        // below. These reads have no handler here, so a StoreError from them passes to the caller.
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
        boardConfig = db.QueryValue(QStringLiteral("SELECT BRQ_CONFIG FROM GLOBAL")).toInt();
        qmx = db.QueryValue(QStringLiteral("SELECT QMX_VERS FROM GLOBAL")).toInt();
        dectSys = db.QueryValue(QStringLiteral("SELECT DECT_SYS FROM GLOBAL")).toString();
    }
    if (boardConfig == 0 && krmb != 1) {
        fb.Error(
            Translate("Bei einer Mono BRQ Konfiguration bitte nur BRQ Nummer 1 verwenden oder auf Multi-BRQ "
                      "umschalten!"),
            false);
        return CommandResult::Failure(QString());
    }
    if (!CheckBoardNumberFree(nodeFolder, number, fb)) return CommandResult::Failure(QString());
    FolderDatabase db(nodeFolder);
    // "05" passes the network's comparison of texts but is board 5 all the same.
    if (db.QueryValue(QStringLiteral("SELECT count(*) FROM KRMB WHERE KRMB = ?"), {krmb}).toInt() > 0) {
        fb.Error(Translate(kNumberTaken), false);
        return CommandResult::Failure(QString());
    }
    // The empty list means that no command goes with the new row. Its Status of 0 matters later
    // too: DeleteBoard generates removal commands only for boards whose Status is above 0.
    const CommandResult result = ApplyWithJournal(db, QStringList(), [&] {
        RecordSet boards(db, QStringLiteral("KRMB"));
        boards.Open();
        boards.Append();
        auto set = [&boards](const QString& field, const QVariant& value) {
            boards.FieldByName(field).SetValue(value);
        };
        set("KRMB", krmb);
        set("Status", 0);
        set("ISS_Triggers", QStringLiteral("1000000"));
        // Only QMX_VERS 0 gets values for SD1 to SD16; for other versions these fields are not set
        // here. The same version test picks BRQ_TYPE and VV_Anz further down.
        if (qmx == 0)
            for (int i = 1; i <= 16; ++i)
                set(QStringLiteral("SD%1").arg(i), 3);
        set("DECT_SYS", dectSys);
        // An empty nodeId leaves the field as Append made it instead of storing an empty text.
        if (!nodeId.isEmpty()) set("BRQ_OWN_NODE_ID", nodeId);
        set("LTG", 1);
        set("Comm_Anz", DefaultPortCount(int(krmb), qmx));
        set("MAC", QString::fromLatin1(kEmptyMac));
        set("BRQ_TYPE", qmx == 0 ? 0 : kFirstListedBoardType);
        if (boardConfig == 1) set("VV_Anz", qmx == 0 ? 40 : 64);
        if (qmx > 1) set("Daten_VLV_Anz", 0);
        set("DisconnCalls_OutputMode", 0);
        set("BS_Overload_OutputMode", 0);
        // The row must be stored before UpdateMaxCardNumberInDb runs, because that function gets
        // only the folder and could not take an unposted board into account.
        boards.Post();
        RecordSet global(db, QStringLiteral("GLOBAL"));
        global.Open();
        global.First();
        if (!SetRecordStatus(global, 2)) throw StoreError(QStringLiteral("GLOBAL Status"));
        UpdateMaxCardNumberInDb(nodeFolder);
    });
    TellFailure(fb, result);
    if (result && !CreateBRQFlag(nodeFolder)) TellFlagNotWritten(fb);
    return result;
}

void DeleteKRMB(BoardCommandWriter& writer, const BoardEditorMode& mode) {
    RecordSet& board = writer.Boards();
    RecordSet& global = writer.Global();
    TGenerateParam& gen = writer.Gen();
    const QString folder = writer.Folder();
    // The board's row must still exist and be the current one, which is why DeleteBoard calls this
    // before it deletes the row. An empty SPREFIX skips the hunt group and dial-plan part, and
    // only the extension removal at the end is generated.
    const QString sprefix = CheckedBoardValue(board, "SPREFIX", ValueKind::Digits);
    if (!sprefix.isEmpty()) {
        // Both values are checked before the first output is written, even if the branch taken
        // later does not need SAKENNZ.
        const QString code = CheckedBoardValue(board, "SAKENNZ", ValueKind::DialNumber);
        const QString wabe = CheckedBoardValue(board, "WABE_VV", ValueKind::WabeList);
        if (global.FieldByName("MDC_Global_Switch").AsInteger() == 1 &&
            global.FieldByName("BRQ_CONFIG").AsInteger() > 0)
            GenerateDataHuntGroupDelete(board, gen);
        bool freed = false;
        // Goes through 64 numbers made of the prefix and 24 to 87: SPREFIX 7 gives 724 up to 787.
        // The |= calls RemoveWabeStation for each of them even after one has succeeded; a
        // short-circuiting || would stop at the first. freed then tells whether at least one
        // removal took place.
        if (mode.virtualNumbering)
            for (int k = 24; k <= 87; ++k)
                freed |= RemoveWabeStation(
                    folder, StripVirtualNodePrefix(folder, sprefix + QString::number(k)), wabe);
        // Two choices pick the templates: a usable code selects the Vvlsakz group, otherwise the
        // Vvl group, and virtual numbering selects the NUN variants of either. In both NUN
        // sequences the First template opens, the Wabe templates follow only where a station was
        // really removed, and Gac closes.
        if (!code.isEmpty() && HuntingCodeShown(global)) {
            if (mode.virtualNumbering) {
                writer.Template(TplVvlsakzNUNFirst);
                if (freed) writer.Template(TplVvlNUNWabe);
                if (RemoveWabeStation(folder, StripVirtualNodePrefix(folder, code), wabe))
                    writer.Template(TplVvlsakzsaNUNWabe);
                bool isNumber = false;
                // The number after the code is freed as well: code 790 also removes 791. If the
                // code is not a plain number, toLongLong returns 0 and next becomes 1, so isNumber
                // has to be tested first or station 1 would be removed by mistake.
                const qint64 next = code.toLongLong(&isNumber) + 1;
                if (isNumber &&
                    RemoveWabeStation(folder, StripVirtualNodePrefix(folder, QString::number(next)), wabe))
                    writer.Template(TplVvlsakzNUNMWI);
                writer.Template(TplVvlNUNGac);
            } else {
                writer.Template(TplVvlsakz);
            }
        } else if (mode.virtualNumbering) {
            writer.Template(TplVvlNUNFirst);
            if (freed) writer.Template(TplVvlNUNWabe);
            writer.Template(TplVvlNUNGac);
        } else {
            writer.Template(TplVvl);
        }
    }
    // The returned texts are not used here; the calls serve to check LTU and SLOT before the
    // extension removal is generated.
    CheckedBoardValue(board, "LTU", ValueKind::Digits);
    CheckedBoardValue(board, "SLOT", ValueKind::Digits);
    GenerateBoardDeleteExtension(gen, true, false);
}

void JournalDimensionChange(BoardCommandWriter& writer) {
    writer.Template(TplChaDimsu);
}

BoardDeletion DeleteBoard(const QString& nodeFolder, int krmb, const BoardEditorMode& mode, Feedback& fb) {
    if (mode.readOnly) return BoardDeletion::Failed;
    try {
        FolderDatabase db(nodeFolder);
        // Subscribers are looked for before the user is asked, so nobody confirms a deletion that
        // is then refused. A result of -1 means there are none.
        const int dummy = FirstLiveSubscriberDummy(db, krmb);
        if (dummy >= 0) {
            fb.Error(dummy == 1
                         ? Translate("Sie können diese Baugruppe nicht löschen, da noch Dummy-/Teilnehmer "
                                     "auf ihr eingerichtet sind.")
                         : Translate("Sie können diese Baugruppe nicht löschen, da noch Teilnehmer auf ihr "
                                     "eingerichtet sind."),
                     false);
            return BoardDeletion::Refused;
        }
        // Nobody there to ask: Yes, the box's first button.
        if (!fb.AskYes(Translate("Sind Sie sicher, dass Sie diese Baugruppe löschen wollen?"), true,
                       MessageKind::Confirmation, false, QStringLiteral("DeleteBoard")))
            return BoardDeletion::Refused;
        const CommandResult result = ApplyWithJournal(db, [&] {
            BoardCommandWriter writer(nodeFolder);
            // Throws when the board does not exist, before anything has been marked.
            writer.PositionBoard(krmb);
            MarkGlobal(writer, 2);
            writer.PositionBoard(krmb);
            // A board of Status 0 has not been generated, so there is nothing to remove by
            // command; its row and base-station rows are still deleted below.
            if (writer.Boards().FieldByName("Status").AsInteger() > 0) DeleteKRMB(writer, mode);
            MarkEveryBoard(writer, 32);
            MarkGlobal(writer, 32);
            // Needed because MarkEveryBoard has left the table behind its last row; Delete acts on
            // the current row.
            writer.PositionBoard(krmb);
            writer.Boards().Delete();
            // The old engine stood on the next board, or the new last one, after a deletion.
            if (writer.Boards().Eof() && !writer.Boards().IsEmpty()) writer.Boards().Last();
            JournalDimensionChange(writer);
            // Not every node has a BS table, and the statement would fail without one.
            if (db.TableExists(QStringLiteral("BS")))
                db.Exec(QStringLiteral("DELETE FROM BS WHERE KRMB = ?"), {krmb});
            // Comes after the deletion so that the removed board no longer counts towards the
            // highest number.
            UpdateMaxCardNumberInDb(nodeFolder);
            return writer.Lines();
        });
        TellFailure(fb, result);
        // Failures of the unit end here; the handler below takes StoreErrors raised outside it,
        // such as one from opening the database.
        if (!result) return BoardDeletion::Failed;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return BoardDeletion::Failed;
    }
    if (!CreateBRQFlag(nodeFolder)) TellFlagNotWritten(fb);
    return BoardDeletion::Deleted;
}

QStringList BoardIdentificationLines(int language, const QString& ltu, const QString& slot,
                                     const QString& data) {
    const QString write = BuildCdacWriteCommand(language, QStringLiteral("NO"), ltu, slot,
                                                QStringLiteral("2"), data, 2, CardHex);
    const QString execute =
        BuildCdacReadCommand(language, ltu, slot, QStringLiteral("2"), QStringLiteral("2"));
    // The two commands belong together: if either cannot be built, neither is returned, so card
    // data is never written without the command that follows it.
    if (write.isEmpty() || execute.isEmpty()) return {};
    return {write, execute};
}

bool RenumberBoard(const QString& nodeFolder, int oldNumber, const QString& newNumber,
                   const BoardEditorMode& mode, Feedback& fb) {
    if (mode.readOnly) return false;
    // A visitor board's new number is not checked by the dialog: it must still be a board number.
    const qint64 target = WholeNumber(newNumber);
    // The upper bound protects the conversion to int below: 2147483647 is the last number that
    // fits, and 2147483648 is refused.
    if (target < 0 || target > 0x7fffffff) {
        fb.Error(Translate("Ungültige Baugruppennummer."), false);
        return false;
    }
    // An unchanged number returns false without a message. The comparison is numeric, so "05" for
    // board 5 counts as unchanged too.
    if (target == oldNumber || !CheckBoardNumberFree(nodeFolder, newNumber, fb)) return false;
    const int krmb = int(target);
    // Set inside the lambda and read after it, since ApplyWithJournal hands back only a
    // CommandResult.
    bool generated = false;
    bool restartHint = false;
    try {
        FolderDatabase db(nodeFolder);
        if (db.QueryValue(QStringLiteral("SELECT count(*) FROM KRMB WHERE KRMB = ?"), {krmb}).toInt() > 0) {
            fb.Error(Translate(kNumberTaken), false);
            return false;
        }
        const CommandResult result = ApplyWithJournal(db, [&] {
            // The rows move to the new number before the writer is created, so that its tables
            // find the board under krmb. PP_LOC holds the number as text, hence the second
            // parameter.
            db.Exec(QStringLiteral("UPDATE KRMB SET KRMB = ? WHERE KRMB = ?"), {krmb, oldNumber});
            // ChangeUsers, ChangeStatAndBsTables
            db.Exec(QStringLiteral("UPDATE USER SET KRMB = ?, PP_LOC = ? WHERE KRMB = ?"),
                    {krmb, QString::number(krmb), oldNumber});
            if (db.TableExists(QStringLiteral("STAT")))
                db.Exec(QStringLiteral("UPDATE STAT SET BRQ_NR = ? WHERE BRQ_NR = ?"), {krmb, oldNumber});
            if (db.TableExists(QStringLiteral("BS")))
                db.Exec(QStringLiteral("UPDATE BS SET KRMB = ? WHERE KRMB = ?"), {krmb, oldNumber});
            BoardCommandWriter writer(nodeFolder);
            writer.PositionBoard(krmb);
            const int status = int(writer.Boards().FieldByName("Status").AsInteger());
            // Strictly between 0 and kStatusDeleted. Any other board keeps its row changes, but
            // the empty list ends the unit with no commands and no marks.
            generated = status > 0 && status < kStatusDeleted;
            if (!generated) return QStringList();
            MarkGlobal(writer, 2);
            MarkEveryBoard(writer, 32);
            const int highest = UpdateMaxCardNumberInDb(nodeFolder);
            // The highest number was written through another handle and the marking walk left the
            // board table at its end. Reload makes the new values visible and stands on the board
            // again; without it the fields below would come from the wrong place.
            writer.Reload(krmb);
            RecordSet& board = writer.Boards();
            RecordSet& global = writer.Global();
            const int qmx = int(global.FieldByName("QMX_VERS").AsInteger());
            QString data = QString::number(krmb);
            // The short identification from QMX V3.0 on in cordavo3; cordavo7 keeps the long one for V4.0.
            const bool longForm = mode.olderBuild ? qmx < 5 : (qmx != 5 && qmx != 7);
            if (longForm) {
                QString node = BoardField(board, "BRQ_OWN_NODE_ID");
                ValueSource source = BoardValueSource(board, "BRQ_OWN_NODE_ID");
                // The board's own node number counts only if both mode flags are set and the field
                // is filled; otherwise GLOBAL's NODE_NR is used. source changes along with node so
                // that the check refers to the field the value came from.
                if (!(mode.nodeIdentification && mode.jt6100) || node.isEmpty()) {
                    node = global.FieldByName("NODE_NR").AsString().trimmed();
                    source = {QStringLiteral("GLOBAL"), QStringLiteral("NODE_NR"), {}};
                }
                // Node numbers run to 999: three digits of the identification.
                CheckedValue(ValueKind::Digits, node, source, 3);
                auto three = [](qint64 n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
                // Four groups padded with zeros to three digits. Board 12, highest board 20 and
                // node 7 give 012, 020, 007 and 001, joined as 012020007001.
                data = three(krmb) + three(highest) + three(node.toLongLong()) + three(1);
            }
            const QString ltu = CheckedBoardValue(board, "LTU", ValueKind::Digits);
            const QString slot = CheckedBoardValue(board, "SLOT", ValueKind::Digits);
            const QStringList lines = BoardIdentificationLines(writer.Language(), ltu, slot, data);
            // Throwing rather than returning an empty list undoes the renumbered rows as well; the
            // empty text keeps TellFailure from showing a second message.
            if (lines.isEmpty()) throw CommandError(QString()); // reported by the command builder
            for (const QString& line : lines)
                writer.Line(line);
            MarkGlobal(writer, 2);
            // GLOBAL was read again by Reload, so this compares with the maximum just updated: the
            // board that is now the highest gets no hint, while board 12 below a maximum of 20
            // does.
            restartHint = krmb < global.FieldByName("BRQ_MAX_CARD_NUM").AsInteger();
            return writer.Lines();
        });
        TellFailure(fb, result);
        if (!result) return false;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
    // For a board that was not generated the stored rows are the whole job: no flag file and no
    // message about signing on again.
    if (!generated) return true;
    if (!CreateBRQFlag(nodeFolder)) TellFlagNotWritten(fb);
    QString text = Translate("Alle Teilnehmer auf dieser Baugruppe müssen neu angemeldet werden.");
    if (restartHint)
        text += " " + Translate(kRestartCards);
    else if (mode.olderBuild)
        text = Translate("Alle Teilnehmer auf dieser Baugruppe müssen neu angemeldet werden");
    fb.Inform(text, false);
    return true;
}

} // namespace cordavo
