#pragma once
#include <QRegularExpression>
#include <QString>

namespace cordavo::linkserver {

// How the PBX's terminal talks: prompts, paging and time-outs. Read from a data file of the program folder.
struct LinkDialect {
    QString userPrompt = "USERNAME:";
    QString passwordPrompt = "PASSWORD:";
    QString refused = "LOGON REFUSED";
    QString logoffCommand = "LOGOFF";
    QString prompt = "\r\n<";
    QRegularExpression parameterPrompt{"\r\n[A-Z][A-Z0-9]* \\?$"};
    QString pagingPrompt = "\r\n--MORE--";
    QString pagingReply = " ";
    QString lineEnd = "\r\n";
    int connectMs = 5000;
    int logonMs = 15000;
    int idleMs = 30000;
    int totalMs = 300000;

    // The dialect of the file; the values above for what it does not hold. False when the file is unreadable
    // or a pattern is invalid.
    static bool Load(const QString& fileName, LinkDialect& dialect, QString* error = nullptr);
    // The program folder's dialect file.
    static QString DefaultFileName();
};

// "\r", "\n", "\t", "\s" (blank), "\xHH" and "\\" of a data-file value as the characters they stand for;
// any other backslash pair (a pattern's own escape) is kept as written.
QString DecodeEscapes(const QString& text);

} // namespace cordavo::linkserver
