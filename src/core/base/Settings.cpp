/*
 * Reads and writes ZDV.INI in the working directory, with IniKeys supplying the value of a key the
 * file lacks. Readers build an IniFile under the mutex for each call, and writers go through
 * change(), which loads, edits and saves in one locked step. ReadMain and WriteMain convert
 * between the stored numbers and MainSettings, and the functions at the end turn stored values
 * into usable window sizes, positions, a batch folder and a PIN. The stored values may be absent
 * or out of range, so those functions check them before use.
 */
#include "core/base/Settings.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/base/WorkingDir.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"

#include <algorithm>

namespace cordavo {

// Defaults are kept as text and converted when read. For window sizes -1 means nothing usable is
// stored, because missingSize rejects values below 1; for LANGUAGE it lets LanguageSetting tell an
// unset language from German (0).
const IniKeyDef IniKeys[] = {
    {"Properties", "OUTPUT", IniType::Integer, "-1"},
    {"Properties", "AMOSTAPEL", IniType::Integer, "-1"},
    {"Properties", "LANGUAGE", IniType::Integer, "-1"},
    {"Properties", "PrinterOrientation", IniType::Integer, "-1"},
    {"Desktop", "MW_W", IniType::Integer, "-1"},
    {"Desktop", "MW_H", IniType::Integer, "-1"},
    {"Desktop", "MW_L", IniType::Integer, "-1"},
    {"Desktop", "MW_T", IniType::Integer, "-1"},
    {"Desktop", "Info", IniType::Boolean, "1"},
    {"Pexon", "PEXON_W", IniType::Integer, "400"},
    {"Pexon", "PEXON_H", IniType::Integer, "330"},
    {"Pexon", "Polling", IniType::Boolean, "1"},
    {"Terminal", "TERM_W", IniType::Integer, "409"},
    {"Terminal", "TERM_H", IniType::Integer, "330"},
    {"Terminal", "SPLIT_H", IniType::Integer, "100"},
    {"Editor", "EDIT_W", IniType::Integer, "400"},
    {"Editor", "EDIT_H", IniType::Integer, "330"},
    {"Sync", "Resetstat", IniType::Boolean, "1"},
    {"PinRandom", "CPIN", IniType::Boolean, "1"},
    {"PinRandom", "XPIN", IniType::Boolean, "1"},
    {"User", "MaxAnz", IniType::Integer, "127"},
    {"User", "RegistrationPin", IniType::String, "7315"},
    // Stapel falls back to the default batch folder, else the working directory (GetWorkingDir keeps that).
    {"SavePath", "Stapel", IniType::String, ""},
    {"SavePath", "ZdvDBFiles", IniType::String, ""},
    {"SavePath", "MediumCapacity", IniType::Integer, "1400000"},
    {"SavePath", "Plandor", IniType::String, ""},
    {"SavePath", "REGEN", IniType::String, ""},
    {"SavePath", "Protokoll", IniType::String, ""},
    {"SavePath", "ISS-Stat", IniType::String, ""},
    {"SavePath", "RegLog", IniType::String, ""},
    {"SavePath", "Statovw", IniType::String, ""},
    {"SavePath", "Portsovw", IniType::String, ""},
    {"SavePath", "Usersovw", IniType::String, ""},
    {"SavePath", "Baseovw", IniType::String, ""},
    {"SavePath", "Standort", IniType::String, ""},
    {"Histo", "Path", IniType::String, ""},
    {"Histo", "File", IniType::String, ""},
    {"Upload", "Upload_L", IniType::Integer, "-1"},
    {"Upload", "Upload_T", IniType::Integer, "-1"},
    {"TRACER", "FILEPATH", IniType::String, "/"},
    {"TRACER", "Offline", IniType::Boolean, "1"},
};
const int IniKeyCount = static_cast<int>(std::size(IniKeys));

namespace {
constexpr int kSplitMinimum = 23;

// Returns false in each case, so that change() can report and fail in one statement.
bool reportUnsaved(const QString& file) {
    ShowMsg(Translate("Die Einstellungen konnten nicht gespeichert werden:") + " " + file, MessageKind::Error,
            BtnOk, false);
    return false;
}

// A pair that is not in IniKeys gives 0, which also makes an unlisted boolean false unless the
// caller passes its own default.
int defaultInteger(const QString& section, const QString& key) {
    const IniKeyDef* def = FindIniKey(section, key);
    return def ? QString::fromLatin1(def->def).toInt() : 0;
}

QString defaultString(const QString& section, const QString& key) {
    const IniKeyDef* def = FindIniKey(section, key);
    return def ? QString::fromUtf8(def->def) : QString();
}

int readInt(const IniFile& ini, const char* section, const char* key) {
    return ini.ReadInteger(section, key, defaultInteger(section, key));
}

bool readBool(const IniFile& ini, const char* section, const char* key) {
    return ini.ReadBool(section, key, defaultInteger(section, key) != 0);
}

// Accepts 1 up to and including the screen size: on a screen 1920 wide, 1920 is kept, while 0, -1
// and 1921 count as missing.
bool missingSize(int value, int screenSize) {
    return value < 1 || value > screenSize;
}
} // namespace

// call_once lets several threads ask for the settings at the same moment and still makes one
// object. make_shared also stores how to delete it, so the context can be destroyed where
// ProgramSettings is an incomplete type.
ProgramSettings& ProgramContext::Settings() {
    std::call_once(settingsMade_, [this] { settings_ = std::make_shared<ProgramSettings>(); });
    return *settings_;
}

// Section and key are compared without regard to case. The pointer refers to the static table and
// stays valid; it is nullptr for an unknown pair, which callers must test.
const IniKeyDef* FindIniKey(const QString& section, const QString& key) {
    for (const IniKeyDef& d : IniKeys)
        if (section.compare(QLatin1String(d.section), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(d.key), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString ProgramSettings::FileName() const {
    return ResolvePath(WithTrailingSlash(GetWorkingDir()) + "ZDV.INI");
}

int ProgramSettings::ReadInteger(const QString& section, const QString& key) const {
    // The name is worked out before the mutex is taken, so GetWorkingDir runs outside the lock.
    // The other readers and change() keep the same order.
    const QString file = FileName();
    QMutexLocker lock(&mutex_);
    return IniFile(file).ReadInteger(section, key, defaultInteger(section, key));
}

bool ProgramSettings::ReadBool(const QString& section, const QString& key) const {
    return ReadBool(section, key, defaultInteger(section, key) != 0);
}

// Here def alone decides what a missing key gives, and the default in IniKeys is not consulted.
bool ProgramSettings::ReadBool(const QString& section, const QString& key, bool def) const {
    const QString file = FileName();
    QMutexLocker lock(&mutex_);
    return IniFile(file).ReadBool(section, key, def);
}

QString ProgramSettings::ReadString(const QString& section, const QString& key) const {
    const QString file = FileName();
    QMutexLocker lock(&mutex_);
    return IniFile(file).ReadString(section, key, defaultString(section, key));
}

bool ProgramSettings::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool ProgramSettings::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ProgramSettings::WriteString(const QString& section, const QString& key, const QString& value) {
    // While saved folders are kept, a write to SavePath is dropped but still reported as success,
    // so callers show no error and later reads return the folder from the file.
    if (keepSavedFolders_ && section.compare(QLatin1String("SavePath"), Qt::CaseInsensitive) == 0)
        return true;
    return change([&](IniFile& ini) { ini.WriteString(section, key, value); });
}

void ProgramSettings::KeepSavedFolders(bool keep) {
    keepSavedFolders_ = keep;
}

// One lock and one IniFile serve the whole block, so no write through this object can fall between
// two of its values.
MainSettings ProgramSettings::ReadMain() const {
    const QString file = FileName();
    QMutexLocker lock(&mutex_);
    const IniFile ini(file);
    MainSettings s;
    // Stored inverted: 0 means output to the PBX, 1 means not. The default -1 therefore gives
    // false, and WriteMain writes the same inversion back.
    s.OutputToPbx = readInt(ini, "Properties", "OUTPUT") == 0;
    s.SendDirect = readInt(ini, "Properties", "AMOSTAPEL") == 1;
    // Anything but 1 counts as German here, also the -1 of a file without the key; LanguageSetting
    // treats that case differently.
    s.Language = readInt(ini, "Properties", "LANGUAGE") == 1 ? 1 : 0;
    // The older program has no such key: its reports set their own orientation.
    if (Program().Profile().StoresPrinterOrientation)
        s.PrinterPortrait = readInt(ini, "Properties", "PrinterOrientation") == 1;
    s.MainWidth = readInt(ini, "Desktop", "MW_W");
    s.MainHeight = readInt(ini, "Desktop", "MW_H");
    s.MainLeft = readInt(ini, "Desktop", "MW_L");
    s.MainTop = readInt(ini, "Desktop", "MW_T");
    s.ShowInfo = readBool(ini, "Desktop", "Info");
    s.BatchRunnerWidth = readInt(ini, "Pexon", "PEXON_W");
    s.BatchRunnerHeight = readInt(ini, "Pexon", "PEXON_H");
    s.Polling = readBool(ini, "Pexon", "Polling");
    s.TerminalWidth = readInt(ini, "Terminal", "TERM_W");
    s.TerminalHeight = readInt(ini, "Terminal", "TERM_H");
    s.TerminalSplit = readInt(ini, "Terminal", "SPLIT_H");
    // A split below the minimum would be unusable, so 22 is replaced by the table's default of
    // 100, while 23 is kept.
    if (s.TerminalSplit < kSplitMinimum) s.TerminalSplit = defaultInteger("Terminal", "SPLIT_H");
    s.EditorWidth = readInt(ini, "Editor", "EDIT_W");
    s.EditorHeight = readInt(ini, "Editor", "EDIT_H");
    return s;
}

// All keys are set in one change() call, so the file is updated at most once and a failure gives
// one message instead of one per key.
bool ProgramSettings::WriteMain(const MainSettings& s) {
    return change([&s](IniFile& ini) {
        const auto put = [&ini](const char* section, const char* key, int value) {
            ini.WriteInteger(section, key, value);
        };
        put("Properties", "LANGUAGE", s.Language == 1 ? 1 : 0);
        put("Properties", "OUTPUT", s.OutputToPbx ? 0 : 1);
        put("Properties", "AMOSTAPEL", s.SendDirect ? 1 : 0);
        put("Desktop", "MW_W", s.MainWidth);
        put("Desktop", "MW_H", s.MainHeight);
        put("Desktop", "MW_L", s.MainLeft);
        put("Desktop", "MW_T", s.MainTop);
        put("Terminal", "TERM_W", s.TerminalWidth);
        put("Terminal", "TERM_H", s.TerminalHeight);
        put("Terminal", "SPLIT_H", s.TerminalSplit);
        put("Pexon", "PEXON_W", s.BatchRunnerWidth);
        put("Pexon", "PEXON_H", s.BatchRunnerHeight);
        // Without HasPolling the caller has no polling value to save, and the stored one stays.
        if (s.HasPolling) put("Pexon", "Polling", s.Polling ? 1 : 0);
        put("Editor", "EDIT_W", s.EditorWidth);
        put("Editor", "EDIT_H", s.EditorHeight);
        put("Desktop", "Info", s.ShowInfo ? 1 : 0);
        // Not taken from s: saving the main settings sets this key back to 1 each time.
        put("Sync", "Resetstat", 1);
    });
}

// A stored 0 or 1 wins over the start switch. Any other value, such as the default -1, leaves the
// choice to Switch::English.
int ProgramSettings::LanguageSetting() const {
    const int stored = ReadInteger("Properties", "LANGUAGE");
    if (stored == 0 || stored == 1) return stored;
    return Program().IsSwitchSet(Switch::English) ? 1 : 0;
}

// The tests look at whole sections, not keys: a User section that holds only RegistrationPin gets
// no MaxAnz, and reading it then gives 127 from IniKeys.
void ProgramSettings::AddDefaults() {
    change([](IniFile& ini) {
        if (!ini.SectionExists("PinRandom")) {
            ini.WriteBool("PinRandom", "CPIN", true);
            ini.WriteBool("PinRandom", "XPIN", true);
        }
        if (!ini.SectionExists("User")) ini.WriteInteger("User", "MaxAnz", 127);
    });
}

// edit runs with the mutex held, so it should work on the given IniFile only and not call back
// into the settings. True means the file holds the wanted values, also when nothing had to be
// written.
bool ProgramSettings::change(const std::function<void(IniFile&)>& edit) {
    const QString file = FileName();
    QString written;
    {
        // The message below waits for the windows, which may want the settings meanwhile.
        QMutexLocker lock(&mutex_);
        IniFile ini(file);
        edit(ini);
        // Only a changed value is written: the file of an older installation stays as it is otherwise.
        if (!ini.IsDirty() || ini.UpdateFile()) return true;
        // Copied out because ini ends with this block, while the message is shown after the lock
        // is released.
        written = ini.FileName();
    }
    return reportUnsaved(written);
}

QString GetBatchDir() {
    const QString work = GetWorkingDir();
    const QString stored = Program().Settings().ReadString("SavePath", "Stapel");
    return stored.isEmpty() ? work : stored;
}

// An unusable width becomes the full screen width, an unusable height only bevelHeight. MainHeight
// is a client height, so frameHeight is added before the vertical position is worked out;
// otherwise the lower edge could leave the screen.
MainWindowPlacement PlaceMainWindow(const MainSettings& s, const QRect& screen, int bevelHeight,
                                    int frameHeight) {
    MainWindowPlacement p;
    p.width = missingSize(s.MainWidth, screen.width()) ? screen.width() : s.MainWidth;
    p.clientHeight = missingSize(s.MainHeight, screen.height()) ? bevelHeight : s.MainHeight;
    const int height = p.clientHeight + frameHeight;
    // Stored positions are screen coordinates; the screen need not start at 0,0.
    auto place = [](int stored, int size, int origin, int extent) {
        // A negative position, such as the default -1, means the screen's origin.
        int pos = stored < 0 ? origin : std::max(stored, origin);
        // With origin 0, extent 1920 and size 800, a stored 1500 would end at 2300 and is moved to
        // 1120. With size 2000 the result is -80, which the last line raises to 0.
        if (pos + size > origin + extent) pos = origin + extent - size;
        return std::max(pos, origin); // a window larger than the screen keeps its title bar on it
    };
    p.left = place(s.MainLeft, p.width, screen.left(), screen.width());
    p.top = place(s.MainTop, height, screen.top(), screen.height());
    return p;
}

// Width and height are judged separately: on a 1920 by 1080 screen, 3000 by 500 takes the default
// width and keeps the height of 500.
QSize FitWindowSize(int width, int height, const QSize& defaults, const QRect& screen) {
    return QSize(missingSize(width, screen.width()) ? defaults.width() : width,
                 missingSize(height, screen.height()) ? defaults.height() : height);
}

QString DefaultRegistrationPin() {
    const QString pin =
        Program().Settings().ReadString(QStringLiteral("User"), QStringLiteral("RegistrationPin")).trimmed();
    // One to eight characters from '0' to '9' are accepted, after trimming. The explicit range
    // also turns away digits of other scripts, which QChar::isDigit would let through. An empty,
    // longer or mixed entry such as "12a4" gives the built-in PIN.
    const bool digits = !pin.isEmpty() && pin.size() <= 8 &&
                        std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    return digits ? pin : QStringLiteral("7315");
}

} // namespace cordavo
