#pragma once
#include "core/base/Feedback.h"

#include <QString>
#include <functional>

namespace cordavo {

// The command that opens the handset registration window of the PBX for the node in dbPath: a card-data
// write to the board of the live subscriber on port 88 with the smallest call number, in the node's command
// language. Empty when there is no such subscriber (noSubscriber) or its board is missing (errorText). Raises
// StoreError; CommandValueError naming the board when its LTU or SLOT is not a number.
QString RegistrationCommand(const QString& dbPath, bool& noSubscriber, QString& errorText);

class ProgramContext;

struct RegistrationBatchRequest {
    QString NodeFolder; // the node whose command is written
    // The batch file chosen in the file dialog the request describes; empty when none was chosen.
    std::function<QString(const FileRequest& request)> ChooseFile;
};

// The PBX command "Anmeldefenster öffnen": a batch file is chosen and the command of the node is written as
// its only line. The file is written whole or not at all and is left alone when there is nothing to write;
// what went wrong, or the file written, is told to fb. False when nothing was written.
bool WriteRegistrationBatch(ProgramContext& program, const RegistrationBatchRequest& request, Feedback& fb);

} // namespace cordavo
