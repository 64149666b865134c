#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace cordavo {

class Feedback;

// Which cordless subscribers of a node belong to the PBX's groups (NAVAR, SA hunt groups, AUN, CHESE): the
// PBX regenerates its group commands into a regen file, and the evaluation takes every group command of such
// a file apart and lists each live subscriber that is a member.

// The regenerate batch in the node's command language (AMO_LANG 1 English, else German).
QStringList GroupRegenBatch(int commandLanguage);

// The lines of a regen file as they are evaluated: blanks and carriage returns dropped, every line feed ends
// a line; a last line without one is kept. Lines that are no valid UTF-8 are read as Latin-1.
QStringList NormaliseRegenText(const QByteArray& bytes);
// Reads the regen file, writes its normalised lines into workCopy and gives them in lines; the regen file
// itself is left as it is. False when the regen file cannot be read (the work copy is then not needed).
bool NormaliseRegenFile(const QString& regenFile, const QString& workCopy, QStringList& lines);

// The fields of one command, numbered from 0: the text through the first ":", then each parameter through
// its "," (an empty one is ","); a parameter that begins with a double quote loses its quotes and the comma
// after them; the last field runs through the first ";".
QStringList SplitFields(const QString& command);

// The member entries of a command of kind (NAVAR, CHESE, SA, AUN), each ending with its separator ("&", ","
// or ";"), in order; "&&" in the member text gives an entry that is only "&". AUN takes its members from
// field 3 from PBX version 4 on, else from field 2.
QStringList CollectMembers(const QString& kind, const QStringList& fields, int pexonVersion);

// The name of an SA group for the protocol: field 7 for the types FAX, TTX, BTX, DEE and DTE, field 8 for
// SPR and VCE, empty for every other type.
QString GroupName(const QStringList& fields);

// A range a&&b of the member entries: the numbers strictly between a and b are members (a and b are entries
// of their own).
struct MemberRange {
    qint64 from = 0;
    qint64 to = 0;
};

// The member entries with their ranges resolved: the "&" entries taken out, each range whose bounds are
// numbers noted in ranges. A range whose bound is no number, or that spans more than kMaxRangeNumbers
// numbers, is noted in problems (with its command) and left out.
struct Members {
    QStringList entries; // as listed, each with its separator
    QList<MemberRange> ranges;
};
inline constexpr qint64 kMaxRangeNumbers = 10000;
Members ExpandRanges(const QStringList& entries, const QString& command, QStringList& problems);

// Is the call number a member: equal to an entry without its separator, or a number inside a range?
bool IsMember(const QString& callNumber, const Members& members);

// What the evaluation needs beside the regen file.
struct GroupCheckRequest {
    QString regenFile;
    QString workCopy;        // where the normalised copy goes (zdv1.log of the working directory)
    QString protocolFile;    // written whole at the end
    QStringList subscribers; // the call numbers of the node's live subscribers, in table order
    int pexonVersion = 0;    // PEXON_VERS of the node
    int language = 0;        // UI language of the protocol's wording (1 English)
};

struct GroupCheckOutcome {
    bool written = false; // the protocol file was written
    QStringList lines;    // the protocol's lines
    QStringList problems; // entries that could not be evaluated; the rest was
};

// Evaluates the regen file and writes the protocol file: one line for each live subscriber that is a member
// of a group command, in the order of the commands and, within one, of the subscribers. The file is written
// only when the whole evaluation went through; failures are told through fb.
GroupCheckOutcome EvaluateRegenFile(const GroupCheckRequest& request, Feedback& fb);

// The protocol's lines for already normalised regen lines (the part of EvaluateRegenFile that touches no
// file).
QStringList EvaluateRegenLines(const QStringList& lines, const QStringList& subscribers, int pexonVersion,
                               int language, QStringList& problems);

// The call numbers of the node's live subscribers (Status below 16384 or blank), in table order. Raises
// StoreError.
QStringList LiveCallNumbers(const QString& nodeFolder);

} // namespace cordavo
