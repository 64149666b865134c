/*
 * Turns the command line into the switch word held by the program context and supplies the help
 * text. ParseSwitches stores the arguments in the context first, because the local has() reads
 * them back from there for every later test. It then adds the switches, makes sure the working
 * directory exists and finally settles the language. The two help functions work on their
 * parameters alone and leave the context untouched.
 */
#include "core/base/Switches.h"

#include "core/base/ProgramContext.h"
#include "core/base/WorkingDir.h"
#include "platform/files/Paths.h"

#include <QDir>
#include <QFile>

namespace cordavo {

// The boundaries between arguments are lost: "/eng" and "/dev" give "/ENG/DEV". Switch tests
// therefore go through the list, not this text.
QString GetUpperCommandLine(const QStringList& arguments) {
    return arguments.join(QString()).toUpper();
}

// Blanks around an argument are ignored, but the rest must match as a whole: " /v30 " counts as
// /V30, "/V301" does not.
bool IsSwitchArgument(const QStringList& arguments, const char* sw) {
    for (const QString& a : arguments)
        if (a.trimmed().compare(QLatin1String(sw), Qt::CaseInsensitive) == 0) return true;
    return false;
}

namespace {
// Valid once ParseSwitches has stored the arguments in the context.
bool has(const char* sw) {
    return IsSwitchArgument(Program().Arguments, sw);
}

QString firstLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}
} // namespace

void ParseSwitches(const QStringList& arguments) {
    ProgramContext& program = Program();
    program.Arguments = arguments;
    program.CommandLineText = GetUpperCommandLine(arguments);
    // The word gets its start value before the first add, so the switches below build on a known
    // state.
    program.SetSwitchWord(ProgramContext::kStartSwitches);
    const auto add = [&program](Switch s) { program.AddSwitch(s); };

    // Only the first line of the language file counts, in any case; a missing, unreadable or empty
    // file leaves the choice to /ENG.
    const QString langFile = ResolvePath(Program().ProgramFolder() + "ZdvLang.txt");
    if (QFile::exists(langFile) && firstLine(langFile).toLower().contains("engl")) add(Switch::English);

    // The program's own generation, whatever else the command line says.
    add(Switch(program.Profile().OwnGenerationSwitch));
    if (has("/DEV")) add(Switch::Developer);
    if (has("/SILENTMODE")) add(Switch::SilentMode);
    if (!has("/NOWTS")) add(Switch::TerminalServer);
    if (has("/TLN")) add(Switch::BothSubscriberEditors);
    if (has("/QUER")) add(Switch::CrossDialDefault);
    // Bits 16 and 17 are never set; clearing them keeps the word as it always was.
    if (has("/V30")) {
        if (program.IsSwitchSet(Switch::EnhancedVersion)) program.RemoveSwitch(Switch::EnhancedVersion);
        add(Switch::OlderGeneration);
    }
    // Keep this block after /V30. With EnhancedVersion set, /V70 alone merely removes it; when
    // /V30 has already removed it, /V70 adds NewerGeneration beside OlderGeneration.
    if (has("/V70")) {
        if (program.IsSwitchSet(Switch::EnhancedVersion))
            program.RemoveSwitch(Switch::EnhancedVersion);
        else
            add(Switch::NewerGeneration);
    }
    if (has("/NOPOLL")) add(Switch::NoPolling);
    if (has("/UPV312")) add(Switch::UploadV312);
    if (has("/UPV362")) add(Switch::UploadV362);

    // According to the help text /NOWTS changes the default working directory, so TerminalServer
    // is decided before this call. mkdir creates one level, so a missing parent makes it fail; the
    // failure is reported and parsing goes on.
    const QString work = GetWorkingDir();
    if (!QDir(work).exists() && !QDir().mkdir(work))
        ShowStartupMessage("Could not create working directory " + work);

    if (has("/ENG") && !program.IsSwitchSet(Switch::English)) add(Switch::English);
    // English may come from the language file or from /ENG. The settings file lies in the working
    // directory, hence this step follows its creation. Without English nothing is set here.
    if (program.IsSwitchSet(Switch::English)) SetIniLanguage(1);

    if (has("/QMXPINDEF")) add(Switch::FixedDefaultPins);
    if (has("/NOLINKORACHECK")) add(Switch::NoLinkCheck);
    if (has("/NOINFO")) add(Switch::NoInfo);
    if (!has("/NOTHAI")) add(Switch::ThailandBand);
    if (!has("/PORTS_152")) add(Switch::PortsAbove151);
    if (has("/TRACE")) add(Switch::Trace);
}

// "--help", "-h" and "/?" must match exactly, while "/help" passes in any case.
bool IsHelpRequest(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a == "--help" || a == "-h" || a == "/?" || a.compare("/HELP", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// arg() fills both %1 places with the program name; a new percent sign followed by a digit in this
// text would be taken as a place marker too.
QString CommandLineHelp(const QString& program) {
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
