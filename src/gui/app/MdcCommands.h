#pragma once

namespace cordavo {

class TFormMain;

// Connects "&MDC einschalten" of the PBX menu: switches data subscribers on for the open node, once.
void WireMdcCommands(TFormMain* main);

} // namespace cordavo
