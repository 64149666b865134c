#pragma once
#include "core/base/CommandResult.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace cordavo {

class Feedback;
class FolderDatabase;
struct ReadBackRun;

// Whether the system-data answer says the PBX numbers with virtual nodes: the first line (blanks removed)
// holding "VNR=" or the language's key ("NUNP=" English, "UELRP=" German) decides, "N" after it is no;
// nothing without such a line.
std::optional<bool> VirtualNumberingFromLines(const QStringList& lines, int amoLang);

// Asks the PBX whether it numbers with virtual nodes (offline: reads the answer an earlier run kept). An
// answer that does not say is no; a display that did not complete fails.
Result<bool> QueryVirtualNumbering(ReadBackRun& run, Feedback& fb);

// The hunt-group display of one board: "abfragen-sa:,<wabe>,,<prefix>24,,;" (English "disp-sa:…").
QString HuntGroupDisplayCommand(int amoLang, const QString& wabe, const QString& prefix);

// What the hunt-group answers say of one board: the answer opens at the line holding the command and ends
// at the display's completion; of its key lines ("STNO :" English, "TLNNU:" German) those naming the
// board's own pilots (prefix + "24" / "25") are noted, the first other one gives the code (the six
// characters after its first "|", trimmed).
struct HuntGroupCode {
    QString code;           // empty: none found
    bool ownPilots = false; // the board's own pilot numbers were listed
};
HuntGroupCode HuntGroupCodeFromLines(const QStringList& lines, const QString& command, int amoLang,
                                     const QString& prefix);

// SAKENNZ of every board of the staged copy from the PBX's hunt-group displays (offline: from the answers
// an earlier run kept in dispSA.log). A board whose PREFIX or WABE_VV is not digits only is reported and
// not asked. A restart or a dropped connection fails the run; a display refused leaves that board.
CommandResult ReadHuntGroupCodes(ReadBackRun& run, Feedback& fb);

// The warning about boards whose hunting code names their virtual node's access code or is longer than six
// characters; empty when every board is consistent (or there are no virtual nodes).
QString VnrHuntGroupReport(FolderDatabase& db, int amoLang);
// Tells the warning through fb when there is one.
CommandResult CheckVnrHuntGroups(ReadBackRun& run, Feedback& fb);

} // namespace cordavo
