#pragma once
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

} // namespace cordavo::test
