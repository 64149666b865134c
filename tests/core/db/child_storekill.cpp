// Runs one store operation on the working directory the parent prepared and, when asked, kills itself at a
// named step of it, as a crash would: "convert <step>", "backup <target>", "copy <source> <new name>".
#include "core/base/MainSession.h"
#include "core/base/ProgramContext.h"
#include "core/db/DbAdmin.h"
#include "core/db/DbUpdate.h"
#include "core/db/RunWatch.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <csignal>

using namespace cordavo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    Program().SetProgramFolder(args[1]);
    Program().SetSwitchWord(ProgramContext::kStartSwitches);
    Program().WorkDirCache = args[2];
    Program().WorkDir = args[2];
    RuleUserInterface ui;
    InstallUserInterface(&ui);
    const QString op = args[3];
    if (op == QLatin1String("convert")) {
        const QString step = args[4];
        SetConversionStepHook([&step](const QString&, const QString& s) {
            if (s == step) std::raise(SIGKILL);
        });
        Feedback told;
        RunWatch watch(told);
        return UpdateNodeDatabase(Program().Profile(), args[2] + "Data/User1.DB", 1, QStringLiteral("Eins"),
                                  watch)
                   ? 0
                   : 1;
    }
    Feedback fb;
    const AdminContext admin{Program(), fb};
    if (op == QLatin1String("backup"))
        return BackupDatabases(admin, {QStringLiteral("Eins")}, args[4]).failed ? 1 : 0;
    if (op == QLatin1String("copy") && args.size() > 5)
        return CopyNodeDatabase(admin, args[4], args[5]) ? 0 : 1;
    return 2;
}
