// The import of a planning file: the findings of its lines (each value checked like the editors check it),
// the shelves into the frame table, then EIC, boards, PBX version and base-station ports as one change.
#include "core/environment/PlanningImport.h"

#include "core/base/BuildProfile.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/environment/PlanningText.h"
#include "core/link/CommandValues.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"

#include <QFile>
#include <QTextStream>

namespace cordavo {

namespace {

const int kEicWidth = 10;     // DECT_SYS as the global settings keep it
const int kPositionWidth = 3; // LTG, LTU, SLOT
const int kPortsWidth = 4;    // Comm_Anz
const int kPartWidth = 20;

// Why a position or count is not one ("" when it is): digits, never blank.
QString NumberFault(const QString& value, int width) {
    if (value.isEmpty()) return Translate("Der Wert fehlt.");
    return ValueKindFault(ValueKind::Digits, value, width);
}

// Takes the two digits after W81734 and one separator character. Numbers outside 38 to 43 give -1,
// which the reader and the import treat as no known version.
int VersionCode(const QString& line) {
    const int p = PosOf("W81734", line);
    switch (NumberOrZeroText(CopyFrom(line, p + 7, 2))) {
    case 38:
        return 0;
    case 39:
        return 1;
    case 40:
        // 40 covers two codes, told apart by two more digits that start eight characters further
        // on: 05 gives 2 and 06 gives 3.
        return NumberOrZeroText(CopyFrom(line, p + 15, 2)) < 6 ? 2 : 3;
    case 41:
        return 4;
    case 42:
        return 5;
    case 43:
        return 6;
    default:
        return -1;
    }
}

// The board part numbers and the board type each is stored with.
const QList<std::pair<QString, int>>& PartNumberTypes() {
    static const QList<std::pair<QString, int>> types{{"M7310-X", 0},    {"M7310-X100", 1}, {"M7310-X200", 2},
                                                      {"M7310-X300", 3}, {"M7322-X200", 4}, {"M7385-X", 5},
                                                      {"M7425-X200", 6}, {"M7397-X", 7},    {"M7409-X", 8}};
    return types;
}

// What marks a board line: the first seven characters of the part numbers whose board types the build
// knows, each once.
QStringList PartPrefixes(const BuildProfile& profile) {
    // With BoardTypeCodes at 5, types 0 to 4 pass, and their five part numbers leave just M7310-X
    // and M7322-X.
    QStringList prefixes;
    for (const auto& [part, type] : PartNumberTypes())
        if (type < profile.BoardTypeCodes && !prefixes.contains(part.left(7))) prefixes << part.left(7);
    return prefixes;
}

// Gives the text by which BoardEntry finds the part number in the line. M7322 is also the answer
// when no test matches.
QString BoardKey(const QString& line) {
    if (line.contains("M7310-X")) return QStringLiteral("M7310");
    if (line.contains("M7385")) return QStringLiteral("M7385");
    for (const char* p : {"M7425-X", "M7397-X", "M7409-X"})
        if (line.contains(p)) return QString::fromLatin1(p);
    return QStringLiteral("M7322");
}

// The board entry of a board line, or the reason it is refused in fault.
QString BoardEntry(const QString& line, int versionCode, QString& fault) {
    const QString key = BoardKey(line);
    // The slice starts at the first comma, which mid(1) drops. Its length is the key's position, a
    // count rather than an end, so it can reach past the start of the part number.
    QString work = CopyFrom(line, PosOf(",", line), PosOf(key, line)).mid(1);
    const QString ltg = UpTo(work, ",");
    work = CutThrough(work, ",");
    const QString ltu = UpTo(work, ",");
    work = CutThrough(work, ",");
    const QString slot = UpTo(work, ",");
    work = CutThrough(work, ",", 1);
    const QString part = UpTo(work, "\"");
    // Skips the rest of the part's field and two more fields, so the text then begins at the port
    // count, which a comma or semicolon ends.
    work = work.contains(',') ? CutThrough(work, ",") : CutThrough(work, ";");
    for (int i = 0; i < 2; ++i)
        work = CutThrough(work, ",");
    QString ports = work.contains(',') ? UpTo(work, ",") : UpTo(work, ";");
    // The default depends on the version read so far, so the version line has to come before the
    // board lines for 216 to apply. Of the codes VersionCode gives, 6 alone passes the test.
    if (ports.isEmpty()) ports = versionCode > 5 && line.contains("M7322-X") ? "216" : "152";
    const std::pair<const char*, QString> checks[] = {{"LTG", NumberFault(ltg, kPositionWidth)},
                                                      {"LTU", NumberFault(ltu, kPositionWidth)},
                                                      {"SLOT", NumberFault(slot, kPositionWidth)},
                                                      {"Comm_Anz", NumberFault(ports, kPortsWidth)}};
    for (const auto& [field, why] : checks)
        if (!why.isEmpty()) {
            fault = QString::fromLatin1(field) + ": " + why;
            return QString();
        }
    const QString partFault =
        part.isEmpty() ? Translate("Der Wert fehlt.") : ValueKindFault(ValueKind::Word, part, kPartWidth);
    if (!partFault.isEmpty()) {
        fault = "Part_No: " + partFault;
        return QString();
    }
    // LTG 1, LTU 2, slot 3, 152 ports and part M7322-X200 give 1-2-3/152/M7322-X200.
    // SplitPlanningBoard relies on this order and these separators, so both must change together.
    return ltg + "-" + ltu + "-" + slot + "/" + ports + "/" + part;
}

// The shelf of a shelf line; fault says why it is refused.
std::optional<FrameRecord> ShelfOf(const QString& line, QString& fault) {
    QStringList skipped;
    const QList<FrameRecord> frames = ParseFrameLines({line}, &skipped);
    if (frames.isEmpty()) {
        fault = "LTU: " + Translate("ist keine gültige Zahl.");
        return std::nullopt;
    }
    const FrameRecord& f = frames.first();
    const std::pair<const char*, QString> checks[] = {
        {"Part_No", ValueKindFault(ValueKind::Word, f.PartNo, kPartWidth)},
        {"Frame_Type", ValueKindFault(ValueKind::Word, f.FrameType)},
        {"Connection_Type", ValueKindFault(ValueKind::Word, f.ConnectionType)}};
    for (const auto& [field, why] : checks)
        if (!why.isEmpty()) {
            fault = QString::fromLatin1(field) + ": " + why;
            return std::nullopt;
        }
    return f;
}

void Refuse(PlanningFile& file, int number, const QString& line, const QString& why) {
    file.refused << QString::number(number) + ": " + line.trimmed() + " - " + why;
}

QString GlobalText(FolderDatabase& db, const char* field) {
    return db.QueryValue(QStringLiteral("SELECT %1 FROM GLOBAL").arg(QString::fromLatin1(field)))
        .toString()
        .trimmed();
}

// Returns -1 for an empty field, so that a stored 0, which is a valid version code, is not taken
// for a missing value.
int GlobalNumber(FolderDatabase& db, const char* field) {
    const QString text = GlobalText(db, field);
    return text.isEmpty() ? -1 : NumberOrZeroText(text);
}

// Builds keys such as 1-2-3, the form of PlanningBoard::location, so that a board from the file
// can be looked up directly. The comparison is by text, so 01-2-3 would be another location.
QSet<QString> BoardLocations(FolderDatabase& db) {
    QSet<QString> locations;
    Query q(db, QStringLiteral("SELECT LTG, LTU, SLOT FROM KRMB"));
    q.Open();
    for (; !q.Eof(); q.Next())
        locations << q.FieldByName("LTG").AsString().trimmed() + "-" +
                         q.FieldByName("LTU").AsString().trimmed() + "-" +
                         q.FieldByName("SLOT").AsString().trimmed();
    return locations;
}

// Throws instead of returning a result, so the functions here that return a CommandResult call it
// inside Attempt.
void RefuseWrite(const QString& folder, bool readOnly) {
    if (readOnly || NodeHeldReadOnly(folder))
        throw CommandError(Translate("Die Datenbank ist schreibgeschützt.") + "\n" + folder);
}

} // namespace

// The whole part number has to match: M7310-X100 gives 1, while an unlisted M7310-X900 gives 0,
// the same as M7310-X.
QString BoardTypeFromPartNumber(const QString& partNumber) {
    for (const auto& [part, type] : PartNumberTypes())
        if (part == partNumber) return QString::number(type);
    return QStringLiteral("0");
}

PlanningFile ReadPlandorLines(const QStringList& lines, const QStringList& versionNames) {
    return ReadPlandorLines(lines, versionNames, BuildProfile::NewerBuild());
}

// Goes through the lines once, carrying the section flag and the version code from line to line. A
// refused line is recorded with its number and reading goes on.
PlanningFile ReadPlandorLines(const QStringList& lines, const QStringList& versionNames,
                              const BuildProfile& profile) {
    const QStringList prefixes = PartPrefixes(profile);
    PlanningFile file;
    bool section = false;
    int number = 0;
    for (const QString& line : lines) {
        ++number;
        // The flag matters for the port count alone. The opening line is itself inside the
        // section, and a line with both marks ends outside.
        if (line.contains("T7A1 N")) section = true;
        if (line.contains("T7A1 E")) section = false;
        if (line.contains("B001 ") && line.contains("W81734")) {
            // A later version line replaces an earlier code. An unknown version sets the code to
            // -1 but leaves the name untouched; a code beyond versionNames gives an empty name.
            file.versionCode = VersionCode(line);
            if (file.versionCode >= 0) file.versionName = versionNames.value(file.versionCode);
        }
        if (section && line.contains("ANSCHALTUNG WAVEL") && line.contains(',')) {
            // With the comma at 10 and the marker text at 14, two characters from 11 are read,
            // which leaves out the blank before the marker. 64 is halved to 32, and a later match
            // replaces the value.
            const int c = PosOf(",", line), a = PosOf("ANSCHALTUNG WAVEL", line);
            file.bsPorts = QString::number(NumberOrZeroText(CopyFrom(line, c + 1, a - c - 2)) / 2);
        }
        if (line.contains("EINR-DECTID:") || (line.contains("ADD-DECTID:") && line.startsWith("T2"))) {
            const int colon = PosOf(":", line);
            QString eic = CopyFrom(line, colon + 1, int(line.size()) - colon - 1);
            // Blanks go first, so 12 34 56 is checked and compared as 123456. Repeats are dropped
            // and file order is kept, which matters because PlanPlanningImport takes the first
            // EIC.
            eic.remove(u' ');
            const QString why = ValueKindFault(ValueKind::Digits, eic, kEicWidth);
            if (!why.isEmpty())
                Refuse(file, number, line, "DECT_SYS: " + why);
            else if (!eic.isEmpty() && !file.eics.contains(eic))
                file.eics << eic;
        }
        // A board command on a line that fails the other conditions is not refused; the line goes
        // on to the shelf test.
        const bool boardLine = (line.contains("EINR-BCSU:") || line.contains("ADD-BCSU")) &&
                               line.startsWith('M') &&
                               std::any_of(prefixes.begin(), prefixes.end(),
                                           [&line](const QString& p) { return line.contains(p); });
        if (boardLine) {
            QString why;
            // Entries are compared as whole text, so the same location with another port count or
            // part number stays as a second entry.
            const QString entry = BoardEntry(line, file.versionCode, why);
            if (!why.isEmpty())
                Refuse(file, number, line, why);
            else if (!file.boards.contains(entry))
                file.boards << entry;
            continue;
        }
        if ((line.contains("EINRICHTEN-UCSU:") || line.contains("ADD-UCSU:")) &&
            (line.contains("-UCSU:LTU,") || line.contains("-UCSU:AP,"))) {
            QString why;
            if (const auto shelf = ShelfOf(line, why))
                file.frames << *shelf;
            else
                Refuse(file, number, line, why);
        }
    }
    return file;
}

Result<PlanningFile> ReadPlandorFile(const QString& path, const QStringList& versionNames) {
    return ReadPlandorFile(path, versionNames, BuildProfile::NewerBuild());
}

Result<PlanningFile> ReadPlandorFile(const QString& path, const QStringList& versionNames,
                                     const BuildProfile& profile) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result<PlanningFile>::Failure(Translate("Ein-/Ausgabefehler") + ": " + path + "\n" +
                                             f.errorString());
    QStringList lines;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Latin1);
    while (!in.atEnd())
        lines << in.readLine();
    // The loop also ends when reading fails, so without this check a partly read file would be
    // taken as complete.
    if (f.error() != QFileDevice::NoError)
        return Result<PlanningFile>::Failure(Translate("Ein-/Ausgabefehler") + ": " + path + "\n" +
                                             f.errorString());
    return ReadPlandorLines(lines, versionNames, profile);
}

PlanningBoard SplitPlanningBoard(const QString& entry) {
    PlanningBoard b;
    b.entry = entry;
    b.location = UpTo(entry, "/");
    b.ltg = UpTo(b.location, "-");
    const QString rest = CutThrough(b.location, "-");
    b.ltu = UpTo(rest, "-");
    b.slot = CutThrough(rest, "-");
    const QString tail = CutThrough(entry, "/");
    b.ports = UpTo(tail, "/");
    b.partNumber = CutThrough(tail, "/");
    return b;
}

void RefusePlanningImportTarget(const QString& folder, bool readOnly) {
    RefuseWrite(folder, readOnly);
}

Result<PlanningImportPlan> PlanPlanningImport(const QString& folder, const PlanningFile& file) {
    PlanningImportPlan plan;
    const CommandResult done = Attempt([&] {
        FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
        plan.currentEic = GlobalText(db, "DECT_SYS");
        const QString chosen = file.eics.value(0);
        // Both must be present to differ. An empty stored EIC is no conflict, since
        // ApplyPlanningImport fills it without needing takeEic.
        plan.eicDiffers = !chosen.isEmpty() && !plan.currentEic.isEmpty() && plan.currentEic != chosen;
        const QSet<QString> locations = BoardLocations(db);
        // A board at an occupied location is left out, even if its part number or port count
        // differs from the stored one.
        for (const QString& entry : file.boards) {
            const PlanningBoard b = SplitPlanningBoard(entry);
            if (!locations.contains(b.location)) plan.newBoards << b;
        }
        Query q(db, QStringLiteral("SELECT KRMB FROM KRMB"));
        q.Open();
        for (; !q.Eof(); q.Next())
            plan.usedNumbers << q.FieldByName("KRMB").AsInteger();
        plan.currentVersion = GlobalNumber(db, "PEXON_VERS");
        plan.versionDiffers =
            file.versionCode >= 0 && plan.currentVersion != -1 && plan.currentVersion != file.versionCode;
        plan.currentPorts = GlobalNumber(db, "BS_PORTS");
        plan.portsDiffers = !file.bsPorts.isEmpty() && plan.currentPorts != -1 &&
                            plan.currentPorts != NumberOrZeroText(file.bsPorts);
    });
    if (!done) return Result<PlanningImportPlan>::Failure(done.Error());
    return plan;
}

CommandResult StorePlanningFrames(const QString& folder, bool readOnly, const PlanningFile& file) {
    return Attempt([&] {
        // Checked before the empty test, so a read-only node fails even when the file has no
        // shelves.
        RefuseWrite(folder, readOnly);
        if (file.frames.isEmpty()) return;
        FolderDatabase db(folder);
        StoreFrameRecords(db, file.frames, true);
    });
}

CommandResult ApplyPlanningImport(const QString& folder, bool readOnly, const PlanningFile& file,
                                  const PlanningImportAnswers& answers) {
    // Reads the stored values again rather than relying on a plan, so the tests hold for the data
    // being changed.
    return Attempt([&] {
        RefuseWrite(folder, readOnly);
        FolderDatabase db(folder);
        Transaction tx(db);
        // The updates below change existing rows, so without a row in GLOBAL they would have no
        // effect.
        if (db.RowCount("GLOBAL") == 0) db.Exec(QStringLiteral("INSERT INTO GLOBAL DEFAULT VALUES"));
        auto setGlobal = [&db](const char* field, const QVariant& value) {
            db.Exec(QStringLiteral("UPDATE GLOBAL SET %1 = ?").arg(QString::fromLatin1(field)), {value});
        };
        // EIC
        const QString currentEic = GlobalText(db, "DECT_SYS");
        // An empty stored EIC is filled at once, a different one is replaced when takeEic is set,
        // and an equal one is not written again.
        if (!answers.eic.isEmpty() &&
            (currentEic.isEmpty() || (currentEic != answers.eic && answers.takeEic)))
            setGlobal("DECT_SYS", answers.eic);
        // Boards
        const QSet<QString> locations = BoardLocations(db);
        for (const auto& [board, number] : answers.boards) {
            if (locations.contains(board.location)) continue;
            // A taken number ends the whole import, not just this board: the throw skips Commit,
            // which also covers the boards inserted before it.
            if (db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM KRMB WHERE KRMB = ?"), {number}).toInt() >
                0)
                throw CommandError(Translate("Diese Nummer wurde bereits vergeben.") + " " +
                                   QString::number(number));
            db.Exec(QStringLiteral("INSERT INTO KRMB (KRMB, Status, LTG, LTU, SLOT, Comm_Anz, BRQ_TYPE) "
                                   "VALUES (?, 0, ?, ?, ?, ?, ?)"),
                    {number, board.ltg, board.ltu, board.slot, board.ports,
                     NumberOrZeroText(BoardTypeFromPartNumber(board.partNumber))});
        }
        // Counts after the inserts, so the new boards are included. With one board or none the
        // stored setting stays.
        if (db.RowCount("KRMB") > 1) setGlobal("BRQ_CONFIG", "1");
        // PBX version
        setGlobal("QDCL", 0);
        setGlobal("QADPCM", "010");
        const int version = GlobalNumber(db, "PEXON_VERS");
        if (file.versionCode >= 0 && (version == -1 || (version != file.versionCode && answers.takeVersion)))
            setGlobal("PEXON_VERS", file.versionCode);
        // Reads the field anew and so sees the update just made. 7 lies above the codes 0 to 6 of
        // VersionCode and is stored when neither the file nor the database gave a version.
        if (GlobalText(db, "PEXON_VERS").isEmpty()) setGlobal("PEXON_VERS", 7);
        // Base-station ports
        const int ports = GlobalNumber(db, "BS_PORTS");
        // A stored 32 is kept against 64 unless takePorts is set; an empty field takes the file's
        // count without it.
        if (!file.bsPorts.isEmpty() &&
            (ports == -1 || (ports != NumberOrZeroText(file.bsPorts) && answers.takePorts)))
            setGlobal("BS_PORTS", NumberOrZeroText(file.bsPorts));
        tx.Commit();
    });
}

} // namespace cordavo
