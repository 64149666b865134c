#pragma once
#include "core/base/BuildProfile.h"

#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;
struct ReadBackRun;

// The command language in the function answer: a line naming "(LANG" or "(SLANG" decides by "GERMAN" (0)
// or else "ENGL" (1); the text is the eight characters from that word on, trimmed. A "(SLANG" line that
// decided ends the search; a "(LANG" line may be overridden by a later one.
struct LanguageAnswer {
    bool found = false;
    int language = 0;
    QString text;
};
LanguageAnswer ParseLanguageAnswer(const QStringList& lines);

// The PBX version in the system answer: the first line naming the key ("SACHNUMMER" German, "PART NUMBER"
// English) and a digit group of a release the program knows (its release codes, tried in their order).
// Without one, newer names the first release newer than the program knows that such a line holds.
struct VersionAnswer {
    bool found = false;
    int code = 0;
    QString name;
    QString newer; // "5000"
};
VersionAnswer ParseVersionAnswer(const QStringList& lines, const QString& key,
                                 const BuildProfile& build = BuildProfile::NewerBuild());

// Asks the PBX which command language it speaks ("disp-funct;", the same in both) and stores it as AMO_LANG
// when it differs. Online only (offline: nothing, true). True when the PBX answered (class 0, or 3: not
// possible, BS_PORTS then 3600); a refused query or a restart is told and gives false.
bool DetectAmoLanguage(ReadBackRun& run, Feedback& fb);

// Asks the PBX for its system part number ("abfragen-aps;" / "disp-aps;" by AMO_LANG) and stores the PBX
// version found as PEXON_VERS. A query refused in the stored language is asked once more in the other one
// (AMO_LANG switched and stored); refused in both, the stored language is put back and the failure told.
// A PBX newer than the program knows keeps PEXON_VERS only when the user says to go on (nobody there: it
// stops, run.StopReason says why). Online only (offline: nothing, true). True when the PBX answered (class 0
// or 3) and the run goes on.
bool DetectSystemVersion(ReadBackRun& run, Feedback& fb);

// Offline: language and version from the answers the last online queries kept. Both found: stored, true;
// else nothing is stored and the status lines say what is missing. A kept answer of a PBX newer than the
// program knows asks as online does; not to go on sets run.StopReason.
bool DetectLanguageAndVersionOffline(ReadBackRun& run, Feedback& fb);

// Asks the PBX for the loadware and the board table (offline: reads the answer the last query kept; a node
// without PBX version asks nothing and reads nothing): fills the run's board locations and MAC addresses,
// stores each known board's state (ZUSTAND), the loadware (ZAND_LW) and, after an answer in the other
// language, AMO_LANG. Class 3 keeps everything and sets BS_PORTS 3600; a refused query or a restart is told
// and gives false; a lost connection stops the run (Stopped) and gives false.
bool ReadBoardStates(ReadBackRun& run, Feedback& fb);

// BS_PORTS := 3600 in the node's GLOBAL.
bool SetDefaultBsPorts(const ReadBackRun& run, Feedback& fb);

} // namespace cordavo
