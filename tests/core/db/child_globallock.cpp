// A second running copy for the lock tests. Reads commands from stdin, one per line, and answers each on
// stdout:
//   open <folder>      -> "open <OpenLock result 0/1> <ReadOnly 0/1>" (the node before it is closed)
//   release            -> "release <result 0/1>"
//   probe <folder>     -> "probe <1 when this process could take GLOBAL's lock, else 0>" (released again)
//   exit               -> ends without releasing anything
#include "core/base/ProgramContext.h"
#include "core/db/NodeSession.h"
#include "platform/store/TableLock.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace cordavo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RuleUserInterface ui;
    InstallUserInterface(&ui);
    std::unique_ptr<NodeSession> session;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line).trimmed();
        const QString command = text.section(QLatin1Char(' '), 0, 0);
        const QString arg = text.section(QLatin1Char(' '), 1);
        QString answer;
        if (command == QLatin1String("open")) {
            session.reset();
            session = std::make_unique<NodeSession>(Program(), 0, QString(), arg);
            const bool ok = session->OpenLock();
            answer = QStringLiteral("open %1 %2").arg(int(ok)).arg(int(session->ReadOnly()));
        } else if (command == QLatin1String("release")) {
            answer = QStringLiteral("release %1").arg(int(!session || session->ReleaseLock()));
        } else if (command == QLatin1String("probe")) {
            TableLock lock;
            answer = QStringLiteral("probe %1").arg(int(lock.TryAcquire(arg, QStringLiteral("GLOBAL"))));
        } else if (command == QLatin1String("exit")) {
            (void)session.release(); // the lock goes with the process, as after a crash
            return 0;
        } else {
            answer = QStringLiteral("unknown");
        }
        std::printf("%s\n", qPrintable(answer));
        std::fflush(stdout);
    }
    return 0;
}
