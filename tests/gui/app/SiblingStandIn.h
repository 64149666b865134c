#pragma once
// The stand-in for the other build (child_siblingstandin) and what it is told to do through its environment.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace cordavo::test {

inline const QString kStandIn = QStringLiteral(CORDAVO_TEST_BIN_DIR "/child_siblingstandin");

// Its exit status, whether it writes the member's batch, and the folder of a marked member's batch; undone
// at the end of the scope.
struct StandInSettings {
    StandInSettings(int exitCode, bool writesBatch, const QString& folder = {}) {
        qputenv("CORDAVO_SIBLING_EXIT", QByteArray::number(exitCode));
        if (!writesBatch) qputenv("CORDAVO_SIBLING_NO_BATCH", "1");
        if (!folder.isEmpty()) qputenv("CORDAVO_SIBLING_FOLDER", folder.toUtf8());
    }
    ~StandInSettings() {
        for (const char* v : {"CORDAVO_SIBLING_EXIT", "CORDAVO_SIBLING_NO_BATCH", "CORDAVO_SIBLING_FOLDER"})
            qunsetenv(v);
    }
};

} // namespace cordavo::test
