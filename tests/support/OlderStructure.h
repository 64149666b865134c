#pragma once
#include "platform/store/FieldDef.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace cordavo {
class Schema;
}

namespace cordavo::test {

// Node and network databases as older structure versions had them, made from the current schema by leaving
// out what later versions added (and giving a few fields their older type). The conversion tests and the
// benchmark build them in a temporary folder; no old database is kept as a file.
struct OlderStructure {
    int dbVers = 0;                             // written into GLOBAL/NETGLOB when the field exists
    QStringList missingTables;                  // not in the folder at all
    QHash<QString, QStringList> missingFields;  // by table
    QHash<QString, QList<FieldDef>> olderTypes; // by table: fields with the type they had then
};

// Version 55 and version 0 (before structure versions) of a node; version 55 of a network.
OlderStructure NodeStructure(int version);
OlderStructure NetworkStructure(int version);

// The schema of the source tree (data/schema).
const Schema& SourceSchema(const QString& schemaDir);

// Creates the folder database in folder (which must not hold one) with every table of the kinds as the older
// structure had them; GLOBAL / NETGLOB get one row with dbVers.
void BuildOlderFolder(const Schema& schema, const QStringList& kinds, const OlderStructure& older,
                      const QString& folder);

} // namespace cordavo::test
