#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's tracing commands whose windows exist (the base-station tracer).
void WireTraceCommands(TFormMain* main);

} // namespace cordavo
