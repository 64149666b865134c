/*
 * Turns the start parameters into a set of flag bits that the rest of the program queries by
 * number, and supplies the command-line help. ParseSwitches first stores the joined upper-case
 * text, resets the bits and then searches that text for each switch. The language file, the
 * build's generation and the working directory are dealt with in the same pass. The help check
 * works on the raw arguments and needs none of this state.
 */
#include "core/app/Switches.h"

#include "core/app/WorkingDir.h"
#include "platform/files/Paths.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFile>

namespace cordavo {

// Bits 8 and 9 are on by default; ParseSwitches assigns the same value again.
quint32 SwitchSet = (1u << 8) | (1u << 9);
QString CommandLineText;

bool IsSwitchSet(int bit) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such bits
    // read as unset; AddSwitch and RemoveSwitch ignore them.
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
// A plain substring search in upper-cased text, so sw must be upper case. A new switch must not
// begin with the full text of an existing one: "/QUERY" would also set the bit of "/QUER".
bool has(const char* sw) {
    return CommandLineText.contains(QLatin1String(sw));
}

// The file is read without newline conversion, so both line-end characters are cut here:
// "English\r\n" gives "English". A file that cannot be opened gives an empty string.
QString firstLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}
} // namespace

void ParseSwitches(const QStringList& arguments, bool olderBuild) {
    GetUpperCommandLine(arguments, CommandLineText);
    // Assigns the whole word, so a second call does not add to the first; it also clears the
    // run-time bits.
    SwitchSet = (1u << 8) | (1u << 9);

    const QString langFile = ResolvePath(ProgramFolder() + "ZdvLang.txt");
    if (QFile::exists(langFile) && firstLine(langFile).toLower().contains("engl")) AddSwitch(10);

    AddSwitch(19);
    if (has("/DEV")) AddSwitch(1);
    if (has("/SILENTMODE")) AddSwitch(22);
    // Bits 2, 14 and 15 work the other way round: they are set unless their switch is given.
    if (!has("/NOWTS")) AddSwitch(2);
    if (has("/TLN")) AddSwitch(3);
    if (has("/QUER")) AddSwitch(0);
    // From the default 0x300, this clears bit 8 and sets bit 18, giving 0x40200 for these bits.
    // /V70 below only clears bit 8, so adding it to /V30 changes nothing more.
    if (olderBuild || has("/V30")) {
        RemoveSwitch(8);
        AddSwitch(18);
    }
    if (has("/V70")) RemoveSwitch(8);
    if (has("/NOPOLL")) AddSwitch(4);
    if (has("/UPV312")) AddSwitch(5);
    if (has("/UPV362")) AddSwitch(6);

    const QString work = GetWorkingDir();
    // mkdir creates the last folder level only, so the parent must exist. A failure is shown and
    // parsing still goes on.
    if (!QDir(work).exists() && !QDir().mkdir(work)) {
        MessageRequest r;
        r.kind = MessageKind::Plain;
        r.caption = kStartupCaption;
        r.text = "Could not create working directory " + work;
        Ui().ShowMessage(r);
    }

    // Bit 10 may already be set from ZdvLang.txt. /ENG can only add English; no switch turns the
    // file's choice back.
    if (has("/ENG") && !IsSwitchSet(10)) AddSwitch(10);
    if (IsSwitchSet(10)) SetIniLanguage(1);

    if (has("/QMXPINDEF")) AddSwitch(7);
    if (has("/NOLINKORACHECK")) AddSwitch(11);
    if (has("/NOINFO")) AddSwitch(12);
    if (!has("/NOTHAI")) AddSwitch(14);
    if (!has("/PORTS_152")) AddSwitch(15);
    if (has("/TRACE")) AddSwitch(13);
}

// Each argument must match as a whole, unlike the switches. "--help" and "-h" count in lower case
// only, "/help" in any case.
bool IsHelpRequest(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a == "--help" || a == "-h" || a == "/?" || a.compare("/HELP", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString CommandLineHelp(const QString& program) {
    // One arg() call fills both %1 places, since it replaces every occurrence of the
    // lowest-numbered marker.
    return QStringLiteral(
               "Usage: %1 [switches]\n"
               "       %1 /SilentMode <launch file> [/TRACE]\n"
               "\n"
               "Administration of the cordless subsystem of PBX nodes. Switches (any case, any order):\n"
               "  /ENG             English user interface\n"
               "  /V30             the older cordless generation (cordavo3 always is)\n"
               "  /V70             without the enhanced version V2.3 EN\n"
               "  /DEV             developer mode\n"
               "  /NOWTS           not a shared installation: the working directory defaults to the program\n"
               "                   folder\n"
               "  /TLN             both subscriber editor variants in the main menu\n"
               "  /QUER            the cross-dial matrix offers its default button\n"
               "  /NOPOLL          no polling of synchronising commands\n"
               "  /UPV312, /UPV362 upload variants for older boards\n"
               "  /QMXPINDEF       fixed default PINs instead of random ones\n"
               "  /NOTHAI          no Thailand frequency band\n"
               "  /PORTS_152       port limit of older boards\n"
               "  /NOINFO          no about box at the start\n"
               "  /NOLINKORACHECK  accepted, no effect\n"
               "  /TRACE           start-up trace; in an unattended run its messages go to zdvlog23.txt\n"
               "\n"
               "Unattended run: /SilentMode with a launch file (Launch.xml in the working directory) opens "
               "the\n"
               "node database the file names, runs its command (GENERATE with Type First or Delta, or\n"
               "OPEN_DIALOG) and ends without asking anyone.\n"
               "  --help           this text\n")
        .arg(program);
}

} // namespace cordavo
