/*
 * Saves a network, or one database folder, either as a single backup folder or spread over several
 * numbered media, and copies a spread set back together. A network is first copied with its member
 * nodes into the work folder's Temp area, so sizes and the packing rest on a copy that no longer
 * changes. A spread save lists the files in a DISK_LOG table, assigns them to media, puts the log
 * on medium 1 and then fills the media one by one, each marked with an id file. Restoring reads
 * the log from medium 1 and compares the id file at every later change of medium. Progress and
 * medium prompts go through a SaveStateDisplay, made by a process-wide factory unless the caller
 * hands one in.
 */
#include "core/db/DiskInterface.h"

#include "core/base/Feedback.h"
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/base/Settings.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbUpdate.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"
#include "platform/ui/WorkerRun.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>

namespace cordavo {

namespace {

const QString kIdFile = QStringLiteral("diskid.nr");
const QString kLogTable = QStringLiteral("DISK_LOG");
// Bytes of every medium that the packing leaves unused. The id file and the folders made on the
// medium are not counted in the fill, so they have to find room in this margin.
constexpr qint64 kReserve = 1024;
const char* const kFirstMediumPrompt =
    "Bitte legen Sie die leere, nicht schreibgeschützte Diskette NR 1 in das Laufwerk a: ein";

// FileNR 0 is the entry of the log itself and the files count from 1, which is why readers of this
// table filter on FileNR <> 0. The widths of FileName and EffFileDir are checked as 32 and 40
// before inserting in SaveNetDbToFloppies; change both places together.
TableDef diskLogDef() {
    TableDef def;
    def.name = kLogTable;
    def.fields = {{QStringLiteral("FileNR"), FieldType::Long},
                  {QStringLiteral("FileName"), FieldType::Alpha, 32},
                  {QStringLiteral("FileSize"), FieldType::Long},
                  {QStringLiteral("FileDir"), FieldType::Alpha, 60},
                  {QStringLiteral("EffFileDir"), FieldType::Alpha, 40},
                  {QStringLiteral("DISKNR"), FieldType::Long},
                  {QStringLiteral("DISKID"), FieldType::Alpha, 40}};
    return def;
}

// Asks for a medium until check passes; false when the user cancelled.
bool askForMedium(SaveStateDisplay& display, const QString& caption, const QString& text,
                  const std::function<bool()>& check) {
    // The prompt comes before the first check, so the user is asked once even when a fitting
    // medium is already in place.
    do {
        if (!display.AskForMedium(caption, text)) return false;
    } while (!check());
    return true;
}

// Writes the targets that could not be copied, the latest first, one per line. Saving and
// restoring share the same file, so a new failure list replaces the previous one.
void writeFailures(const QStringList& pending) {
    QSaveFile log(TempDir() + QStringLiteral("DiskSave.Log"));
    if (!log.open(QIODevice::WriteOnly)) return; // the log only adds detail: the caller fails anyway
    QStringList lines = pending;
    std::reverse(lines.begin(), lines.end());
    log.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    log.commit();
}

// QFile::copy refuses to overwrite, so an existing target is removed first. When the copy then
// fails, the old target is already gone.
bool copyReplacing(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to) && QFileInfo::exists(to);
}

// One file of the plan. Disk 0 means not yet assigned to a medium, which is what the packing loop
// tests. When restoring, only the name, the relative folder, the disk and the id are filled in
// from the log.
struct LogRow {
    TFileRec file;
    int disk = 0;
    QString id;
};

// A copy of network number (its folder) and of every member node beside it into staged (trailing '/').
// Raises StoreError.
void stageNetwork(const QString& netFolder, int number, const QString& staged) {
    // The member nodes are looked up in the folder that holds the network folder, as User<n>.DB
    // with n taken from NodeCount. One node that cannot be copied raises and ends the staging, so
    // a network is not saved with nodes left out.
    const QString data = QFileInfo(ResolvePath(WithoutTrailingSlash(netFolder))).path();
    CopyStoreFolder(netFolder, staged + QStringLiteral("Net%1.db").arg(number));
    FolderDatabase net(netFolder, FolderDatabase::Mode::ReadOnly);
    Query members(net, QStringLiteral("SELECT NodeCount FROM NETNODE ORDER BY NodeName"));
    members.Open();
    for (; !members.Eof(); members.Next()) {
        const int n = int(members.Fields(0).AsInteger());
        CopyStoreFolder(ResolvePath(data + QStringLiteral("/User%1.DB").arg(n)),
                        staged + QStringLiteral("User%1.db").arg(n));
    }
}

// The display when no window is installed (an unattended run, a tool): nothing is shown, the work stops
// only when its worker run is asked to, and nobody is there to change a medium.
class UnwatchedSaveState : public SaveStateDisplay {
public:
    void SetCaption(const QString&) override {}
    void SetNetLabel(const QString&) override {}
    void SetNet(const QString&) override {}
    void SetDiskLabel(const QString&) override {}
    void SetDisk(const QString&) override {}
    void SetState(const QString&) override {}
    void SetBar(int, int) override {}
    void SetLists(const QStringList&, const QStringList&) override {}
    bool CancelRequested() override { return WorkStopRequested(); }
    // Counts as a cancel in askForMedium: without a window a spread save ends at its first prompt,
    // and a restore ends as soon as a medium other than the first is needed.
    bool AskForMedium(const QString&, const QString&) override { return false; }
    void Finish(bool) override {}
};

// A function-local static is built on first use, so a factory can be installed during static
// initialisation of another source file as well. Until then it is empty, which NewSaveStateDisplay
// tests.
SaveStateDisplayFactory& displayFactory() {
    static SaveStateDisplayFactory factory;
    return factory;
}

// The display the caller gave, or one of our own for the duration.
struct DisplayHolder {
    std::unique_ptr<SaveStateDisplay> own;
    SaveStateDisplay* display;
    // Only a display made here is finished by the destructor, which also covers the many early
    // returns of SaveNetDbToFloppies. A display passed in stays open, and its owner must finish
    // it.
    explicit DisplayHolder(SaveStateDisplay* given) : display(given) {
        if (!display) {
            own = NewSaveStateDisplay(false);
            display = own.get();
        }
    }
    ~DisplayHolder() {
        if (own) own->Finish(false);
    }
    SaveStateDisplay* operator->() const { return display; }
};

} // namespace

// Builds the request only; showing it is up to the caller. Cancel has to stay among the buttons,
// as it is the way out of the repeated prompt in askForMedium.
MessageRequest MediumPrompt(const QString& caption, const QString& text) {
    MessageRequest r;
    r.kind = MessageKind::Plain;
    r.caption = caption;
    r.text = text;
    r.buttons = BtnOk | BtnCancel;
    return r;
}

// Replaces the factory for the whole process. An empty function brings back the display that shows
// nothing.
void SetSaveStateDisplayFactory(SaveStateDisplayFactory factory) {
    displayFactory() = std::move(factory);
}

std::unique_ptr<SaveStateDisplay> NewSaveStateDisplay(bool withLists) {
    if (displayFactory()) return displayFactory()(withLists);
    return std::make_unique<UnwatchedSaveState>();
}

// A folder counts as a medium when it is the one named in the settings, or when it is itself the
// mount point of a volume below the usual places. With a stick mounted at /media/user/STICK that
// folder qualifies, but /media/user/STICK/backup does not, because its volume's root is a
// different folder.
bool IsMediumFolder(const QString& folder, const ProgramSettings& settings) {
    const QString clean = WithoutTrailingSlash(QDir::cleanPath(folder));
    const QString named = settings.ReadString(QStringLiteral("SavePath"), QStringLiteral("MediumFolder"));
    // Compared as cleaned text before the volume is looked at, so the configured folder may be an
    // ordinary directory on the hard disk.
    if (!named.isEmpty() && WithoutTrailingSlash(QDir::cleanPath(named)) == clean) return true;
    const QStorageInfo volume(clean);
    if (!volume.isValid() || WithoutTrailingSlash(volume.rootPath()) != QDir(clean).canonicalPath())
        return false;
    for (const char* place : {"/media/", "/run/media/", "/mnt/"})
        if (volume.rootPath().startsWith(QLatin1String(place))) return true;
    return false;
}

// Gives -1 when the free space is unknown, so callers must test for free >= 0 before comparing.
qint64 FreeBytesFor(const QString& folder, const ProgramSettings& settings) {
    const QStorageInfo volume(folder);
    qint64 free = volume.isValid() ? volume.bytesAvailable() : -1;
    if (IsMediumFolder(folder, settings)) {
        // A medium offers no more than its configured capacity less what it already holds, even if
        // the volume has more. With a capacity of 1,000,000 and 400,000 bytes in the folder the
        // result is at most 600,000; an overfull folder gives 0, not a negative number that would
        // read as unknown.
        const qint64 room = std::max<qint64>(0, MediumCapacity(settings) - DirectorySize(folder));
        free = free < 0 ? room : std::min(free, room);
    }
    return free;
}

// Zero or a negative setting falls back to the default, so the packing does not run with a
// capacity that holds nothing.
qint64 MediumCapacity(const ProgramSettings& settings) {
    const int value = settings.ReadInteger(QStringLiteral("SavePath"), QStringLiteral("MediumCapacity"));
    return value > 0 ? value : kDefaultMediumCapacity;
}

// Creates the folder on demand and sets it to owner access at each call, since copies of whole
// databases are staged in it. The path is returned with a trailing '/' even when the folder could
// not be made; callers notice at their first write.
QString TempDir() {
    const QString dir = GetWorkDir() + QStringLiteral("Temp/");
    if (QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

// Appends to list and returns its whole length, including entries that were there before the call.
// Empty folders leave no entry, so they are not part of a spread set.
int BuildFileList(QList<TFileRec>& list, const QString& folder, bool recursive, const QString& base) {
    const QString dir = WithTrailingSlash(folder);
    for (const QFileInfo& entry : QDir(dir).entryInfoList(
             QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (entry.isDir()) {
            if (recursive) BuildFileList(list, dir + entry.fileName(), true, base);
            continue;
        }
        // Lock files and the side files of an SQLite database belong to open connections, not to
        // the stored data; copied along, they could be applied to a database they do not match.
        if (entry.fileName().endsWith(QLatin1String(".lock")) ||
            entry.fileName().contains(QLatin1String(".sqlite-")))
            continue;
        QString eff = dir;
        const QString b = WithTrailingSlash(base);
        // With folder /w/Temp/net1.DB/Net3.db and base /w/Temp/ the relative folder becomes
        // "net1.DB/Net3.db/". A folder outside base keeps its full path here.
        if (eff.startsWith(b)) eff = eff.mid(b.size());
        list.append({entry.fileName(), dir, eff, entry.size()});
    }
    return int(list.size());
}

// Uses the same listing as the save, so lock and side files are not counted. A folder that does
// not exist gives 0.
qint64 DirectorySize(const QString& folder) {
    QList<TFileRec> files;
    BuildFileList(files, folder, true, folder);
    qint64 size = 0;
    for (const TFileRec& f : files)
        size += f.FileSize;
    return size;
}

// A missing folder is not an empty medium. Hidden entries count as content, so a medium with only
// a hidden folder on it is turned down too.
bool MediumIsEmpty(const QString& medium) {
    return QDir(medium).exists() &&
           QDir(medium).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

// Splits at the first and the last "_", because the name may contain some itself:
// "2_My_Net_05.03.24_17" gives disk 2, version "17" and the middle "My_Net_05.03.24", from which
// the name "My_Net" is cut. An id with no "_", with nothing after the last one, or with its only
// "_" in front is refused, and the output parameters stay untouched.
bool ParseDiskId(const QString& id, int& disk, QString& name, QString& version) {
    const int first = int(id.indexOf(QLatin1Char('_')));
    const int last = int(id.lastIndexOf(QLatin1Char('_')));
    if (first < 0 || last >= id.size() - 1 || last == 0) return false;
    disk = id.left(first).toInt();
    version = id.mid(last + 1);
    // The date between name and version holds no "_": the name ends at the "_" before it.
    const QString middle = id.mid(first + 1, last - first - 1);
    const int dateMark = int(middle.lastIndexOf(QLatin1Char('_')));
    name = dateMark < 0 ? middle : middle.left(dateMark);
    return true;
}

// Counterpart of ParseDiskId, which relies on this order of parts and on a date format without
// "_".
QString MakeDiskId(int disk, const QString& name, const QString& version) {
    return QString::number(disk) + "_" + name + "_" +
           QDate::currentDate().toString(QStringLiteral("dd.MM.yy")) + "_" + version;
}

// Returns the first line without its line end. A missing or unreadable id file gives an empty
// string, so a restore waiting for a certain medium goes on asking.
QString ReadDiskId(const QString& medium) {
    QFile f(JoinPath(medium, kIdFile));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

void WriteDiskIdFile(const QString& medium, const QString& id) {
    QFile f(JoinPath(medium, kIdFile));
    const QByteArray bytes = id.toUtf8();
    // The flush matters: QFile buffers, so a full or write-protected medium may only show its
    // error there, after write has already reported every byte as taken.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw StoreError(Translate("Das Medium kann nicht beschrieben werden:") + " " + medium);
}

// The order of the tests matters: the database is opened only once the id names disk 1 and a
// database file is known to exist there.
bool IsFirstSpreadMedium(const QString& medium) {
    int disk = 0;
    QString name, version;
    return ParseDiskId(ReadDiskId(medium), disk, name, version) && disk == 1 &&
           FolderDatabase::Exists(medium) &&
           FolderDatabase(medium, FolderDatabase::Mode::ReadOnly).TableExists(kLogTable);
}

// Returns the number of media used, or -1 when the user cancelled, a file cannot be placed or a
// copy failed. The plan is complete before the first medium is asked for; StoreError can still be
// raised while the log or an id file is written.
int SaveNetDbToFloppies(const QString& folder, const QString& name, bool network, qint64 capacity,
                        const QString& medium, Feedback& fb, SaveStateDisplay* given) {
    DisplayHolder display(given);
    // For a network the paths are relative to the Temp folder, so they keep the staged folder's
    // own name, as in "net1.DB/User12.db/". The staged copy must therefore lie directly in
    // TempDir(). For a single database they are relative to the folder itself, and USER1.DB/ is
    // put in front on the medium.
    const QString base = network ? TempDir() : WithTrailingSlash(folder);
    QList<TFileRec> files;
    BuildFileList(files, folder, true, base);
    display->SetState(Translate("Die Dateien werden geladen."));
    display->SetBar(0, int(files.size()));
    // The plan's table lives in its own folder database of the work folder.
    const QString logFolder = TempDir() + QStringLiteral("DiskLog/");
    QDir(logFolder).removeRecursively();
    QDir().mkpath(logFolder);
    QList<LogRow> rows;
    {
        FolderDatabase log(logFolder, FolderDatabase::Mode::Create);
        log.CreateTable(diskLogDef());
        for (int i = 0; i < files.size(); ++i) {
            const TFileRec& f = files[i];
            // The plan's columns hold these names; a longer one could not be found again.
            if (f.FileName.size() > 32 || f.EffFileDir.size() > 40) {
                fb.Error(Translate("Der Dateiname ist zu lang für die Verteilung:") + "\n" + f.EffFileDir +
                             f.FileName,
                         false);
                return -1;
            }
            // FileNR is the index in rows plus 1, which the later UPDATE uses to find the row
            // again. FileDir may be cut to 60 characters because restoring does not read it; it
            // works with EffFileDir and FileName.
            log.Exec(QStringLiteral("INSERT INTO DISK_LOG (FileNR, FileName, FileSize, FileDir, EffFileDir, "
                                    "DISKNR, DISKID) VALUES (?, ?, ?, ?, ?, 0, '')"),
                     {i + 1, f.FileName, f.FileSize, f.FileDir.left(60), f.EffFileDir});
            rows.append({f, 0, {}});
            display->SetBar(i + 1);
        }
    }
    // Measured after the block above has closed the log. The extra 8192 bytes leave room for
    // growth, as the disk ids and the log's own entry are written only after the packing.
    const qint64 logSize = QFileInfo(FolderDatabase::FileIn(logFolder)).size() + 8192;
    QString version;
    // Looks for the version in a database at most two folders deep: a staged network has it at
    // "net1.DB/Net3.db/" (two slashes), a single database at "" (none). Databases without the
    // wanted table, such as member nodes in a network, are passed over.
    for (const TFileRec& f : files)
        if (f.FileName == QLatin1String(FolderDatabase::kFileName) &&
            f.EffFileDir.count(QLatin1Char('/')) <= 2) {
            try {
                const QString table = network ? QStringLiteral("NETGLOB") : QStringLiteral("GLOBAL");
                FolderDatabase db(f.FileDir, FolderDatabase::Mode::ReadOnly);
                if (db.TableExists(table)) {
                    version = QString::number(StructureVersionOf(f.FileDir, table));
                    break;
                }
            } catch (const StoreError&) {
                // The version in the identifiers only informs: one that cannot be read stays empty.
            }
        }
    // Packing: smallest files first, medium after medium; a file that fits no empty medium is refused now.
    QList<int> order;
    for (int i = 0; i < rows.size(); ++i) {
        // The packing loop relies on this refusal: a file that does not fit an empty medium would
        // never be assigned. Nothing has been written to a medium yet.
        if (rows[i].file.FileSize >= capacity - kReserve) {
            fb.Error(Translate("Die Datei ist zu groß für das Medium:") + "\n" + rows[i].file.EffFileDir +
                         rows[i].file.FileName,
                     false);
            return -1;
        }
        order << i;
    }
    display->SetState(Translate("Die Dateien werden sortiert."));
    display->SetBar(0);
    // The stable sort keeps files of equal size in listing order, so the same files give the same
    // plan.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].file.FileSize < rows[b].file.FileSize; });
    int disks = 0, assigned = 0;
    for (int d = 1; assigned < rows.size(); ++d) {
        // Medium 1 starts with the log already counted. With a capacity of 100,000 the limit is
        // 98,976; given a log of 28,672 and files of 30,000, 40,000 and 50,000, the first two
        // bring medium 1 to 98,672 and the third goes to medium 2.
        qint64 fill = d == 1 ? logSize : 0;
        for (int i : order) {
            if (rows[i].disk != 0 || fill + rows[i].file.FileSize >= capacity - kReserve) continue;
            fill += rows[i].file.FileSize;
            rows[i].disk = d;
            rows[i].id = MakeDiskId(d, name, version);
            display->SetBar(++assigned);
        }
        disks = d;
        // From medium 2 on each one takes at least one file, so n files need at most n + 1 media;
        // this bounds the loop.
        if (d > rows.size() + 1) break; // only the log fits on medium 1
    }
    {
        FolderDatabase log(logFolder);
        // Disk numbers, ids and the log's own entry go in together, so the log copied to medium 1
        // holds the whole plan.
        Transaction tx(log);
        for (int i = 0; i < rows.size(); ++i)
            log.Exec(QStringLiteral("UPDATE DISK_LOG SET DISKNR = ?, DISKID = ? WHERE FileNR = ?"),
                     {rows[i].disk, rows[i].id, i + 1});
        log.Exec(
            QStringLiteral("INSERT INTO DISK_LOG (FileNR, FileName, FileSize, FileDir, EffFileDir, DISKNR, "
                           "DISKID) VALUES (0, 'DISK_LOG.DB', ?, ?, '', 1, ?)"),
            {logSize, logFolder.left(60),
             QStringLiteral("1_") + name + "_" + QDate::currentDate().toString(QStringLiteral("dd.MM.yy"))});
        tx.Commit();
    }
    if (!fb.AskYes(QStringLiteral("Für die Sicherung: ") + QString::number(disks) + " " +
                       QStringLiteral("leere Disketten werden benötigt. Wollen Sie fortfahren ?"),
                   true, MessageKind::Confirmation, false, QStringLiteral("SpreadOverMedia")))
        return -1;
    const QString caption = Translate("Datenbank Sichern");
    auto empty = [&] { return MediumIsEmpty(medium); };
    if (!askForMedium(*display.display, caption, Translate(kFirstMediumPrompt), empty)) return -1;
    // The log must go on medium 1, before any change of medium: restoring opens it there to learn
    // which file lies where.
    CopyFolderDatabase(logFolder, medium);
    QStringList pending;
    display->SetState(Translate("Speichere auf die Diskette."));
    display->SetBar(0, int(rows.size()));
    display->SetDisk(QString::number(disks));
    int step = 0;
    for (int d = 1; d <= disks; ++d) {
        display->SetDisk(QString::number(d));
        bool idWritten = false;
        for (const LogRow& row : rows) {
            if (row.disk != d) continue;
            if (!idWritten) {
                // The id comes from the medium's first row in FileNR order. Restoring reads its
                // rows by DISKNR and FileNR, so it meets the same row first and compares exactly
                // this id.
                WriteDiskIdFile(medium, row.id);
                idWritten = true;
            }
            const QString dir =
                JoinPath(medium, (network ? QString() : QStringLiteral("USER1.DB/")) + row.file.EffFileDir);
            QDir().mkpath(dir);
            const QString target = WithTrailingSlash(dir) + row.file.FileName;
            // A failed copy does not stop the run: the remaining files are still written and the
            // failures are listed together at the end, where the result becomes -1.
            if (!copyReplacing(row.file.FileDir + row.file.FileName, target)) pending << target;
            display->SetBar(++step);
        }
        // A medium without files, such as medium 1 when only the log fits on it, still gets its id
        // so that it can be recognised.
        if (!idWritten) WriteDiskIdFile(medium, MakeDiskId(d, name, version));
        if (d < disks &&
            !askForMedium(*display.display, caption,
                          Translate("Bitte legen Sie die leere, nicht schreibgeschützte Diskette NR ") +
                              QString::number(d + 1) + Translate(" in das Laufwerk a: ein"),
                          empty))
            return -1;
    }
    display->SetBar(0);
    if (!pending.isEmpty()) {
        writeFailures(pending);
        return -1;
    }
    return disks;
}

// Stages the network under the fixed name net1.DB, which thus becomes the top folder on the media.
// The staged copy is removed on success, on a refused plan and on a failed staging alike.
int SaveNetworkToFloppies(const QString& netFolder, int number, const QString& name, qint64 capacity,
                          const QString& medium, Feedback& fb) {
    const QString staged = TempDir() + QStringLiteral("net1.DB/");
    QDir(staged).removeRecursively();
    try {
        stageNetwork(netFolder, number, staged);
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        QDir(staged).removeRecursively();
        return -1;
    }
    const int result = SaveNetDbToFloppies(staged, name, true, capacity, medium, fb);
    QDir(staged).removeRecursively();
    return result;
}

// Expects medium 1 to be in place already. The parameter sub is put in front of each path on the
// medium and needs its own trailing '/', for example "USER1.DB/" for a single database saved by
// SaveNetDbToFloppies. Returns 1 when every file arrived and -1 otherwise; files copied before a
// failure or cancel stay in target.
int RestoreNetDbFromFloppies(const QString& medium, const QString& target, const QString& sub) {
    const std::unique_ptr<SaveStateDisplay> display = NewSaveStateDisplay(false);
    display->SetCaption(Translate("NetDB Defragmentieren"));
    {
        int disk = 0;
        QString name, version;
        ParseDiskId(ReadDiskId(medium), disk, name, version);
        display->SetNet(name);
        display->SetDisk(QString::number(disk));
    }
    display->SetState(Translate("Lade die Fragment Tabelle"));
    QList<LogRow> rows;
    {
        // All rows are read into memory and the log is closed at the end of this block, because
        // medium 1 may be taken out during the copying.
        FolderDatabase log(medium, FolderDatabase::Mode::ReadOnly);
        Query q(log,
                QStringLiteral("SELECT FileName, EffFileDir, DISKNR, DISKID FROM DISK_LOG WHERE FileNR <> 0 "
                               "ORDER BY DISKNR, FileNR"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            LogRow row;
            row.file.FileName = q.Fields(0).AsString();
            row.file.EffFileDir = q.Fields(1).AsString();
            row.disk = int(q.Fields(2).AsInteger());
            row.id = q.Fields(3).AsString();
            rows << row;
        }
    }
    const QString to = WithTrailingSlash(target);
    display->SetState(Translate("Defragmentiere"));
    display->SetBar(0, int(rows.size()));
    QStringList pending;
    int shown = 1;
    for (int i = 0; i < rows.size(); ++i) {
        const LogRow& row = rows[i];
        // The rows are sorted by disk, so each medium is asked for once. If medium 1 holds only
        // the log, the first row already has another number and the prompt comes at once.
        if (row.disk != shown) {
            if (!askForMedium(*display, Translate("Datenbank Defragmentieren"),
                              Translate("Bitte legen Sie die Diskette NR ") + QString::number(row.disk) +
                                  Translate(" in das Laufwerk a: ein"),
                              [&] { return ReadDiskId(medium) == row.id; })) {
                display->Finish(false);
                return -1;
            }
            shown = row.disk;
            display->SetDisk(QString::number(shown));
        }
        // Names come from the medium: nothing may lead out of the target folder.
        const QString rel = row.file.EffFileDir + row.file.FileName;
        // Such an entry is skipped and listed as failed, so the result is -1 although the other
        // files are still copied.
        if (rel.contains(QLatin1String("..")) || rel.startsWith(QLatin1Char('/'))) {
            pending << to + rel;
            continue;
        }
        QDir().mkpath(to + row.file.EffFileDir);
        if (!copyReplacing(JoinPath(medium, sub + rel), to + rel)) pending << to + rel;
        display->SetBar(i + 1);
    }
    display->Finish(false);
    if (!pending.isEmpty()) {
        writeFailures(pending);
        return -1;
    }
    return 1;
}

// Medium 1 must be in place, as only it carries the log. The paths are relative, the same ones
// that RestoreNetDbFromFloppies creates below its target.
QStringList SpreadFiles(const QString& medium) {
    FolderDatabase log(medium, FolderDatabase::Mode::ReadOnly);
    Query q(log,
            QStringLiteral("SELECT EffFileDir, FileName FROM DISK_LOG WHERE FileNR <> 0 ORDER BY FileNR"));
    q.Open();
    QStringList files;
    for (; !q.Eof(); q.Next())
        files << q.Fields(0).AsString() + q.Fields(1).AsString();
    return files;
}

bool SaveNetDatabase(ProgramContext& program, const QString& name, const QString& target, Feedback& fb) {
    const ProgramSettings& settings = program.Settings();
    int number = 0;
    try {
        FolderDatabase catalogue(WorkDataDir(), FolderDatabase::Mode::ReadOnly);
        number = catalogue.QueryValue(QStringLiteral("SELECT NET_COUNT FROM NET WHERE NET_NAME = ?"), {name})
                     .toInt();
    } catch (const StoreError& e) {
        fb.Error(e.Message(), false);
        return false;
    }
    // A number of 0, as from a value that does not convert, is caught by the test below and
    // reported as a network that does not exist.
    const QString netFolder = ResolvePath(WorkDataDir() + QStringLiteral("Net%1.DB").arg(number));
    if (number <= 0 || !DirExists(netFolder)) {
        fb.Error(Translate("Das Netz existiert nicht:") + " " + name, false);
        return false;
    }
    const QString root = WithoutTrailingSlash(target);
    int i = 1;
    // Takes the first free number and overwrites no earlier backup: with net1.DB and net2.DB
    // present the new one is net3.DB.
    while (PathExists(JoinPath(root, QStringLiteral("net%1.DB").arg(i))))
        ++i;
    const QString backupName = QStringLiteral("net%1.DB").arg(i);
    const QString staging = TempDir() + backupName + "/";
    QDir(staging).removeRecursively();
    bool ok = false;
    try {
        // Staging comes before the space check because the size is that of the network and all its
        // member nodes together, and a source that cannot be read fails before the target is
        // touched.
        stageNetwork(netFolder, number, staging);
        const qint64 size = DirectorySize(staging);
        const qint64 free = FreeBytesFor(root, settings);
        const bool medium = IsMediumFolder(root, settings);
        // Spreading is chosen only for a medium that is too small and empty. A used medium or an
        // ordinary folder without enough room is refused below, while an unknown free space (-1)
        // goes to the direct copy and lets that fail if it must.
        if (medium && free >= 0 && free < size && MediumIsEmpty(root)) {
            auto display = NewSaveStateDisplay(false);
            display->SetCaption(Translate("NetDB Sichern Status"));
            display->SetNet(name);
            ok = SaveNetDbToFloppies(staging, name, true, MediumCapacity(settings), root, fb, display.get()) >
                 0;
            display->Finish(false);
            fb.Inform(ok ? Translate("Das Netz wurde erfolgreich gesichert")
                         : Translate("Das Sichern war nicht erfolgreich"),
                      false);
        } else if (free >= 0 && free < size) {
            fb.Inform(medium
                          ? Translate("Nicht genügend Speicherplatz auf der Diskette. Legen Sie eine leere "
                                      "Diskette ein oderwählen Sie ein anderes Laufwerk.")
                          : Translate("Nicht genügend Speicherplatz auf Laufwerk : ") + root +
                                Translate(" ! Die Datenbank kann nicht gesichert werden."),
                      false);
        } else {
            // The backup folder appears whole or not at all.
            const QString part = JoinPath(root, backupName + QStringLiteral(".part"));
            QDir(part).removeRecursively();
            for (const QFileInfo& dir : QDir(staging).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                CopyStoreFolder(dir.filePath(), JoinPath(part, dir.fileName()));
            // The copy is built beside its final place and renamed within the same folder, so an
            // interrupted save leaves at most a ".part" folder, which a later save under the same
            // number clears first. The error raised here is reported by the handler below like any
            // other.
            if (!QDir().rename(part, JoinPath(root, backupName))) {
                QDir(part).removeRecursively();
                throw StoreError(Translate("Der Ordner kann nicht angelegt werden:") + " " +
                                 JoinPath(root, backupName));
            }
            ok = true;
            fb.Inform(Translate("Das Netz wurde erfolgreich gesichert."), false);
        }
    } catch (const StoreError& e) {
        fb.Error(Translate("Das Sichern war nicht erfolgreich") + "\n" + e.Message(), false);
        ok = false;
    }
    QDir(staging).removeRecursively();
    return ok;
}

} // namespace cordavo
