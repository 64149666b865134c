#pragma once
#include "platform/ui/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace cordavo {

class Feedback;
class ProgramContext;
class ProgramSettings;

// Spreading a node or network database that does not fit on one small removable medium over several, and
// putting it together again. A medium is a folder the user chose (where the medium is mounted); the user is
// asked to change media between them. Every file lies whole on one medium; medium 1 also holds the plan
// (table DISK_LOG of its folder database) and each medium its identifier file diskid.nr.

// What the status window of a backup or reassembly shows: the database or network, the medium, the step and
// a bar; with several databases the lists still to copy and copied. It also asks the user to change the
// medium. The GUI installs its window; without one the work shows nothing, is stopped only as a worker run
// is, and a medium it asks for is not changed (the work ends as cancelled).
class SaveStateDisplay {
public:
    virtual ~SaveStateDisplay() = default;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetNetLabel(const QString& label) = 0; // "Netz :", or "Datenbank:" for node backups
    virtual void SetNet(const QString& name) = 0;
    virtual void SetDiskLabel(const QString& label) = 0; // "Diskette :", or "Dateien kopiert:"
    virtual void SetDisk(const QString& text) = 0;
    virtual void SetState(const QString& text) = 0;
    // maximum < 0 keeps the range.
    virtual void SetBar(int position, int maximum = -1) = 0;
    virtual void SetLists(const QStringList& toCopy, const QStringList& copied) = 0;
    // Takes the user's input; true once the user asked to stop.
    virtual bool CancelRequested() = 0;
    // Asks the user to put in a medium (a box with caption, text, OK and Cancel); false when cancelled.
    virtual bool AskForMedium(const QString& caption, const QString& text) = 0;
    // The work is over: the display closes, or stays for reading.
    virtual void Finish(bool keepOpen) = 0;
};
// The box a display shows for AskForMedium: caption and text, OK and Cancel; OK is the answer that goes on.
MessageRequest MediumPrompt(const QString& caption, const QString& text);
// withLists: the lists of databases are shown (a backup of several).
using SaveStateDisplayFactory = std::function<std::unique_ptr<SaveStateDisplay>(bool withLists)>;
void SetSaveStateDisplayFactory(SaveStateDisplayFactory factory);
std::unique_ptr<SaveStateDisplay> NewSaveStateDisplay(bool withLists = false);

// The capacity the packing plans with when no setting names another (SavePath/MediumCapacity of ZDV.INI):
// what a 3.5-inch floppy disk takes.
inline constexpr qint64 kDefaultMediumCapacity = 1400000;
qint64 MediumCapacity(const ProgramSettings& settings);

// The folder where removable media are mounted, treated as the small medium of the spreading: the folder
// named by SavePath/MediumFolder of ZDV.INI, or the root of a volume mounted under /media, /run/media or
// /mnt.
bool IsMediumFolder(const QString& folder, const ProgramSettings& settings);
// Free bytes for a backup into folder: on a medium at most the capacity less what it holds already; -1 when
// unknown.
qint64 FreeBytesFor(const QString& folder, const ProgramSettings& settings);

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
// mounted at medium, asking fb whether to go on with that many media and the display for each medium.
// Number of media, or -1 when the user declined or cancelled, a file can never fit (fb is told), or a copy
// failed (the failed targets are listed in DiskSave.Log).
int SaveNetDbToFloppies(const QString& folder, const QString& name, bool network, qint64 capacity,
                        const QString& medium, Feedback& fb, SaveStateDisplay* display = nullptr);
// Stages network n (folder and member nodes beside it) as TempDir()/net1.DB and spreads it; a network that
// cannot be staged is told to fb. The tests spread a network outside the store with it.
int SaveNetworkToFloppies(const QString& netFolder, int number, const QString& name, qint64 capacity,
                          const QString& medium, Feedback& fb);
// Reassembles a spread database from the media mounted at medium (medium 1 in it) into target, asking for
// each medium until the one of the plan is there; the files lie in the folder sub of each medium (USER1.DB/
// for a node). 1, or -1 when cancelled or a copy failed.
int RestoreNetDbFromFloppies(const QString& medium, const QString& target, const QString& sub = QString());
// Medium 1 of a spread: its identifier names disk 1 and it holds the plan.
bool IsFirstSpreadMedium(const QString& medium);
// The files of a spread as its plan on medium 1 lists them: relative folder + name. Raises StoreError.
QStringList SpreadFiles(const QString& medium);

// The network window's backup of network name into target: staged with its members, then copied to
// target/net<i>.DB (the smallest free i), or spread over media when target is an empty medium too small for
// it (program's settings name the media). Every outcome is told to fb; true when the backup is whole.
bool SaveNetDatabase(ProgramContext& program, const QString& name, const QString& target, Feedback& fb);

} // namespace cordavo
