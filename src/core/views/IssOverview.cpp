/*
 * Reads status, versions and control switches of up to two ISS master boards from the PBX, writes
 * the switches back, and handles the handover counters of the boards. SetMasterBoards fills
 * IssState first; ReadIssData then builds commands, runs them as a batch and decodes the protocol
 * records into the master whose LTU and slot they name. The grid, the detail dialogs, the printed
 * page and the text report are all derived from that state without asking the PBX again. Handover
 * counters take the same path into ChoRow cells, but resetting them also needs the masters'
 * control digits, because the reset command writes the same seven digits as the switches.
 */
#include "core/views/IssOverview.h"

#include "core/base/Feedback.h"
#include "core/base/ProtocolFiles.h"
#include "core/base/Translation.h"
#include "core/link/BatchWorkFiles.h"
#include "core/link/CardData.h"
#include "core/link/CommandValues.h"
#include "core/link/LiteralCommands.h"
#include "core/upload/ProtocolRecord.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QFile>

#include <algorithm>

namespace cordavo {

namespace {

// Language 1 is English; each other value, also the 0 of an unreadable setting, is taken as
// German.
QString Lang(int amoLang, const char* german, const char* english) {
    return QString::fromLatin1(amoLang == 1 ? english : german);
}

// Callers build their whole command list with this inside a try for StoreError before they start a
// run, so a refused position stops the batch before its first command.
QString Checked(const QString& value, const IssBoard& board, const char* field) {
    return CheckedPosition(value.trimmed(), {"KRMB", field, QString::number(board.number)});
}

// Masters are counted from 0 in the code and from 1 on screen: index 0 is "Master 1".
QString MasterName(int master) {
    return QStringLiteral("Master %1").arg(master + 1);
}

// Fills up but does not cut: 7 at width 3 is "007", 12345 at width 4 stays "12345".
QString Padded(qint64 value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

// The master a record's header names, -1 for none.
int MasterOf(const IssState& state, const ProtocolRecordReader& reader) {
    // LTU and slot are compared as numbers, so "05" in the database matches 5 in the header. The
    // test for board > 0 keeps an empty master, whose texts read as 0, from matching.
    if (!reader.HasLocation()) return -1;
    for (int m = 0; m < state.masterCount && m < 2; ++m) {
        const IssMasterData& d = state.masters[size_t(m)];
        if (d.board > 0 && d.ltu.trimmed().toInt() == reader.RecordLtu &&
            d.slot.trimmed().toInt() == reader.RecordSlot)
            return m;
    }
    return -1;
}

// Flags are cleared here and not set again, so one report can gather several runs and keeps an
// earlier failure. A completed run adds no line.
void AddRunLines(IssRunReport& report, const UploadRunOutcome& outcome) {
    if (!outcome.Ran) report.ran = false;
    if (!outcome.Completed) {
        report.completed = false;
        report.lines << UploadRunOutcomeText(outcome);
    }
}

// LTG and node id stay empty: the commands need the number, LTU and slot.
IssBoard BoardOf(const IssMasterData& m) {
    return IssBoard{m.board, {}, m.ltu, m.slot, {}};
}

} // namespace

QList<IssBoard> ReadIssBoards(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    Query q(db, QStringLiteral("SELECT KRMB, LTG, LTU, SLOT, BRQ_OWN_NODE_ID FROM KRMB ORDER BY rowid"));
    q.Open();
    QList<IssBoard> boards;
    // The columns go into IssBoard by position, so the SELECT and the struct's fields must keep
    // the same order. The texts are trimmed here, which the comparison of node ids in
    // FindMasterBoards relies on.
    for (q.First(); !q.Eof(); q.Next())
        boards << IssBoard{int(q.Fields(0).AsInteger()), q.Fields(1).AsString().trimmed(),
                           q.Fields(2).AsString().trimmed(), q.Fields(3).AsString().trimmed(),
                           q.Fields(4).AsString().trimmed()};
    return boards;
}

QStringList ReadIssShelfNodes(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    Query q(db, QStringLiteral("SELECT NodeNr FROM BRQNode ORDER BY rowid"));
    q.Open();
    QStringList nodes;
    for (q.First(); !q.Eof(); q.Next())
        nodes << q.Fields(0).AsString().trimmed();
    return nodes;
}

int ReadIssCommandLanguage(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // An empty or non-numeric setting gives 0 and so German commands.
    return db.QueryValue(QStringLiteral("SELECT AMO_LANG FROM GLOBAL")).toInt();
}

// The masters are the boards with the two lowest different numbers: of 7, 3, 3 and 5 they are 3
// and 5. With wholeNode the node id is not looked at. The result may hold fewer than two boards,
// or none.
QList<IssBoard> FindMasterBoards(const QList<IssBoard>& boards, const QString& node, bool wholeNode) {
    QList<IssBoard> candidates;
    for (const IssBoard& b : boards)
        if (b.number > 0 && (wholeNode || b.node == node.trimmed())) candidates << b;
    // Stable, so among rows with the same number the one that came first in the list is kept.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const IssBoard& a, const IssBoard& b) { return a.number < b.number; });
    QList<IssBoard> masters;
    for (const IssBoard& b : std::as_const(candidates)) {
        if (!masters.isEmpty() && masters.last().number == b.number) continue;
        masters << b;
        if (masters.size() == 2) break;
    }
    return masters;
}

// An empty list leaves the state as it was. Otherwise both places are set, the unused one to an
// empty board with number 0.
void SetMasterBoards(IssState& state, const QList<IssBoard>& masters) {
    if (masters.isEmpty()) return;
    for (int m = 0; m < 2; ++m) {
        IssMasterData& d = state.masters[size_t(m)];
        const IssBoard board = m < masters.size() ? masters[m] : IssBoard{};
        // Data already read is kept while the place still has the same board; for another board it
        // is cleared, so that its predecessor's digits cannot be shown or written back.
        if (d.board != board.number) d = IssMasterData{};
        d.board = board.number;
        d.ltu = board.ltu;
        d.slot = board.slot;
        d.location = board.number > 0 ? board.Location() : QString();
    }
    // The count is taken over as it is, which is why the loops over the masters also test m < 2.
    state.masterCount = int(masters.size());
}

int IssProtocolKind(IssContainer container) {
    switch (container) {
    case IssContainer::Cdac:
        return PrtCdac;
    case IssContainer::Cdsc:
        return PrtCdsc;
    case IssContainer::Cddc:
        return PrtCddc;
    }
    return PrtCdac;
}

// One display command per master. In English, CDAC on LTU 1 and slot 25 gives
// "DISP-BRQB:CTYPE=CDAC,TYPE=DATA,LTU=1,SLOT=25,POS=62,LENGTH=7;".
QStringList IssReadCommands(const IssState& state, int amoLang, IssContainer container) {
    QStringList lines;
    for (int m = 0; m < state.masterCount && m < 2; ++m) {
        const IssMasterData& d = state.masters[size_t(m)];
        // Masters are filled from the front, so the first empty place ends the list.
        if (d.board <= 0) break;
        const IssBoard b = BoardOf(d);
        const QString ltu = Checked(d.ltu, b, "LTU"), slot = Checked(d.slot, b, "SLOT");
        const QString type = container == IssContainer::Cdac   ? "CDAC"
                             : container == IssContainer::Cdsc ? "CDSC"
                                                               : "CDDC";
        QString line = Lang(amoLang, "AB-BRQB:CTYP=", "DISP-BRQB:CTYPE=") + type +
                       Lang(amoLang, ",TYP=DATEN,LTU=", ",TYPE=DATA,LTU=") + ltu +
                       Lang(amoLang, ",EBT=", ",SLOT=") + slot;
        // CDAC is read only where the seven control digits are, the same position
        // IssDigitsWriteCommand writes. The other two containers are asked for without a position.
        if (container == IssContainer::Cdac) line += Lang(amoLang, ",POS=62,LAENGE=7", ",POS=62,LENGTH=7");
        lines << line + ";";
    }
    return lines;
}

// Gives one character per pair of hex digits, so positions in the text match positions in the
// record: "4F4B07" becomes "OK.". Pairs that are no hex number or lie outside 32 to 127 turn into
// a dot, and an odd last digit is ignored.
QString IssHexToText(const QString& hex) {
    QString text;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int v = hex.mid(i, 2).toInt(&ok, 16);
        text += ok && v >= 32 && v < 128 ? QChar(v) : QChar(u'.');
    }
    return text;
}

// Overwrites only what the record really contains; a field that is missing or unset leaves the
// master's former value. Several records for one master can therefore complete each other.
void DecodeIssRecord(IssContainer container, const QString& record, IssMasterData& master) {
    // The blanks are taken out first, because IssHexToText steps through the digits in fixed
    // pairs.
    const auto textAt = [&record](int position, int length) {
        return IssHexToText(GetHexField(record, position, length).remove(u' '));
    };
    // The first byte speaks for the whole field.
    const auto present = [&record](int position) {
        return !GetHexField(record, position, 1).isEmpty() && !IsHexFieldUnset(record, position);
    };
    switch (container) {
    case IssContainer::Cdac:
        if (present(0)) master.controlDigits = HexFieldDigits(record, 0, 7);
        break;
    case IssContainer::Cdsc:
        for (int i = 0; i < 12; ++i) {
            // Each group of three parts takes 20 bytes, split 7 + 7 + 6. Part 5 is the third of
            // the second group: offset 20 + 14 = 34, length 6, ending right before the next group
            // at 40.
            const int offset = 20 * (i / 3) + 7 * (i % 3);
            const int length = i % 3 == 2 ? 6 : 7;
            if (present(offset)) master.versionParts[size_t(i)] = textAt(offset, length).left(length);
        }
        break;
    case IssContainer::Cddc: {
        // The order must match the record's 16-byte blocks: block 2, at byte 32, is the GPS
        // status.
        QString* texts[] = {&master.gpsAlarms, &master.brqsmAlarms, &master.gpsStatus, &master.brqsmStatus};
        for (int i = 0; i < 4; ++i)
            if (present(16 * i)) *texts[i] = textAt(16 * i, 16);
        // IssDetailFor reads this status by character position, so leading zeros must be kept: 12
        // has to become "012", or each character would be taken for its neighbour.
        if (present(64))
            if (const auto v = HexFieldToInt(record, 64, 3, HexDigitPerByte))
                master.krmbStatus = Padded(*v, 3);
        // Two bytes, high byte first: 00 2A is 42 and is shown as "0042".
        if (present(87))
            if (const auto v = HexFieldToInt(record, 87, 2, HexBigEndian))
                master.transmToBrqsm = Padded(*v, 4);
        if (present(89))
            if (const auto v = HexFieldToInt(record, 89, 2, HexBigEndian))
                master.transmFromBrqsm = Padded(*v, 4);
        break;
    }
    }
}

// The inverse of IssWriteDigits for the lasting switches: a "0" in the first digit means ISS is
// on. Kesto is taken from the first master alone. Digits that were not read give off.
IssSwitches IssSwitchesFromDigits(const IssState& state) {
    IssSwitches s;
    const QString& d1 = state.masters[0].controlDigits;
    const QString& d2 = state.masters[1].controlDigits;
    s.iss[0] = d1.size() >= 1 && d1[0] == u'0';
    s.kesto = d1.size() >= 5 && d1[4] == u'1';
    s.iss[1] = d2.size() >= 1 && d2[0] == u'0';
    return s;
}

// Builds the seven digits in the order the card holds them. With ISS on, kesto on, a second digit
// read as 1 and no trigger set, the result is "0100100".
QString IssWriteDigits(const IssState& state, int master, const IssSwitches& s) {
    const size_t m = size_t(master);
    const QString& read = state.masters[m].controlDigits;
    const auto bit = [](bool on) { return on ? QChar(u'1') : QChar(u'0'); };
    QString digits;
    // This digit is inverted against the others: 0 switches ISS on.
    digits += s.iss[m] ? u'0' : u'1';
    // No switch stands for the second digit, so it is written back as read; without a read value
    // it becomes 0.
    digits += read.size() >= 2 && read[1].isDigit() ? read[1] : QChar(u'0');
    digits += bit(s.syncMasters);
    digits += bit(s.resetBrqsm[m]);
    digits += bit(s.kesto);
    digits += bit(s.resetCho);
    digits += bit(s.transmErrors[m]);
    return digits;
}

// Position 62 and length 7 must agree with IssReadCommands, or the switches would be written to
// another place than they are read from.
QString IssDigitsWriteCommand(int amoLang, const QString& ltu, const QString& slot, const QString& digits) {
    return BuildCdacWriteCommand(amoLang, QStringLiteral("YES"), ltu, slot, QStringLiteral("62"), digits, 7,
                                 CardDecimal);
}

QStringList IssWriteCommands(const IssState& state, int amoLang, const IssSwitches& switches) {
    QStringList lines;
    for (int m = 0; m < state.masterCount && m < 2; ++m) {
        const IssMasterData& d = state.masters[size_t(m)];
        if (d.board <= 0) break;
        const IssBoard b = BoardOf(d);
        const QString line =
            IssDigitsWriteCommand(amoLang, Checked(d.ltu, b, "LTU"), Checked(d.slot, b, "SLOT"),
                                  IssWriteDigits(state, m, switches));
        if (line.isEmpty()) RefuseValue({"KRMB", "SLOT", QString::number(d.board)}, d.slot, QString());
        lines << line;
    }
    return lines;
}

// The lock is taken before any file is touched and held until the function returns, as the work
// file and the protocol file are shared by the batch runs. When the lock is busy or the work file
// cannot be written, the outcome is returned as constructed, without a run.
UploadRunOutcome RunIssCommands(const QStringList& commands, int kind, TLinkora* link, Feedback& fb) {
    UploadRunOutcome outcome;
    const BatchWorkLock lock;
    if (!lock.IsHeld()) {
        fb.Error(BatchWorkLock::BusyText());
        return outcome;
    }
    MakePrtklDir();
    // An old protocol must be gone before the run: callers decode whatever file is there, and
    // would otherwise take earlier answers for new ones.
    QFile::remove(ProtocolFileName(kind));
    if (!WriteWorkFile(commands, fb)) return outcome;
    return UploadRun({.Kind = kind, .Link = link}, fb);
}

// Runs one batch per container and decodes each before the next starts. A failure ends the
// sequence, but what earlier containers delivered stays in the state. With onlyDigits just the
// control digits are read, which is what ResetChoCounters needs.
IssRunReport ReadIssData(IssState& state, int amoLang, TLinkora* link, Feedback& fb, bool onlyDigits) {
    IssRunReport report;
    QList<IssContainer> containers{IssContainer::Cdac};
    if (!onlyDigits) containers << IssContainer::Cdsc << IssContainer::Cddc;
    for (IssContainer c : std::as_const(containers)) {
        QStringList commands;
        // The commands are complete before anything runs, so a refused position costs no partly
        // executed batch.
        try {
            commands = IssReadCommands(state, amoLang, c);
        } catch (const StoreError& e) {
            fb.Error(e.Message(), false);
            report.completed = report.ran = false;
            return report;
        }
        const int kind = IssProtocolKind(c);
        const UploadRunOutcome outcome = RunIssCommands(commands, kind, link, fb);
        AddRunLines(report, outcome);
        if (!outcome.Completed) return report; // a run that did not complete is not decoded
        // Starts afresh for each container, so a master can be reported as silent for one
        // container and answered for another.
        std::array<bool, 2> answered{};
        ProtocolRecordReader reader;
        reader.SetLanguage(amoLang);
        if (reader.Open(ProtocolFileName(kind))) {
            // An empty record ends the loop.
            for (QString r = reader.ReadProtocolRecord(); !r.isEmpty(); r = reader.ReadProtocolRecord()) {
                const int m = MasterOf(state, reader);
                // A malformed record, or one from a board that is no master, is passed over and
                // does not count as an answer.
                if (m < 0 || !reader.RecordIsWellFormed()) continue;
                DecodeIssRecord(c, r, state.masters[size_t(m)]);
                answered[size_t(m)] = true;
            }
            reader.Close();
        }
        const QString type = c == IssContainer::Cdac ? "CDAC" : c == IssContainer::Cdsc ? "CDSC" : "CDDC";
        // A completed run does not mean that each board answered, so silent masters are named here
        // with the container concerned.
        for (int m = 0; m < state.masterCount && m < 2; ++m)
            if (!answered[size_t(m)] && state.masters[size_t(m)].board > 0)
                report.lines << Translate("Keine Antwort für") + " " + MasterName(m) + " (KRMB " +
                                    QString::number(state.masters[size_t(m)].board) + "): " + type;
    }
    return report;
}

// Sends the switches of the masters and, after a completed run, brings the state in line without
// reading it back. After a failed run the state stays untouched, since what the PBX took over is
// not known.
IssRunReport WriteIssSwitches(IssState& state, int amoLang, const IssSwitches& switches, TLinkora* link,
                              Feedback& fb) {
    IssRunReport report;
    QStringList commands;
    try {
        commands = IssWriteCommands(state, amoLang, switches);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        report.completed = report.ran = false;
        return report;
    }
    const UploadRunOutcome outcome = RunIssCommands(commands, PrtCdac, link, fb);
    AddRunLines(report, outcome);
    if (outcome.Completed) {
        // The PBX holds the switches as written now; the one-shot triggers are spent.
        for (int m = 0; m < state.masterCount && m < 2; ++m) {
            IssMasterData& d = state.masters[size_t(m)];
            if (d.board <= 0) break;
            // The digits come out as they were sent, because the state they are built from has not
            // been changed since. Of "0110110" the state then keeps "0100100": digits 0, 1 and 4
            // last, the four others are triggers.
            QString digits = IssWriteDigits(state, m, switches);
            for (int i : {2, 3, 5, 6})
                digits[i] = u'0';
            d.controlDigits = digits;
        }
    }
    return report;
}

// --- Grid

bool IssIsValueRow(int row) {
    // Rows 0, 6 and 9 are headings and carry no values.
    return (row >= 1 && row <= 5) || row == 7 || row == 8 || (row >= 10 && row <= 13);
}

// Row numbers are fixed meanings shared with IssIsValueRow, IssDetailForCell, the page layout and
// the text report; moving a caption means changing those as well.
IssGrid IssGridCells(const IssState& state) {
    IssGrid g;
    const char* captions[kIssGridRows] = {
        "Alarm & Status:", "GPS Alarms",           "BRQSM Alarms",     "GPS Status",      "BRQSM Status",
        "KRMB Status",     "Transmission Errors:", "BRQ->BRQSM",       "BRQSM->BRQ",      "Versions:",
        "GPS FW Version",  "GPS HW Version",       "BRQSM FW Version", "BRQSM HW Version"};
    for (int r = 0; r < kIssGridRows; ++r)
        g[size_t(r)][0] = QString::fromLatin1(captions[r]);
    g[0][1] = QStringLiteral("Master Board 1");
    g[0][2] = QStringLiteral("Master Board 2");
    for (int m = 0; m < 2; ++m) {
        const size_t c = size_t(m + 1);
        const IssMasterData& d = state.masters[size_t(m)];
        // Without a second master its value cells say "n.a.", except the KRMB status in row 5,
        // which stays empty.
        if (m == 1 && (state.masterCount < 2 || d.board <= 0)) {
            for (int r = 1; r < kIssGridRows; ++r)
                if (IssIsValueRow(r) && r != 5) g[size_t(r)][c] = QStringLiteral("n.a.");
            continue;
        }
        g[1][c] = d.gpsAlarms;
        g[2][c] = d.brqsmAlarms;
        g[3][c] = d.gpsStatus;
        g[4][c] = d.brqsmStatus;
        g[5][c] = d.krmbStatus;
        g[7][c] = d.transmToBrqsm;
        g[8][c] = d.transmFromBrqsm;
        // The four versions fill rows 10 to 13 in the order of the captions above.
        for (int i = 0; i < 4; ++i)
            g[size_t(10 + i)][c] = d.Version(i);
    }
    return g;
}

// --- Detail dialogs

IssDetail IssDetailFor(int row, const QString& text, int master) {
    // Positions count from 1 within the 16-character text that DecodeIssRecord stored.
    struct Flag {
        const char* label;
        int position;
    };
    static const QList<Flag> gpsAlarms{{"not sync.:", 7},    {"hold over:", 8},    {"sat alarm:", 9},
                                       {"phase error:", 10}, {"ant. fault:", 11},  {"GPS rec fault:", 12},
                                       {"OSCI fault:", 13},  {"board fault:", 14}, {"ROM fault:", 15},
                                       {"RAM fault:", 16}};
    static const QList<Flag> brqsmAlarms{
        {"undef. msg ID:", 11}, {"transm. error:", 12}, {"time cnt timeout:", 13},
        {"LOS ASCII:", 14},     {"LOS12:", 15},         {"LOS2_4:", 16}};
    static const QList<Flag> gpsStatus{{"Init:", 6},           {"sat rec:", 7},     {"hold over:", 8},
                                       {"sat alarm:", 9},      {"survey:", 10},     {"timing:", 11},
                                       {"GPS rec fault:", 12}, {"OSCI fault:", 13}, {"board fault:", 14},
                                       {"ROM fault:", 15},     {"RAM fault:", 16}};
    static const QList<Flag> brqsmStatus{
        {"BRQSM not ready:", 14}, {"int. ROM error:", 15}, {"int. RAM error:", 16}};
    static const char* const captions[] = {"",           "GPS Alarms",   "BRQSM Alarms",
                                           "GPS Status", "BRQSM Status", "KRMB Status"};
    IssDetail d;
    // Rows without a detail dialog give an empty result, with neither caption nor rows.
    if (row < 1 || row > 5) return d;
    d.caption = QString::fromLatin1(captions[row]) + "  (" + MasterName(master) + ")";
    if (row == 5) {
        // The KRMB status is three characters, one per line of the dialog. "012" reads as no
        // message received, master synchron to GPS and deviation not available. An empty text
        // keeps the default in all three lines, and an unknown or missing second or third
        // character shows "-".
        QString msg = "No info available", sync = msg, deviation = msg;
        if (!text.isEmpty()) {
            msg = text[0] != u'0' ? "Message received" : "No Message received";
            sync = text.size() < 2   ? "-"
                   : text[1] == u'0' ? "Master not synchron to GPS"
                   : text[1] == u'1' ? "Master synchron to GPS"
                   : text[1] == u'2' ? "Standby Master"
                                     : "-";
            deviation = text.size() < 3   ? "-"
                        : text[2] == u'0' ? "Deviation > 2 DECT bits"
                        : text[2] == u'1' ? "Deviation <= 2 DECT bits"
                        : text[2] == u'2' ? "Deviation not avail."
                                          : "-";
        }
        d.rows = {{"Time Counter Msg:", msg}, {"Sync state:", sync}, {"Deviation:", deviation}};
        return d;
    }
    const QList<Flag>& flags = row == 1   ? gpsAlarms
                               : row == 2 ? brqsmAlarms
                               : row == 3 ? gpsStatus
                                          : brqsmStatus;
    // Just a "1" counts as On. A text that is too short, or empty because nothing was read, shows
    // Off.
    for (const Flag& f : flags)
        d.rows.append({QString::fromLatin1(f.label),
                       f.position <= text.size() && text[f.position - 1] == u'1' ? "On" : "Off"});
    return d;
}

// Gives nothing for the caption column, the headings and the rows that have no dialog.
std::optional<IssDetail> IssDetailForCell(const IssState& state, int column, int row) {
    if ((column != 1 && column != 2) || row < 1 || row > 5) return std::nullopt;
    const IssMasterData& d = state.masters[size_t(column - 1)];
    // The order must follow grid rows 1 to 5, as the row picks the text.
    const QString* texts[] = {&d.gpsAlarms, &d.brqsmAlarms, &d.gpsStatus, &d.brqsmStatus, &d.krmbStatus};
    return IssDetailFor(row, *texts[row - 1], column - 1);
}

// --- Overview page and report

IssPrint IssPrintFor(const IssState& state, int uiLanguage, const QString& dateTime, const QString& version) {
    // Gathers what the page and the text report need, so both can be made later without the state.
    // A place beyond masterCount gets board 0 and no location.
    IssPrint p;
    const bool english = uiLanguage == 1;
    p.title = english ? "Overview: ISS Status" : "Übersicht: ISS Status";
    p.pageText = english ? "page 1 of 1" : "Seite 1 von 1";
    p.dateLine = dateTime + (english ? " with " : " mit ") + version;
    for (int m = 0; m < 2; ++m) {
        p.boards[size_t(m)] = m < state.masterCount ? state.masters[size_t(m)].board : 0;
        p.locations[size_t(m)] = m < state.masterCount ? state.masters[size_t(m)].location : QString();
    }
    p.grid = IssGridCells(state);
    return p;
}

// The job name stays English whatever the UI language; the title on the page itself comes from
// IssPrintFor.
PrintJob IssPageJob(bool olderBuild) {
    return PrintJob{QStringLiteral("Overview: ISS Status"),
                    {94, 135},
                    olderBuild ? PageOrientation::Portrait : PageOrientation::AsPrinter};
}

// Draws the headings, the frame, the labels and then the values, at fixed coordinates. The table
// reaches from 30 to 80, with its column titles above the line at 33.
void LayoutIssPage(PageDrawer& d, const IssPrint& p) {
    const PageFont bold{10, true, false}, regular{10, false, false};
    d.Text(8, 4, p.title, PageFont::Title());
    d.Text(8, 8, p.dateLine, bold);
    for (int m = 0; m < 2; ++m) {
        const double y = 14 + 2 * m;
        d.Text(8, y, QStringLiteral("Master %1:").arg(m + 1), bold);
        d.Text(20, y, "KRMB " + QString::number(p.boards[size_t(m)]), bold);
        d.Text(40, y, p.locations[size_t(m)], bold);
    }
    d.Line(8, 30, 76, 30, 10);
    d.Line(8, 30, 8, 33, 10);
    d.Text(9, 31, "Alarms & Status:", bold);
    d.Text(31, 31, "Master 1", bold);
    d.Text(54, 31, "Master 2", bold);
    struct Row {
        const char* label;
        double x, y;
        int gridRow;
    };
    // A gridRow of 0 marks a heading without values; grid row 0 itself holds the column titles and
    // is not needed here. The KRMB status (row 5) is not printed. The rows are 4 apart from 34 to
    // 78, so an added row also needs a longer frame.
    static const Row rows[] = {{"GPS Alarms", 10, 34, 1},          {"BRQSM Alarms", 10, 38, 2},
                               {"GPS Status", 10, 42, 3},          {"BRQSM Status", 10, 46, 4},
                               {"Transmission Errors:", 9, 50, 0}, {"KRMB -> BRQSM", 10, 54, 7},
                               {"BRQSM -> KRMB", 10, 58, 8},       {"Versions:", 9, 62, 0},
                               {"GPS FW Version", 10, 66, 10},     {"GPS HW Version", 10, 70, 11},
                               {"BRQSM FW Version", 10, 74, 12},   {"BRQSM HW Version", 10, 78, 13}};
    for (const Row& r : rows)
        d.Text(r.x, r.y, QString::fromLatin1(r.label), bold);
    d.Line(8, 33, 76, 33, 10);
    d.Line(8, 30, 8, 80, 10);
    d.Line(76, 30, 76, 80, 10);
    d.Line(8, 80, 76, 80, 10);
    for (const Row& r : rows) {
        if (r.gridRow == 0) continue;
        d.Text(31, r.y, p.grid[size_t(r.gridRow)][1], regular);
        d.Text(54, r.y, p.grid[size_t(r.gridRow)][2], regular);
    }
    d.Line(30, 30, 30, 80, 10);
    d.Line(53, 30, 53, 80);
    // The thin lines lie halfway between two rows: 36 is between the rows at 34 and 38, and 76 is
    // above the last one at 78.
    for (int y = 36; y <= 76; y += 4)
        d.Line(8, y, 76, y);
}

// Prints both masters even when there is one: the second then shows KRMB number 0 and "n.a."
// values. Like the page, it leaves out the KRMB status.
QStringList IssTextReport(const IssPrint& p) {
    QStringList lines{p.title + " (" + p.dateLine + ")", QString()};
    for (int m = 0; m < 2; ++m) {
        const size_t c = size_t(m + 1);
        const auto cell = [&p, c](int row) { return p.grid[size_t(row)][c]; };
        lines << QStringLiteral("Master %1:").arg(m + 1)
              << " KRMB Nr. = " + QString::number(p.boards[size_t(m)]) << " Alarms & Status:"
              << "   GPS Alarms = " + cell(1) << "   BRQSM Alarms = " + cell(2)
              << "   GPS Status = " + cell(3) << "   BRQSM Status = " + cell(4) << " Transmission Errors:"
              << "   KRMB -> BRQSM = " + cell(7) << "   BRQSM -> KRMB = " + cell(8) << " Versions:"
              << "   GPS FW Version = " + cell(10) << "   GPS HW Version = " + cell(11)
              << "   BRQSM FW Version = " + cell(12) << "   BRQSM HW Version = " + cell(13) << QString();
    }
    lines << QString();
    return lines;
}

// --- Handover statistics

QStringList ChoHeaders() {
    // After the board number come the ten counters in the order of ChoRow's cells, successful ones
    // in 0 to 4 and unsuccessful ones in 5 to 9. LayoutChoPage and ChoTextReport rely on the same
    // order.
    return {"BRQ No.", "S: H-H", "S: H-V", "S: V-H",   "S: V1-V1", "S: V1-V2",
            "U: H-H",  "U: H-V", "U: V-H", "U: V1-V1", "U: V1-V2"};
}

QString ChoLegend(int uiLanguage) {
    const QStringList lines =
        uiLanguage == 1 ? QStringList{" S: Number of succ. CHO", " U: Number of unsucc. CHO ",
                                      " H: Home Node", " V: Visitor Node"}
                        : QStringList{" S: Anzahl der erfolgr. CHO", " U: Anzahl der nicht erfolgr. CHO ",
                                      " H: Heimatknoten", " V: Visitor-Knoten"};
    return lines.join(QStringLiteral("\n\r"));
}

// The cells stay empty until an answer is decoded, so a silent board shows blanks and not zeros.
QList<ChoRow> ChoRowsFor(const QList<IssBoard>& boards) {
    QList<ChoRow> rows;
    for (const IssBoard& b : boards)
        rows << ChoRow{b, {}};
    return rows;
}

// Asks each board, not just the masters, for 20 bytes from position 67. They fit the gap that
// DecodeIssRecord leaves in the same container between the KRMB status, which ends at 66, and the
// value at 87.
QStringList ChoReadCommands(const QList<ChoRow>& rows, int amoLang) {
    QStringList lines;
    for (const ChoRow& r : rows)
        lines << Lang(amoLang, "AB-BRQB:CTYP=CDDC,TYP=DATEN,LTU=", "DISP-BRQB:CTYPE=CDDC,TYPE=DATA,LTU=") +
                     Checked(r.board.ltu, r.board, "LTU") + Lang(amoLang, ",EBT=", ",SLOT=") +
                     Checked(r.board.slot, r.board, "SLOT") +
                     Lang(amoLang, ",POS=67,LAENGE=20;", ",POS=67,LENGTH=20;");
    return lines;
}

// Offsets count from the first byte asked for, not from the start of the container. Counter 3 is
// in bytes 6 and 7, and 01 2C gives 300. An unset counter keeps the cell's former text.
void DecodeChoRecord(const QString& record, ChoRow& row) {
    for (int i = 0; i < kChoCounters; ++i) {
        if (GetHexField(record, 2 * i, 1).isEmpty() || IsHexFieldUnset(record, 2 * i)) continue;
        if (const auto v = HexFieldToInt(record, 2 * i, 2, HexBigEndian))
            row.cells[size_t(i)] = QString::number(*v);
    }
}

// Like ReadIssData with a single container: build the commands, run them, assign the records by
// LTU and slot, then name the boards without an answer.
IssRunReport ReadChoStatistics(QList<ChoRow>& rows, int amoLang, TLinkora* link, Feedback& fb) {
    IssRunReport report;
    QStringList commands;
    try {
        commands = ChoReadCommands(rows, amoLang);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        report.completed = report.ran = false;
        return report;
    }
    const UploadRunOutcome outcome = RunIssCommands(commands, PrtCddc, link, fb);
    AddRunLines(report, outcome);
    if (!outcome.Completed) return report;
    QList<bool> answered(rows.size(), false);
    ProtocolRecordReader reader;
    reader.SetLanguage(amoLang);
    if (reader.Open(ProtocolFileName(PrtCddc))) {
        for (QString r = reader.ReadProtocolRecord(); !r.isEmpty(); r = reader.ReadProtocolRecord()) {
            if (!reader.HasLocation() || !reader.RecordIsWellFormed()) continue;
            // The search does not stop at the first match, so rows that share an LTU and slot all
            // get the record.
            for (qsizetype k = 0; k < rows.size(); ++k) {
                if (rows[k].board.ltu.toInt() == reader.RecordLtu &&
                    rows[k].board.slot.toInt() == reader.RecordSlot) {
                    DecodeChoRecord(r, rows[k]);
                    answered[k] = true;
                }
            }
        }
        reader.Close();
    }
    for (qsizetype k = 0; k < rows.size(); ++k)
        if (!answered[k])
            report.lines << Translate("Keine Antwort für") + " BRQ " + QString::number(rows[k].board.number);
    return report;
}

// Starts from the digits that do nothing but trigger the counter reset. For a master whose digits
// are known, the lasting ones at 0, 1 and 4 are put in: read as "1100100", they give "1100110".
// The other triggers stay 0, so the reset sets off nothing else.
QString ChoResetDigits(const IssState& state, int boardNumber) {
    QString digits = QStringLiteral("0000010");
    for (int m = 0; m < state.masterCount && m < 2; ++m) {
        const IssMasterData& d = state.masters[size_t(m)];
        if (d.board <= 0 || d.board != boardNumber || !d.DigitsRead()) continue;
        for (int i : {0, 1, 4})
            if (i < d.controlDigits.size() && d.controlDigits[i].isDigit()) digits[i] = d.controlDigits[i];
    }
    return digits;
}

// The masters' digits must have been read into state before, which ResetChoCounters sees to.
QStringList ChoResetCommands(const QList<ChoRow>& rows, const IssState& state, int amoLang) {
    QStringList lines;
    for (const ChoRow& r : rows) {
        const QString line = IssDigitsWriteCommand(amoLang, Checked(r.board.ltu, r.board, "LTU"),
                                                   Checked(r.board.slot, r.board, "SLOT"),
                                                   ChoResetDigits(state, r.board.number));
        if (line.isEmpty())
            RefuseValue({"KRMB", "SLOT", QString::number(r.board.number)}, r.board.slot, QString());
        lines << line;
    }
    return lines;
}

// With digitsFresh the caller vouches that the state holds the masters' present digits; otherwise
// they are read first. The rows are not changed, so new counts appear only after another
// ReadChoStatistics.
IssRunReport ResetChoCounters(const QList<ChoRow>& rows, IssState& state, bool digitsFresh, int amoLang,
                              TLinkora* link, Feedback& fb) {
    if (!digitsFresh && state.masterCount > 0) {
        // A master's switches must be written back as they stand: without its digits the reset would switch
        // ISS on.
        IssRunReport read = ReadIssData(state, amoLang, link, fb, true);
        // A run can complete while one master stayed silent, so both the run and each master's
        // digits are checked.
        bool missing = !read.completed;
        for (int m = 0; m < state.masterCount && m < 2; ++m)
            if (state.masters[size_t(m)].board > 0 && !state.masters[size_t(m)].DigitsRead()) missing = true;
        if (missing) {
            // The report of the read is handed back marked as not completed, so the lines about
            // silent masters reach the caller together with the reason.
            read.completed = false;
            read.lines << Translate(
                "Die ISS-Schalter der Master konnten nicht gelesen werden: nichts geschrieben.");
            return read;
        }
    }
    IssRunReport report;
    QStringList commands;
    try {
        commands = ChoResetCommands(rows, state, amoLang);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        report.completed = report.ran = false;
        return report;
    }
    AddRunLines(report, RunIssCommands(commands, PrtCdac, link, fb));
    return report;
}

// Takes a copy of the rows, so a later read does not change a print already prepared.
ChoPrint ChoPrintFor(const QList<ChoRow>& rows, int uiLanguage, const QString& dateTime,
                     const QString& version) {
    const bool english = uiLanguage == 1;
    ChoPrint p;
    p.title = english ? "Overview: ISS CHO Statistics" : "Übersicht: ISS CHO Statistik";
    p.pageText = english ? "page 1 of 1" : "Seite 1 von 1";
    p.dateLine = dateTime + (english ? " with " : " mit ") + version;
    p.rows = rows;
    return p;
}

PrintJob ChoPageJob(bool olderBuild) {
    return PrintJob{QStringLiteral("Overview: ISS CHO Statistics"),
                    {200, 120},
                    olderBuild ? PageOrientation::Landscape : PageOrientation::AsPrinter};
}

// Each page repeats title, header and frame and holds up to kChoRowsPerPage boards. The frame ends
// below the last row present, so a short page gets a short table.
void LayoutChoPage(PageDrawer& d, const ChoPrint& p) {
    const PageFont bold{10, true, false};
    static const char* const second[] = {"Home->Home",   "Home->Vis.",  "Vis.->Home", "Vis.1->Vis.1",
                                         "Vis.1->Vis.2", "Home->Home",  "Home->Vis.", "Vis->Home",
                                         "Vis.1->Vis.1", "Vis.1->Vis.2"};
    const qsizetype total = p.rows.size();
    qsizetype first = 0;
    // The body runs at least once: an empty list still gives a page with title and header.
    do {
        if (first > 0) d.NewPage();
        const int n = int(std::min<qsizetype>(kChoRowsPerPage, total - first));
        d.Text(11, 6, p.title, PageFont::Title());
        d.Text(11, 10, p.dateLine, bold);
        d.Line(11, 14, 185, 14, 10);
        d.Line(11, 14, 11, 20, 10);
        d.Text(12, 15, "KRMB", bold);
        for (int j = 0; j < kChoCounters; ++j) {
            d.Text(24 + 16 * j, 15, j < 5 ? "successful" : "unsucc.", bold);
            d.Text(24 + 16 * j, 17, QString::fromLatin1(second[j]), bold);
        }
        d.Line(11, 20, 185, 20, 10);
        d.Line(185, 14, 185, 20, 10);
        // Counts from 1 within the page. Three rows stand at 21, 24 and 27, the lines between them
        // at 24 and 27, and bottom is 30.
        for (int k = 1; k <= n; ++k) {
            const ChoRow& r = p.rows[first + k - 1];
            const double y = 3 * k + 18;
            d.Text(12, y, "BRQ " + QString::number(r.board.number), bold);
            for (int j = 0; j < kChoCounters; ++j)
                d.Text(26 + 16 * j, y, r.cells[size_t(j)], bold);
        }
        const double bottom = 3 * n + 21;
        for (int x : {11, 23, 185})
            d.Line(x, 14, x, bottom, 10);
        // The separators run one unit left of the header texts: column 1 has its line at 39 and
        // its text at 40.
        for (int j = 1; j <= 9; ++j)
            d.Line(16 * j + 23, 14, 16 * j + 23, bottom);
        for (int k = 1; k < n; ++k)
            d.Line(11, 3 * k + 21, 185, 3 * k + 21);
        d.Line(11, bottom, 185, bottom, 10);
        first += n;
    } while (first < total);
}

// The five labels serve twice: cells 0 to 4 under successful, cells 5 to 9 under unsuccessful.
QStringList ChoTextReport(const ChoPrint& p) {
    static const char* const labels[] = {"   Home->Home = ", "   Home->Vis. = ", "   Vis.->Home = ",
                                         "   Vis.1->Vis.1 = ", "   Vis.1->Vis.2 = "};
    QStringList lines{p.title + " (" + p.dateLine + ")", QString()};
    for (const ChoRow& r : p.rows) {
        lines << "BRQ " + QString::number(r.board.number) << " successful CHO:";
        for (int i = 0; i < 5; ++i)
            lines << QString::fromLatin1(labels[i]) + r.cells[size_t(i)];
        lines << " unsuccessful CHO:";
        for (int i = 0; i < 5; ++i)
            lines << QString::fromLatin1(labels[i]) + r.cells[size_t(5 + i)];
        lines << QString();
    }
    return lines;
}

} // namespace cordavo
