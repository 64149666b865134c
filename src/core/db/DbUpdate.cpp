#include "core/db/DbUpdate.h"

#include "core/base/LongWork.h"
#include "core/base/MainSession.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "core/db/DataUpdateSteps.h"
#include "core/db/FieldTypeConversion.h"
#include "core/db/NodeStore.h"
#include "core/db/StoreTools.h"
#include "platform/files/DurableFiles.h"
#include "platform/files/Paths.h"
#include "platform/store/Query.h"
#include "platform/store/RecordSet.h"
#include "platform/store/Schema.h"
#include "platform/store/SqlConnection.h"
#include "platform/store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cordavo {

namespace {

ConversionStepHook& stepHook() {
    static ConversionStepHook hook;
    return hook;
}

const QString kCaption = QStringLiteral("Datenbank Konvertierung");
const QString kSortIndex = QStringLiteral("SORTBRQPORTMASTER");

// A step failed: which one, for the message.
struct StepError {
    QString phase; // German text of the failed phase
    QString step;
    QString reason;
};

QString nodeLabel(int number) {
    return QStringLiteral("USER%1").arg(number);
}
QString netLabel(int number) {
    return QStringLiteral("NET%1").arg(number);
}

bool sameFileContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

bool isTransient(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".lock")) || lower.contains(QLatin1String(".sqlite-")) ||
           lower.contains(QLatin1String(".copy-"));
}

} // namespace

void CopyStoreFolder(const QString& source, const QString& target, FolderCopy mode) {
    const QString from = ResolvePath(WithoutTrailingSlash(source));
    if (!QFileInfo(from).isDir()) throw StoreError(QStringLiteral("Folder %1 does not exist").arg(from));
    QDir(target).removeRecursively();
    if (!QDir().mkpath(target)) throw StoreError(QStringLiteral("Cannot create folder %1").arg(target));
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (isTransient(file.fileName())) continue;
        if (file.fileName().compare(QLatin1String(FolderDatabase::kFileName), Qt::CaseInsensitive) == 0) {
            CopyFolderDatabase(from, target, mode);
            continue;
        }
        if (!QFile::copy(file.filePath(), JoinPath(target, file.fileName())))
            throw StoreError(QStringLiteral("Cannot copy %1").arg(file.filePath()));
    }
}

namespace {

// The staged database is written without waiting for the disk (it is thrown away on any failure); before it
// takes the original's place it must be on the disk.
void syncToDisk(const QString& folder) {
    const QString file = FolderDatabase::FileIn(folder);
    if (!SyncFile(file)) throw StoreError(QStringLiteral("Cannot write %1 to disk").arg(file));
}

// Staged and metadata work files need not survive a crash: their connections skip the waits for the disk.
void withoutDiskWaits(FolderDatabase& db) {
    db.Exec(QStringLiteral("PRAGMA synchronous=OFF"));
}

// Both folders trade places in one step, so a kill leaves one or the other under the node's name, never
// none. False where the file system cannot (the caller then falls back to two renames).
bool exchangePaths(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

const QString kBackupMark = QStringLiteral(".bak-");

// The staged folder takes the place of the original. Where the folders can trade places in one step, the
// staged name then holds the original, which goes last. Otherwise the original is renamed to a backup, the
// staged folder moved (or, on another file system, copied) in and the backup removed last; a kill between
// the two leaves the backup, which the next opening puts back (RecoverInterruptedSwaps). On failure the
// original is back under its name, unchanged.
void swapIn(const QString& node, const QString& original, const QString& staged) {
    const QString target = ResolvePath(WithoutTrailingSlash(original));
    if (SqlConnection::IsOpen(FolderDatabase::FileIn(target)))
        throw StoreError(QStringLiteral("The database in %1 is open").arg(target));
    syncToDisk(staged);
    RunConversionStepHook(node, QStringLiteral("swap"));
    if (exchangePaths(WithoutTrailingSlash(staged), target)) {
        RunConversionStepHook(node, QStringLiteral("swapped"));
        QDir(staged).removeRecursively();
        return;
    }
    QString backup;
    for (int i = 0;; ++i) {
        backup =
            target + kBackupMark + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(i);
        if (!QFileInfo::exists(backup)) break;
    }
    if (!RenameOnto(target, backup)) throw StoreError(QStringLiteral("Cannot rename %1").arg(target));
    try {
        RunConversionStepHook(node, QStringLiteral("renamed"));
        if (!RenameOnto(staged, target)) CopyStoreFolder(staged, target);
    } catch (...) {
        QDir(target).removeRecursively();
        RenameOnto(backup, target);
        throw;
    }
    QDir(backup).removeRecursively();
}

void checkNotReadOnly(FolderDatabase& db) {
    db.CheckWritable();
}

qint64 firstRowVersion(FolderDatabase& db, const QString& table) {
    const QString name = db.ResolveTable(table);
    if (name.isEmpty()) throw StoreError(QStringLiteral("Table %1 does not exist").arg(table));
    if (db.ReadTableDef(name).FieldIndex(QStringLiteral("dbVers")) < 0) return 0;
    return db
        .QueryValue(QStringLiteral("SELECT dbVers FROM %1 ORDER BY rowid LIMIT 1").arg(QuoteIdentifier(name)))
        .toLongLong();
}

QHash<QString, qint64> rowCounts(FolderDatabase& db) {
    QHash<QString, qint64> counts;
    for (const QString& table : db.ListTables())
        counts.insert(table.toUpper(), db.RowCount(table));
    return counts;
}

// No table lost and no rows lost (data steps only add rows).
void verifyRowsKept(FolderDatabase& db, const QHash<QString, qint64>& before) {
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!db.TableExists(it.key())) throw StoreError(QStringLiteral("Table %1 was lost").arg(it.key()));
        if (db.RowCount(it.key()) < it.value())
            throw StoreError(QStringLiteral("Table %1 lost rows").arg(it.key()));
    }
}

// The converted folder is whole: every table of the metadata that should be there with every field at its
// type and the key of its template, and no rows lost.
void verifyConverted(TdtmDBUpdate& dtm, FolderDatabase& db, FolderDatabase& templates,
                     const QHash<QString, qint64>& before, bool network) {
    for (const ConversionTable& t : dtm.Tables()) {
        const QString name = db.ResolveTable(t.name);
        if (name.isEmpty()) {
            if (!network && templates.TableExists(t.name))
                throw StoreError(QStringLiteral("Table %1 is missing").arg(t.name));
            continue;
        }
        const TableDef def = db.ReadTableDef(name);
        const FieldLookup have(def.fields);
        for (const ConversionField& f : t.fields)
            if (have.IndexOf(f.def.name) < 0)
                throw StoreError(QStringLiteral("Table %1 lacks field %2").arg(name, f.def.name));
        if (templates.TableExists(t.name)) {
            const QStringList key = templates.ReadTableDef(t.name).primaryKey;
            if (key.join(QLatin1Char(';'))
                    .compare(def.primaryKey.join(QLatin1Char(';')), Qt::CaseInsensitive))
                throw StoreError(QStringLiteral("Table %1 lacks its key").arg(name));
        }
    }
    verifyRowsKept(db, before);
}

// The sort index the editors and generators order subscribers by (the store keeps an index whole, so one
// that is there needs no rebuilding).
void renewSortIndex(FolderDatabase& db) {
    const QString user = db.ResolveTable(QStringLiteral("USER"));
    if (user.isEmpty()) return;
    for (const IndexDef& index : db.ReadTableDef(user).indexes)
        if (index.name.compare(kSortIndex, Qt::CaseInsensitive) == 0) return;
    db.AddIndex(
        user,
        {kSortIndex, {QStringLiteral("KRMB"), QStringLiteral("Port"), QStringLiteral("Master")}, false});
}

QString failureText(const QString& nodeName, const QString& node, const StepError& e) {
    QString text = Translate(e.phase) + QLatin1Char('\n') + node;
    if (!nodeName.isEmpty()) text += QStringLiteral(" (") + nodeName + QLatin1Char(')');
    text += QStringLiteral(": ") + e.step;
    if (!e.reason.isEmpty()) text += QLatin1Char('\n') + e.reason;
    return text;
}

DbUpdateResult failed(const QString& node, const QString& name, const StepError& e) {
    DbUpdateResult r;
    r.ok = false;
    r.node = node;
    r.step = e.step;
    r.message = failureText(name, node, e);
    return r;
}

// Runs one named step; a StoreError becomes a StepError naming the phase and step.
template <typename F> void runStep(const QString& phase, const QString& step, F&& work) {
    try {
        work();
    } catch (const StepError&) {
        throw;
    } catch (const StoreError& e) {
        throw StepError{phase, step, e.Message()};
    } catch (const std::exception& e) {
        throw StepError{phase, step, QString::fromLocal8Bit(e.what())};
    }
}

const char* const kStructurePhase = "Aktualisierung der Datenbankstruktur fehlgeschlagen!";
const char* const kDataPhase = "Aktualisierung der Daten fehlgeschlagen!";
const char* const kSwapPhase = "Die konvertierte Datenbank konnte nicht übernommen werden!";
const char* const kStagePhase = "Fehler bei Update/Konvertierung";

// Sets dbVers of the staged node's GLOBAL to the current version; raises when it has no row.
void finishNodeUpdate(FolderDatabase& db, int version) {
    if (db.Exec(QStringLiteral("UPDATE GLOBAL SET dbVers = ?"), {version}) < 1)
        throw StoreError(QStringLiteral("GLOBAL has no row"));
}

// Structure and field types of one staged folder, then its verification.
void convertStagedStructure(TdtmDBUpdate& dtm, FolderDatabase& db, FolderDatabase& templates,
                            const QString& node, bool network, const QHash<QString, qint64>& before) {
    runStep(QString::fromUtf8(kStructurePhase), Translate("Öffnen"), [&] { checkNotReadOnly(db); });
    for (const ConversionTable& t : dtm.Tables()) {
        runStep(QString::fromUtf8(kStructurePhase), Translate("Tabelle") + QLatin1Char(' ') + t.name, [&] {
            const QString name = db.ResolveTable(t.name);
            if (!name.isEmpty()) {
                if (network && t.fields.isEmpty()) return;
                const TableDef templateDef =
                    templates.TableExists(t.name) ? templates.ReadTableDef(t.name) : TableDef{};
                ConvertTable(dtm, db, node, t, templateDef.fields.isEmpty() ? nullptr : &templateDef);
            } else if (!network && templates.TableExists(t.name)) {
                CopyTable(templates, t.name, db);
            }
            RunConversionStepHook(node, QStringLiteral("structure:") + t.name);
        });
    }
    runStep(QString::fromUtf8(kStructurePhase), Translate("Feldtypen"), [&] {
        ConvertFieldTypes(dtm, db);
        RunConversionStepHook(node, QStringLiteral("types"));
    });
    if (!network)
        runStep(QString::fromUtf8(kStructurePhase), Translate("Sortier-Index"), [&] { renewSortIndex(db); });
    runStep(QString::fromUtf8(kStructurePhase), Translate("Prüfung"),
            [&] { verifyConverted(dtm, db, templates, before, network); });
}

void convertStagedData(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node) {
    runStep(QString::fromUtf8(kDataPhase), Translate("Datenschritte"),
            [&] { RunDataUpdateSteps(dtm, db, node); });
}

// The whole conversion of one staged node or network folder in one transaction.
void convertStagedFolder(TdtmDBUpdate& dtm, const QString& staged, const QString& node, bool network) {
    FolderDatabase templates(EmptyTemplatesDir(), FolderDatabase::Mode::ReadOnly);
    FolderDatabase db;
    runStep(QString::fromUtf8(kStructurePhase), Translate("Öffnen"), [&] {
        db.Open(staged);
        withoutDiskWaits(db);
        // Its transaction is undone in memory: a crash throws the staged copy away in any case, and the
        // changed pages are not written twice.
        db.QueryValue(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    });
    Transaction tx(db);
    QHash<QString, qint64> before;
    runStep(QString::fromUtf8(kStructurePhase), Translate("Öffnen"), [&] { before = rowCounts(db); });
    convertStagedStructure(dtm, db, templates, node, network, before);
    if (!network) convertStagedData(dtm, db, node);
    runStep(QString::fromUtf8(kDataPhase), Translate("Strukturversion"), [&] {
        if (network) {
            if (db.Exec(QStringLiteral("UPDATE NETGLOB SET dbVers = ?"), {dtm.DbStructureVersion}) < 1)
                throw StoreError(QStringLiteral("NETGLOB has no row"));
        } else {
            finishNodeUpdate(db, dtm.DbStructureVersion);
        }
        // The structure was verified before the data steps, which change rows only.
        verifyRowsKept(db, before);
        tx.Commit();
    });
}

QString stagedNodeFolder(const TdtmDBUpdate& dtm, int number) {
    return dtm.DbUpdateStageDir + QStringLiteral("USER%1.db").arg(number);
}
QString stagedNetFolder(const TdtmDBUpdate& dtm, int number) {
    return dtm.DbUpdateStageDir + QStringLiteral("Net%1.db").arg(number);
}

void appendCatalogueRow(const QString& folder, const char* table, const char* nameField,
                        const char* countField, const QString& name, int number) {
    FolderDatabase catalogue(folder);
    withoutDiskWaits(catalogue);
    catalogue.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                       .arg(QLatin1String(table), QLatin1String(nameField), QLatin1String(countField)),
                   {name, number});
}

// Copies node folder n into the staging area and adds its row to the staged catalogue.
void stageNodeDatabase(TdtmDBUpdate& dtm, const QString& nodeFolder, int number, const QString& name) {
    const QString staged = stagedNodeFolder(dtm, number);
    CopyStoreFolder(nodeFolder, staged, FolderCopy::WorkCopy);
    QFile::remove(JoinPath(staged, QStringLiteral("user.val")));
    appendCatalogueRow(dtm.DbUpdateStageDir, kCatalogueTable, "DB_NAME", "DB_COUNT", name, number);
}

// Copies network folder m into the staging area and adds its row to the staged network catalogue.
void stageNetDatabase(TdtmDBUpdate& dtm, const QString& netFolder, int number, const QString& name) {
    CopyStoreFolder(netFolder, stagedNetFolder(dtm, number), FolderCopy::WorkCopy);
    appendCatalogueRow(dtm.DbUpdateStageDir, kNetCatalogueTable, "NET_NAME", "NET_COUNT", name, number);
}

// One node of the store converted in place with dtm; the steps' failures come back as the result.
DbUpdateResult convertNodeInPlace(TdtmDBUpdate& dtm, const QString& nodeFolder, int number,
                                  const QString& name, const RunWatch& watch) {
    const QString node = nodeLabel(number);
    TableLock lock;
    if (!lock.TryAcquire(ResolvePath(WithoutTrailingSlash(nodeFolder)), QStringLiteral("GLOBAL"))) {
        DbUpdateResult r;
        r.ok = false;
        r.locked = true;
        r.node = node;
        r.step = Translate("Sperre");
        r.message =
            Translate("Diese Datenbank ist zurzeit in einer anderen Applikation geöffnet") + ":\n" + name;
        return r;
    }
    const QString staged = stagedNodeFolder(dtm, number);
    try {
        watch.Progress(1, Translate("Bereite den User Knoten vor"));
        runStep(QString::fromUtf8(kStagePhase), Translate("Kopie"),
                [&] { stageNodeDatabase(dtm, nodeFolder, number, name); });
        watch.Progress(2, Translate("Prüfe/aktualisiere die Datenbankstruktur"));
        convertStagedFolder(dtm, staged, node, false);
        watch.Progress(3, Translate("Aktualisierung wird beendet"));
        runStep(QString::fromUtf8(kSwapPhase), Translate("Austausch"),
                [&] { swapIn(node, nodeFolder, staged); });
        dtm.LogAddedFields(node);
    } catch (const StepError& e) {
        QDir(staged).removeRecursively();
        return failed(node, name, e);
    }
    return {};
}

// The VLV hint after a conversion, as the opening gives it.
void vlvHint(const QString& nodeFolder, RunWatch& watch) {
    try {
        FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
        RecordSet g(db, QStringLiteral("GLOBAL"));
        g.Open();
        g.First();
        if (g.Eof()) return;
        auto blank = [&](const char* f) { return g.FieldByName(QLatin1String(f)).AsString().isEmpty(); };
        if (blank("VLV_COS") && blank("VLV_LCOSS") && blank("VLV_LCOSD") && blank("VLV_WABE") &&
            blank("VLV_VBZ") && !blank("COS1") && g.FieldByName("QMX_VERS").AsInteger() > 0 &&
            g.FieldByName("BRQ_CONFIG").AsInteger() > 0) {
            watch.Box(MessageKind::Information, Translate(kCaption),
                      Translate("Bitte alle VLV-COS,...,VBZ Daten im Baugruppendialog konfigurieren") +
                          ".\n" + Translate("Die COS der Teilnehmer und VLVs sollten unterschiedlich sein."));
        }
    } catch (const StoreError&) {
        // Only advice after a conversion that went through: a GLOBAL it cannot read gives none, and the
        // opening that follows reports the node itself.
    }
}

} // namespace

// --- TdtmDBUpdate ---

TdtmDBUpdate::TdtmDBUpdate(const BuildProfile& build) : DbStructureVersion(build.DbStructureVersion) {
    ProgramDir = GetProgramDir();
    DbUpdateDir = GetWorkDir() + QStringLiteral("DBUpd/");
    if (!QDir().mkpath(DbUpdateDir)) throw StoreError(QStringLiteral("Could not create ") + DbUpdateDir);
    // Two running copies share the working directory: one conversion at a time uses the staging area.
    if (!runLock_.TryAcquire(WithoutTrailingSlash(DbUpdateDir), QStringLiteral("Tmp")))
        throw StoreError(QStringLiteral("Another running copy converts databases"));
    const QString shipped = ProgramDir + QStringLiteral("DBUpd/");
    if (QFileInfo(shipped).canonicalFilePath() != QFileInfo(DbUpdateDir).canonicalFilePath() &&
        !sameFileContent(FolderDatabase::FileIn(shipped), FolderDatabase::FileIn(DbUpdateDir)))
        CopyFolderDatabase(shipped, DbUpdateDir, FolderCopy::WorkCopy);
    DbDataDir = WorkDataDir();
    DbUpdateStageDir = DbUpdateDir + QStringLiteral("Tmp/Data/");
    DbUpdateSourceDir = DbUpdateDir + QStringLiteral("Tmp/DataSrc/");
    CreateStagingArea();
    FolderDatabase metadata = Metadata();
    loadMetadata(metadata);
    if (metadata.RowCount(QStringLiteral("UpdateFields")) > 0)
        metadata.EmptyTable(QStringLiteral("UpdateFields"));
}

TdtmDBUpdate::~TdtmDBUpdate() {
    QDir(DbUpdateDir + QStringLiteral("Tmp")).removeRecursively();
}

FolderDatabase TdtmDBUpdate::Metadata() const {
    FolderDatabase metadata(DbUpdateDir);
    withoutDiskWaits(metadata);
    return metadata;
}

void TdtmDBUpdate::CreateStagingArea() {
    QDir(DbUpdateStageDir).removeRecursively();
    QDir(DbUpdateSourceDir).removeRecursively();
    // The empty catalogues, made from the program's definitions (their rows are not wanted).
    FolderDatabase program(ProgramDataDir(), FolderDatabase::Mode::ReadOnly);
    const QList<TableDef> catalogues{program.ReadTableDef(QLatin1String(kCatalogueTable)),
                                     program.ReadTableDef(QLatin1String(kNetCatalogueTable))};
    for (const QString& dir : {DbUpdateStageDir, DbUpdateSourceDir}) {
        EnsureDirectory(dir);
        FolderDatabase staged(dir, FolderDatabase::Mode::Create);
        withoutDiskWaits(staged);
        Transaction tx(staged);
        for (const TableDef& table : catalogues)
            staged.CreateTable(table);
        tx.Commit();
    }
}

void TdtmDBUpdate::ClearTable(const QString& table) {
    Metadata().EmptyTable(table);
}

bool TdtmDBUpdate::TableIsRebuilt(const QString& path) const {
    const QString name = FolderDatabase::TableName(QFileInfo(path).fileName());
    for (const ConversionTable& t : tables_)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return !t.update;
    return false;
}

void TdtmDBUpdate::loadMetadata(FolderDatabase& metadata) {
    // The field lists in one pass, by table number in their order (a query per table read them all again
    // for each); a table's fields are checked when the table is read, as before.
    struct FieldRow {
        QString name, dataType, defaultText;
        qint64 size = 0;
        bool required = false;
    };
    QHash<qint64, QList<FieldRow>> fieldsOf;
    Query fields(metadata, QStringLiteral("SELECT tbl, FieldName, DataType, Size, Required, \"Default\" "
                                          "FROM Fields ORDER BY rowid"));
    fields.Open();
    for (; !fields.Eof(); fields.Next())
        if (!fields.Fields(0).IsNull()) // a blank table number matched no table
            fieldsOf[fields.Fields(0).AsInteger()] << FieldRow{
                fields.Fields(1).AsString().trimmed(), fields.Fields(2).AsString(),
                fields.Fields(5).AsString(), fields.Fields(3).AsInteger(), fields.Fields(4).AsInteger() != 0};
    Query tables(metadata,
                 QStringLiteral("SELECT Tbl, Tbl_Name, \"Update\" FROM Tabels ORDER BY Tbl, Tbl_Name"));
    tables.Open();
    for (; !tables.Eof(); tables.Next()) {
        ConversionTable t;
        t.name = tables.Fields(1).AsString().trimmed();
        t.update = tables.Fields(2).AsBoolean();
        // Only names the store accepts reach SQL, and only quoted.
        if (!IsValidIdentifier(t.name))
            throw StoreError(QStringLiteral("Bad table name in Tabels: %1").arg(t.name));
        for (const FieldRow& row : fieldsOf.value(tables.Fields(0).AsInteger())) {
            ConversionField f;
            f.def.name = row.name;
            if (!IsValidIdentifier(f.def.name) || !FieldTypeFromConversionName(row.dataType, f.def.type))
                throw StoreError(QStringLiteral("Field %1 of %2 has no usable type").arg(f.def.name, t.name));
            f.def.size = FieldTypeHasSize(f.def.type) ? int(row.size) : 0;
            f.def.required = row.required;
            f.defaultText = row.defaultText;
            t.fields << f;
        }
        tables_ << t;
    }
    Query types(metadata,
                QStringLiteral("SELECT Tabelle, Feld, FieldLength, NewDataType FROM Types ORDER BY rowid"));
    types.Open();
    for (; !types.Eof(); types.Next()) {
        const QString table = FolderDatabase::TableName(types.Fields(0).AsString()).toUpper();
        FieldDef f;
        f.name = types.Fields(1).AsString().trimmed();
        if (!IsValidIdentifier(table) || !IsValidIdentifier(f.name) ||
            !FieldTypeFromConversionName(types.Fields(3).AsString(), f.type))
            throw StoreError(QStringLiteral("Type rule %1.%2 is not usable").arg(table, f.name));
        f.size = FieldTypeHasSize(f.type) ? int(types.Fields(2).AsInteger()) : 0;
        if (!typeRules_.contains(table)) typeRuleTables_ << table;
        typeRules_[table] << f;
    }
}

bool TdtmDBUpdate::ReceivedField(const QString& node, const QString& table, const QString& field) const {
    for (const auto& added : added_.value(node.toUpper()))
        if (added.first.compare(table, Qt::CaseInsensitive) == 0 &&
            added.second.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TdtmDBUpdate::NoteAddedField(const QString& node, const QString& table, const QString& field) {
    added_[node.toUpper()] << qMakePair(table, field);
}

void TdtmDBUpdate::LogAddedFields(const QString& node) {
    FolderDatabase metadata = Metadata();
    Transaction tx(metadata);
    for (const auto& added : added_.value(node.toUpper()))
        metadata.Exec(QStringLiteral("INSERT INTO UpdateFields (Node, Tbl, Field) VALUES (?, ?, ?)"),
                      {node.toUpper(), added.first, added.second});
    tx.Commit();
}

// --- Steps ---

void ConvertTable(TdtmDBUpdate& dtm, FolderDatabase& db, const QString& node, const ConversionTable& table,
                  const TableDef* templateDef) {
    const TableDef old = db.ReadTableDef(table.name);
    TableDef target = old;
    QStringList exprs;
    QVariantList params;
    for (const FieldDef& f : old.fields)
        exprs << QuoteIdentifier(f.name);
    QList<ConversionField> added;
    // Added fields go to the end of the table, as a rebuild would put them; only a required field that has
    // a default needs the rebuild (the store keeps no default in the table's definition).
    bool rebuild = false;
    const FieldLookup oldFields(old.fields);
    for (const ConversionField& f : table.fields) {
        if (oldFields.IndexOf(f.def.name) >= 0) continue;
        ConversionField field = f;
        // A required field without a default cannot be added to rows that exist.
        if (field.def.required && f.defaultText.isEmpty()) field.def.required = false;
        rebuild = rebuild || field.def.required;
        target.fields << field.def;
        if (f.defaultText.isEmpty()) {
            exprs << QStringLiteral("NULL");
        } else {
            exprs << QStringLiteral("?");
            params << f.defaultText;
        }
        added << field;
    }
    QList<IndexDef> newIndexes;
    if (templateDef) {
        const QString want = templateDef->primaryKey.join(QLatin1Char(';'));
        if (want.compare(old.primaryKey.join(QLatin1Char(';')), Qt::CaseInsensitive) != 0) {
            target.primaryKey = templateDef->primaryKey;
            rebuild = true;
        }
        for (const IndexDef& index : templateDef->indexes) {
            bool have = false;
            for (const IndexDef& own : old.indexes)
                have = have || own.name.compare(index.name, Qt::CaseInsensitive) == 0;
            if (!have) {
                target.indexes << index;
                newIndexes << index;
            }
        }
    }
    if (added.isEmpty() && newIndexes.isEmpty()) return;
    if (rebuild) {
        RebuildTable(db, old.name, target, exprs, params);
    } else {
        // Rows stay where they are: the new fields are added in place, written only where they have a
        // default.
        Transaction tx(db);
        for (const ConversionField& f : added) {
            db.AddField(old.name, f.def);
            if (!f.defaultText.isEmpty())
                db.Exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                            .arg(QuoteIdentifier(old.name), QuoteIdentifier(f.def.name)),
                        {f.defaultText});
        }
        for (const IndexDef& index : newIndexes)
            db.AddIndex(old.name, index);
        tx.Commit();
    }
    for (const ConversionField& f : added)
        dtm.NoteAddedField(node, table.name, f.def.name);
}

// --- Entry points ---

namespace {

DbUpdateResult updateNodeDatabase(const BuildProfile& build, const QString& nodeFolder, int number,
                                  const QString& name, RunWatch& watch) {
    watch.BeginProgress(Translate("Aktualisiere User Knoten -") + QLatin1Char(' ') + name,
                        Translate("Bereite den User Knoten vor"), 3);
    DbUpdateResult result;
    try {
        TdtmDBUpdate dtm(build);
        result = convertNodeInPlace(dtm, nodeFolder, number, name, watch);
    } catch (const std::exception& e) {
        result = failed(
            nodeLabel(number), name,
            {QString::fromUtf8(kStagePhase), Translate("Vorbereitung"), QString::fromLocal8Bit(e.what())});
    }
    watch.EndProgress();
    if (result) vlvHint(nodeFolder, watch);
    return result;
}

DbUpdateResult loadNetNodes(const BuildProfile& build, const QString& netFolder, int number,
                            const QString& netName, const RunWatch& watch) {
    watch.BeginProgress(Translate("Aktualisiere Netz Knoten -") + QLatin1Char(' ') + netName,
                        Translate("Bereite den User Knoten vor"), 3);
    QStringList failures;
    DbUpdateResult first;
    auto note = [&](const DbUpdateResult& r) {
        if (r) return;
        if (first.ok) first = r;
        failures << r.message;
    };
    try {
        TdtmDBUpdate dtm(build);
        struct Member {
            QString name;
            int number;
        };
        QList<Member> members;
        {
            FolderDatabase net(netFolder, FolderDatabase::Mode::ReadOnly);
            Query rows(net, QStringLiteral("SELECT NodeName, NodeCount FROM NETNODE ORDER BY NodeName"));
            rows.Open();
            for (; !rows.Eof(); rows.Next())
                members.append({rows.Fields(0).AsString(), int(rows.Fields(1).AsInteger())});
        }
        for (const Member& m : members) {
            const QString folder = NodeFolderPath(m.number);
            if (!StoreFolderExists(folder)) continue;
            try {
                if (StructureVersionOf(folder) >= dtm.DbStructureVersion) continue;
            } catch (const StoreError& e) {
                note(failed(nodeLabel(m.number), m.name,
                            {QString::fromUtf8(kStagePhase), Translate("Öffnen"), e.Message()}));
                continue;
            }
            note(convertNodeInPlace(dtm, folder, m.number, m.name, watch));
        }
        const QString node = netLabel(number);
        const QString staged = stagedNetFolder(dtm, number);
        try {
            runStep(QString::fromUtf8(kStagePhase), Translate("Kopie"),
                    [&] { stageNetDatabase(dtm, netFolder, number, netName); });
            convertStagedFolder(dtm, staged, node, true);
            runStep(QString::fromUtf8(kSwapPhase), Translate("Austausch"),
                    [&] { swapIn(node, netFolder, staged); });
            dtm.LogAddedFields(node);
        } catch (const StepError& e) {
            QDir(staged).removeRecursively();
            note(failed(node, netName, e));
        }
    } catch (const std::exception& e) {
        note(failed(
            netLabel(number), netName,
            {QString::fromUtf8(kStagePhase), Translate("Vorbereitung"), QString::fromLocal8Bit(e.what())}));
    }
    watch.EndProgress();
    if (failures.isEmpty()) return {};
    first.message = failures.join(QStringLiteral("\n\n"));
    return first;
}

} // namespace

DbUpdateResult UpdateNodeDatabase(const BuildProfile& build, const QString& nodeFolder, int number,
                                  const QString& name, RunWatch& watch) {
    DbUpdateResult result;
    RunBesideWindows([&] { result = updateNodeDatabase(build, nodeFolder, number, name, watch); });
    return result;
}

DbUpdateResult LoadNetNodes(const BuildProfile& build, const QString& netFolder, int number,
                            const QString& netName, RunWatch& watch) {
    DbUpdateResult result;
    RunBesideWindows([&] { result = loadNetNodes(build, netFolder, number, netName, watch); });
    return result;
}

DbUpdateResult ConvertStagedDatabase(TdtmDBUpdate& dtm, const QString& label, const QString& name,
                                     bool network) {
    const int number = DigitsOf(label).toInt();
    const QString staged = network ? stagedNetFolder(dtm, number) : stagedNodeFolder(dtm, number);
    try {
        int version = 0;
        runStep(QString::fromUtf8(kStagePhase), Translate("Öffnen"), [&] {
            version =
                StructureVersionOf(staged, network ? QStringLiteral("NETGLOB") : QStringLiteral("GLOBAL"));
        });
        // Only registered: a database of this program's structure or a newer one keeps what it holds.
        if (version >= dtm.DbStructureVersion) return {};
        convertStagedFolder(dtm, staged, label, network);
        dtm.LogAddedFields(label);
    } catch (const StepError& e) {
        return failed(label, name, e);
    }
    return {};
}

int StructureVersionOf(const QString& folder, const QString& globalTable) {
    FolderDatabase db(folder, FolderDatabase::Mode::ReadOnly);
    return int(firstRowVersion(db, globalTable));
}

void RecoverInterruptedSwaps(const QString& dataFolder) {
    const QDir data(ResolvePath(WithoutTrailingSlash(dataFolder)));
    QStringList backups = data.entryList({QStringLiteral("*") + kBackupMark + QStringLiteral("*")},
                                         QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : backups) {
        const QString backup = data.filePath(name);
        const QString folder = data.filePath(name.left(name.indexOf(kBackupMark)));
        // The folder missing: the kill came between the two renames and the backup is the original. Both
        // there: the converted folder is whole and the backup a leftover.
        if (!QFileInfo::exists(folder))
            RenameOnto(backup, folder);
        else
            QDir(backup).removeRecursively();
    }
}

void SetConversionStepHook(ConversionStepHook hook) {
    stepHook() = std::move(hook);
}

void RunConversionStepHook(const QString& node, const QString& step) {
    if (stepHook()) stepHook()(node, step);
}

} // namespace cordavo
