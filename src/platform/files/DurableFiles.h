#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// Files that must survive a crash: on the disk before they count, put in place in one step.

// Flushes the file's data and metadata to the disk; false when it cannot be opened or flushed.
bool SyncFile(const QString& path);
// Flushes the folder's entries (a file created, renamed or removed in it) to the disk.
bool SyncFolder(const QString& folder);
// Every file of the folder and then the folder itself, as far as they can be flushed.
void SyncFolderFiles(const QString& folder);
// Moves from onto to in one step, replacing a file already there: a crash leaves the one or the other under
// the name, never neither.
bool RenameOnto(const QString& from, const QString& to);

// Files written beside their names (name + ".part") and put in place together once all are written: each is
// synced, renamed onto its name and its folder synced. A part not put in place goes when the object does.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    // The name to write target's content to (a stale part of an earlier run is removed).
    QString Add(const QString& target);
    // Puts every part in place; false with failed naming the file when one could not be synced or renamed.
    // Then nothing staged here is left under its name (a file it replaced is gone already).
    bool Finish(QString& failed);
    // After a later step failed: the files put in place go too.
    void Undo();

private:
    QStringList targets_;
    QStringList placed_;
};

} // namespace cordavo
