// Runs one first generation of the node the parent prepared (HOME and program folder as given) and, when
// asked, kills itself at one step of the generation's end, as a crash would.
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/db/NodeSession.h"
#include "core/generate/DriverSections.h"
#include "core/generate/GenerationDriver.h"
#include "core/generate/TemplateFiles.h"
#include "platform/files/Paths.h"
#include "platform/ui/RuleUserInterface.h"

#include <QCoreApplication>
#include <csignal>

using namespace cordavo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    const QString step = args.size() > 3 ? args[3] : QString();
    qputenv("HOME", args[1].toUtf8());
    qputenv("XDG_CONFIG_HOME", (args[1] + "/.config").toUtf8());
    Program().SetProgramFolder(args[2]);
    Program().SetSwitchWord(ProgramContext::kStartSwitches); // as the parent's test environment
    GetWorkingDir();
    NodeSession node(Program(), 1, QStringLiteral("Knoten1"), Program().WorkDir + "Data/User1.DB");
    RuleUserInterface ui;
    InstallUserInterface(&ui);
    auto killAt = [&step](const char* name) {
        if (step == QLatin1String(name)) std::raise(SIGKILL);
    };
    TGenerationDriver driver(node);
    driver.Sections = NodeGenerationSections();
    GenerationSections& s = driver.Sections;
    const auto activation = s.GenerateActivation;
    s.GenerateActivation = [&](TGenerationDriver& d, bool delta) {
        if (activation) activation(d, delta);
        killAt("batch");
    };
    driver.BeforeCommit = [&](const QString&) { killAt("commit"); };
    driver.AfterCommit = [&](const QString&) { killAt("rename"); };
    driver.ExecuteTempBatch = [](const QString&) { return true; };
    // Nobody watches: the questions take their defaults, as the rule interface answered them.
    GenerationRequest request;
    request.Switches = GenerationSwitchesOf(Program());
    const bool done = driver.StartFirstGeneration(request);
    killAt("end");
    return done ? 0 : 1;
}
