#pragma once
#include <QString>

namespace cordavo {

class RecordSet;
class TGenerateParam;

// The commands for a range of extension-link ports (first..last, 24..87) of one board: dial-plan entries,
// the links themselves and the hunt group without or with a hunting code. All four write onto the
// generator's open output (template set chosen) and read the board from the current row of the board table
// and the node's GLOBAL row; nodeDir is the node folder, whose station counts virtual numbering keeps. A
// board value that cannot go into a hunt group's command lines raises CommandValueError before anything of
// the group is written.

// Dial-plan entries of the links (templates VvWABE, or VvWABENUNWabe/VvWABENUN under virtual numbering).
void GenerateExtensionLinkWabe(TGenerateParam& gen, const QString& nodeDir, int first, int last);
// One link per port (the first line of template Vv1, "VVPORT" replaced); QMX_VERS 0: template Vv.
void GenerateExtensionLinks(TGenerateParam& gen, const QString& nodeDir, int first, int last);
// The hunt group reached under SPREFIX + "24". mayExtend: the range may add links to an existing group;
// only a range of all 64 links then writes the group's head and message-waiting lines.
void GenerateExtensionHuntGroup(TGenerateParam& gen, const QString& nodeDir, int first, int last,
                                bool mayExtend, RecordSet& global, RecordSet& board);
// The hunt group reached under the board's hunting code SAKENNZ.
void GenerateExtensionHuntGroupWithCode(TGenerateParam& gen, const QString& nodeDir, int first, int last,
                                        bool mayExtend, RecordSet& global, RecordSet& board);

} // namespace cordavo
