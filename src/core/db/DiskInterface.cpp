#include "core/db/DiskInterface.h"

#include "core/app/MessageBox.h"
#include "core/app/Settings.h"
#include "core/app/Translation.h"
#include "core/app/WorkingDir.h"
#include "core/db/DbUpdate.h"
#include "platform/files/Paths.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UserInterface.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace cordavo {

namespace {

const QString kIdFile = QStringLiteral("diskid.nr");
const QString kLogTable = QStringLiteral("DISK_LOG");
constexpr qint64 kReserve = 1024;
const char* const kFirstMediumPrompt =
    "Bitte legen Sie die leere, nicht schreibgeschützte Diskette NR 1 in das Laufwerk a: ein";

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
bool askForMedium(const QString& caption, const QString& text, const std::function<bool()>& check) {
    do {
        MessageRequest r;
        r.kind = MessageKind::Plain;
        r.caption = caption;
        r.text = text;
        r.buttons = BtnOk | BtnCancel;
        if (Ui().ShowMessage(r) != BtnOk) return false;
    } while (!check());
    return true;
}

void writeFailures(const QStringList& pending) {
    QSaveFile log(TempDir() + QStringLiteral("DiskSave.Log"));
    if (!log.open(QIODevice::WriteOnly)) return;
    QStringList lines = pending;
    std::reverse(lines.begin(), lines.end());
    log.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    log.commit();
}

bool copyReplacing(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to) && QFileInfo::exists(to);
}

struct LogRow {
    TFileRec file;
    int disk = 0;
    QString id;
};

} // namespace

qint64 MediumCapacity() {
    const int value = IniReadInteger(QStringLiteral("SavePath"), QStringLiteral("MediumCapacity"));
    return value > 0 ? value : kDefaultMediumCapacity;
}

QString TempDir() {
    const QString dir = WorkDir + QStringLiteral("Temp/");
    if (QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

int BuildFileList(QList<TFileRec>& list, const QString& folder, bool recursive, const QString& base) {
    const QString dir = WithTrailingSlash(folder);
    for (const QFileInfo& entry : QDir(dir).entryInfoList(
             QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (entry.isDir()) {
            if (recursive) BuildFileList(list, dir + entry.fileName(), true, base);
            continue;
        }
        if (entry.fileName().endsWith(QLatin1String(".lock")) ||
            entry.fileName().contains(QLatin1String(".sqlite-")))
            continue;
        QString eff = dir;
        const QString b = WithTrailingSlash(base);
        if (eff.startsWith(b)) eff = eff.mid(b.size());
        list.append({entry.fileName(), dir, eff, entry.size()});
    }
    return int(list.size());
}

qint64 DirectorySize(const QString& folder) {
    QList<TFileRec> files;
    BuildFileList(files, folder, true, folder);
    qint64 size = 0;
    for (const TFileRec& f : files)
        size += f.FileSize;
    return size;
}

bool MediumIsEmpty(const QString& medium) {
    return QDir(medium).exists() &&
           QDir(medium).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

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

QString MakeDiskId(int disk, const QString& name, const QString& version) {
    return QString::number(disk) + "_" + name + "_" +
           QDate::currentDate().toString(QStringLiteral("dd.MM.yy")) + "_" + version;
}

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
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw StoreError(Translate("Das Medium kann nicht beschrieben werden:") + " " + medium);
}

bool IsFirstSpreadMedium(const QString& medium) {
    int disk = 0;
    QString name, version;
    return ParseDiskId(ReadDiskId(medium), disk, name, version) && disk == 1 &&
           FolderDatabase::Exists(medium) &&
           FolderDatabase(medium, FolderDatabase::Mode::ReadOnly).TableExists(kLogTable);
}

int SaveNetDbToFloppies(const QString& folder, const QString& name, bool network, qint64 capacity,
                        const QString& medium) {
    const QString base = network ? TempDir() : WithTrailingSlash(folder);
    QList<TFileRec> files;
    BuildFileList(files, folder, true, base);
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
                ShowMsg(Translate("Der Dateiname ist zu lang für die Verteilung:") + "\n" + f.EffFileDir +
                            f.FileName,
                        MsgError, BtnOk, false);
                return -1;
            }
            log.Exec(QStringLiteral("INSERT INTO DISK_LOG (FileNR, FileName, FileSize, FileDir, EffFileDir, "
                                    "DISKNR, DISKID) VALUES (?, ?, ?, ?, ?, 0, '')"),
                     {i + 1, f.FileName, f.FileSize, f.FileDir.left(60), f.EffFileDir});
            rows.append({f, 0, {}});
        }
    }
    const qint64 logSize = QFileInfo(FolderDatabase::FileIn(logFolder)).size() + 8192;
    QString version;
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
            }
        }
    // Packing: smallest files first, medium after medium; a file that fits no empty medium is refused now.
    QList<int> order;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].file.FileSize >= capacity - kReserve) {
            ShowMsg(Translate("Die Datei ist zu groß für das Medium:") + "\n" + rows[i].file.EffFileDir +
                        rows[i].file.FileName,
                    MsgError, BtnOk, false);
            return -1;
        }
        order << i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].file.FileSize < rows[b].file.FileSize; });
    int disks = 0, assigned = 0;
    for (int d = 1; assigned < rows.size(); ++d) {
        qint64 fill = d == 1 ? logSize : 0;
        for (int i : order) {
            if (rows[i].disk != 0 || fill + rows[i].file.FileSize >= capacity - kReserve) continue;
            fill += rows[i].file.FileSize;
            rows[i].disk = d;
            rows[i].id = MakeDiskId(d, name, version);
            ++assigned;
        }
        disks = d;
        if (d > rows.size() + 1) break; // only the log fits on medium 1
    }
    {
        FolderDatabase log(logFolder);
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
    if (ShowMsg(QStringLiteral("Für die Sicherung: ") + QString::number(disks) + " " +
                    QStringLiteral("leere Disketten werden benötigt. Wollen Sie fortfahren ?"),
                MsgConfirmation, BtnYes | BtnNo, false) != IdYes)
        return -1;
    const QString caption = Translate("Datenbank Sichern");
    auto empty = [&] { return MediumIsEmpty(medium); };
    if (!askForMedium(caption, Translate(kFirstMediumPrompt), empty)) return -1;
    CopyFolderDatabase(logFolder, medium);
    QStringList pending;
    Ui().BeginProgress(Translate("NetDB Sichern Status"), Translate("Speichere auf die Diskette."),
                       int(rows.size()));
    int step = 0;
    for (int d = 1; d <= disks; ++d) {
        bool idWritten = false;
        for (const LogRow& row : rows) {
            if (row.disk != d) continue;
            if (!idWritten) {
                WriteDiskIdFile(medium, row.id);
                idWritten = true;
            }
            const QString dir =
                JoinPath(medium, (network ? QString() : QStringLiteral("USER1.DB/")) + row.file.EffFileDir);
            QDir().mkpath(dir);
            const QString target = WithTrailingSlash(dir) + row.file.FileName;
            if (!copyReplacing(row.file.FileDir + row.file.FileName, target)) pending << target;
            Ui().UpdateProgress(++step);
        }
        if (!idWritten) WriteDiskIdFile(medium, MakeDiskId(d, name, version));
        if (d < disks &&
            !askForMedium(caption,
                          Translate("Bitte legen Sie die leere, nicht schreibgeschützte Diskette NR ") +
                              QString::number(d + 1) + Translate(" in das Laufwerk a: ein"),
                          empty)) {
            Ui().EndProgress();
            return -1;
        }
    }
    Ui().EndProgress();
    if (!pending.isEmpty()) {
        writeFailures(pending);
        return -1;
    }
    return disks;
}

int SaveNetworkToFloppies(const QString& netFolder, int number, const QString& name, qint64 capacity,
                          const QString& medium) {
    const QString staged = TempDir() + QStringLiteral("net1.DB/");
    QDir(staged).removeRecursively();
    const QString data = QFileInfo(ResolvePath(WithoutTrailingSlash(netFolder))).path();
    try {
        CopyStoreFolder(netFolder, staged + QStringLiteral("Net%1.db").arg(number));
        FolderDatabase net(netFolder, FolderDatabase::Mode::ReadOnly);
        Query members(net, QStringLiteral("SELECT NodeCount FROM NETNODE ORDER BY NodeName"));
        members.Open();
        for (; !members.Eof(); members.Next()) {
            const int n = int(members.Fields(0).AsInteger());
            CopyStoreFolder(ResolvePath(data + QStringLiteral("/User%1.DB").arg(n)),
                            staged + QStringLiteral("User%1.db").arg(n));
        }
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MsgError, BtnOk, false);
        QDir(staged).removeRecursively();
        return -1;
    }
    const int result = SaveNetDbToFloppies(staged, name, true, capacity, medium);
    QDir(staged).removeRecursively();
    return result;
}

int RestoreNetDbFromFloppies(const QString& medium, const QString& target) {
    QList<LogRow> rows;
    {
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
    Ui().BeginProgress(Translate("NetDB Defragmentieren"), Translate("Defragmentiere"), int(rows.size()));
    QStringList pending;
    int shown = 1;
    for (int i = 0; i < rows.size(); ++i) {
        const LogRow& row = rows[i];
        if (row.disk != shown) {
            if (!askForMedium(Translate("Datenbank Defragmentieren"),
                              Translate("Bitte legen Sie die Diskette NR ") + QString::number(row.disk) +
                                  Translate(" in das Laufwerk a: ein"),
                              [&] { return ReadDiskId(medium) == row.id; })) {
                Ui().EndProgress();
                return -1;
            }
            shown = row.disk;
        }
        // Names come from the medium: nothing may lead out of the target folder.
        const QString rel = row.file.EffFileDir + row.file.FileName;
        if (rel.contains(QLatin1String("..")) || rel.startsWith(QLatin1Char('/'))) {
            pending << to + rel;
            continue;
        }
        QDir().mkpath(to + row.file.EffFileDir);
        if (!copyReplacing(JoinPath(medium, rel), to + rel)) pending << to + rel;
        Ui().UpdateProgress(i + 1);
    }
    Ui().EndProgress();
    if (!pending.isEmpty()) {
        writeFailures(pending);
        return -1;
    }
    return 1;
}

} // namespace cordavo
