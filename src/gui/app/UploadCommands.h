#pragma once

namespace cordavo {

class TFormMain;

// "Upload ( NRVX --> ZDV ) ..." and its speed button: the upload dialog on the current node.
void WireUploadCommands(TFormMain* main);

} // namespace cordavo
