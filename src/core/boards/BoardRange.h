#pragma once
#include "core/boards/BoardTable.h"

namespace cordavo {

// What the board editor shows for a range of boards: a value the selected boards share, or nothing where
// they differ (empty text, -1, a grey check box).
struct BoardRangeView {
    QString nodeId;     // empty when the boards sit on different nodes
    QString nodeName;   // of the first node met
    int typeIndex = -1; // -1 when the types differ (or the list does not hold it)
    QString ports;      // empty when the port counts differ
    bool diagPortTicked = false;
    bool diagPortEnabled = false;
    bool diagPortMixed = false; // the check box is grey
    QString baseStationPorts;   // occupied base-station ports, empty when they differ
    QString dataLinks;          // configured data links, empty when they differ
    QString vvAnz;              // VV_Anz of the last board, "64" when blank
    int firstBoard = 0, lastBoard = 0;
};

// GridBRQMouseUp's view of the boards krmbs (in grid order) of a snapshot on which ApplyShowDefaults ran.
BoardRangeView ViewOfRange(const BoardSnapshot& snapshot, const QList<int>& krmbs, bool olderBuild = false);

} // namespace cordavo
