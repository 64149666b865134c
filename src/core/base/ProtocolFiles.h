#pragma once
#include "core/base/BuildProfile.h"

#include <QFile>
#include <QString>

namespace cordavo {

// Work and protocol files that PBX runs leave behind, addressed by kind 0..34, all in the folder PRTKL of the
// working directory.
inline constexpr int kProtocolKinds = 35;
extern const char* const ProtocolFileNames[kProtocolKinds];

// The kinds that other parts name.
enum ProtocolKind : int {
    PrtDualmodeLog = 3,
    PrtMylog = 4,
    PrtMylogTmp = 5,
    PrtQmxOut = 6,
    PrtBaseOut = 7,
    PrtEmcOut = 8,
    PrtPortOut = 9,
    PrtNameOut = 10,
    PrtPinOut = 11,
    PrtStat = 15,
    PrtSprefix = 16,
    PrtGac = 17,
    PrtCdac = 18,
    PrtCdsc = 19,
    PrtBsac = 20,
    PrtBssc = 21,
    PrtBsdc = 22,
    PrtCddc = 23,
    PrtPpac = 24,
    PrtPpsc = 25,
    PrtRegisterSubscriber = 26,
    PrtDbc = 27,
    PrtUcsu = 28,
    PrtTraceSettings = 30,
    PrtKndef = 31,
    PrtZande = 32,
    PrtDispFunct = 33,
    PrtDispAps = 34,
};

// Modes of OpenTextFile.
enum TextFileMode : int { FileRead = 0, FileRewrite = 1, FileAppend = 2 };

// The working directory + "PRTKL" (no trailing '/').
QString GetProtocolDir();
// Creates the protocol folder; an existing one is fine.
void MakePrtklDir();
// Protocol folder + "/" + the kind's file name; empty for a kind outside 0..34.
QString ProtocolFileName(int kind);
// The same for the kinds the program knows: the older one has no 33 and 34 (empty).
QString ProtocolFileName(int kind, const BuildProfile& build);
// Size in bytes of the kind's file; -1 when it cannot be read.
qint64 ProtocolFileSize(int kind);

// Opens f on fileName: FileRead for reading, FileRewrite created or truncated, FileAppend for appending. A
// file that does not exist is created empty first (so reading it gives nothing). A failure is reported with
// "Fehler beim Öffnen der Datei" and the name; f stays closed and false is returned.
bool OpenTextFile(const QString& fileName, int mode, QFile& f);
// As OpenTextFile for files that take the PBX's answers (PINs among them): readable and writable by the owner
// alone, set before the file is opened.
bool OpenPrivateTextFile(const QString& fileName, int mode, QFile& f);
bool OpenProtocolFile(int kind, int mode, QFile& f);

} // namespace cordavo
