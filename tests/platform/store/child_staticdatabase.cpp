// Holds a folder database in a static object, as long-lived tables do, and ends normally: the process must
// exit cleanly whatever order static objects are destroyed in.
#include "platform/store/FolderDatabase.h"
#include "platform/store/RecordSet.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
cordavo::FolderDatabase g_held;
// Its rows go back to the record sets' memory pool after that pool is gone.
cordavo::RecordSet g_rows;
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    try {
        g_held.Open(QString::fromLocal8Bit(argv[1]), cordavo::FolderDatabase::Mode::Create);
        g_held.Exec("CREATE TABLE IF NOT EXISTS T (A INTEGER PRIMARY KEY)");
        g_held.Exec("INSERT OR IGNORE INTO T (A) VALUES (1), (2)");
        g_rows.Bind(g_held.Folder(), "T");
        g_rows.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}
