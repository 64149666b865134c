#pragma once

#include <QString>

namespace cordavo {

class TGenerateParam;

// The generators: which templates a board, its base stations, a base-station location, the node's general
// card data, a loadware change, the removal of a board's extension block and a subscriber's creation or
// deletion expand, in which order, and which record states they write back. Each works on the resources of
// gen (its output open, its tables standing on the current board and subscriber); delta is false for a first
// generation and true for a delta generation; withWabe adds the dial-plan steps.

// The board's template, the trouble report and then its base stations. True.
bool GenerateBoard(TGenerateParam& gen, bool delta);
// The base-station block and ports of the current board; rewrites SD1..SD24. False after a database error
// (reported; the ports after the failing one are not handled).
bool GenerateBaseStations(TGenerateParam& gen, bool delta);
// Location names of the base stations (changed ones in a delta); clears CHANGED. False after a database
// error.
bool GenerateBSStandort(TGenerateParam& gen, bool delta);
// The node's general card data, first generation only. True.
bool GenerateGAC(TGenerateParam& gen, bool delta);
// The link's macro prompt while batches run as link macros.
void GenerateMacroPrompt(TGenerateParam& gen);
void GenerateLoadwareChange(TGenerateParam& gen, bool delta);
void GenerateBoardDeleteExtension(TGenerateParam& gen, bool withWabe, bool variant2);
// The current subscriber's commands; marks it generated (Status 1). A number holding "-" writes nothing.
void GenerateSubscriberCreate(TGenerateParam& gen, bool withWabe);
// The current subscriber's delete commands (a master takes its first generated slave with it). Changes no
// Status. False after a database error (reported), so that the caller keeps the record.
bool GenerateSubscriberDelete(TGenerateParam& gen, bool withWabe);
// Rufnummer of the first live master on the current subscriber's board and port; empty when none or on error.
void GetMasterCallNumber(TGenerateParam& gen, QString& number);

} // namespace cordavo
