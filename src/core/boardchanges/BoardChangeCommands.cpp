#include "core/boardchanges/BoardChangeCommands.h"

#include "core/base/Translation.h"
#include "core/boardchanges/BoardCommandWriter.h"
#include "core/boards/BoardValidation.h"
#include "core/boards/VirtualNodes.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbRoutines.h"
#include "core/db/NodeStore.h"
#include "core/generate/BaseStationSettings.h"
#include "core/generate/DataSubscribers.h"
#include "core/generate/ExtensionLinkRange.h"
#include "core/generate/GenerationSections.h"
#include "core/generate/Generators.h"
#include "core/generate/TemplateFiles.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "core/subscribers/ReservedSubscribers.h"
#include "core/subscribers/SubscriberTools.h"
#include "core/upload/HandsetContainers.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <algorithm>

namespace cordavo {

namespace {

constexpr const char* kBlockOnItsOwn = TrNoop("Bitte übernehmen Sie die Änderung des Basisstationsblocks für "
                                              "sich allein, dann die übrigen Änderungen.");

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int IntOf(RecordSet& table, const char* field) {
    return int(table.FieldByName(QString::fromLatin1(field)).AsInteger());
}

void Mark(RecordSet& table, int value) {
    if (!SetRecordStatus(table, value))
        throw StoreError(QStringLiteral("Status of ") + table.TableName() + " could not be written");
}

// A failure already told: rows and journal roll back without a second message.
[[noreturn]] void Reported() {
    throw CommandError(QString());
}

// One accepted change of one board, inside the journal unit.
class ChangeStep {
public:
    ChangeStep(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits, const BoardEditorMode& mode,
               const BoardApplyOptions& options, BoardCommandWriter& writer, Feedback& fb)
        : s_(snapshot), krmb_(krmb), e_(edits), mode_(mode), options_(options), w_(writer), fb_(fb),
          g_(snapshot.global) {}

    RecordSet& Board() { return w_.Boards(); }
    RecordSet& Global() { return w_.Global(); }
    int Status() { return IntOf(Board(), "Status"); }
    bool Live() {
        const int status = Status();
        return status >= 1 && status < kStatusDeleted;
    }

    // UpdateKRMB of the edits (with its own savepoint), then the tables read again.
    bool StoredOnce = false;
    void Store() {
        StoredOnce = true;
        BoardStoreOptions store;
        store.range = options_.range;
        store.quietPortsHint = options_.quietPortsHint;
        store.createDeregSubscriber = DeregSubscriberMakerFor(options_.subscriberRules);
        if (!StoreBoard(s_, krmb_, e_, mode_, fb_, store)) Reported();
        w_.Reload(krmb_);
    }

    void ServiceValues();
    void NumberFields(const BoardRecord& stored);
    void Type(const BoardRecord& stored);
    void ExtensionBlock(const BoardRecord& stored);
    void HuntingCode(const BoardRecord& stored, bool dataLinkCountChanged);
    void DataLinks(bool dataLinkCountChanged);
    void OverloadOutput();
    void OverloadOutputLines();
    // The MAC line when the MAC differs; changedBeforeSteps: it differed from the row before any step stored.
    void MacFollowUp(bool changedBeforeSteps);
    void Moved();
    void DiagnosticPort(BoardApplyOutcome& outcome);
    void BaseStations(bool journal);

private:
    int LinkCount() {
        const int n = IntOf(Board(), "VV_Anz");
        return n == 0 ? 64 : n;
    }
    bool HuntingCodeShown() const { return g_.boardConfig == 1 && g_.qmxVersion >= 1; }
    void SetUpLinks(bool keepDataGroup);
    void DataLinkAdjustment(bool codeUnchanged);
    void RemoveLinks(bool extendTemplates);
    void SetUpDiagnosticPort(BoardApplyOutcome& outcome);
    void RemoveDiagnosticPort();
    void DiagnosticPortTemplate();
    void ClearDiagnosticPort();

    const BoardSnapshot& s_;
    int krmb_;
    const BoardEdits& e_;
    const BoardEditorMode& mode_;
    const BoardApplyOptions& options_;
    BoardCommandWriter& w_;
    Feedback& fb_;
    const BoardGlobals& g_;
};

// The new service values of all extension links: every set-up base-station port and every board's links.
void ChangeStep::ServiceValues() {
    if (!StoreServiceValues(s_, krmb_, e_, mode_, fb_)) Reported();
    w_.Reload(krmb_);
    RecordSet& boards = Board();
    TGenerateParam& gen = w_.Gen();
    for (boards.First(); !boards.Eof(); boards.Next()) {
        const QString prefix = CheckedBoardValue(boards, "PREFIX", ValueKind::DialNumber);
        if (prefix.isEmpty()) continue;
        const int last = IntOf(boards, "BRQ_TYPE") <= 3 ? 15 : 23;
        for (int p = 0; p <= last; ++p) {
            if (IntOf(boards, QStringLiteral("SD%1").arg(p + 1).toLatin1().constData()) != 1) continue;
            // The template names the port too, not only its number.
            gen.Res.Port = p;
            gen.Res.BaseNumber = prefix + TwoDigits(p);
            w_.Template(TplBSCosChange);
        }
    }
    for (boards.First(); !boards.Eof(); boards.Next())
        if (!CheckedBoardValue(boards, "SPREFIX", ValueKind::Digits).isEmpty()) w_.Template(TplVvCosChange);
    w_.PositionBoard(krmb_);
}

// Kind 1: only a new base-station block leads to commands: the base stations leave the old block and come
// back in the new one.
void ChangeStep::NumberFields(const BoardRecord& stored) {
    if (stored.prefix == e_.prefix.trimmed()) {
        Store();
        return;
    }
    RecordSet& board = Board();
    TGenerateParam& gen = w_.Gen();
    const QString folder = w_.Folder();
    const QString oldPrefix = CheckedBoardValue(board, "PREFIX", ValueKind::DialNumber);
    const QString wabe = CheckedBoardValue(board, "WABE_VV", ValueKind::WabeList);
    for (int p = 0; p <= 23; ++p) {
        const QString field = QStringLiteral("SD%1").arg(p + 1);
        const int state = int(board.FieldByName(field).AsInteger());
        if (state != 1 && state != 2) continue;
        gen.Res.Port = p;
        if (!oldPrefix.isEmpty()) w_.Template(TplLBS);
        board.Edit();
        board.FieldByName(field).SetAsInteger(state == 1 ? 3 : 0);
        board.Post();
    }
    if (!oldPrefix.isEmpty()) {
        gen.Res.PortFrom = 0;
        gen.Res.PortTo = 23;
        if (mode_.virtualNumbering) {
            bool deleted = false;
            for (int p = 0; p <= 23; ++p)
                deleted |=
                    RemoveWabeStation(folder, StripVirtualNodePrefix(folder, oldPrefix + TwoDigits(p)), wabe);
            if (deleted) w_.Template(TplKrmblwabeExtendNUN);
        } else {
            w_.Template(TplKrmblwabeExtend);
        }
    }
    Store();
    const QString newPrefix = CheckedBoardValue(Board(), "PREFIX", ValueKind::DialNumber);
    if (newPrefix.isEmpty()) return;
    gen.Res.PortFrom = 0;
    gen.Res.PortTo = 23;
    if (mode_.virtualNumbering) {
        bool created = false;
        for (int p = 0; p <= 23; ++p)
            created |= AddWabeStation(folder, StripVirtualNodePrefix(folder, newPrefix + TwoDigits(p)), wabe);
        if (created) w_.Template(TplNewBSWabeNUNWabe);
        w_.Template(TplNewBSWabeNUN);
    } else {
        w_.Template(TplNewBSWabe);
    }
}

// Kind 3: the board's part number, the MAC line, and the clock output of every board of the shelf node when
// a branch board changes between its two kinds.
void ChangeStep::Type(const BoardRecord& stored) {
    const bool countsType4 = (stored.status & 16) == 0;
    const QString folder = w_.Folder();
    auto type4Boards = [&folder] {
        FolderDatabase db(folder);
        return db.QueryValue(QStringLiteral("SELECT count(*) FROM KRMB WHERE BRQ_TYPE = 4")).toInt();
    };
    const int type4Before = countsType4 ? type4Boards() : 0;
    const bool macChanged = MacAddressChanged(stored, e_);
    const QString newType = BoardTypeNames(g_.qmxVersion, mode_.olderBuild).value(e_.typeIndex);
    int clockCase = 0;
    if (!mode_.olderBuild && stored.TypeCode() == 6 && newType == QLatin1String("KLX BRQ-M")) clockCase = 2;
    if (!mode_.olderBuild && stored.TypeCode() == 8 && newType == QLatin1String("KLX BRQ")) clockCase = 1;
    Store();
    const int type4After = countsType4 ? type4Boards() : 0;
    CheckedBoardValue(Board(), "LTG", ValueKind::Digits);
    CheckedBoardValue(Board(), "LTU", ValueKind::Digits);
    CheckedBoardValue(Board(), "SLOT", ValueKind::Digits);
    w_.Template(TplBRQTypeChan);
    // cordavo3 writes the MAC line after every kind (MacFollowUp), on the difference taken before storing.
    if (!mode_.olderBuild && macChanged && Status() > 0) w_.Line(MacLine(w_));
    if (clockCase != 0) {
        const QString value = ClockOutputCardValue(g_.pexonVersion, clockCase);
        const QString node = BoardField(Board(), "BRQ_OWN_NODE_ID");
        RecordSet& boards = Board();
        for (boards.First(); !boards.Eof(); boards.Next()) {
            if (BoardField(boards, "BRQ_OWN_NODE_ID") != node) continue;
            const QString line = BuildCdacWriteCommand(w_.Language(), QStringLiteral("YES"),
                                                       CheckedBoardValue(boards, "LTU", ValueKind::Digits),
                                                       CheckedBoardValue(boards, "SLOT", ValueKind::Digits),
                                                       QStringLiteral("69"), value, -1, CardHex);
            if (line.isEmpty()) Reported();
            w_.Line(line);
        }
        w_.PositionBoard(krmb_);
    }
    if (countsType4 && type4Before == 0 && type4After > 0) Mark(Board(), 16);
}

// The links of the board removed (kinds 2 and 4): the data hunt group, the dial-plan entries, the hunt group.
void ChangeStep::RemoveLinks(bool extendTemplates) {
    RecordSet& board = Board();
    const QString folder = w_.Folder();
    const QString sprefix = CheckedBoardValue(board, "SPREFIX", ValueKind::Digits);
    if (sprefix.isEmpty()) return;
    const QString code = CheckedBoardValue(board, "SAKENNZ", ValueKind::DialNumber);
    const QString wabe = CheckedBoardValue(board, "WABE_VV", ValueKind::WabeList);
    if (g_.mdcSwitch == 1 && g_.boardConfig > 0) GenerateDataHuntGroupDelete(board, w_.Gen());
    bool freed = false;
    if (mode_.virtualNumbering)
        for (int k = 24; k <= 87; ++k)
            freed |=
                RemoveWabeStation(folder, StripVirtualNodePrefix(folder, sprefix + QString::number(k)), wabe);
    // The extending templates remove the port range: the board's links, never what an earlier step left.
    w_.Gen().Res.PortFrom = 24;
    w_.Gen().Res.PortTo = LinkCount() + 23;
    if (code.isEmpty() || !HuntingCodeShown()) {
        if (mode_.virtualNumbering) {
            w_.Template(TplVvlNUNFirst);
            if (freed) w_.Template(TplVvlNUNWabe);
            w_.Template(TplVvlNUNGac);
        } else {
            w_.Template(extendTemplates && g_.qmxVersion >= 3 ? TplVvlExtend : TplVvl);
        }
        return;
    }
    if (!mode_.virtualNumbering) {
        w_.Template(extendTemplates && g_.qmxVersion >= 3 ? TplVvlsakzExtend : TplVvlsakz);
        return;
    }
    // The gateway master (no code typed) keeps the first template; kind 4 always does.
    w_.Template(extendTemplates || e_.sakennz.trimmed().isEmpty() ? TplVvlNUNFirst : TplVvlNUNFirstPilot);
    if (freed) w_.Template(TplVvlNUNWabe);
    if (RemoveWabeStation(folder, StripVirtualNodePrefix(folder, code), wabe))
        w_.Template(TplVvlsakzsaNUNWabe);
    bool isNumber = false;
    const qint64 next = code.toLongLong(&isNumber) + 1;
    if (isNumber && RemoveWabeStation(folder, StripVirtualNodePrefix(folder, QString::number(next)), wabe))
        w_.Template(TplVvlsakzNUNMWI);
    w_.Template(TplVvlNUNGac);
}

// The links of the board set up again (kinds 2 and 4), on the stored values.
void ChangeStep::SetUpLinks(bool keepDataGroup) {
    if (g_.boardConfig != 1) return;
    RecordSet& board = Board();
    CheckedBoardValue(board, "SPREFIX", ValueKind::Digits);
    CheckedBoardValue(board, "SAKENNZ", ValueKind::DialNumber);
    CheckedBoardValue(board, "WABE_VV", ValueKind::WabeList);
    const bool withCode = !BoardField(board, "SAKENNZ").isEmpty();
    if (g_.qmxVersion == 0) {
        const QString folder = w_.Folder();
        const QString sprefix = BoardField(board, "SPREFIX");
        const QString wabe = BoardField(board, "WABE_VV");
        bool created = false;
        if (mode_.virtualNumbering)
            for (int k = 24; k <= 87; ++k)
                created |= AddWabeStation(folder,
                                          StripVirtualNodePrefix(folder, sprefix + QString::number(k)), wabe);
        if (!withCode) {
            if (mode_.virtualNumbering) {
                if (created) w_.Template(TplVvNUNWabe);
                w_.Template(TplVvNUN);
            } else {
                w_.Template(TplVv);
            }
        } else if (mode_.virtualNumbering) {
            const QString code = BoardField(board, "SAKENNZ");
            if (created) w_.Template(TplVvSakzNUNWabe);
            w_.Template(TplVvSakzNUN);
            if (AddWabeStation(folder, StripVirtualNodePrefix(folder, code), wabe))
                w_.Template(TplVvSakzNUNSAWabe);
            bool isNumber = false;
            const qint64 next = code.toLongLong(&isNumber) + 1;
            if (isNumber &&
                AddWabeStation(folder, StripVirtualNodePrefix(folder, QString::number(next)), wabe))
                w_.Template(TplMWIKZNUNWabe);
            w_.Template(TplVvSakzNUNSA);
        } else {
            w_.Template(TplVvSakz);
        }
        return;
    }
    // The board's whole set of links: a hunt group that may not extend an existing one.
    const int last = LinkCount() + 23;
    const QString folder = w_.Folder();
    GenerateExtensionLinkWabe(w_.Gen(), folder, 24, last);
    GenerateExtensionLinks(w_.Gen(), folder, 24, last);
    if (withCode)
        GenerateExtensionHuntGroupWithCode(w_.Gen(), folder, 24, last, false, Global(), board);
    else
        GenerateExtensionHuntGroup(w_.Gen(), folder, 24, last, false, Global(), board);
    if (g_.mdcSwitch == 1 && g_.boardConfig > 0) {
        w_.Gen().Delta = true;
        GenerateDataLinks(board, w_.Gen(), !keepDataGroup ? false : true, keepDataGroup);
        w_.PositionBoard(krmb_);
        if (keepDataGroup) DataLinkAdjustment(true);
    }
}

// The data links follow the configured count: surplus links go, missing ones come.
void ChangeStep::DataLinkAdjustment(bool codeUnchanged) {
    RecordSet& board = Board();
    int generated = 0, configured = 0, difference = 0;
    bool increase = false;
    if (!DecodeDataLinkCount(board, generated, configured, increase, difference)) return;
    if (!increase)
        GenerateDataLinkDecrease(board, w_.Gen());
    else
        GenerateDataLinks(board, w_.Gen(), true, codeUnchanged);
    w_.PositionBoard(krmb_);
}

// Kind 4: the links leave the old block and come back in the new one.
void ChangeStep::ExtensionBlock(const BoardRecord& stored) {
    Q_UNUSED(stored);
    RemoveLinks(true);
    Store();
    SetUpLinks(true);
    if (Live()) {
        RecordSet& boards = Board();
        for (boards.First(); !boards.Eof(); boards.Next())
            Mark(boards, 32);
        w_.PositionBoard(krmb_);
    }
}

// Kind 5: the hunt group of the links is set up again under the new code.
void ChangeStep::HuntingCode(const BoardRecord& stored, bool dataLinkCountChanged) {
    Q_UNUSED(dataLinkCountChanged);
    RecordSet& board = Board();
    const QString folder = w_.Folder();
    const QString sprefix = CheckedBoardValue(board, "SPREFIX", ValueKind::Digits);
    const QString oldCode = CheckedBoardValue(board, "SAKENNZ", ValueKind::DialNumber);
    const QString wabe = CheckedBoardValue(board, "WABE_VV", ValueKind::WabeList);
    if (!sprefix.isEmpty()) {
        if (g_.mdcSwitch == 1 && g_.boardConfig > 0) GenerateDataHuntGroupDelete(board, w_.Gen());
        if (!oldCode.isEmpty()) {
            if (mode_.virtualNumbering) {
                w_.Template(TplVvlsakzsaNUN);
                if (RemoveWabeStation(folder, StripVirtualNodePrefix(folder, oldCode), wabe))
                    w_.Template(TplVvlsakzsaNUNWabe);
                bool isNumber = false;
                const qint64 next = oldCode.toLongLong(&isNumber) + 1;
                if (isNumber &&
                    RemoveWabeStation(folder, StripVirtualNodePrefix(folder, QString::number(next)), wabe))
                    w_.Template(TplVvlsakzNUNMWI);
            } else {
                w_.Template(TplVvlsakzsa);
            }
        } else {
            w_.Template(mode_.virtualNumbering ? TplVvlsaNUN : TplVvlsa);
        }
    }
    Store();
    if (g_.boardConfig == 1) {
        const QString newCode = CheckedBoardValue(Board(), "SAKENNZ", ValueKind::DialNumber);
        const int last = LinkCount() + 23;
        if (newCode.isEmpty())
            GenerateExtensionHuntGroup(w_.Gen(), folder, 24, last, false, Global(), Board());
        else
            GenerateExtensionHuntGroupWithCode(w_.Gen(), folder, 24, last, false, Global(), Board());
        if (g_.mdcSwitch == 1 && g_.boardConfig > 0) {
            int generated = 0, configured = 0, difference = 0;
            bool increase = false;
            if (DecodeDataLinkCount(Board(), generated, configured, increase, difference) && !increase)
                GenerateDataLinkDecrease(Board(), w_.Gen());
            w_.PositionBoard(krmb_);
            GenerateDataLinks(Board(), w_.Gen(), true, newCode == stored.sakennz);
            w_.PositionBoard(krmb_);
        }
    }
    if (Live()) Mark(Board(), 32);
}

// Kind 6: the data links follow the configured count, with "Für jede BRQ" on every other live board too.
void ChangeStep::DataLinks(bool dataLinkCountChanged) {
    Store();
    if (g_.mdcSwitch != 1 || g_.boardConfig <= 0 || !Live()) return;
    if (dataLinkCountChanged) DataLinkAdjustment(true);
    if (!options_.everyBoardDataLinks) return;
    const int n = e_.dataLinks.trimmed().toInt();
    RecordSet& boards = Board();
    bool markAll = false;
    for (boards.First(); !boards.Eof(); boards.Next()) {
        if (IntOf(boards, "KRMB") == krmb_ || IntOf(boards, "Status") >= kStatusDeleted) continue;
        boards.Edit();
        boards.FieldByName("Daten_VLV_Anz").SetAsInteger(IntOf(boards, "Daten_VLV_Anz") / 100 * 100 + n);
        boards.Post();
        int generated = 0, configured = 0, difference = 0;
        bool increase = false;
        if (!DecodeDataLinkCount(boards, generated, configured, increase, difference)) continue;
        const int other = IntOf(boards, "KRMB");
        if (increase)
            GenerateDataLinks(boards, w_.Gen(), true, true);
        else
            GenerateDataLinkDecrease(boards, w_.Gen());
        w_.PositionBoard(other);
        if (IntOf(boards, "Status") > 0) {
            Mark(boards, 2);
            markAll = true;
        }
    }
    if (markAll)
        for (boards.First(); !boards.Eof(); boards.Next())
            Mark(boards, 32);
    w_.PositionBoard(krmb_);
}

// Kind 9: the trouble report, then the card data at position 95 read back into the PBX's working copy.
void ChangeStep::OverloadOutput() {
    Store();
    OverloadOutputLines();
}

void ChangeStep::OverloadOutputLines() {
    w_.PositionBoard(krmb_);
    const QString ltu = CheckedBoardValue(Board(), "LTU", ValueKind::Digits);
    const QString slot = CheckedBoardValue(Board(), "SLOT", ValueKind::Digits);
    w_.Template(TplTroubleReport);
    const QString line =
        BuildCdacReadCommand(w_.Language(), ltu, slot, QStringLiteral("95"), QStringLiteral("6"));
    if (line.isEmpty()) Reported();
    w_.Line(line);
}

// Follow-up: a MAC typed anew is stored, and a board the PBX has gets its line.
void ChangeStep::MacFollowUp(bool changedBeforeSteps) {
    QString stored = BoardField(Board(), "MAC");
    QString edit = e_.mac.trimmed();
    const QString empty = QLatin1String(kEmptyMac).trimmed();
    if (stored == empty) stored.clear();
    if (edit == empty) edit.clear();
    if (mode_.olderBuild) {
        // An earlier step may have stored the new MAC already: the PBX still has the old one. cordavo3 sends
        // it to every board, also one never generated.
        if (!changedBeforeSteps && stored == edit) return;
        if (stored != edit) Store();
        w_.Line(MacLine(w_));
        return;
    }
    if (stored == edit) return;
    Store();
    if (Status() > 0) w_.Line(MacLine(w_));
}

// Kind 2: the board leaves the PBX with its subscribers and links and is set up again at its new position.
void ChangeStep::Moved() {
    TGenerateParam& gen = w_.Gen();
    const QString folder = w_.Folder();
    CheckedBoardValue(Board(), "LTG", ValueKind::Digits);
    CheckedBoardValue(Board(), "LTU", ValueKind::Digits);
    CheckedBoardValue(Board(), "SLOT", ValueKind::Digits);
    CheckedBoardValue(Board(), "PREFIX", ValueKind::DialNumber);
    RecordSet* const ownUsers = gen.Res.TableUser;
    {
        RecordSet masters(folder, QStringLiteral("USER"));
        masters.SetFilter(QStringLiteral("(Status < 16384 OR Status IS NULL) AND KRMB = ? AND Master = 1"),
                          {krmb_});
        masters.Open();
        gen.Res.TableUser = &masters;
        for (masters.First(); !masters.Eof(); masters.Next())
            if (!GenerateSubscriberDelete(gen, false)) Reported();
        gen.Res.TableUser = ownUsers;
    }
    RemoveLinks(false);
    GenerateBoardDeleteExtension(gen, false, false);
    Store();
    // The base stations are set up anew below, with these values: no change lines of their own.
    BaseStations(false);
    w_.Template(DatabaseFormatAtLeast3(folder) ? TplKrmbQMXDBV3 : TplKrmb);
    w_.Template(TplTroubleReport);
    const bool delta = gen.Delta;
    gen.Delta = false;
    const bool stations = GenerateBaseStations(gen, false);
    gen.Delta = delta;
    if (!stations) Reported();
    w_.Reload(krmb_);
    SetUpLinks(false);
    w_.Reload(krmb_);
    {
        RecordSet subscribers(folder, QStringLiteral("USER"));
        subscribers.SetFilter(QStringLiteral("(Status < 16384 OR Status IS NULL) AND KRMB = ?"), {krmb_});
        subscribers.SetIndexFieldNames(QStringLiteral("KRMB;Port;Master"));
        subscribers.Open();
        gen.Res.TableUser = &subscribers;
        for (const bool upper : {false, true}) {
            if (upper && !mode_.portsAbove151) break;
            for (subscribers.First(); !subscribers.Eof(); subscribers.Next()) {
                const int port = IntOf(subscribers, "Port");
                if ((port >= 152) != upper) continue;
                GenerateSubscriberCreate(gen, IntOf(subscribers, "Status") == 0);
            }
        }
        gen.Res.TableUser = ownUsers;
    }
    w_.Reload(krmb_);
    gen.Res.NextFreePort = NextFreePort(folder, krmb_);
    w_.Template(TplSETLPORT);
    Mark(Board(), 4);
    RecordSet& boards = Board();
    for (boards.First(); !boards.Eof(); boards.Next())
        Mark(boards, 32);
    w_.PositionBoard(krmb_);
}

// The transmit powers (and the delays of the oldest cordless version) of the board's base stations; with
// journal the ports the PBX has get their change lines.
void ChangeStep::BaseStations(bool journal) {
    if (!options_.baseStations) return;
    WriteBaseStationSettings(w_.Gen(), krmb_, *options_.baseStations, journal);
    w_.PositionBoard(krmb_);
}

void ChangeStep::ClearDiagnosticPort() {
    RecordSet& board = Board();
    board.Edit();
    board.FieldByName("BS_DATA_RUFNR").Clear();
    board.FieldByName("BS_DATA_PORT").Clear();
    board.Post();
}

// The board's card data names its diagnostic port (or none) anew.
void ChangeStep::DiagnosticPortTemplate() {
    TGenerateParam& gen = w_.Gen();
    CheckedBoardValue(Board(), "LTU", ValueKind::Digits);
    CheckedBoardValue(Board(), "SLOT", ValueKind::Digits);
    const quint8 context = gen.Res.Context;
    gen.Res.Context = ContextSubscriber;
    w_.Template(TplBSTracerPort);
    gen.Res.Context = context;
}

// Follow-up: the diagnostic data subscriber of the base stations set up on a free master port, or removed.
void ChangeStep::DiagnosticPort(BoardApplyOutcome& outcome) {
    if (g_.mdcSwitch <= 0 || IntOf(Board(), "BRQ_TYPE") < 4) return;
    const QString number = BoardField(Board(), "BS_DATA_RUFNR");
    if (e_.diagPort) {
        if (number.isEmpty() ||
            QString::compare(BoardField(Board(), "BS_DATA_PORT"), QLatin1String("0")) <= 0)
            SetUpDiagnosticPort(outcome);
    } else if (!number.isEmpty()) {
        RemoveDiagnosticPort();
    }
}

void ChangeStep::SetUpDiagnosticPort(BoardApplyOutcome& outcome) {
    const QString folder = w_.Folder();
    const std::optional<int> free = FreeDiagnosticPort(folder, krmb_, g_.pexonVersion, fb_);
    if (!free) {
        outcome.diagPortFailed = true;
        return;
    }
    const int port = *free;
    FolderDatabase db(folder);
    const SubscriberRules& rules = options_.subscriberRules;
    const QString dereg = BoardField(Board(), "DEREG_NR");
    const bool onPort152 = IntOf(Board(), "Comm_Anz") >= 152;
    const bool hasDereg =
        db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE KRMB = ? AND Port = ? AND Master = ? AND "
                                     "(Status < 16384 OR Status IS NULL)"),
                      {krmb_, onPort152 ? 152 : 88, onPort152 ? 1 : 0})
            .isValid();
    // A number some row already holds cannot become the deregistration subscriber.
    if (!hasDereg && !dereg.isEmpty() &&
        !db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ?"), {dereg}).isValid())
        CreateSpecialUser(db, SpecialUserKind::Deregistration, krmb_, rules, fb_);
    w_.Reload(krmb_);

    QString number = e_.bsDataNumber.trimmed();
    if (number.isEmpty()) number = NextFreeNumber(folder, dereg, true);
    const QString failed = Translate("Der BS-Daten-Teilnehmer konnte nicht eingerichtet werden: ") + number;
    auto fail = [&] {
        ClearDiagnosticPort();
        fb_.Error(failed, false);
        outcome.diagPortFailed = true;
    };
    if (!IsValidCallNumber(number, mode_.virtualNumbering)) {
        // No number to give it: nothing is set up.
        outcome.result = false;
        outcome.diagPortFailed = true;
        fb_.Error(failed, false);
        return;
    }
    RecordSet& board = Board();
    board.Edit();
    board.FieldByName("BS_DATA_RUFNR").SetAsString(number);
    board.FieldByName("BS_DATA_PORT").SetAsInteger(port);
    board.Post();
    if (!CreateSpecialUser(db, SpecialUserKind::BaseStationData, krmb_, rules, fb_)) {
        w_.Reload(krmb_);
        fail();
        outcome.result = false;
        return;
    }
    w_.Reload(krmb_);
    if (!db.QueryValue(QStringLiteral("SELECT 1 FROM USER WHERE Rufnummer = ?"), {number}).isValid()) {
        fail();
        return;
    }
    if (Status() > 0) {
        DiagnosticPortTemplate();
        Mark(Board(), 2);
    }
}

// The diagnostic subscriber leaves with its delete commands; the board's card data names no port any more.
void ChangeStep::RemoveDiagnosticPort() {
    const QString folder = w_.Folder();
    const QString number = BoardField(Board(), "BS_DATA_RUFNR");
    FolderDatabase db(folder);
    const DeletedUser deleted = DeleteUserRows(db, folder, number);
    w_.Reload(krmb_);
    for (const QString& line : deleted.lines)
        w_.Line(line);
    // A board the PBX does not have yet gets no command: its first generation sets it up whole.
    if (deleted.found && Status() > 0) {
        w_.Gen().Res.NextFreePort = NextFreePort(folder, krmb_);
        w_.Template(TplSETLPORT);
    }
    ClearDiagnosticPort();
    if (Status() > 0) {
        DiagnosticPortTemplate();
        Mark(Board(), 2);
        Mark(Board(), 256);
    }
}

// A moved board's subscribers are set up again from their rows: their handset data (PINs, registration, key)
// is read from the PBX first. The move goes on whatever the reading gave; one that failed is told, as the
// subscribers then come back with the data stored before.
void RereadHandsetData(const QString& folder, bool offline, TLinkora* link, Feedback& fb) {
    const HandsetRefreshResult read = RefreshHandsetData(folder, offline, link);
    if (!read.Failed) return;
    fb.Warning(
        Translate("Die Teilnehmerdaten konnten nicht aus der Anlage neu gelesen werden. Die Teilnehmer "
                  "werden mit den gespeicherten Daten neu eingerichtet.") +
            (read.Text.isEmpty() ? QString() : "\n\n" + read.Text),
        false);
}

bool IsWholeNumber(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<int> FreeDiagnosticPort(const QString& nodeFolder, int krmb, int pexonVersion, Feedback& fb) {
    int port = 0;
    bool found = false;
    FindFreeMasterPortIn(nodeFolder, QString::number(krmb), pexonVersion, false, port, found);
    if (found) return port;
    fb.Inform(QStringLiteral("Auf der Baugruppe kann kein RK7-Diagnoseport mehr eingerichtet werden. ") +
                  "\n" + QStringLiteral(" Es sind alle Masterports belegt"),
              false);
    return std::nullopt;
}

QString MacLine(BoardCommandWriter& writer) {
    RecordSet& board = writer.Boards();
    const QString ltg = CheckedBoardValue(board, "LTG", ValueKind::Digits);
    const QString ltu = CheckedBoardValue(board, "LTU", ValueKind::Digits);
    const QString slot = CheckedBoardValue(board, "SLOT", ValueKind::Digits);
    const QString mac = CheckedBoardValue(board, "MAC", ValueKind::Word);
    if (!IsStorableMac(mac) || mac == QLatin1String(kEmptyMac).trimmed())
        RefuseValue({QStringLiteral("KRMB"), QStringLiteral("MAC"), BoardField(board, "KRMB")}, mac,
                    Translate("Ungültige MAC-Adresse."));
    if (writer.Language() != 0)
        return "CHANGE-BCSU:TYPE=TVQ,LTG=" + ltg + ",LTU=" + ltu + ",SLOT=" + slot + ",MACADDR=" + mac + ";";
    return "AENDERN-BCSU:ART=TVQ,LTG=" + ltg + ",LTU=" + ltu + ",EBT=" + slot + ",MACADDR=" + mac + ";";
}

QString ClockOutputCardValue(int pexonVersion, int mode) {
    int value = std::max(pexonVersion - 5, 0);
    if (mode == 1) value += 16;
    if (mode == 2) value += 32;
    return FormatCardValue(QString::number(value), 2, CardHex);
}

QString NextFreeNumber(const QString& nodeFolder, const QString& start, bool downward) {
    const QString text = start.trimmed();
    if (!IsWholeNumber(text)) return QString();
    bool ok = false;
    const qint64 from = text.toLongLong(&ok);
    if (!ok) return QString();
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    const bool dummies = db.TableExists(QStringLiteral("Dummy"));
    auto isFree = [&](qint64 candidate) {
        const QString number = QString::number(candidate);
        if (db.QueryValue(QStringLiteral("SELECT count(*) FROM USER WHERE Rufnummer = ?"), {number}).toInt() >
            0)
            return false;
        return !dummies ||
               db.QueryValue(QStringLiteral("SELECT count(*) FROM Dummy WHERE RufNu = ?"), {number})
                       .toInt() == 0;
    };
    qint64 candidate = from - 1;
    if (downward) {
        // Down to 1; a node whose numbers below start are all taken gets the first free one above it.
        while (candidate > 0 && !isFree(candidate))
            --candidate;
        if (candidate > 0) return QString::number(candidate);
        candidate = from + 1;
    }
    while (!isFree(candidate))
        ++candidate;
    return QString::number(candidate);
}

BoardApplyOutcome ApplyBoardChangeCommands(const BoardSnapshot& snapshot, int krmb, const BoardEdits& edits,
                                           const BoardEditorMode& mode, const BoardApplyOptions& options,
                                           Feedback& fb) {
    BoardApplyOutcome outcome;
    const BoardRecord* stored = snapshot.Find(krmb);
    if (!stored || mode.readOnly) {
        outcome.result = stored == nullptr;
        return outcome;
    }
    const BoardGlobals& g = snapshot.global;
    const BoardChange change = ClassifyBoardChange(snapshot, *stored, edits, mode, options.range);
    bool checked = change.Any();
    if (checked) {
        if (!options.range && g.boardConfig == 1 && edits.sprefix.trimmed().isEmpty()) {
            fb.Inform(Translate("Bitte geben Sie den Verlängerungsverbindungsblock ein!"), false);
            checked = false;
        }
        if (mode.jt6100 && edits.nodeId.isEmpty()) {
            fb.Inform(Translate("Bitte wählen Sie die BRQ-Knotennummer!"), false);
            checked = false;
        }
        // One accept writes the lines of one kind: a base-station block changed beside a kind that wins over
        // it would be stored without its lines, and the PBX would keep the old block.
        if (checked && !options.range && stored->status >= 1 && stored->prefix != edits.prefix.trimmed() &&
            (change.kind == BoardChangeKind::Type || change.kind == BoardChangeKind::ExtensionBlock ||
             change.kind == BoardChangeKind::HuntingCode || change.kind == BoardChangeKind::DataLinks)) {
            fb.Inform(Translate(kBlockOnItsOwn), false);
            outcome.result = false;
            return outcome; // nothing of the edits stored: they stay in the editor
        }
        if (!checked) outcome.result = false;
    }
    const bool live = stored->status >= 1;
    bool moveStep = checked && live && change.kind == BoardChangeKind::Moved;
    if (moveStep && options.moveAnswer >= 0) {
        moveStep = options.moveAnswer == BtnYes;
    } else if (moveStep) {
        Question question;
        question.kind = MessageKind::Information;
        question.text = Translate(
            "Um die Änderungen auf der Baugruppe ausführen zu können, müssen auch alle darauf eingerichteten "
            "Teilnehmer gelöscht und neu eingerichtet werden. In der Delta-Generierung wird Cordavo die AMOs "
            "dazu automatisch erzeugen.Änderungen ausführen?");
        question.buttons = BtnYes | BtnNo;
        question.defaultAnswer = BtnNo; // nobody there to ask: the board stays where it was
        question.translate = false;
        question.key = QStringLiteral("MoveBoard");
        outcome.moveAnswer = fb.Ask(question);
        moveStep = outcome.moveAnswer == BtnYes;
    }
    if (checked && !g.qdcl.isEmpty() && g.qdcl.toInt() == 0 && edits.ltu.trimmed() == QLatin1String("1") &&
        std::none_of(snapshot.boards.begin(), snapshot.boards.end(),
                     [](const BoardRecord& b) { return b.ltu == QLatin1String("1"); }))
        fb.Inform(Translate("Sie haben QDCL eingeschaltet. Wenn Sie eine Baugruppe in der LTU 1 einrichten, "
                            "stellen Sie bitte sicher, dass unter \"Globale Einstellungen\" der korrekte "
                            "Anlagentyp ausgewählt ist."),
                  false);

    const bool macChange = !options.range && MacAddressChanged(*stored, edits);
    const bool delays = !options.range && LineDelaysChanged(g, *stored, edits);
    const bool serviceText = edits.serviceGroupVisible && ServiceValuesChanged(g, edits);
    const bool baseStations = !options.range && options.baseStations.has_value();
    if (!checked && !macChange && !delays && !serviceText && !change.diagPortChanged && !baseStations) {
        // Nothing of the edits to store: only what showing the board implied.
        outcome.result = StoreShowDefaults(snapshot, krmb, mode, fb) && outcome.result;
        return outcome;
    }
    // Read before the change's transaction: the reading writes its rows as a unit of its own, and the PBX is
    // not asked while the node's tables are held.
    if (moveStep) RereadHandsetData(snapshot.folder, options.dualModeOffline, options.link, fb);
    try {
        FolderDatabase db(snapshot.folder);
        const CommandResult result = ApplyWithJournal(db, [&] {
            BoardCommandWriter writer(snapshot.folder);
            writer.PositionBoard(krmb);
            ChangeStep step(snapshot, krmb, edits, mode, options, writer, fb);
            bool serviceStored = false;
            if (checked) {
                writer.Global().First();
                Mark(writer.Global(), 2);
                if (edits.serviceGroupVisible && change.serviceGroupChanged) {
                    step.ServiceValues();
                    serviceStored = true;
                }
                if (stored->status < 1) {
                    step.Store();
                } else {
                    switch (change.kind) {
                    case BoardChangeKind::NumberFields:
                        step.NumberFields(*stored);
                        break;
                    case BoardChangeKind::Moved:
                        // Any answer but Yes leaves the moved board as it was.
                        if (moveStep) step.Moved();
                        break;
                    case BoardChangeKind::Type:
                        step.Type(*stored);
                        break;
                    case BoardChangeKind::ExtensionBlock:
                        step.ExtensionBlock(*stored);
                        break;
                    case BoardChangeKind::HuntingCode:
                        step.HuntingCode(*stored, change.dataLinkCountChanged);
                        break;
                    case BoardChangeKind::DataLinks:
                        step.DataLinks(change.dataLinkCountChanged);
                        break;
                    case BoardChangeKind::OverloadOutput:
                        step.OverloadOutput();
                        break;
                    default:
                        step.Store();
                        break;
                    }
                    // The step of a kind that wins stores the overload output too but writes no line for
                    // it; a moved board is set up again with it.
                    if (!options.range && change.kind != BoardChangeKind::OverloadOutput &&
                        change.kind != BoardChangeKind::Moved && OverloadOutputChanged(*stored, edits))
                        step.OverloadOutputLines();
                }
            }
            if (!options.range) step.MacFollowUp(macChange);
            if (delays && !step.StoredOnce) step.Store();
            if (!options.range) step.BaseStations(true);
            // In a range the box only shows the boards' mixed states: no board's subscriber follows it.
            if (change.diagPortChanged && !options.range) step.DiagnosticPort(outcome);
            if (serviceText && !serviceStored && !StoreServiceValues(snapshot, krmb, edits, mode, fb))
                Reported();
            return writer.Lines();
        });
        if (!result) {
            if (!result.Error().isEmpty()) fb.Error(result.Error(), false);
            outcome.result = false;
        }
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        outcome.result = false;
    }
    return outcome;
}

} // namespace cordavo
