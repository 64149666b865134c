#pragma once

namespace cordavo {

class TLinkora;

// The program's one link component (of the link data module, created on first use).
TLinkora* ProgramLink();

} // namespace cordavo
