// Stands in for the other build: writes its arguments, one a line, to the file named by
// CORDAVO_SIBLING_RECORD. Started with "/SilentMode <launch file>" it also does what the other build's
// network run does with a GENERATE of a member: unless CORDAVO_SIBLING_NO_BATCH is set, it writes the
// member's batch (one line) under the name its next batch gets in the launch file's FileName folder, without
// one in CORDAVO_SIBLING_FOLDER; it ends with CORDAVO_SIBLING_EXIT (0 when unset). With
// CORDAVO_SIBLING_LAUNCH_COPY it first copies the launch file there (its permissions too): the file is gone
// once the caller has seen this program end. CORDAVO_SIBLING_SLEEP_MS makes it work that long first.
#include "core/app/LaunchFile.h"
#include "core/app/NetHandOver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

using namespace cordavo;

namespace {

bool WriteMemberBatch(const QString& launchFile) {
    TLaunchXMLFile launch;
    if (!launch.LoadFromFile(QDir::current().filePath(launchFile))) return false;
    QString node, type, folder, wabe;
    launch.GetDatabaseName(node);
    launch.GetArgument("Type", type);
    launch.GetArgument("FileName", folder);
    launch.GetArgument("WabeCommands", wabe);
    if (folder.isEmpty()) folder = qEnvironmentVariable("CORDAVO_SIBLING_FOLDER");
    QSaveFile batch(NextMemberBatchName(folder, type != "Delta", node));
    return batch.open(QIODevice::WriteOnly) &&
           batch.write(("/* " + node + " " + type + " WabeCommands=" + wabe + " */\r\n").toUtf8()) > 0 &&
           batch.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (qEnvironmentVariableIsSet("CORDAVO_SIBLING_RECORD")) {
        QSaveFile record(qEnvironmentVariable("CORDAVO_SIBLING_RECORD"));
        if (!record.open(QIODevice::WriteOnly)) return 1;
        record.write(arguments.join('\n').toUtf8());
        if (!record.commit()) return 1;
    }
    const qsizetype silent = arguments.indexOf("/SilentMode");
    if (qEnvironmentVariableIsSet("CORDAVO_SIBLING_SLEEP_MS"))
        QThread::msleep(qEnvironmentVariableIntValue("CORDAVO_SIBLING_SLEEP_MS"));
    if (silent >= 0 && silent + 1 < arguments.size() &&
        qEnvironmentVariableIsSet("CORDAVO_SIBLING_LAUNCH_COPY")) {
        const QString copy = qEnvironmentVariable("CORDAVO_SIBLING_LAUNCH_COPY");
        QFile::remove(copy);
        if (!QFile::copy(QDir::current().filePath(arguments[silent + 1]), copy)) return 1;
    }
    if (silent >= 0 && silent + 1 < arguments.size() &&
        !qEnvironmentVariableIsSet("CORDAVO_SIBLING_NO_BATCH") && !WriteMemberBatch(arguments[silent + 1]))
        return 1;
    return qEnvironmentVariableIntValue("CORDAVO_SIBLING_EXIT");
}
