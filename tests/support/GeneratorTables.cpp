/*
 * Opens the tables one by one, hands their ownership to the caller's vector and leaves plain
 * pointers to them in the resources.
 */
#include "support/GeneratorTables.h"

namespace cordavo::test {

void BindGenerationTables(FolderDatabase& db, TGenResourcen& res,
                          std::vector<std::unique_ptr<RecordSet>>& tables) {
    // The vector holds pointers, so its growth moves no record set and the addresses already
    // handed out stay valid. The caller must keep tables and db alive while res is used.
    auto open = [&](const char* table) {
        tables.push_back(std::make_unique<RecordSet>(db, table));
        tables.back()->Open();
        return tables.back().get();
    };
    res.TableKRMB = open("KRMB");
    res.TableGlobal = open("GLOBAL");
    res.TableUser = open("USER");
    res.TableBS = open("BS");
    res.TableBRQNode = open("BRQNode");
    res.TableStat = open("STAT");
    res.TableTraceGlobal = open("TR_GLB");
    res.TableTraceFilter = open("TR_TF");
    res.TableStopFilter = open("TR_SF");
    res.TableTraceStatus = open("TR_STAT");
}

} // namespace cordavo::test
