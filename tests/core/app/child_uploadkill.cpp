// Runs one whole upload (configuration and statistics) of the node the parent prepared (HOME, program folder
// and node folder as given) from a PBX simulator of its own; the parent kills it at a random instant.
#include "core/app/NodeUpload.h"
#include "core/base/Feedback.h"
#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "core/link/Linkora.h"
#include "platform/ui/RuleUserInterface.h"
#include "support/SimulatedPbx.h"

#include <QCoreApplication>

using namespace cordavo;
using namespace cordavo::test;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    qputenv("HOME", args[1].toUtf8());
    qputenv("XDG_CONFIG_HOME", (args[1] + "/.config").toUtf8());
    Program().SetProgramFolder(args[2]);
    Program().SetSwitchWord(ProgramContext::kStartSwitches); // as the parent's test environment
    GetWorkingDir();
    RuleUserInterface ui;
    InstallUserInterface(&ui);
    SimulatedPbx pbx(args[1]);
    pbx.sim.SetLanguage(PbxLanguage::German);
    SimNode node;
    for (int b = 1; b <= 8; ++b)
        node.boards << MakeSimBoard(2, 24 + b, 4, b, QString::number(700 + b));
    pbx.sim.SetNode(node);
    for (int i = 0; i < 40; ++i)
        pbx.sim.AddSubscriber({{"RUFNU", QString::number(4000 + i)},
                               {"LTU", "2"},
                               {"EBT", QString::number(25 + i % 8)},
                               {"PORT", QString::number(88 + i / 8)},
                               {"NAME", "TN " + QString::number(i)}});
    NodeUploadRequest request;
    request.NodeFolder = args[3];
    request.Link = &pbx.link;
    request.UploadType = 0x3;
    Feedback fb;
    return RunNodeUpload(request, fb).Ok() ? 0 : 1;
}
