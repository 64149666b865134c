// Build tool: creates the shipped table files of the program folder from the schema and the row files.
//   cordavo_mktables SCHEMA-FOLDER ROWS-FOLDER TARGET-FOLDER KIND...
#include "platform/store/Schema.h"
#include "platform/store/StoreError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: cordavo_mktables SCHEMA-FOLDER ROWS-FOLDER TARGET-FOLDER KIND...\n");
        return 2;
    }
    try {
        const cordavo::Schema schema = cordavo::Schema::LoadFolder(args[0]);
        cordavo::BuildFolderDatabase(schema, args.mid(3), args[1], args[2]);
    } catch (const cordavo::StoreError& e) {
        std::fprintf(stderr, "cordavo_mktables: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
