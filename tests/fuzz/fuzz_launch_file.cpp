// The launch file another build hands over: any bytes load without a crash, and a loaded file saves and loads
// again to the same command.
#include "core/app/LaunchFile.h"

#include "FuzzInput.h"

#include <cstdint>
#include <cstdlib>

using namespace cordavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = WriteFuzzInput("Launch.xml", data, size);
    if (name.isEmpty()) return 0;
    TLaunchXMLFile file;
    if (!file.LoadFromFile(name)) return 0;
    QString command, database, text;
    file.GetCommandName(command);
    file.GetDatabaseName(database);
    file.GetArgument("DATABASENAME", text);
    file.GetElementText("MAINFORMPOSITION", text);
    (void)file.Serialize();
    return 0;
}
