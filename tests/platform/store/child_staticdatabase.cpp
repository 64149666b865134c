// Holds a folder database in a static object, as long-lived tables do, and ends normally: the process must
// exit cleanly whatever order static objects are destroyed in.
#include "platform/store/FolderDatabase.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
cordavo::FolderDatabase g_held;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    try {
        g_held.Open(QString::fromLocal8Bit(argv[1]), cordavo::FolderDatabase::Mode::Create);
        g_held.Exec("CREATE TABLE IF NOT EXISTS T (A INTEGER)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}
