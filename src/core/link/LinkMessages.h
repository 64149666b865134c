#pragma once
#include <QString>

namespace cordavo {

class TLinkora;

// The user's words, in the UI language, for the last failure the link recorded: a refused log-on, a
// connection that could not be made (with its address and port). Empty when the link records none.
QString LinkFailureText(const TLinkora& link);

// Which connection the link has and how far it is open, in the UI language ("not connected" when none).
QString LinkStateText(const TLinkora& link);

// A line the link server or the terminal wrote itself ("NOT CONNECTED", "LOGON REFUSED", "TIME OUT: ...",
// "MACRO STARTED", ...) in the user's words in the UI language; any other line (the PBX's) as it is. The
// technical detail of such a line belongs in the log, which keeps the line unchanged.
QString LinkTextForUser(const QString& line);

// The terminal's line for a command that was not sent.
inline constexpr const char* kNoConnectionText = "keine Verbindung";

} // namespace cordavo
