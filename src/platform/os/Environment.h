#pragma once
#include <QString>

namespace cordavo {

// Expands %NAME% references from the environment. %USERPROFILE% means the home folder when the environment
// has no such variable. Unknown references stay as written. Blanks at both ends are trimmed; when the result
// would need more than 1023 characters, result is text unchanged.
void ExpandEnvVars(const QString& text, QString& result);
QString ExpandEnvVars(const QString& text);

} // namespace cordavo
