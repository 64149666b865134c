#pragma once
#include <QString>
#include <QStringList>

namespace cordavo {

// Single PBX commands built in code rather than from templates, in the node's command language (AMO_LANG:
// 0 German, 1 English). The command words are the PBX's vocabulary and stay exactly as written here.
//
// Every value goes into the command as it is, so a value that would change the command (a ",", ";", ":", "="
// or a double quote, a line break) is refused: the builder shows an error naming the value and returns ""
// (the regenerate builder leaves its result unchanged). Callers write nothing for an empty command.

// --- Card data of the cordless line cards ---
// data is taken as it is when byteCount is -1, otherwise formatted first by FormatCardValue(data, byteCount,
// hexMode). transfer "YES"/"NO" becomes "JA"/"NEIN" in German. A language other than 0 or 1 gives "".
QString BuildCdacWriteCommand(int language, const QString& transfer, const QString& ltu, const QString& slot,
                              const QString& position, const QString& data, int byteCount, int hexMode);
QString BuildCdscWriteCommand(int language, const QString& transfer, const QString& ltu, const QString& slot,
                              const QString& position, const QString& data, int byteCount, int hexMode);
QString BuildPpscWriteCommand(int language, const QString& transfer, const QString& ltu, const QString& slot,
                              const QString& port, const QString& position, const QString& data,
                              int byteCount, int hexMode);
QString BuildGacWriteCommand(int language, const QString& transfer, const QString& position,
                             const QString& data, int byteCount, int hexMode);

QString BuildCdacReadCommand(int language, const QString& ltu, const QString& slot, const QString& position,
                             const QString& length);
QString BuildGacReadCommand(int language, const QString& position, const QString& length);
QString BuildPpacReadCommand(int language, const QString& ltu, const QString& slot, const QString& port);

// Regenerate command of container "CDAC" or "GAC" (compared exactly). Another container or language, or a
// refused value, leaves result unchanged.
void BuildRegenCommand(int language, const QString& container, const QString& ltu, const QString& slot,
                       int position, int length, QString& result);

// --- Destination table (name keys) ---
// Long form "EINR-ZIEL:NA,<prefix><suffix>,<key>,<digits>,BG<group>,<level>;" (English ADD/NAME/AD), short
// form "...,<digits>,GG;" (English BD). From PBX version index 4 on the digits are written in double quotes.
QString BuildDestinationCommand(const QString& prefix, const QString& suffix, const QString& key,
                                int language, int pexonVersion, bool shortForm, const QString& level,
                                const QString& groupDigits, const QString& digits);
// "REG-ZIEL:NA,<key>;" ("NAME" in English); the key may be a range text ("500&&506").
QString BuildDestinationRegCommand(const QString& key, int language);
// Takes a long-form destination line apart again; missing items leave their outputs empty.
void ParseDestinationCommand(const QString& line, QString& prefix, QString& suffix, QString& key,
                             QString& digits, QString& groupDigits, QString& level);
// The items of a comma text: "," and blanks outside double quotes separate; a quoted item keeps both and
// loses its quotes ("" inside stands for one quote).
QStringList SplitCommaText(const QString& text);
// The prefix of the destination command of every line (ParseDestinationCommand), all as one comma text.
QString ListFieldsToCommaText(const QStringList& list);
// A text of more than one character that begins with '"' loses its first and last character.
QString StripQuotes(const QString& text);

// --- File names of generated batches ---
// Characters first..last (counted from 1); empty when last < first or the text is empty.
QString CopyCharRange(int first, int last, const QString& text);
// directory (through the last '/'), name (before the last '.') and extension (after it, without the dot). A
// rest without '.' gives an empty name and the whole rest as the extension.
void SplitFileName(const QString& path, QString& directory, QString& name, QString& extension);
// Replaces the characters a file name must not hold in the file-name part (never in the folders) by blanks,
// then counts "_0<n>" up in the name until no file of that name exists ("Delta.amo" -> "Delta_00.amo" ->
// "Delta_01.amo" ... "Delta_010.amo"). fileName receives the result too.
QString MakeUniqueFileName(QString& fileName);

} // namespace cordavo
