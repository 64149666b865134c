#pragma once
#include "core/base/CommandResult.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace cordavo {

// "Cordavo V7.0.50": window captions and the about box.
QString GetVersionText();

// --- Programs and waiting ----------------------------------------------------------------------------------

// Starts program with its arguments (never through a shell) and blocks without processing events until it
// ends. A failed start fails with "Unable to run " + the command, for the caller to tell.
CommandResult RunProgramAndWait(const QString& program, const QStringList& arguments = {});

// A progress gauge a wait can drive (the GUI adapts its progress bars).
class WaitGauge {
public:
    virtual ~WaitGauge() = default;
    // Range 0..maximum, position 0, shown.
    virtual void Start(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    // The current maximum: a handler may change it while the wait runs.
    virtual int Maximum() const = 0;
    virtual void Finish() = 0;
};

// Waits durationMs (0 means 1000, never more than 300000) in 20 ms steps, each one turn of a local event
// loop, so the thread's pending events are handled in between; ends early once stopRequested (asked before
// every step) says so, for example after the window's stop button set its flag. A gauge shows the elapsed
// time and its maximum is taken as the duration on every step.
void WaitWithGauge(quint32 durationMs, WaitGauge* gauge = nullptr,
                   const std::function<bool()>& stopRequested = {});

// --- Small text, hex and file routines --------------------------------------------------------------------

// Code (month, day, hour, minute digits) padded with zeros: "MMDDhhmm" becomes "DD.MM. hh:mm".
QString FormatMonthDayTime(const QString& code);
void AppendChar(QString& text, QChar ch);
QString RemoveChar(const QString& text, QChar ch);
QString RemoveBlanksAndTabs(const QString& text);
// "1".."9" give 1..9, "A".."F" 10..15, anything else (also "0" and lower case) 0.
int HexDigitValue(QChar ch);
// value*16 + HexDigitValue per character. An overflow gives 0 and *ok false.
qint32 HexToInt(const QString& hexText, bool* ok = nullptr);
quint32 HexToCardinal(const QString& hexText, bool* ok = nullptr);
QString BackslashToSlash(const QString& path);
bool ContainsDigit(const QString& text);
// Digits only, a "-" allowed in front (a lone "-" passes too).
bool IsInteger(const QString& text);
// The n-th field (1-based) of text split at each occurrence of separator; empty when there are fewer.
QString ExtractField(const QString& text, const QString& separator, int n);
// In every group of three characters a blank at one of the first two places becomes "0"; blank text gives "".
QString ZeroPadHexBytes(const QString& text);
// The first two characters of every group of three: "AA BB CC" gives "AABBCC".
QString JoinHexBytes(const QString& text);
// Pairs of characters joined by a blank / by "-": "AABBCC" gives "AA BB CC" / "AA-BB-CC".
QString SpaceHexBytes(const QString& text);
QString DashHexBytes(const QString& text);
// The blank-separated fields of the trimmed text joined by "-", up to the first empty field.
QString BlanksToDashes(const QString& text);
// 1-based position of sub in the upper-cased text from position start on; 0 when none.
int PosFrom(const QString& sub, const QString& text, int start);
int CommonPrefixLength(const QString& a, const QString& b);

enum CopyMode : int { CopyCreate = 0, CopyReadWrite = 1 };
// Appends the whole source to the end of destFile (CopyCreate creates or truncates it first, CopyReadWrite
// keeps an existing one). False on any error.
bool CopyFileByStream(const QString& sourceFile, const QString& destFile, int mode);

// An integer text written with at least three digits (anything else counts as "015"); each flag is true when
// its digit is "1"; normalized holds the three flags as "0"/"1".
void DecodeFlagDigits(const QString& text, bool& first, bool& second, bool& third, QString& normalized);

// Checks the default fields of a node's GLOBAL record that new subscribers need. field(name) gives a field's
// text. missing lists the empty ones, each after a blank; mdcOk is true when data subscribers are switched on
// and nothing but the data-subscriber defaults is missing. True when nothing checked is missing.
bool CheckGlobalDefaults(const std::function<QString(const QString&)>& field, QString& missing, bool& mdcOk);

} // namespace cordavo
