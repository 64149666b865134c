#pragma once

namespace cordavo {

class TLinkora;

// The program's one link component: the one of the link data module among the application object's children,
// made there on first use. Needs the application object.
TLinkora* ProgramLink();

} // namespace cordavo
