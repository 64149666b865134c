#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

class RecordSet;
class TGenerateParam;

// Mobile data communication: data links on ports 24 and up of a board (numbered SPREFIX + port, grouped into
// one data hunt group per board) and data subscribers (User_MDC_Config above 0). Daten_VLV_Anz of a board
// holds generated × 100 + configured.

// Splits Daten_VLV_Anz of the board table's current row. True (with increase set) when the counts differ.
bool DecodeDataLinkCount(RecordSet& boardTable, int& generated, int& configured, bool& increase,
                         int& difference);

// The data-subscriber plausibility check of one node (all three tables open). True when it passes; every
// finding appends its lines (translated) to lines. Shows nothing itself.
bool MdcNodeCheck(RecordSet& boardTable, RecordSet& userTable, RecordSet& globalTable, QStringList& lines);

// The data links and the data hunt group of the board table's current row through gen (whose board table
// becomes boardTable); stores Daten_VLV_Anz := configured × 101. Always false.
bool GenerateDataLinks(RecordSet& boardTable, TGenerateParam& gen, bool delta, bool keepGroup);

// The surplus data links of the board table's current row (configured below generated) removed through gen,
// then the board's switch template; stores Daten_VLV_Anz := configured × 101. Nothing for a board never
// generated. True.
bool GenerateDataLinkDecrease(RecordSet& boardTable, TGenerateParam& gen);
// The data hunt group of gen's current board removed. True.
bool GenerateDataHuntGroupDelete(RecordSet& boardTable, TGenerateParam& gen);

// The data part of a new subscriber at userTable's current row. False only when the table is not open
// (told through gen's Feedback). A generated subscriber in a delta run gets no creation commands here: its
// changes are journalled by the subscriber editor.
bool GenerateDataSubscriber(RecordSet& userTable, TGenerateParam& gen, bool delta, int mdcSwitch,
                            int mdcConfig, const QString& msn, int cos1, int cos2);

// The commands that take the stored subscriber at userTable's current row to the new data configuration,
// classes of service and MSN, and the stored row to the new values. False only when the table is not open
// (told through gen's Feedback).
bool ChangeDataSubscriber(RecordSet& userTable, TGenerateParam& gen, int mdcSwitch, int mdcConfig,
                          const QString& msn, int cos1, int cos2);

} // namespace cordavo
