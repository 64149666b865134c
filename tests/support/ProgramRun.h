#pragma once
#include <QString>
#include <QStringList>

namespace cordavo::test {

// How a started program ended.
struct Ended {
    bool byItself = false; // false: it hung (or did not start) and was killed
    int status = -1;
    QString output, errorOutput;
};

// Runs a program of the build (cordavo7, cordavo3, netdirfix) offscreen with home as its home and
// configuration folder; a run that does not end is killed after a generous guard, which fails the test
// instead of blocking it. asStartedByHand: Qt's own notices are not hushed, as a script on a fresh machine
// starts it.
Ended RunBuiltProgram(const QString& program, const QString& home, const QStringList& arguments,
                      bool asStartedByHand = false);

} // namespace cordavo::test
