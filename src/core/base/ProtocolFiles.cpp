/*
 * Maps a protocol file's kind number to a path in the PRTKL folder and opens text files with
 * uniform error reporting. ProtocolFileName builds on GetProtocolDir and so follows the current
 * working directory on each call. The three public open functions share openText and differ only
 * in how the name is found and whether access is limited to the owner. Opening does not create the
 * folder, so MakePrtklDir has to run first where PRTKL may not exist yet.
 */
#include "core/base/ProtocolFiles.h"

#include "core/base/MessageBox.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace cordavo {

// The position is the kind: PrtStat is 15 and the entry at index 15 is "stat.log". Inserting a
// name in the middle would shift the later kinds away from the ProtocolKind values.
const char* const ProtocolFileNames[kProtocolKinds] = {
    "readpp.zdv",        "readpp.log",  "dualmode.zdv",
    "dualmode.log",      "mylog.txt",   "mylog_tmp.txt",
    "QMXout.log",        "Baseout.log", "EMCout.log",
    "PORTout.log",       "NAMEout.log", "PINout.log",
    "base.log",          "ipui.log",    "ipiueinzel.log",
    "stat.log",          "sprefix.log", "GAC.log",
    "CDAC.log",          "CDSC.log",    "BSAC.log",
    "BSSC.log",          "BSDC.log",    "CDDC.log",
    "PPAC.log",          "PPSC.log",    "RegisterSubscriber.log",
    "DBC.log",           "UCSU.log",    "BSPortReg.log",
    "TraceSettings.log", "KNDEF.log",   "ZANDE.log",
    "dispFUNCT.log",     "dispAPS.log",
};

QString GetProtocolDir() {
    return ResolvePath(WithTrailingSlash(GetWorkingDir()) + "PRTKL");
}

void MakePrtklDir() {
    QDir().mkpath(GetProtocolDir());
}

QString ProtocolFileName(int kind) {
    if (kind < 0 || kind >= kProtocolKinds) return QString();
    return ResolvePath(GetProtocolDir() + "/" + QString::fromLatin1(ProtocolFileNames[kind]));
}

QString ProtocolFileName(int kind, const BuildProfile& build) {
    // Only the upper limit is tested here; a negative kind passes on and is turned into an empty
    // name by the other overload.
    return kind < build.ProtocolKinds ? ProtocolFileName(kind) : QString();
}

// An existing but empty file gives 0, which callers can tell apart from the -1 of a missing one.
qint64 ProtocolFileSize(int kind) {
    const QString name = ProtocolFileName(kind);
    if (name.isEmpty()) return -1;
    const QFileInfo info(name);
    if (!info.isFile() || !info.isReadable()) return -1;
    return info.size();
}

namespace {

bool openText(const QString& fileName, int mode, QFile& f, bool ownerOnly) {
    if (f.isOpen()) f.close();
    // An empty name, as ProtocolFileName returns for an unknown kind, is not resolved; it leaves
    // ok false and so ends in the error message.
    const QString path = fileName.isEmpty() ? fileName : ResolvePath(fileName);
    f.setFileName(path);
    bool ok = !path.isEmpty();
    if (ok && !QFileInfo::exists(path)) {
        // A missing file is always created empty, whatever the mode.
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Closed again so that the file can be reopened below in the mode the caller asked for.
        f.close();
    }
    // Set before the file is opened, so nothing is ever written to it while others may read it.
    if (ok && ownerOnly) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ok) {
        switch (mode) {
        case FileRead:
            ok = f.open(QIODevice::ReadOnly);
            break;
        case FileAppend:
            ok = f.open(QIODevice::WriteOnly | QIODevice::Append);
            break;
        // A mode other than FileRead and FileAppend lands here and empties the file.
        default:
            ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            break;
        }
    }
    if (!ok) {
        if (f.isOpen()) f.close();
        // The message shows the name as the caller gave it, not the resolved path. It is put
        // together from translated text, hence no second translation.
        ShowMsg(Translate("Fehler beim Öffnen der Datei") + " '" + fileName + "'", MessageKind::Error, BtnOk,
                false);
    }
    return ok;
}

} // namespace

bool OpenTextFile(const QString& fileName, int mode, QFile& f) {
    return openText(fileName, mode, f, false);
}

bool OpenPrivateTextFile(const QString& fileName, int mode, QFile& f) {
    return openText(fileName, mode, f, true);
}

bool OpenProtocolFile(int kind, int mode, QFile& f) {
    // Protocol files keep the PBX's answers (PINs among them).
    return OpenPrivateTextFile(ProtocolFileName(kind), mode, f);
}

} // namespace cordavo
