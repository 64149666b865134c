#pragma once
#include <QString>

namespace cordavo {

// The highest board number of the open network (Program().NetMaxBoardNumber) is set from
// CalculateMaxBRQNUmber whenever a network generation or a network node table starts; 0 at program start.

// The largest BRQ_MAX_CARD_NUM (blank = 0) of the GLOBAL tables of all NETNODE members of the network folder
// (removed members included); -1 when the network has no member. Members whose folder is missing or
// unreadable are left out.
int CalculateMaxBRQNUmber(const QString& netFolder);

// Data/User<n>.DB and Data/Net<n>.DB of the working directory; empty unless the text is a positive whole
// number, so that no other folder is ever addressed.
QString MemberNodeFolder(const QString& nodeCount);
QString NetworkFolder(const QString& netNumber);
// The positive whole number of the text; 0 when it is anything else.
int PositiveWholeNumber(const QString& text);

} // namespace cordavo
