// Starts the main window with the given switches and saves a picture of the screen (or, without a real
// screen, of the main window). Arguments: the picture file, the program folder (with Data/ and help/), the
// switches. Used to look at the window under Xvfb.
#include "core/base/Switches.h"
#include "core/base/Translation.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "platform/files/Paths.h"
#include "platform/ui/RuleUserInterface.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

using namespace cordavo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) return 2;
    const QString out = args.takeFirst();
    if (args.isEmpty()) return 2;
    Program().SetProgramFolder(args.takeFirst());
    RuleUserInterface rules; // nobody is there to answer
    InstallUserInterface(&rules);
    ParseSwitches(args);
    TFormMain w;
    TFormInfo info;
    TFormStart start;
    w.Windows().Use(&info);
    w.Windows().Use(&start);
    w.show();
    // CORDAVO_SHOT_MENU names a menu to show open in the picture.
    if (QMenu* menu = w.findChild<QMenu*>(qEnvironmentVariable("CORDAVO_SHOT_MENU"))) {
        QTimer::singleShot(600, [&w, menu] {
            const QRect item = w.menuBar()->actionGeometry(menu->menuAction());
            menu->popup(w.menuBar()->mapToGlobal(item.bottomLeft()));
        });
    }
    int rc = 1;
    QTimer::singleShot(1200, [&] {
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        if (shot.isNull()) shot = w.grab();
        rc = shot.save(out) ? 0 : 1;
        w.close();
        app.quit();
    });
    app.exec();
    CloseLanguageTable();
    InstallUserInterface(nullptr);
    return rc;
}
