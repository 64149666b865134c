/*
 * Bundles the node folder, its read-only state and the program's rules into one value, so a
 * subscriber command needs neither the session nor the program context. WriteNodeTables takes that
 * value and turns a refusal into a failed CommandResult.
 */
#include "core/subscribers/SubscriberContext.h"

#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/db/NodeSession.h"
#include "core/subscribers/SubscriberPins.h"
#include "platform/store/FolderDatabase.h"

namespace cordavo {

SubscriberRules SubscriberRulesOf(ProgramContext& program) {
    SubscriberRules rules;
    rules.portsAbove151 = program.IsSwitchSet(Switch::PortsAbove151);
    rules.fixedDefaultPins = program.IsSwitchSet(Switch::FixedDefaultPins);
    rules.randomCordlessPins = RandomCordlessPins(program);
    rules.randomPbxPins = RandomPbxPins(program);
    rules.language = program.LanguageIndex;
    return rules;
}

SubscriberAcceptContext SubscriberContextOf(const NodeSession& session, ProgramContext& program) {
    SubscriberAcceptContext node = SubscriberContextOf(session.Path(), session.ReadOnly(), program);
    // The folder overload leaves virtual numbering false; an open session is what supplies it.
    node.virtualNumbering = session.VirtualNumbering;
    return node;
}

SubscriberAcceptContext SubscriberContextOf(const QString& folder, bool readOnly, ProgramContext& program) {
    return {folder, readOnly, false, SubscriberRulesOf(program)};
}

CommandResult WriteNodeTables(const SubscriberAcceptContext& node,
                              const std::function<void(FolderDatabase&)>& work) {
    // Tested before the connection is opened, so work is not called at all on a read-only node.
    if (node.readOnly) return CommandResult::Failure(Translate("Die Datenbank ist schreibgeschützt."));
    return Attempt([&] {
        FolderDatabase db(node.folder);
        work(db);
    });
}

} // namespace cordavo
