/*
 * Builds database folders as earlier structure versions had them, by taking today's schema and
 * leaving out or changing what came later. NodeStructure and NetworkStructure describe the
 * differences, SourceSchema supplies the schema, and BuildOlderFolder combines them into tables
 * with one version row.
 */
#include "support/OlderStructure.h"

#include "platform/store/FolderDatabase.h"
#include "platform/store/Schema.h"

#include <map>

namespace cordavo::test {

OlderStructure NodeStructure(int version) {
    OlderStructure s;
    s.dbVers = version;
    // What version 56 added.
    s.missingTables = {"WABENet"};
    // The table names used as keys must be in upper case, because BuildOlderFolder looks them up
    // that way.
    s.missingFields["GLOBAL"] = QStringList{"Eco_Mode", "FP_FREQ", "STORECALL"};
    s.missingFields["USER"] = QStringList{"Eco_PPSC", "Enhanced_PPSC"};
    s.missingFields["KRMB"] = QStringList{"ISS_Triggers"};
    // Adds to the lists above: GLOBAL then lacks five fields, and two others get their former
    // type.
    if (version == 0) {
        // Before structure versions and the base-station port model.
        s.missingTables << "BS"
                        << "BRQNode";
        s.missingFields["GLOBAL"] << "dbVers"
                                  << "BS_PORTS";
        s.olderTypes["GLOBAL"] = QList<FieldDef>{{"NODE_NR", FieldType::Short, 0, false}};
        s.olderTypes["USER"] = QList<FieldDef>{{"PT_CAP", FieldType::Short, 0, false}};
    }
    return s;
}

// The version is only recorded; the missing fields are the same for every number passed.
OlderStructure NetworkStructure(int version) {
    OlderStructure s;
    s.dbVers = version;
    s.missingFields["NETNODE"] = QStringList{"NodeStatus"};
    s.missingFields["QUER"] = QStringList{"VNAC"};
    return s;
}

const Schema& SourceSchema(const QString& schemaDir) {
    // Each folder is loaded once per run, so later changes to its files are not seen. Map entries
    // do not move, which keeps the returned references valid when more are added.
    static std::map<QString, Schema> schemas;
    auto it = schemas.find(schemaDir);
    if (it == schemas.end()) it = schemas.emplace(schemaDir, Schema::LoadFolder(schemaDir)).first;
    return it->second;
}

void BuildOlderFolder(const Schema& schema, const QStringList& kinds, const OlderStructure& older,
                      const QString& folder) {
    FolderDatabase db(folder, FolderDatabase::Mode::Create);
    Transaction tx(db);
    for (const SchemaTable* t : schema.TablesIn(kinds)) {
        if (older.missingTables.contains(t->def.name, Qt::CaseInsensitive)) continue;
        // A copy, so the cached schema stays whole for the next folder.
        TableDef def = t->def;
        const QStringList missing = older.missingFields.value(def.name.toUpper());
        def.fields.removeIf([&](const FieldDef& f) { return missing.contains(f.name, Qt::CaseInsensitive); });
        for (const FieldDef& then : older.olderTypes.value(def.name.toUpper())) {
            const int i = def.FieldIndex(then.name);
            // A field that was removed or never existed is skipped, so a former type never brings
            // one back.
            if (i >= 0) def.fields[i] = then;
        }
        db.CreateTable(def);
    }
    // Handles node and network folders alike: a table that was not created resolves to an empty
    // name and is passed over.
    for (const char* global : {"GLOBAL", "NETGLOB"}) {
        const QString name = db.ResolveTable(global);
        if (name.isEmpty()) continue;
        // Version 0 has no dbVers field in GLOBAL, so its row is made of defaults; version 55
        // stores 55.
        if (db.ReadTableDef(name).FieldIndex("dbVers") >= 0)
            db.Exec(QString("INSERT INTO %1 (dbVers) VALUES (?)").arg(name), {older.dbVers});
        else
            db.Exec(QString("INSERT INTO %1 DEFAULT VALUES").arg(name));
    }
    tx.Commit();
}

} // namespace cordavo::test
