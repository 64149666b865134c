#pragma once

namespace cordavo {

class TFormMain;

// Connects the main window's tracing commands: the base-station tracer and the line-card trace settings.
void WireTraceCommands(TFormMain* main);

} // namespace cordavo
