#include "gui/app/ProgramMain.h"

#include "gui/app/FormMain.h"
#include "gui/app/QtUserInterface.h"
#include "gui/link/LinkConnectionDialog.h"
#include "core/app/Switches.h"
#include "core/app/WorkingDir.h"

#include <QApplication>

namespace cordavo {

int ProgramMain(int argc, char** argv, BuildGeneration build) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Velmora");
    QApplication::setApplicationName("Cordavo");

    QtUserInterface qtUi;
    InstallUserInterface(&qtUi);
    InstallLinkConnectionDialog();

    ParseSwitches(QApplication::arguments().mid(1), build == BuildGeneration::V30);
    SetupPrivateDir();

    TFormMain formMain;
    formMain.show();
    const int rc = QApplication::exec();
    InstallUserInterface(nullptr);
    return rc;
}

} // namespace cordavo
