#pragma once
#include "core/base/ProgramContext.h"
#include "core/db/GlobalLock.h"

#include <QString>
#include <memory>

namespace cordavo {

class Feedback;
class ProgramContext;
class TGenerationDriver;

// Everything of one open node database: its folder and catalogue entry, this copy's current-database lock,
// the version limits read from its GLOBAL, and the generation driver with its generator and tables. Made when
// a node is opened, destroyed when it is closed (the driver's tables close first, then the lock goes).
// Several sessions may live side by side (two nodes generated in one process); the program has one current.
// A session keeps the program context it was made in: what runs on the node reads switches, folders and
// settings from there.
class NodeSession {
public:
    NodeSession(ProgramContext& program, int number, const QString& name, const QString& folder);
    ~NodeSession();
    NodeSession(const NodeSession&) = delete;
    NodeSession& operator=(const NodeSession&) = delete;

    int Number() const { return number_; } // n of Data/User<n>.DB (0 when not from the catalogue)
    QString Name() const { return name_; } // the catalogue name
    void SetName(const QString& name) { name_ = name; }
    QString Path() const { return folder_; } // the node folder
    ProgramContext& Context() const { return program_; }

    // --- The current-database lock ---
    // Opens GLOBAL of the folder with the write lock: true when this copy now holds it (or runs with switch
    // bit 20, which skips the lock); false when it is open read-only because another copy holds it, or could
    // not be opened at all (then fb is told the folder and LockTable() is not active).
    bool OpenLock(Feedback& fb);
    // The same where nobody needs to hear why (a probe, a test): the caller looks at LockTable().
    bool OpenLock();
    // Gives up the lock; true when the table was closed or there was none.
    bool ReleaseLock();
    // The last OpenLock could not take the lock: nothing may be written.
    bool ReadOnly() const { return readOnly_; }
    // Marks the node read-only without asking the lock (a node only looked at, a test).
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The lock object; nullptr when none was opened.
    TGlobalLockTable* LockTable() const { return lock_.get(); }

    // --- Version limits of GLOBAL ---
    int QmxVersion = 0; // QMX_VERS
    int PexonVersion = 0;
    int MinBoardNumber = 1;
    int MaxBoardNumber = 511;
    bool QmxV23OrHigher = false;
    bool JT6100Enabled = false;
    // Applies the limits of a GLOBAL record (configFlags: CONFIG_FLAGS).
    void ApplyVersionLimits(int qmxVers, int configFlags);
    // Reads QMX_VERS, PEXON_VERS and CONFIG_FLAGS of the node's GLOBAL. Raises StoreError.
    void LoadVersionLimits();

    // GLOBAL.NUNP_ACTIVE is 1: the node uses the overlapping (virtual) numbering plan.
    bool VirtualNumbering = false;

    // The last call number of the last bulk creation run that created all its subscribers; the next run's
    // start number is searched from it.
    QString LastCreatedNumber;

    // True when a board row of the node has Status 1.
    bool NodeGenerated = false;
    // Sets NodeGenerated from the boards; a node that cannot be read counts as never generated.
    void UpdateNodeGenerated();

    // --- Generation ---
    // The node's generation driver, made on first use by the generation layer (NodeGenerationDriver).
    TGenerationDriver* Driver() const { return driver_.get(); }
    using DriverPtr = std::unique_ptr<TGenerationDriver, void (*)(TGenerationDriver*)>;
    void SetDriver(DriverPtr driver) { driver_ = std::move(driver); }

private:
    ProgramContext& program_;
    int number_;
    QString name_;
    QString folder_;
    bool readOnly_ = false;
    std::unique_ptr<TGlobalLockTable> lock_;
    // Last member: destroyed first, so its tables close while the lock is still held.
    DriverPtr driver_{nullptr, nullptr};
};

// Makes session the open node; the previous one is closed first (its driver, then its lock). nullptr: none.
void SetCurrentNode(std::unique_ptr<NodeSession> session);
// A session of this program holds nodeFolder read-only (another copy has its lock): nothing may be written
// there.
bool NodeHeldReadOnly(const QString& nodeFolder);

} // namespace cordavo
