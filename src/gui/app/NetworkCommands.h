#pragma once

namespace cordavo {

class TFormMain;

// Connects "Netzkonfiguration ..." to the network window.
void WireNetworkCommands(TFormMain* main);

} // namespace cordavo
