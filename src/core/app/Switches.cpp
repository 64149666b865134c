#include "core/app/Switches.h"

#include "core/app/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFile>

namespace cordavo {

quint32 SwitchSet = (1u << 8) | (1u << 9);
QString CommandLineText;

bool IsSwitchSet(int bit) {
    if (bit < 0 || bit > 31) return false;
    return (SwitchSet >> bit) & 1u;
}

void AddSwitch(int bit) {
    if (bit >= 0 && bit <= 31) SwitchSet |= (1u << bit);
}

void RemoveSwitch(int bit) {
    if (bit >= 0 && bit <= 31) SwitchSet &= ~(1u << bit);
}

void GetUpperCommandLine(const QStringList& arguments, QString& text) {
    text = arguments.join(QString()).toUpper();
}

namespace {
bool has(const char* sw) { return CommandLineText.contains(QLatin1String(sw)); }

QString firstLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return line;
}
} // namespace

void ParseSwitches(const QStringList& arguments, bool olderBuild) {
    GetUpperCommandLine(arguments, CommandLineText);
    SwitchSet = (1u << 8) | (1u << 9);

    const QString langFile = ResolvePath(ProgramFolder() + "ZdvLang.txt");
    if (QFile::exists(langFile) && firstLine(langFile).toLower().contains("engl")) AddSwitch(10);

    AddSwitch(19);
    if (has("/DEV")) AddSwitch(1);
    if (has("/SILENTMODE")) AddSwitch(22);
    if (!has("/NOWTS")) AddSwitch(2);
    if (has("/TLN")) AddSwitch(3);
    if (has("/QUER")) AddSwitch(0);
    if (olderBuild || has("/V30")) {
        RemoveSwitch(8);
        AddSwitch(18);
    }
    if (has("/V70")) RemoveSwitch(8);
    if (has("/NOPOLL")) AddSwitch(4);
    if (has("/UPV312")) AddSwitch(5);
    if (has("/UPV362")) AddSwitch(6);

    const QString work = GetWorkingDir();
    if (!QDir(work).exists() && !QDir().mkdir(work)) {
        MessageRequest r;
        r.kind = MessageKind::Plain;
        r.caption = kStartupCaption;
        r.text = "Could not create working directory " + work;
        Ui().ShowMessage(r);
    }

    if (has("/ENG") && !IsSwitchSet(10)) AddSwitch(10);
    if (IsSwitchSet(10)) SetIniLanguage(1);

    if (has("/QMXPINDEF")) AddSwitch(7);
    if (has("/NOLINKORACHECK")) AddSwitch(11);
    if (has("/NOINFO")) AddSwitch(12);
    if (!has("/NOTHAI")) AddSwitch(14);
    if (!has("/PORTS_152")) AddSwitch(15);
    if (has("/TRACE")) AddSwitch(13);
}

} // namespace cordavo
