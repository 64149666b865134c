#pragma once
#include "core/base/CommandResult.h"

#include <QString>
#include <functional>

namespace cordavo {

class FolderDatabase;
class NodeSession;
class ProgramContext;

// The program's choices that subscriber commands follow. The edge that starts a command (a window, a
// launch-file run) reads them from the program context and hands them in; the defaults are those of a
// program started without parameters.
struct SubscriberRules {
    bool portsAbove151 = true;      // boards may use ports above 151: a deregistration subscriber sits on 152
    bool fixedDefaultPins = false;  // "/QMXPINDEF": PINs derived from the number unless chosen otherwise
    bool randomCordlessPins = true; // new cordless PINs are drawn at random, not derived from the number
    bool randomPbxPins = true;
    int language = 0; // UI language of the texts composed here (0 German, 1 English)
};
SubscriberRules SubscriberRulesOf(ProgramContext& program);

// The node a subscriber command works on.
struct SubscriberAcceptContext {
    QString folder;
    bool readOnly = false;
    bool virtualNumbering = false;
    SubscriberRules rules;
};
// The node of an open session, with the program's rules.
SubscriberAcceptContext SubscriberContextOf(const NodeSession& session, ProgramContext& program);
// A node a window was opened on by its folder alone.
SubscriberAcceptContext SubscriberContextOf(const QString& folder, bool readOnly, ProgramContext& program);

// Runs work on a writable connection of the node's tables: refused on a read-only node; what it raises
// (StoreError, CommandError) is the failure.
CommandResult WriteNodeTables(const SubscriberAcceptContext& node,
                              const std::function<void(FolderDatabase&)>& work);

} // namespace cordavo
