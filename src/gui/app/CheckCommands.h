#pragma once

namespace cordavo {

class TFormMain;

// The checks against the PBX in the "Pexon" menu: "Gruppen Prüfung ..." and "Plausibilitätsprüfung der NA".
void WireCheckCommands(TFormMain* main);

} // namespace cordavo
