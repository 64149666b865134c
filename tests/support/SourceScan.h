#pragma once
#include <QList>
#include <QString>

namespace cordavo::test {

// One mutable variable with static storage: at namespace scope, a static data member or a function-local
// static (kind "namespace", "member", "function"), with its line (1-based).
struct MutableState {
    QString name;
    QString kind;
    int line = 0;
};

// The mutable variables with static storage a C++ source declares or defines, found by its statements: a
// light reading that knows comments, strings, scopes and initialisers, not a compiler. Constants (const,
// constexpr, a pointer that is itself const), functions, types and aliases are left out.
QList<MutableState> FindMutableState(const QString& source);

} // namespace cordavo::test
