#pragma once

namespace cordavo {

class TFormMain;
class TFormNet;
struct NetWindowActions;

// The network window's generation buttons: each asks what the run needs (dial-plan question, admin ports),
// runs the network generation beside the windows and shows its result list.
void BtnGenerateClick(TFormMain* main, TFormNet& window, bool nodeTableOnly);
void BtnGenerateDeltaClick(TFormMain* main, TFormNet& window, bool subscribersOnly);
void GenSingleNodeClick(TFormMain* main, TFormNet& window, bool nodeTableOnly);
void BtnMarkedDeltaClick(TFormMain* main, TFormNet& window);
// Stops the run before its next member (a member being written stops at its next command).
void BtnCancelClick(TFormMain* main);

// Fills the generation actions of the network window the main window shows.
void AddNetGenerationActions(NetWindowActions& actions, TFormMain* main);

} // namespace cordavo
