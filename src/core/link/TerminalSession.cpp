/*
 * Activates the Linkora link on demand, runs terminal commands over it and hands the session back.
 * Connect must succeed before Send does anything, and Disconnect, which the destructor also calls,
 * undoes only a completed Connect. Session and command calls go through RunOnLinkThread, while the
 * activation and stop flags are set directly on the link.
 */
#include "core/link/TerminalSession.h"

#include "core/base/Translation.h"
#include "core/link/LinkThread.h"
#include "core/link/Linkora.h"
#include "core/link/ProgramLink.h"
#include "platform/ui/UserInterface.h"

namespace cordavo {

TerminalSession::TerminalSession(TLinkora* link) : link_(link ? link : ProgramLink()) {}

TerminalSession::~TerminalSession() {
    Disconnect();
}

bool TerminalSession::Connect() {
    if (connected_) return true;
    // Noted before HoldSession below, because afterwards a session held here could not be told
    // from one the user held.
    userHeld_ = link_->SessionHeld;
    if (!link_->Active) {
        link_->SetStop(false);
        link_->SetActive(false);
        link_->SetActive(true);
        QString reason;
        if (!link_->Active || link_->IsNotInstalled(reason)) {
            MessageRequest request;
            request.kind = MessageKind::Warning;
            request.text = Translate("Linkora ist nicht installiert oder steht nicht zur Verfügung.") + "\n" +
                           link_->ErrorText;
            Ui().ShowMessage(request);
            link_->SetStop(true);
            return false;
        }
    }
    if (!link_->IsConnected() && !link_->IsLoggedOn()) {
        link_->SetStop(false);
        RunOnLinkThread([this] {
            link_->CloseConnection();
            link_->HoldSession();
        });
        if (link_->Stop || !link_->IsLoggedOn()) {
            // Undoes the hold and the activation here, since connected_ stays false and Disconnect
            // would return early.
            RunOnLinkThread([this] { link_->ReleaseSession(); });
            link_->SetActive(false);
            return false;
        }
    }
    connected_ = true;
    return true;
}

QStringList TerminalSession::Send(const QString& command) {
    QStringList reply;
    if (!connected_) return reply;
    RunOnLinkThread([&] { link_->ExecuteCommand(true, command, &reply, nullptr); });
    return reply;
}

void TerminalSession::Disconnect() {
    if (!connected_) return;
    // Cleared first, so that the destructor's call after an explicit Disconnect does nothing.
    connected_ = false;
    if (userHeld_) return;
    RunOnLinkThread([this] { link_->ReleaseSession(); });
    link_->SetActive(false);
    link_->SetStop(true);
}

bool IsPositiveReply(const QStringList& reply) {
    return !reply.isEmpty() && ClassifyReply(reply.join("\r\n")) == kAnswerCompleted;
}

} // namespace cordavo
