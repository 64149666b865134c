#pragma once
#include <QString>

namespace cordavo {

// The command that opens the handset registration window of the PBX for the node in dbPath: a card-data
// write to the board of the live subscriber on port 88 with the smallest call number, in the node's command
// language. Empty when there is no such subscriber (noSubscriber) or its board is missing (errorText). Raises
// StoreError; CommandValueError naming the board when its LTU or SLOT is not a number.
QString RegistrationCommand(const QString& dbPath, bool& noSubscriber, QString& errorText);

// The PBX command "Anmeldefenster öffnen": asks for a batch file and writes the command of the node in
// nodeFolder as its only line. The file is written whole or not at all and is left alone when there is
// nothing to write. False when nothing was written.
bool WriteRegistrationBatch(const QString& nodeFolder);

} // namespace cordavo
