#pragma once
#include "core/db/NodeSession.h"

#include <memory>

namespace cordavo {

// Makes a session current for a scope and closes it again at the end.
class CurrentNodeScope {
public:
    explicit CurrentNodeScope(std::unique_ptr<NodeSession> session) : session_(session.get()) {
        SetCurrentNode(std::move(session));
    }
    CurrentNodeScope(ProgramContext& program, int number, const QString& name, const QString& folder)
        : CurrentNodeScope(std::make_unique<NodeSession>(program, number, name, folder)) {}
    ~CurrentNodeScope() {
        if (CurrentNode() == session_) SetCurrentNode(nullptr);
    }
    CurrentNodeScope(const CurrentNodeScope&) = delete;
    CurrentNodeScope& operator=(const CurrentNodeScope&) = delete;
    NodeSession& Session() const { return *session_; }

private:
    NodeSession* session_;
};

} // namespace cordavo
