#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

namespace cordavo {

// Spreading a node or network database that does not fit on one small removable medium over several, and
// putting it together again. A medium is a folder the user chose (where the medium is mounted); the user is
// asked to change media between them. Every file lies whole on one medium; medium 1 also holds the plan
// (table DISK_LOG of its folder database) and each medium its identifier file diskid.nr.

// The capacity the packing plans with when no setting names another (SavePath/MediumCapacity of ZDV.INI):
// what a 3.5-inch floppy disk takes.
inline constexpr qint64 kDefaultMediumCapacity = 1400000;
qint64 MediumCapacity();

// Work folder of spreading and reassembly (a network is staged there as net1.DB, the plan and DiskSave.Log
// lie there): the working directory's Temp/, the user's own. With trailing '/'.
QString TempDir();

struct TFileRec {
    QString FileName;
    QString FileDir;    // the folder it lies in
    QString EffFileDir; // relative to the base of the spread, with trailing '/' (empty for the base)
    qint64 FileSize = 0;
};

// Lists every file below folder (recursively when asked); EffFileDir is its folder without base. Count.
int BuildFileList(QList<TFileRec>& list, const QString& folder, bool recursive, const QString& base);
// Total size of the files below the folder.
qint64 DirectorySize(const QString& folder);
// A medium is empty when its folder holds nothing.
bool MediumIsEmpty(const QString& medium);

// "<disk>_<name>_<date>_<version>": false when it has no "_" before its last character or its last "_" is its
// first character.
bool ParseDiskId(const QString& id, int& disk, QString& name, QString& version);
// The identifier of disk n of a spread made today.
QString MakeDiskId(int disk, const QString& name, const QString& version);
// Line 1 of diskid.nr of the medium, empty when missing.
QString ReadDiskId(const QString& medium);
// Writes diskid.nr; raises StoreError when it cannot.
void WriteDiskIdFile(const QString& medium, const QString& id);

// Spreads folder (a network staged in TempDir()/net1.DB with its nodes, or one node folder) over media
// mounted at medium, asking for each. Number of media, or -1 when the user declined or cancelled, a file can
// never fit, or a copy failed (the failed targets are listed in DiskSave.Log).
int SaveNetDbToFloppies(const QString& folder, const QString& name, bool network, qint64 capacity,
                        const QString& medium);
// Stages network n (folder and member nodes beside it) as TempDir()/net1.DB and spreads it.
int SaveNetworkToFloppies(const QString& netFolder, int number, const QString& name, qint64 capacity,
                          const QString& medium);
// Reassembles a spread database from the media mounted at medium (medium 1 in it) into target, asking for
// each medium until the one of the plan is there. 1, or -1 when cancelled or a copy failed.
int RestoreNetDbFromFloppies(const QString& medium, const QString& target);
// Medium 1 of a spread: its identifier names disk 1 and it holds the plan.
bool IsFirstSpreadMedium(const QString& medium);

} // namespace cordavo
