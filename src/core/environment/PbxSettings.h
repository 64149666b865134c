#pragma once
#include "core/base/CommandResult.h"

#include <QString>
#include <QStringList>

namespace cordavo {

// The PBX settings of a node (PBX version, command language, cordless version and PIN type in GLOBAL), as
// the dialog "Pexon Einstellungen" shows and stores them.

struct PbxSettingsValues {
    int pexonCode = 0;  // PEXON_VERS (empty: 0)
    int language = 0;   // AMO_LANG
    int qmxCode = 0;    // QMX_VERS (empty: 0)
    qint64 pinType = 0; // PIN_ART as stored
};
// Raises StoreError.
PbxSettingsValues LoadPbxSettings(const QString& nodeDir);

// The entry of offered (the names of consecutive PBX codes) that shows the clamped stored code; -1 when the
// code is not offered (the dialog then shows no PBX version). clampedCode: TVer::ClampPbxIndex of the stored
// code; firstOfferedCode: the code of offered's first entry.
int PbxSettingsEntry(const QStringList& offered, int firstOfferedCode, int clampedCode);

// The item of the PIN type box that shows a stored PIN_ART; -1 when the box does not offer it.
int PbxSettingsPinEntry(const QStringList& pinItems, qint64 stored);

struct PbxSettingsChoice {
    int pexonCode = -1; // -1: no PBX version chosen, the stored one stays
    int language = 0;
    int qmxCode = -1;    // -1: the stored one stays
    qint64 pinType = -1; // -1: the stored one stays
};
// Stores the choice as one unit. Refused on a read-only node.
CommandResult StorePbxSettings(const QString& nodeDir, bool readOnly, const PbxSettingsChoice& choice);

} // namespace cordavo
