#include "core/app/NetHandOver.h"

#include "core/app/LaunchFile.h"
#include "core/app/SiblingLaunch.h"
#include "core/link/LiteralCommands.h"

#include <QFile>
#include <QFileInfo>

namespace cordavo {

namespace {

QString WithSlash(const QString& folder) {
    return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

QString Prefix(bool first) {
    return first ? QStringLiteral("First_") : QStringLiteral("Delta_");
}

QString CleanMemberName(QString name) {
    // The member's name is only a file name: no folder of it is ever taken.
    for (QChar& c : name)
        if (QStringLiteral("/\\:?|<>*\"").contains(c) || c.category() == QChar::Other_Control) c = u' ';
    if (name == QLatin1String(".") || name == QLatin1String("..")) name = QStringLiteral("_");
    return name;
}

// The member's batch written last into folder: the plain name, or the highest of its "_0<n>" names that
// exists in the order the unique names are given out. The plain name when none exists.
QString LatestMemberBatchName(const QString& folder, bool first, const QString& nodeName) {
    const QString base = WithSlash(folder) + Prefix(first) + CleanMemberName(nodeName);
    QString latest = base + QStringLiteral(".amo");
    if (!QFileInfo::exists(latest)) return latest;
    for (int n = 0;; ++n) {
        const QString next = base + QStringLiteral("_0") + QString::number(n) + QStringLiteral(".amo");
        if (!QFileInfo::exists(next)) return latest;
        latest = next;
    }
}

} // namespace

QString NextMemberBatchName(const QString& folder, bool first, const QString& nodeName) {
    return NextMemberBatchName(folder, Prefix(first), nodeName);
}

QString NextMemberBatchName(const QString& folder, const QString& prefix, const QString& nodeName) {
    QString file = WithSlash(folder) + prefix + CleanMemberName(nodeName) + QStringLiteral(".amo");
    return MakeUniqueFileName(file);
}

namespace {

void FillHandOverLaunchFile(const NetHandOverRequest& request, TLaunchXMLFile& file) {
    file.SetDatabaseName(request.nodeName);
    file.SetNetDatabaseName(request.netName);
    file.SetMainFormPosition(request.mainPosition);
    file.SetCommandName(QStringLiteral("GENERATE"));
    file.AddArgument(QStringLiteral("Type"),
                     request.first ? QStringLiteral("First") : QStringLiteral("Delta"));
    file.AddArgument(QStringLiteral("Upgrade"), QStringLiteral("False"));
    file.AddArgument(QStringLiteral("Net"), QStringLiteral("True"));
    if (!request.targetDir.isEmpty())
        file.AddArgument(QStringLiteral("FileName"), WithSlash(request.targetDir));
    // The user's answer to the dial-plan question reaches the other build too.
    file.AddArgument(QStringLiteral("WabeCommands"),
                     request.wabeCommands ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace

bool WriteHandOverLaunchFile(const NetHandOverRequest& request, const QString& fileName) {
    TLaunchXMLFile file;
    FillHandOverLaunchFile(request, file);
    return file.SaveToFile(fileName); // written whole or not at all
}

NetHandOverOutcome HandOverMember(const NetHandOverRequest& request) {
    NetHandOverOutcome out;
    const bool whole = !request.targetDir.isEmpty();
    if (whole) out.file = NextMemberBatchName(request.targetDir, request.first, request.nodeName);
    TLaunchXMLFile file;
    FillHandOverLaunchFile(request, file);
    const SiblingLaunchOutcome run =
        RunSiblingWithLaunchFile(request.programFile, WithSlash(request.workDir), file, {}, request.stop);
    if (!run.started) {
        out.error = run.error;
        return out;
    }
    if (run.stopped) {
        out.stopped = true;
        out.error = QStringLiteral("stopped while ") + QFileInfo(request.programFile).fileName() +
                    QStringLiteral(" was running");
        return out;
    }
    const int exitCode = run.exitCode;
    if (!whole) out.file = LatestMemberBatchName(request.savedFolder, request.first, request.nodeName);
    if (exitCode != 0) {
        out.error =
            QStringLiteral("%1 ended with %2").arg(QFileInfo(request.programFile).fileName()).arg(exitCode);
        // The name was free before the run: what the failed build left there is no whole batch.
        if (whole && QFileInfo(out.file).isFile()) QFile::remove(out.file);
        return out;
    }
    if (!QFileInfo(out.file).isFile()) {
        out.error = QStringLiteral("no batch written: ") + out.file;
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace cordavo
