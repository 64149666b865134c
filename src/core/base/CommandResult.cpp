/*
 * Turns exceptions into results and failed results into messages; RunCommand chains the two.
 */
#include "core/base/CommandResult.h"

#include "core/base/MessageBox.h"
#include "platform/store/StoreError.h"

#include <exception>

namespace cordavo {

CommandResult Attempt(const std::function<void()>& work) {
    // CommandError must be caught before its base std::exception, so that its own QString is used
    // rather than what().
    try {
        work();
        return {};
    } catch (const CommandError& e) {
        return CommandResult::Failure(e.Message());
    } catch (const StoreError& e) {
        return CommandResult::Failure(e.Message());
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        return CommandResult::Failure(what.isEmpty() ? QStringLiteral("Error") : what);
    }
}

bool ReportFailure(const CommandResult& result) {
    if (result.Ok()) return true;
    ShowMsg(result.Error(), MessageKind::Error, BtnOk, false);
    return false;
}

bool RunCommand(const std::function<void()>& command) {
    // An empty function counts as a command that succeeded.
    if (!command) return true;
    return ReportFailure(Attempt(command));
}

} // namespace cordavo
