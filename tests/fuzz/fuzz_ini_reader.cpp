// The settings file: any bytes read without a crash, and every key a section lists can be read back.
#include "platform/files/IniFile.h"

#include "FuzzInput.h"

#include <cstdint>

using namespace cordavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = WriteFuzzInput("ZDV.INI", data, size);
    if (name.isEmpty()) return 0;
    IniFile ini(name);
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            (void)ini.ReadString(section, key);
            (void)ini.ReadInteger(section, key, 7);
            (void)ini.ReadBool(section, key, true);
        }
    }
    ini.WriteString("Fuzz", "Key", "Value");
    (void)ini.ValueExists("Fuzz", "Key");
    return 0;
}
