#pragma once
#include "core/upload/HandsetContainers.h"

#include <QString>

namespace cordavo {

class FolderDatabase;

// Parsers of the line cards' and base stations' data containers. Each reads the display answers of one
// container type (one protocol file, records as ProtocolRecordReader gives them) into the rows of the node
// database handed in. A field is written only when its byte is set ("FF" is unset) and the record holds the
// whole field. A record that is no clean hex dump, has no location, or whose location names no board (or
// port) of the node is skipped and reported with its container and location; the other records are read on.
// All rows of one file are written together or not at all.

// The system type of the first "EXEC-DBC:" line of a registration answer ('EXEC-DBC:"7904",4;' gives 4):
// -1 (none or unknown), 0 .. 4.
int ReadSystemType(const QString& dbcFileName);

// GAC (one record for the node): database version, and for every board entry its node, group and hunting
// code; the board table ends at LTU byte 254, 253 marks an empty entry. The system type comes from the
// registration answer in dbcFileName.
ContainerParseReport ParseGacLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                 const QString& dbcFileName);
// CDAC (one record per board): the board's configuration, the node-wide values and the shelf node's clock
// output; eco mode, enhanced security and the easy-service list are compared across the boards. A program
// without them leaves those GLOBAL fields as they are; one without a central clock takes byte 69 from 32
// on as the board master's.
ContainerParseReport ParseCdacLog(FolderDatabase& db, int amoLang, const QString& fileName,
                                  const BuildProfile& build = BuildProfile::NewerBuild());
// CDSC (one record per board): the shelf node's name and the board's loadware version.
ContainerParseReport ParseCdscLog(FolderDatabase& db, int amoLang, const QString& fileName);
// CDDC (one record per board): the board's statistics counters and reset stamps.
ContainerParseReport ParseCddcLog(FolderDatabase& db, int amoLang, const QString& fileName);
// BSAC (one record per base-station port): carriers and frequency band of the node, line and transmit power
// of the port.
ContainerParseReport ParseBsacLog(FolderDatabase& db, int amoLang, const QString& fileName);
// BSSC and BSDC (one record per base-station port) into the port's STAT row (and BSSC the port's ids on the
// board). With ltu and slot given (not -1) only that board's records are read. The extended BSDC counters
// and the fill-length advice only for a program that reads them.
ContainerParseReport ParseBsscLog(FolderDatabase& db, int amoLang, const QString& fileName, int ltu,
                                  int slot);
ContainerParseReport ParseBsscLogAll(FolderDatabase& db, int amoLang, const QString& fileName);
ContainerParseReport ParseBsdcLog(FolderDatabase& db, int amoLang, const QString& fileName, int ltu, int slot,
                                  const BuildProfile& build = BuildProfile::NewerBuild());
ContainerParseReport ParseBsdcLogAll(FolderDatabase& db, int amoLang, const QString& fileName,
                                     const BuildProfile& build = BuildProfile::NewerBuild());

} // namespace cordavo
