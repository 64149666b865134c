#pragma once
#include "core/base/MainSession.h"
#include "core/base/Switches.h"
#include "core/db/NodeSession.h"
#include "gui/app/FormInfo.h"
#include "gui/app/FormMain.h"
#include "gui/app/FormStart.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestEnvironment.h"

namespace cordavo::test {

// A started program: switches parsed, a main window with its about box and introduction, shown.
struct StartedMainWindow {
    explicit StartedMainWindow(const QStringList& switches = {"/NOWTS", "/NOINFO"}) {
        ui.AnswerButton(BtnOk); // the first-install note on the working directory
        ParseSwitches(switches);
        w.Windows().Use(&info);
        w.Windows().Use(&start);
        w.show();
    }
    ~StartedMainWindow() {
        w.close();
        SetCurrentNode(nullptr);
    }

    TestEnvironment env;
    ScriptedUserInterface ui;
    TFormInfo info;
    TFormStart start;
    TFormMain w;
};

} // namespace cordavo::test
