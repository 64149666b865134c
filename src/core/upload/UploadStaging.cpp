/*
 * Gives an upload a private copy of a node's database to work on and later moves the result into
 * the node. The constructor makes the copy, EmptyForUpload clears the rows about to be read again
 * and puts the folder's path into the run, and Install writes the tables back. The copy lives as
 * long as the object, so the path held by the run is valid no longer than that.
 */
#include "core/upload/UploadStaging.h"

#include "core/base/WorkingDir.h"
#include "core/db/NetMembership.h"
#include "core/upload/ReadBackRun.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cordavo {

UploadStaging::UploadStaging(const QString& nodeFolder) : node_(nodeFolder) {
    // One per node and process, so two programs uploading different nodes never share one.
    folder_ = GetWorkDir() + QStringLiteral("UplStage/%1-%2")
                                 .arg(QFileInfo(nodeFolder).fileName())
                                 .arg(QCoreApplication::applicationPid());
    QDir(folder_).removeRecursively();
    CopyFolderDatabase(nodeFolder, folder_, FolderCopy::WorkCopy);
}

UploadStaging::~UploadStaging() {
    QDir(folder_).removeRecursively();
}

void UploadStaging::EmptyForUpload(ReadBackRun& run) {
    run.StagedFolder = folder_;
    FolderDatabase db(folder_);
    Transaction tx(db);
    if (!run.OneBoardUpload()) {
        for (const char* table : {"BS", "STAT", "USER", "KRMB", "BRQNode"})
            if (db.TableExists(table)) db.Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    } else {
        // The number has to be found before the KRMB row goes. It stays in the run for later
        // steps; 0, also the result when no row matches, deletes nothing.
        if (run.BoardNumber == 0)
            run.BoardNumber = db.QueryValue("SELECT KRMB FROM KRMB WHERE LTG = ? AND LTU = ? AND SLOT = ?",
                                            {run.Ltg, run.Ltu, run.Slot})
                                  .toInt();
        if (run.BoardNumber != 0) {
            const int board = run.BoardNumber;
            db.Exec("DELETE FROM BS WHERE KRMB = ?", {board});
            db.Exec("DELETE FROM USER WHERE KRMB = ?", {board});
            db.Exec("DELETE FROM KRMB WHERE KRMB = ?", {board});
            db.Exec("DELETE FROM STAT WHERE BRQ_NR = ?", {board});
        }
    }
    tx.Commit();
}

void UploadStaging::Install(const ReadBackRun& run) {
    {
        // Both databases close at the end of this block, before files in the node folder are
        // removed.
        FolderDatabase staged(folder_, FolderDatabase::Mode::ReadOnly);
        FolderDatabase node(node_);
        CopyAllTables(staged, node);
    }
    // Reached only when the copy raised nothing.
    installed_ = true;
    const QDir dir(node_);
    for (const QString& file : dir.entryList(QDir::Files))
        for (const QString& name : run.NodeFilesToRemove)
            if (file.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(file));
    UpdateNetFlagFile(node_);
}

} // namespace cordavo
