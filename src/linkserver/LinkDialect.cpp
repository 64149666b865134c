/*
 * Fills a LinkDialect from an ini file, replacing the values the file holds and leaving the
 * struct's defaults for the rest. Load passes each text through DecodeEscapes before storing it,
 * as a prompt's line ends are written in the file as escapes. LinkControlServer loads the dialect
 * once, in its constructor, so a changed file counts for the next server object.
 */
#include "linkserver/LinkDialect.h"

#include "core/base/ProgramContext.h"
#include "platform/files/IniFile.h"
#include "platform/files/Paths.h"

#include <QFileInfo>

namespace cordavo::linkserver {

QString DecodeEscapes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has no partner to decode and stays in the text.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text[++i];
        if (n == 'r')
            out += '\r';
        else if (n == 'n')
            out += '\n';
        else if (n == 't')
            out += '\t';
        else if (n == 's')
            out += ' ';
        else if (n == 'x' && i + 2 < text.size()) {
            // Exactly two hex digits: a sign or a blank would make toInt() give a code that is no character.
            const QLatin1StringView digits("0123456789abcdefABCDEF");
            bool ok = digits.contains(text[i + 1]) && digits.contains(text[i + 2]);
            // For \x41, i stands on the x: the digits 4 and 1 give code 65, the letter A, and i +=
            // 2 leaves the loop to step past the last digit.
            const int code = ok ? text.mid(i + 1, 2).toInt(&ok, 16) : 0;
            if (ok) {
                out += QChar(code);
                i += 2;
            } else {
                out += '\\';
                out += n;
            }
        } else if (n == '\\')
            out += n;
        else {
            // Not ours (a pattern's own escape such as "\?"): kept as written.
            out += '\\';
            out += n;
        }
    }
    return out;
}

QString LinkDialect::DefaultFileName() {
    return ResolvePath(Program().ProgramFolder() + "Data/LinkDialect.ini");
}

// A rejected pattern returns false after the texts before it have gone into d, so a caller that
// wants all or nothing passes a scratch object.
bool LinkDialect::Load(const QString& fileName, LinkDialect& d, QString* error) {
    if (!QFileInfo(fileName).isReadable()) {
        if (error) *error = "dialect file not readable: " + fileName;
        return false;
    }
    IniFile ini(fileName);
    auto text = [&ini](const char* section, const char* key, QString& value) {
        if (ini.ValueExists(section, key)) value = DecodeEscapes(ini.ReadString(section, key));
    };
    text("Logon", "UserPrompt", d.userPrompt);
    text("Logon", "PasswordPrompt", d.passwordPrompt);
    text("Logon", "Refused", d.refused);
    text("Logon", "LogoffCommand", d.logoffCommand);
    text("Answer", "Prompt", d.prompt);
    text("Answer", "PagingPrompt", d.pagingPrompt);
    text("Answer", "PagingReply", d.pagingReply);
    text("Answer", "LineEnd", d.lineEnd);
    if (ini.ValueExists("Answer", "ParameterPrompt")) {
        // Decoding comes before compiling, so \s is a blank here and not the class of white space.
        QRegularExpression re(DecodeEscapes(ini.ReadString("Answer", "ParameterPrompt")));
        if (!re.isValid()) {
            if (error) *error = "invalid ParameterPrompt: " + re.errorString();
            return false;
        }
        d.parameterPrompt = re;
    }
    d.connectMs = ini.ReadInteger("Timeouts", "Connect", d.connectMs);
    d.logonMs = ini.ReadInteger("Timeouts", "Logon", d.logonMs);
    d.idleMs = ini.ReadInteger("Timeouts", "Idle", d.idleMs);
    d.totalMs = ini.ReadInteger("Timeouts", "Total", d.totalMs);
    return true;
}

} // namespace cordavo::linkserver
