// A second running copy that opens node databases: arguments are the working directory and the program
// folder; then commands from stdin, one per line, each answered on stdout:
//   open <name>   -> "open <OpenNodeDatabase result 0/1> <read-only 0/1>"
//   exit          -> ends without releasing anything
#include "core/base/Feedback.h"
#include "core/base/WorkingDir.h"
#include "core/db/DbSelect.h"
#include "core/db/NodeSession.h"
#include "platform/files/Paths.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace cordavo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    RuleUserInterface ui;
    InstallUserInterface(&ui);
    Program().WorkDirCache = args[1];
    Program().WorkDir = WithTrailingSlash(args[1]);
    Program().SetProgramFolder(WithTrailingSlash(args[2]));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line).trimmed();
        const QString command = text.section(QLatin1Char(' '), 0, 0);
        if (command == QLatin1String("exit")) return 0;
        QString answer = QStringLiteral("unknown");
        if (command == QLatin1String("open")) {
            Feedback fb; // nobody reads what this copy is told
            const bool ok =
                OpenNodeDatabase(Program(), {text.section(QLatin1Char(' '), 1), false, CurrentNode()}, fb);
            answer = QStringLiteral("open %1 %2")
                         .arg(int(ok))
                         .arg(int(CurrentNode() && CurrentNode()->ReadOnly()));
        }
        std::printf("%s\n", qPrintable(answer));
        std::fflush(stdout);
    }
    return 0;
}
