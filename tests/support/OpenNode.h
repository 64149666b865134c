#pragma once
#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"

#include <QString>

namespace cordavo::test {

// What the tests ask of the open node; empty, 0 or false when none is open.
inline QString OpenNodePath() {
    return CurrentNode() ? CurrentNode()->Path() : QString();
}
inline QString OpenNodeName() {
    return CurrentNode() ? CurrentNode()->Name() : QString();
}
inline int OpenNodeNumber() {
    return CurrentNode() ? CurrentNode()->Number() : 0;
}
inline bool OpenNodeReadOnly() {
    return CurrentNode() && CurrentNode()->ReadOnly();
}
inline TGlobalLockTable* OpenNodeLock() {
    return CurrentNode() ? CurrentNode()->LockTable() : nullptr;
}

// Opens a node as the selection dialog does: told and asked at once through the message box; the row of a
// node whose folder is missing is offered for removal when someone is there to answer.
inline bool OpenNodeDatabase(const QString& name) {
    Feedback fb = UserFeedback();
    return cordavo::OpenNodeDatabase(Program(), {name, Ui().IsInteractive(), CurrentNode()}, fb);
}

} // namespace cordavo::test
