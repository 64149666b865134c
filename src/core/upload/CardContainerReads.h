#pragma once
#include "core/base/CommandResult.h"

#include <QString>

namespace cordavo {

class Feedback;
struct ReadBackRun;

// The location part of a one-board container display (",TYPE=DATA,LTU=3,SLOT=7" English,
// ",TYP=DATEN,LTU=3,EBT=7" German); empty without a location.
QString ContainerFilter(int amoLang, const QString& ltu, const QString& slot);
// The display command of one container type ("AB-BRQB:CTYP=BSSC" + filter + ";").
QString ContainerDisplayCommand(int amoLang, const QString& type, const QString& filter);

// Reads the data containers of the node's boards into the run's staged copy (run.StagedFolder), in the fixed
// order: base-station status (statistics or configuration), base-station dynamic and common dynamic data
// (statistics), then with the configuration the base-station admin data, the system type, the global, common
// admin and status containers and the handset containers, the maintenance names and the default classes of
// service. A one-board run (kUploadOneBoard) names the board's location in every display but the global
// one. Each container's protocol file is removed before its display and parsed only after the display
// completed; a display that did not complete (refused, restart, dropped connection) fails the run with the
// staged copy left for the caller to drop. Offline nothing is sent and the files of an earlier run are read.
// What the parsers skipped or advise goes through fb.
CommandResult ReadCardContainers(ReadBackRun& run, bool statistics, bool configuration, Feedback& fb);

} // namespace cordavo
