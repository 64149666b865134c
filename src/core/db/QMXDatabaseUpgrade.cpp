/*
 * Compares the database version of a node with the program's and, after asking, brings card data
 * and VERQMXDB up to date. CheckDatabaseVersion picks the case; a QMXDatabaseUpgrade object then
 * sends commands over a terminal session or writes them to a batch file. Nodes up to 1.23 first
 * have their card data read, rearranged and written back as 2.00, while majors 2 to 4 get new fill
 * lengths. VERQMXDB changes after a complete outcome or a written file, so a refused command
 * leaves the old version and the step can be offered again. The command lists and the send, report
 * and file helpers also serve the downgrade.
 */
#include "core/db/QMXDatabaseUpgrade.h"

#include "core/base/MainSession.h"
#include "core/base/TableTools.h"
#include "core/base/Translation.h"
#include "core/link/CardData.h"
#include "core/link/LiteralCommands.h"
#include "core/link/TerminalSession.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"
#include "platform/store/StoreError.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <memory>

namespace cordavo {

namespace {

constexpr int kOldLayoutMaxMinor = 23;
// Upper bound of the GAC records read one by one; a record holding just "FE" ends the loop
// earlier.
constexpr int kGacRecords = 512;
constexpr int kShownCommands = 10;

// Language 0 selects the German AMO form, any other value the English one. LTU 17 and slot 3 give
// "AUSS-BSSU:OV,1,17,3;". The values go in unchecked, so UpgradeBoardsSafe has to run first.
QString Deactivation(int language, const UpgradeBoard& b) {
    return (language == 0 ? "AUSS-BSSU:OV,1," : "DEACTIVATE-BSSU:DI,1,") + b.ltu + "," + b.slot + ";";
}

QString Activation(int language, const UpgradeBoard& b) {
    return (language == 0 ? "EINS-BSSU:UL,1," : "ACT-BSSU:AUL,1,") + b.ltu + "," + b.slot + ";";
}

QString FillLength(int language, const char* container, int length) {
    return language == 0 ? QString("AEND-BRQB:CTYP=%1,TYP=FUELLNG,FUELLNG=%2;").arg(container).arg(length)
                         : QString("CHA-BRQB:CTYPE=%1,TYPE=FILLEN,FILLEN=%2;").arg(container).arg(length);
}

// Writes the version bytes at position 0 of the GAC container, major first: "05-00" stands for
// 5.0.
QString VersionWrite(int language, const QString& bytes, const QString& transfer = "NO") {
    return BuildGacWriteCommand(language, transfer, "0", bytes, -1, CardHex);
}

// Puts the middle commands between switching the boards off and on again, so that the container
// changes run while the boards are down. With switchOn false the list ends with the boards still
// off.
QStringList Framed(int language, const QList<UpgradeBoard>& boards, const QStringList& middle,
                   bool switchOn = true) {
    QStringList out;
    for (const UpgradeBoard& b : boards)
        out << Deactivation(language, b);
    out << middle;
    if (switchOn)
        for (const UpgradeBoard& b : boards)
            out << Activation(language, b);
    return out;
}

// --- Regenerated card-data writes -------------------------------------------------------------------------

// "AEND-BRQB:CDAC,DATEN,NEIN,<ltu>,<slot>,<pos>,HEX,<bytes>;" (GAC without LTU and slot); English with
// "CHANGE-BRQB:", "DATA", "YES"/"NO". The form the PBX prints a container range in.
struct RegenWrite {
    // Both stay empty for a GAC write, which belongs to no board.
    QString container, ltu, slot;
    int pos = -1;
    int bytes = 0;
};

// Accepts a command just when it has this exact form from first character to the ";", because the
// caller sends it back to the PBX with few changes. German and English words may not be mixed, and
// hex digits must be upper case. The digit limits keep each number within int. On false, out may
// be partly filled.
bool ParseRegenWrite(const QString& command, RegenWrite& out) {
    static const QRegularExpression form(
        "^(?:AEND-BRQB:(CDAC|GAC),DATEN,(?:JA|NEIN)|CHANGE-BRQB:(CDAC|GAC),DATA,(?:YES|NO)),"
        "(?:([0-9]{1,5}),([0-9]{1,5}),)?([0-9]{1,6}),HEX,([0-9A-F]{2}(?:-[0-9A-F]{2})*);$");
    const QRegularExpressionMatch m = form.match(command);
    if (!m.hasMatch()) return false;
    out.container = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    out.ltu = m.captured(3);
    out.slot = m.captured(4);
    out.pos = m.captured(5).toInt();
    // n bytes take 3n - 1 characters: "0A-1B-2C" has 8, and (8 + 1) / 3 = 3.
    out.bytes = int((m.captured(6).size() + 1) / 3);
    // A board container names its board, the global one none.
    return (out.container == "GAC") == out.ltu.isEmpty();
}

// The write of the expected container and board within the range that was read.
bool IsExpectedWrite(const QString& command, const QString& container, const UpgradeBoard* board, int from,
                     int length) {
    // Pass a null board for GAC. LTU and slot are compared as numbers, so "03" from the PBX
    // matches "3" from the database. For a read of 11 bytes at 638, a write of 9 bytes at 640 ends
    // at 649 and passes, while 10 bytes would end at 650 and fail.
    RegenWrite w;
    if (!ParseRegenWrite(command, w) || w.container != container) return false;
    if (board && (w.ltu.toInt() != board->ltu.toInt() || w.slot.toInt() != board->slot.toInt())) return false;
    return w.pos >= from && w.pos + w.bytes <= from + length;
}

// A command the PBX printed over several lines, kept in two pieces so that a byte can be put in
// just before the last line.
struct Regenerated {
    QString head; // the joined lines before the last
    QString last; // the line with the ";"
    QString Whole() const { return head + last; }
};

// The regenerated commands of a reply: from a line holding the prefix up to the first line holding ";".
QList<Regenerated> RegeneratedCommands(const QStringList& reply) {
    QList<Regenerated> found;
    for (int i = 0; i < reply.size(); ++i) {
        const QString line = reply[i].trimmed();
        if (!line.contains("AEND-BRQB:") && !line.contains("CHANGE-BRQB:")) continue;
        Regenerated r;
        int j = i;
        QString current = line;
        // A reply may break off before the ";". The command then ends with the reply's last line,
        // and IsExpectedWrite rejects it because its form demands the ";".
        while (!current.contains(';') && j + 1 < reply.size()) {
            r.head += current;
            current = reply[++j].trimmed();
        }
        r.last = current;
        found << r;
        // Continues after the lines already joined, so none of them starts a second command.
        i = j;
    }
    return found;
}

// Each entry is a reason to stop: ConvertOldLayout sends none of its writes when the list holds
// one.
void Refuse(QStringList& refused, const QString& text) {
    refused << (text.isEmpty() ? QStringLiteral("(leer)") : text);
}

// Up to ten commands, one a line, and how many more there were.
QString CommandSample(const QStringList& commands) {
    // 13 commands give the first ten and "... (+3)", which keeps the message box readable.
    QStringList shown = commands.mid(0, kShownCommands);
    if (commands.size() > kShownCommands) shown << QString("... (+%1)").arg(commands.size() - kShownCommands);
    return shown.join("\n");
}

} // namespace

// Returns the boards in the order of the KRMB records, which is also the order of their commands.
// The values are trimmed but not checked, so callers run UpgradeBoardsSafe before they build
// commands. A StoreError passes to the caller.
QList<UpgradeBoard> ReadUpgradeBoards(const QString& dbPath) {
    QList<UpgradeBoard> boards;
    FolderDatabase db(dbPath, FolderDatabase::Mode::ReadOnly);
    RecordSet krmb(db, "KRMB");
    krmb.Open();
    for (krmb.First(); !krmb.Eof(); krmb.Next()) {
        boards << UpgradeBoard{krmb.FieldByName("LTU").AsString().trimmed(),
                               krmb.FieldByName("SLOT").AsString().trimmed(),
                               krmb.FieldByName("BRQ_OWN_NODE_ID").AsString().trimmed()};
    }
    return boards;
}

// The jump to 5.0 depends on the starting major, since each older format has other containers to
// lengthen. Version and PPSC come in every case. Major 3 with one board gives five commands: board
// off, version, PPSC 88, CDAC 985, board on.
QStringList UpgradeCommandList(int nodeMajor, int language, const QList<UpgradeBoard>& boards,
                               bool switchOn) {
    QStringList middle{VersionWrite(language, "05-00"), FillLength(language, "PPSC", 88)};
    if (nodeMajor == 3 || nodeMajor == 4) middle << FillLength(language, "CDAC", 985);
    if (nodeMajor == 2) {
        middle << FillLength(language, "PPAC", 36) << FillLength(language, "CDSC", 136)
               << FillLength(language, "CDDC", 1148) << FillLength(language, "CDAC", 985)
               << FillLength(language, "BSDC", 46);
    }
    return Framed(language, boards, middle, switchOn);
}

// The reverse of UpgradeCommandList with the lengths of the target format; here the boards are
// switched on at the end in any case. The version text holds a one-digit major: 4 becomes "04-00".
// A target other than 2, 3 or 4 changes the version bytes alone.
QStringList DowngradeCommandList(int targetMajor, int language, const QList<UpgradeBoard>& boards,
                                 bool forBatchFile) {
    QStringList middle{VersionWrite(language, QString("0%1-00").arg(targetMajor))};
    if (targetMajor == 4) {
        middle << FillLength(language, "PPSC", 75) << FillLength(language, "CDAC", 966);
    } else if (targetMajor == 3) {
        middle << FillLength(language, "PPSC", 57);
    } else if (targetMajor == 2) {
        const QStringList rest{FillLength(language, "PPAC", 30), FillLength(language, "CDSC", 125),
                               FillLength(language, "CDDC", 1139), FillLength(language, "CDAC", 959),
                               FillLength(language, "BSDC", 26)};
        const QString ppsc = FillLength(language, "PPSC", 57);
        // File and direct sending carry the same commands for 2.00 and differ just in the place of
        // PPSC: first in the file, last over the link.
        if (forBatchFile)
            middle << ppsc << rest;
        else
            middle << rest << ppsc;
    }
    return Framed(language, boards, middle);
}

// Needs a connected session. A refused command does not end the run: stopping halfway would skip
// the activations at the end of the list and leave the boards off. Accepted and refused therefore
// add up to total, and unsent is not filled here.
SendOutcome SendCommands(TerminalSession& session, const QStringList& commands) {
    SendOutcome outcome;
    outcome.total = int(commands.size());
    for (const QString& command : commands) {
        if (IsPositiveReply(session.Send(command)))
            ++outcome.accepted;
        else
            outcome.refused << command;
    }
    return outcome;
}

// Tells the operator which version the database now holds: versionWritten after a complete
// outcome, versionKept otherwise. It changes nothing itself, so the caller writes the version
// beforehand. The note appears on success alone.
void ReportSendOutcome(const SendOutcome& outcome, const QString& versionKept, const QString& versionWritten,
                       Feedback& fb, const QString& note) {
    if (outcome.Complete()) {
        fb.Inform(Translate("Alle Befehle wurden von der Anlage angenommen.") + "\n" +
                      QString("%1 / %2").arg(outcome.accepted).arg(outcome.total) +
                      "\nVERQMXDB = " + versionWritten + (note.isEmpty() ? QString() : "\n" + note),
                  false);
        return;
    }
    QString text;
    if (!outcome.linkUsable) {
        // Here unsent may be empty, namely when the connection failed before a command list was
        // built.
        text = Translate("Es wurde nichts an die Anlage gesendet.") + "\n" + CommandSample(outcome.unsent);
    } else {
        text = Translate("Nicht alle Befehle wurden von der Anlage angenommen.") + " " +
               QString("%1 / %2").arg(outcome.accepted).arg(outcome.total) + "\n" +
               Translate("Nicht angenommen:") + "\n" + CommandSample(outcome.refused);
        if (!outcome.unsent.isEmpty())
            text += "\n" + Translate("Nicht gesendet:") + "\n" + CommandSample(outcome.unsent);
    }
    text += "\n" + Translate("Die Version der Datenbank bleibt") + " VERQMXDB = " + versionKept;
    fb.Error(text, false);
}

// Returns true just when the file is completely written, as callers then set VERQMXDB. A missing
// file chooser or a cancelled choice gives false without a message, a failed write gives false
// with one.
bool WriteCommandBatch(const QStringList& commands, const QString& caption, const QString& proposedName,
                       const QmxUpgradeRequest& request, Feedback& fb) {
    if (!request.chooseBatchFile) return false;
    FileRequest choice;
    choice.mode = FileRequest::Mode::Save;
    choice.caption = caption;
    choice.directory = request.batchFolder;
    choice.fileName = proposedName;
    choice.filter = "AMO (*.amo *.AMO)";
    const QString chosen = request.chooseBatchFile(choice);
    if (chosen.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the chosen one on commit, so a failure
    // leaves an existing batch as it was.
    QSaveFile out(chosen);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        // Set before the text is written, so the content is at no time readable for other users.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray text;
        for (const QString& command : commands)
            text += command.toLatin1() + "\r\n";
        ok = out.write(text) == text.size() && out.commit();
    }
    if (!ok) {
        fb.Error(Translate("Der Stapel konnte nicht geschrieben werden:") + " " + chosen, false);
        return false;
    }
    return true;
}

Result<bool> IsQmxDatabaseUpgraded(const QString& dbPath) {
    try {
        FolderDatabase db(dbPath, FolderDatabase::Mode::ReadOnly);
        // Read as a number with a point, whatever the system's number format.
        bool ok = false;
        const double version =
            db.QueryValue("SELECT VERQMXDB FROM GLOBAL").toString().trimmed().toDouble(&ok);
        // "5.0" and "5.00" are equal here, while "5.01", an empty value or text is not upgraded. A
        // database that cannot be read gives a Failure instead of false.
        return ok && version == 5.0;
    } catch (const StoreError& e) {
        return Result<bool>::Failure(e.Message());
    }
}

// Builds a question whose button captions are looked up by key in QmxChoiceCaptions. The text
// arrives in its final language, hence translate is off, and Cancel is the default so that a
// careless Enter starts nothing.
Question QmxChoiceQuestion(const QString& text, int buttons, const char* key) {
    Question q;
    q.text = text;
    q.kind = MessageKind::Confirmation;
    q.buttons = buttons;
    q.defaultAnswer = BtnCancel;
    q.translate = false;
    q.key = QLatin1String(key);
    return q;
}

// Captions follow the order of the buttons with Cancel last. The upgrade choice takes its language
// from the parameter, the downgrade choices from Translate. An unknown key gives an empty list.
QStringList QmxChoiceCaptions(const QString& key, int language, const BuildProfile& build) {
    if (key == QLatin1String(kUpgradeWayChoice))
        return {"1", "2", language == 1 ? QStringLiteral("Cancel") : QStringLiteral("Abbrechen")};
    if (key == QLatin1String(kDowngradeWayChoice)) return {"1", "2", Translate("Abbrechen")};
    if (key == QLatin1String(kDowngradeTargetChoice))
        return build.DowngradeButtons() << Translate("Abbrechen");
    return {};
}

QString BoardsLeftOffNote() {
    return Translate("Die Baugruppen bleiben ausgeschaltet, bis sie von Hand eingeschaltet werden.");
}

// A board value goes into a positional command: anything but digits would change the command.
bool UpgradeBoardsSafe(const QList<UpgradeBoard>& boards, Feedback& fb) {
    // An empty LTU or SLOT fails as well. A value such as "17,3" would push the later parameters
    // one place on.
    static const QRegularExpression digits("^[0-9]{1,5}$");
    for (const UpgradeBoard& b : boards) {
        if (!digits.match(b.ltu).hasMatch() || !digits.match(b.slot).hasMatch()) {
            fb.Error(Translate("Der Wert würde den AMO-Befehl verändern und wird nicht gesendet") +
                         ":\r\nLTU = " + b.ltu + ", SLOT = " + b.slot,
                     false);
            return false;
        }
    }
    return true;
}

// --- QMXDatabaseUpgrade -----------------------------------------------------------------------------------

namespace {

// Compares later as two whole numbers, not as a decimal: "1.23" gives 1 and 23, "5.1" gives minor
// 1 but "5.10" gives 10. A version without a point, such as "5", has an empty minor and raises
// ConversionError, as does "1.2.3".
void SplitVersion(const QString& version, int& major, int& minor) {
    const qsizetype dot = version.indexOf('.');
    const QString majorText = dot < 0 ? version : version.left(dot);
    const QString minorText = dot < 0 ? QString() : version.mid(dot + 1);
    bool okMajor = false, okMinor = false;
    major = majorText.trimmed().toInt(&okMajor);
    minor = minorText.trimmed().toInt(&okMinor);
    if (!okMajor) throw ConversionError(majorText);
    if (!okMinor) throw ConversionError(minorText);
}

} // namespace

// Loads what the later steps rely on: language and both versions, split into numbers. Raises
// StoreError when the database fails and ConversionError when the version is no number pair.
QMXDatabaseUpgrade::QMXDatabaseUpgrade(const QmxUpgradeRequest& request, Feedback& fb)
    : request_(request), fb_(fb) {
    FolderDatabase db(request_.dbPath, FolderDatabase::Mode::ReadOnly);
    language_ = db.QueryValue("SELECT AMO_LANG FROM GLOBAL").toInt();
    nodeVersion_ = db.QueryValue("SELECT VERQMXDB FROM GLOBAL").toString().trimmed();
    db.Close();
    // A database without a version counts as current: both differences become zero, and the
    // program's version is entered unless the database is read-only. The reading connection is
    // closed first, since the write opens its own.
    if (nodeVersion_.isEmpty()) {
        nodeVersion_ = programVersion_;
        if (!request_.readOnly) WriteTargetVersion(programVersion_);
    }
    SplitVersion(nodeVersion_, nodeMajor_, nodeMinor_);
    SplitVersion(programVersion_, programMajor_, programMinor_);
}

// Does nothing for a read-only request. nodeVersion_ keeps the value read at the start, which the
// reports show as the version kept.
void QMXDatabaseUpgrade::WriteTargetVersion(const QString& version) {
    if (request_.readOnly) return;
    FolderDatabase db(request_.dbPath, FolderDatabase::Mode::ReadWrite);
    db.Exec("UPDATE GLOBAL SET VERQMXDB = ?", {version});
}

QString QMXDatabaseUpgrade::VersionBytes() const {
    return FormatCardValue(QString::number(programMajor_), 1, CardHex) + "-" +
           FormatCardValue(QString::number(programMinor_), 1, CardHex);
}

// The version is written before the report, so a StoreError in the write goes to
// CheckDatabaseVersion and no success is announced. After a partial refusal the old version stays.
void QMXDatabaseUpgrade::sendAndRecord(TerminalSession& session, const QStringList& commands,
                                       const QString& version) {
    const SendOutcome outcome = SendCommands(session, commands);
    if (outcome.Complete()) WriteTargetVersion(version);
    ReportSendOutcome(outcome, nodeVersion_, version, fb_, boardRestart_ ? QString() : BoardsLeftOffNote());
}

// A minor change touches just the version bytes: no board is switched off and no fill length
// changes. Without direct sending it ends silently and the version stays.
void QMXDatabaseUpgrade::SendVersionMinor() {
    if (!request_.sendDirectly) return;
    const QString command = BuildGacWriteCommand(language_, "YES", "0", VersionBytes(), -1, CardHex);
    if (command.isEmpty()) return;
    TerminalSession session(request_.link);
    if (!session.Connect()) {
        ReportSendOutcome(SendOutcome{1, 0, false, {}, {command}}, nodeVersion_, programVersion_, fb_);
        return;
    }
    sendAndRecord(session, {command}, programVersion_);
}

// Sorts by starting version: 1.23 and below is converted to 2.00, later versions with major 1 or 0
// have no path, and major 2 upward gets new fill lengths. The first check comes before the offline
// one, so a node without a path is told so even offline.
void QMXDatabaseUpgrade::RunUpgrade() {
    const bool oldLayout = nodeMajor_ <= 1 && nodeMinor_ <= kOldLayoutMaxMinor;
    if (!oldLayout && nodeMajor_ <= 1) {
        fb_.Warning(Translate("Für diese Version der Datenbasis gibt es keine Aktualisierung.") +
                        " VERQMXDB = " + nodeVersion_,
                    false);
        return;
    }
    if (!request_.sendDirectly) {
        fb_.Warning(Translate("Offline: Es wurde nichts an die Anlage gesendet.") + "\n" +
                        Translate("Die Version der Datenbank bleibt") + " VERQMXDB = " + nodeVersion_,
                    false);
        return;
    }
    TerminalSession session(request_.link);
    if (!session.Connect()) {
        // No command list exists yet, as the old layout's list depends on replies of the PBX. The
        // report thus has no unsent commands to show.
        SendOutcome none;
        none.linkUsable = false;
        ReportSendOutcome(none, nodeVersion_, programVersion_, fb_);
        return;
    }
    if (oldLayout)
        ConvertOldLayout(session);
    else
        ChangeFillLengths(session);
}

// The boards are checked before the first command goes out, so a bad KRMB record cannot stop the
// run with boards already switched off.
void QMXDatabaseUpgrade::ChangeFillLengths(TerminalSession& session) {
    const QList<UpgradeBoard> boards = ReadUpgradeBoards(request_.dbPath);
    if (!UpgradeBoardsSafe(boards, fb_)) return;
    sendAndRecord(session, UpgradeCommandList(nodeMajor_, language_, boards, boardRestart_), programVersion_);
}

void QMXDatabaseUpgrade::WriteUpgradeBatch() {
    const QList<UpgradeBoard> boards = ReadUpgradeBoards(request_.dbPath);
    if (!UpgradeBoardsSafe(boards, fb_)) return;
    const QString name = nodeMajor_ == 3   ? "QMX_DB_V30_TO_V50.AMO"
                         : nodeMajor_ == 4 ? "QMX_DB_V40_TO_V50.AMO"
                                           : "QMX_DB_VXX_TO_V50.AMO";
    if (!WriteCommandBatch(UpgradeCommandList(nodeMajor_, language_, boards, boardRestart_),
                           "QMX Database Upgrade", name, request_, fb_))
        return;
    // VERQMXDB is set as soon as the file is written, without waiting for someone to run its
    // commands.
    WriteTargetVersion(programVersion_);
    if (!boardRestart_) fb_.Inform(BoardsLeftOffNote(), false);
}

// Sends read commands alone and collects the writes for the caller. Reading everything first
// matters because the new records overlap the old ones: new record 0 ends on byte 649, where old
// record 1 begins. The result may be used just when refused is empty.
QStringList QMXDatabaseUpgrade::BuildOldLayoutCommands(TerminalSession& session, QStringList& refused) {
    const QList<UpgradeBoard> boards = ReadUpgradeBoards(request_.dbPath);
    if (!UpgradeBoardsSafe(boards, fb_)) {
        refused << "KRMB";
        return {};
    }
    QStringList commands;
    for (const UpgradeBoard& b : boards)
        commands << Deactivation(language_, b);
    // The version and the lengths of format 2.00 come before the data, as the writes below reach
    // up to the end of the longer containers.
    commands << VersionWrite(language_, "02-00") << FillLength(language_, "CDAC", 959)
             << FillLength(language_, "CDSC", 125);

    for (const UpgradeBoard& b : boards) {
        // The node name, one byte per character, "FF" up to 30 bytes.
        const QString name = GetNodeName(request_.dbPath, b.ownNodeId.toInt()).left(30);
        // Exactly 30 bytes from position 95 end at 125, the CDSC fill length set above. Just the
        // low byte of a character is kept, and longer names are cut.
        QStringList bytes;
        for (const QChar c : name)
            bytes << FormatCardValue(QString::number(c.unicode() & 0xFF), 1, CardHex);
        while (bytes.size() < 30)
            bytes << "FF";
        commands << BuildCdscWriteCommand(language_, "NO", b.ltu, b.slot, "95", bytes.join('-'), -1, CardHex);

        // Reads length bytes at position and queues them again, moved on by shift. With extraByte
        // each write gets a "00" before its last line, so a record grows from 11 to 12 bytes.
        auto readCdac = [&](int position, int length, int shift, bool extraByte) {
            QString read;
            BuildRegenCommand(language_, "CDAC", b.ltu, b.slot, position, length, read);
            for (const Regenerated& r : RegeneratedCommands(session.Send(read))) {
                if (!IsExpectedWrite(r.Whole(), "CDAC", &b, position, length)) {
                    Refuse(refused, r.Whole());
                    continue;
                }
                QString command = extraByte ? r.head + "-00" + r.last : r.Whole();
                // Counted from 1 after the colon, parameter 6 of a CDAC write is the position,
                // behind container, DATEN, NEIN, LTU and slot.
                const int oldPos = GetCommandParam(command, 6).toInt();
                command = ReplaceCommandParam(command, QString::number(oldPos + shift), 6);
                // Checked again after the edit, against the moved and possibly longer range, so a
                // change that went wrong is not queued.
                if (!IsExpectedWrite(command, "CDAC", &b, position + shift, length + (extraByte ? 1 : 0))) {
                    Refuse(refused, r.Whole());
                    continue;
                }
                commands << command;
            }
        };
        // Record i moves by i bytes because each one before it grew by one: record 3 is read at
        // 638 + 33 = 671 and written at 674.
        for (int i = 0; i < 20; ++i)
            readCdac(638 + 11 * i, 11, i, true);
        // The rest after the 20 records moves by 20: from 858 to 878, where its 81 bytes end at
        // 959, the new CDAC fill length.
        readCdac(858, 81, 20, false);
    }

    for (int i = 0; i < kGacRecords; ++i) {
        // Record 2 lies at 24 + 36 = 60. These records keep place and size; just their content
        // changes.
        const int position = 24 + 18 * i;
        QString read;
        BuildRegenCommand(language_, "GAC", QString(), QString(), position, 18, read);
        const QList<Regenerated> found = RegeneratedCommands(session.Send(read));
        if (found.isEmpty()) continue;
        const QString command = found.first().Whole();
        if (!IsExpectedWrite(command, "GAC", nullptr, position, 18)) {
            Refuse(refused, command);
            continue;
        }
        // Without LTU and slot the data bytes are parameter 6 here. A full record of 18 bytes has
        // 18 * 3 - 1 = 53 characters; "FD" and other lengths are passed over.
        const QString data = GetCommandParam(command, 6);
        if (data == "FE") break;
        if (data == "FD" || data.size() != 53) continue;
        bool ok = false;
        // The last 12 bytes are read as one number, which has to fit into 32 bits; otherwise the
        // record is refused and nothing is sent in the end.
        const qint32 number = HexFieldDigits(data, 6, 12).toInt(&ok);
        if (!ok) {
            Refuse(refused, command);
            continue;
        }
        QStringList digits = FormatCardValue(QString::number(number), 0, CardDecimal).split('-');
        // The first six bytes (17 characters) stay, and the number follows as decimal digits
        // filled to 12 with "FF" in front. Four digits get eight "FF", and 6 + 12 gives 18 bytes
        // again.
        while (digits.size() < 12)
            digits.prepend("FF");
        commands << ReplaceCommandParam(command, data.left(17) + "-" + digits.join('-'), 6);
    }

    for (const UpgradeBoard& b : boards)
        commands << Activation(language_, b);
    return commands;
}

// Builds the whole list before sending any write. The recorded 2.00 matches the version bytes
// "02-00" in that list.
void QMXDatabaseUpgrade::ConvertOldLayout(TerminalSession& session) {
    QStringList refused;
    const QStringList commands = BuildOldLayoutCommands(session, refused);
    if (!refused.isEmpty()) {
        // Half a conversion would leave the cards in neither layout: nothing of it is sent.
        fb_.Error(Translate("Die Anlage hat Antworten geliefert, die keine erwarteten Kartendaten sind.") +
                      "\n" + CommandSample(refused) + "\n" +
                      Translate("Es wurde nichts an die Anlage gesendet.") + "\n" +
                      Translate("Die Version der Datenbank bleibt") + " VERQMXDB = " + nodeVersion_,
                  false);
        return;
    }
    // The cards now hold format 2.00; the upgrade from there is offered next time.
    sendAndRecord(session, commands, QStringLiteral("2.00"));
}

// --- CheckDatabaseVersion ---------------------------------------------------------------------------------

bool CheckDatabaseVersion(const QmxUpgradeRequest& request, Feedback& fb) {
    // The result is true in two cases: the database has a higher major than the program, or a user
    // who is no developer declines the upgrade from a major below 2. Errors, the read-only case
    // and a declined upgrade from 2 to 4 give false.
    std::unique_ptr<QMXDatabaseUpgrade> upgrade;
    try {
        // Creating the object may already write a version into a database that has none, so its
        // errors are handled separately here.
        upgrade = std::make_unique<QMXDatabaseUpgrade>(request, fb);
    } catch (const ConversionError& e) {
        fb.Error("VERQMXDB: " + QString::fromStdString(e.what()), false);
        return false;
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
    bool result = false;
    try {
        const int majorDiff = upgrade->MajorDifference();
        const int nodeMajor = upgrade->NodeMajor();
        if (majorDiff < 0) {
            fb.Error("Majorversion des Cordavo ist kleiner als die Datenbank, die Sie zu öffnen versuchen. "
                     "Bitte das "
                     "neueste Version des Cordavo verwenden.");
            result = true;
        } else if (majorDiff > 0 && request.readOnly) {
            // Nothing may be written: the upgrade waits for a copy that holds the database.
        } else if (majorDiff > 0 && nodeMajor >= 2 && nodeMajor <= 4) {
            const QString text =
                QStringList{
                    Translate("Achtung:"),
                    Translate(
                        "Die Aktualisierung der Datenbank erzwingt einen Neustart aller BRQ-Baugruppen."),
                    Translate("Deshalb mussen Sie sicher sein, dass die installierte QMX-Version, die neue "
                              "Datenbank unterstutzt."),
                    Translate("Erstens sollte die QMX Software auf den neuesten Stand gebracht werden."),
                    "",
                    Translate("Die Major Version der Cordavo DB(V5.0) ist höher als die Version der "
                              "Datenbasis(V2.0, V3.0 oder V4.0), die Sie versuchen zu öffnen."),
                    "",
                    Translate("Soll die DB-Hochrüstung auf V5.0 gestartet werden?")}
                    .join("\n");
            if (fb.AskYes(text, true, MessageKind::Information, false, QStringLiteral("QmxUpgradeStart"))) {
                // The older program asks first whether the boards go back on at the end; nobody there: yes.
                if (request.build->AsksBoardRestartAfterAdaption)
                    upgrade->SetBoardRestart(fb.AskYes(QString::fromLatin1(kBoardRestartQuestion), true,
                                                       MessageKind::Information, false,
                                                       QStringLiteral("QmxBoardRestart")));
                const QStringList lines =
                    request.language == 1
                        ? QStringList{"Type of DB update", "   1) Immediately with Cordavo",
                                      "   2) Generating of an AMO sequence which can be executed manually"}
                        : QStringList{"Art der des DB-Updates", "   1) Automatisch aus dem Cordavo",
                                      "   2) Erzeugung eines AMO-Stapel, der manuell ausgeführt werden kann"};
                // Yes sends directly and No writes a batch; Cancel leaves node and database as
                // they are.
                const int choice = fb.Ask(
                    QmxChoiceQuestion(lines.join("\n"), BtnYes | BtnNo | BtnCancel, kUpgradeWayChoice));
                if (choice == BtnYes)
                    upgrade->RunUpgrade();
                else if (choice == BtnNo)
                    upgrade->WriteUpgradeBatch();
            }
        } else if (majorDiff > 0) {
            Question q;
            q.text = "Majorversion des Cordavo ist größer als die der Datenbank, die Sie zu öffnen "
                     "versuchen. AMO "
                     "Kommondos werden an die Anlage geschickt, um die QMX Datenbank in der Anlage zu "
                     "aktualisieren.";
            q.kind = MessageKind::Warning;
            q.buttons = BtnOk | BtnCancel;
            q.defaultAnswer = BtnOk; // the box offers OK first
            q.key = QStringLiteral("QmxMajorUpgrade");
            // Accepting leads to RunUpgrade, which still decides between the conversion and the
            // warning that there is no upgrade.
            if (fb.Ask(q) == BtnOk)
                upgrade->RunUpgrade();
            else if (!request.developer)
                result = true;
        } else if (upgrade->MinorDifference() > 0 && !request.readOnly) {
            if (fb.AskYes(
                    "Minorversion des Cordavo ist großer als die der DB. Wollen Sie die Minorversion an der "
                    "Anlage aktualisieren?",
                    true, MessageKind::Information, true, QStringLiteral("QmxMinorUpgrade")))
                upgrade->SendVersionMinor();
        } else if (upgrade->MinorDifference() < 0) {
            fb.Warning("Minorversion des Cordavo ist kleiner als die der DB.");
        }
    } catch (const StoreError& e) {
        // A StoreError during an upgrade ends it with a message, and the result stays false.
        fb.Error(e.Message(), false);
    }
    return result;
}

} // namespace cordavo
