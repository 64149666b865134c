#pragma once

namespace cordavo {

class TFormMain;
struct MainSettings;
class TLinkora;

// Opens the user's PBX session (the main window's log-on command): the log-on dialog, then the link takes
// over the server's connection or logs on and holds the session. True when the session is open.
bool OpenPbxSession(TFormMain* main, TLinkora* link = nullptr);

// Shows the terminal (not modally) unless the batch runner is on the screen.
void ShowTerminal(TFormMain* main);
// Shows the batch editor (not modally).
void ShowBatchEditor(TFormMain* main);
// A fresh batch runner becomes the one every run uses and is shown modally.
void ShowBatchRunner(TFormMain* main);

// The settings the batch runner and the terminal own (sizes, splitter, polling) as those windows last stored
// them, for the main window's settings save.
void KeepLinkWindowSettings(MainSettings& settings);

// Creates the start-up batch runner and connects the main window's link commands.
void WireLinkCommands(TFormMain* main);

} // namespace cordavo
