/*
 * Takes the text of a PBX regen file apart and works out which live subscribers belong to each
 * group command in it. EvaluateRegenFile drives a full run: it tests the protocol path, normalises
 * the file's bytes into lines, evaluates them and writes the protocol in one go. For each command
 * the data passes from SplitFields through CollectMembers and ExpandRanges to a SubscriberIndex,
 * which turns entries and ranges into table rows. Fields and entries keep their trailing separator
 * along this path and lose it just before a comparison, so a step that drops it early would cost
 * the last digit of a number.
 */
#include "core/views/GroupCheck.h"

#include "core/base/Feedback.h"
#include "core/base/Translation.h"
#include "core/views/CheckRunFiles.h"
#include "platform/store/FolderDatabase.h"
#include "platform/store/Query.h"

#include <QFile>
#include <QHash>
#include <QUtf8StringView>

#include <algorithm>
#include <vector>

namespace cordavo {

namespace {

// LiveCallNumbers leaves out rows whose Status is this value or higher; a NULL Status counts as
// live.
constexpr int kDeletedStatus = 16384;

QString FieldAt(const QStringList& fields, int i) {
    // A command may carry fewer parameters than its kind can have, so an index past the end reads
    // as an empty field. The index must not be negative.
    return i < fields.size() ? fields[i] : QString();
}

// A field without its separator (the last character).
QString Bare(const QString& text) {
    // chopped() must not be asked for more characters than there are, hence the test for an empty
    // field.
    return text.isEmpty() ? text : text.chopped(1);
}

// Latin-1 has a character for each byte value, so the fallback cannot fail.
QString DecodeLine(const QByteArray& line) {
    if (QUtf8StringView(line).isValidUtf8()) return QString::fromUtf8(line);
    return QString::fromLatin1(line);
}

// More lenient than PlainNumber: blanks around the number and leading zeros are accepted, so a
// bound "0123" becomes 123. On failure value is 0 and must not be used.
bool ParseBound(const QString& text, qint64& value) {
    bool ok = false;
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

// The commands that set up a group; any other line of the file is an answer, an echo or a heading.
bool StartsCommand(const QString& line) {
    // Works on normalised lines: the blanks are gone by then, so an indented command still begins
    // at the first character.
    return line.startsWith(QLatin1String("EINR")) || line.startsWith(QLatin1String("ADD")) ||
           line.startsWith(QLatin1String("AEN")) || line.startsWith(QLatin1String("CHA"));
}

// EvaluateRegenLines tries the kinds in this order, which is also the order of the protocol lines
// when a command's head contains more than one of them.
const QStringList& Kinds() {
    static const QStringList kinds = {"NAVAR", "CHESE", "SA", "AUN"};
    return kinds;
}

// The kind's part of a protocol line, after "<number> in <kind> ; ".
QString KindPart(const QString& kind, const QStringList& fields, int language) {
    const bool english = language == 1;
    // The name does not go through Bare: a quoted name has already lost its comma in SplitFields
    // and would lose its last letter here.
    if (kind == QLatin1String("SA"))
        return "Name: " + GroupName(fields) + (english ? " ; STNO of SA: " : " ; Hauptrufnummer: ") +
               Bare(FieldAt(fields, 2));
    const QString group = Bare(FieldAt(fields, 1));
    if (kind == QLatin1String("NAVAR")) return (english ? "Navar Number: " : "Navarnummer: ") + group;
    if (kind == QLatin1String("AUN")) return (english ? "AUN-Number: " : "AUN-Nummer: ") + group;
    return (english ? "CHESE-Number: " : "CHESE-Nummer: ") + group;
}

// A range's numbers are written in decimal without leading zeros or signs: only such a number can be one.
bool PlainNumber(const QString& text, qint64& value) {
    // Up to 18 digits fit into a qint64, so the sum below cannot overflow. "0" passes, "007" does
    // not. On false, value may hold a part of the number.
    const qsizetype n = text.size();
    if (n == 0 || n > 18 || (n > 1 && text[0] == u'0')) return false;
    value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

// The live subscribers, looked up by call number and, for the numbers a range can name, by value.
class SubscriberIndex {
public:
    // Keeps a reference to numbers, so the list must outlive the index and stay unchanged. The
    // stamps start at -1 because command numbers start at 0.
    explicit SubscriberIndex(const QStringList& numbers)
        : numbers_(numbers), stamp_(numbers.size(), -1), next_(numbers.size(), -1) {
        byNumber_.reserve(numbers.size());
        // Rows of one number are chained from the last one back to the first.
        for (int row = int(numbers.size()) - 1; row >= 0; --row) {
            const QString& number = numbers[row];
            if (number.isEmpty()) continue;
            // The hash stores row + 1, so the 0 of a newly made entry means "no row yet". With one
            // number in rows 2 and 5, row 5 comes first and gets next -1 and hash value 6; row 2
            // then gets next 5 and hash value 3. The chain runs 2, 5.
            int& first = byNumber_[number];
            next_[row] = first - 1;
            first = row + 1;
            qint64 value = 0;
            if (PlainNumber(number, value)) byValue_.push_back({value, row});
        }
        // Sorted by value, then row, as the binary search in Rows needs it.
        std::sort(byValue_.begin(), byValue_.end());
    }

    // The rows that are members of one command, in table order.
    std::vector<int> Rows(const Members& members, int command) {
        // Each call must come with a command number not used before: a row whose stamp equals it
        // counts as already taken. That drops duplicates, such as a number both listed and inside
        // a range, without clearing the stamps between commands.
        std::vector<int> rows;
        const auto take = [&](int row) {
            if (stamp_[row] == command) return;
            stamp_[row] = command;
            rows.push_back(row);
        };
        for (const QString& entry : members.entries) {
            const QString number = Bare(entry);
            if (number.isEmpty()) continue;
            // An unknown number gives 0 - 1 = -1, and the loop does not start.
            for (int row = byNumber_.value(number) - 1; row >= 0; row = next_[row])
                take(row);
        }
        for (const MemberRange& range : members.ranges) {
            // Neighbouring, equal or descending bounds have no number strictly between them;
            // 100&&101 adds nothing.
            if (range.to - range.from < 2) continue;
            // Row -1 sorts before each real row, so the search lands on the first subscriber with
            // the value from + 1. For 100&&103 the loop takes 101 and 102 and stops at 103, which
            // is matched as an entry.
            auto it = std::lower_bound(byValue_.begin(), byValue_.end(),
                                       std::pair<qint64, int>{range.from + 1, -1});
            for (; it != byValue_.end() && it->first < range.to; ++it)
                take(it->second);
        }
        // Rows were taken in the order of the entries and ranges; the protocol wants them in table
        // order.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    const QString& Number(int row) const { return numbers_[row]; }

private:
    const QStringList& numbers_;
    std::vector<int> stamp_;
    std::vector<int> next_;        // the next row of the same number, -1 at the end
    QHash<QString, int> byNumber_; // the number's first row + 1
    std::vector<std::pair<qint64, int>> byValue_;
};

} // namespace

// One regenerate command for each kind that Kinds() lists; just the AUN and CHESE ones take the
// system parameter.
QStringList GroupRegenBatch(int commandLanguage) {
    const QString system = commandLanguage == 1 ? QStringLiteral("sys") : QStringLiteral("ANL");
    return {"reg-navar:;", "reg-sa:;", "reg-aun:" + system + ";", "reg-chese:" + system + ";"};
}

namespace {

// The regen file's bytes without blanks and carriage returns, every line ended by a line feed.
QByteArray NormalisedBytes(const QByteArray& bytes) {
    // One byte more than the input leaves room for the line feed that may be added below. "A
    // B\r\nC" becomes "AB\nC\n"; the unused tail is cut off at the end.
    QByteArray out(bytes.size() + 1, Qt::Uninitialized);
    char* to = out.data();
    for (const char c : bytes)
        if (c != ' ' && c != '\r') *to++ = c;
    // The last line counts even without its line feed.
    if (to != out.data() && to[-1] != '\n') *to++ = '\n';
    out.truncate(to - out.data());
    return out;
}

// Expects bytes as NormalisedBytes leaves them: empty, or ending in a line feed. That last line
// feed is chopped first, or the split would give an extra empty line.
QStringList LinesOf(const QByteArray& normalised) {
    QStringList lines;
    if (normalised.isEmpty()) return lines;
    const QByteArray body = normalised.chopped(1);
    // Valid text is decoded in one step. Otherwise each line is judged alone, so a single Latin-1
    // line does not spoil the umlauts of the UTF-8 ones.
    if (QUtf8StringView(body).isValidUtf8()) return QString::fromUtf8(body).split(u'\n');
    for (const QByteArray& line : body.split('\n'))
        lines << DecodeLine(line);
    return lines;
}

} // namespace

QStringList NormaliseRegenText(const QByteArray& bytes) {
    return LinesOf(NormalisedBytes(bytes));
}

bool NormaliseRegenFile(const QString& regenFile, const QString& workCopy, QStringList& lines) {
    QFile in(regenFile);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray normalised = NormalisedBytes(in.readAll());
    lines = LinesOf(normalised);
    // Only a copy to look at: the evaluation goes on from the lines read.
    QFile copy(workCopy);
    if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) copy.write(normalised);
    return true;
}

// Walks from parameter to parameter with p on the next unread character.
// ADD-SA:TLN,"Braun,K",4711; gives the fields "ADD-SA:", "TLN,", "Braun,K" and "4711;". When the
// last parameter is quoted, the ";" after it becomes a field of its own.
QStringList SplitFields(const QString& command) {
    QStringList fields;
    const qsizetype n = command.size();
    const qsizetype colon = command.indexOf(u':');
    if (colon < 0) {
        const qsizetype semi = command.indexOf(u';');
        fields << (semi < 0 ? command : command.left(semi + 1));
        return fields;
    }
    fields << command.left(colon + 1);
    qsizetype p = colon + 1;
    qsizetype semi = command.indexOf(u';', p);
    while (p < n) {
        if (command[p] == u'"') {
            const qsizetype close = command.indexOf(u'"', p + 1);
            // A quote that is never closed takes the whole rest of the command as its field.
            if (close < 0) {
                fields << command.mid(p + 1);
                break;
            }
            fields << command.mid(p + 1, close - p - 1);
            p = close + 1;
            if (p < n && command[p] == u',') ++p;
            // The semicolon found earlier may have been inside the quotes; the search is repeated
            // behind them so that it cannot end the command too soon.
            if (semi >= 0 && semi < p) semi = command.indexOf(u';', p);
            continue;
        }
        const qsizetype comma = command.indexOf(u',', p);
        // A comma separates parameters only before the closing semicolon. What follows that
        // semicolon is dropped.
        if (comma >= 0 && (semi < 0 || comma < semi)) {
            fields << command.mid(p, comma - p + 1);
            p = comma + 1;
        } else {
            fields << (semi >= 0 ? command.mid(p, semi - p + 1) : command.mid(p));
            break;
        }
    }
    return fields;
}

QStringList CollectMembers(const QString& kind, const QStringList& fields, int pexonVersion) {
    QStringList entries;
    QString text;
    if (kind == QLatin1String("SA")) {
        // The types are listed with their comma because SplitFields leaves it on the field. A type
        // in neither list leaves text empty, so the main number is then the one usable entry.
        static const QStringList sixth = {"TLN,", "STN,"};
        static const QStringList fifth = {"FAX,", "TTX,", "BTX,", "DEE,", "DUPL,",
                                          "SPR,", "VCE,", "VTX,", "DTE,"};
        const QString type = FieldAt(fields, 1);
        if (sixth.contains(type))
            text = FieldAt(fields, 6);
        else if (fifth.contains(type))
            text = FieldAt(fields, 5);
        // The hunt group's main number is a member too.
        entries << FieldAt(fields, 2);
    } else if (kind == QLatin1String("NAVAR")) {
        text = FieldAt(fields, 3);
    } else if (kind == QLatin1String("CHESE")) {
        // Field 2 swaps its separator for "&" and so becomes the first member: "4711," and
        // "4712&4713;" give "4711&4712&4713;".
        text = Bare(FieldAt(fields, 2)) + u'&' + FieldAt(fields, 6);
    } else if (kind == QLatin1String("AUN")) {
        text = FieldAt(fields, pexonVersion >= 4 ? 3 : 2);
    }
    if (!text.contains(u'&')) {
        entries << text;
        return entries;
    }
    qsizetype p = 0;
    // Each "&" closes an entry, so "100&&200;" gives "100&", "&" and "200;". ExpandRanges relies
    // on the lone "&" to find a range.
    for (qsizetype amp = text.indexOf(u'&'); amp >= 0; amp = text.indexOf(u'&', p)) {
        entries << text.mid(p, amp - p + 1);
        p = amp + 1;
    }
    const QString rest = text.mid(p);
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0) {
        entries << rest.left(comma + 1);
    } else {
        const qsizetype semi = rest.indexOf(u';');
        entries << (semi >= 0 ? rest.left(semi + 1) : rest);
    }
    return entries;
}

// The types DUPL and VTX have members in CollectMembers but no name here. An unquoted name is
// returned with its separator.
QString GroupName(const QStringList& fields) {
    static const QStringList seventh = {"FAX,", "TTX,", "BTX,", "DEE,", "DTE,"};
    static const QStringList eighth = {"SPR,", "VCE,"};
    const QString type = FieldAt(fields, 1);
    if (seventh.contains(type)) return FieldAt(fields, 7);
    if (eighth.contains(type)) return FieldAt(fields, 8);
    return QString();
}

Members ExpandRanges(const QStringList& entries, const QString& command, QStringList& problems) {
    Members members;
    QStringList list = entries;
    qsizetype at = 0;
    // After removeAt the index already points at the following entry, so it is not advanced. From
    // {"100&", "&", "200;"} the range 100 to 200 is noted, and "100&" and "200;" stay as entries.
    while ((at = list.indexOf(QStringLiteral("&"), at)) >= 0) {
        // A "&" at either end of the list has no neighbour on one side; it is removed without a
        // range or a problem.
        const QString before = at > 0 ? list[at - 1] : QString();
        const QString after = at + 1 < list.size() ? list[at + 1] : QString();
        if (!before.isEmpty() && !after.isEmpty()) {
            const QString range = Bare(before) + "&&" + Bare(after);
            MemberRange r;
            if (!ParseBound(Bare(before), r.from) || !ParseBound(Bare(after), r.to)) {
                problems << Translate("Ungültiger Bereich, nicht ausgewertet:") + " " + range + ": " +
                                command;
            } else if (r.to - r.from + 1 > kMaxRangeNumbers) {
                // The size counts both bounds: 1&&10000 is still evaluated, 1&&10001 is refused.
                // The bounds themselves remain members as entries.
                problems << Translate("Bereich mit mehr als 10000 Nummern, nicht ausgewertet:") + " " +
                                range + ": " + command;
            } else {
                members.ranges << r;
            }
        }
        list.removeAt(at);
    }
    members.entries = list;
    return members;
}

// Applies the same rule as SubscriberIndex::Rows to a single number; a change to one must be made
// in the other too.
bool IsMember(const QString& callNumber, const Members& members) {
    if (callNumber.isEmpty()) return false;
    for (const QString& entry : members.entries)
        if (Bare(entry) == callNumber) return true;
    qint64 value = 0;
    if (!PlainNumber(callNumber, value)) return false;
    for (const MemberRange& r : members.ranges)
        if (value > r.from && value < r.to) return true;
    return false;
}

QStringList EvaluateRegenLines(const QStringList& lines, const QStringList& subscribers, int pexonVersion,
                               int language, QStringList& problems) {
    QStringList protocol;
    SubscriberIndex index(subscribers);
    // Counts matches of a kind rather than commands: a head with two kinds needs two stamps, or
    // the second would lose the subscribers already taken by the first.
    int commandNumber = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!StartsCommand(lines[i])) continue;
        // A command may be broken over several lines; the end of the file ends it too.
        QString command = lines[i];
        // The pieces are joined without anything between them, so a number broken across two lines
        // is whole again. Moving i on keeps the outer loop from reading the pieces a second time.
        while (!command.contains(u';') && i + 1 < lines.size())
            command += lines[++i];
        // Ended by the end of the file: its last member keeps its last digit.
        if (!command.contains(u';')) command += u';';
        // The kind is the command's own, not a word inside its parameters (a name such as "Braun").
        const qsizetype colon = command.indexOf(u':');
        const QString head = colon < 0 ? command : command.left(colon);
        QStringList fields;
        for (const QString& kind : Kinds()) {
            if (!head.contains(kind)) continue;
            if (fields.isEmpty()) fields = SplitFields(command);
            const Members members =
                ExpandRanges(CollectMembers(kind, fields, pexonVersion), command, problems);
            const QString part = " in " + kind + " ; " + KindPart(kind, fields, language);
            // The range expression is evaluated once, so the counter goes up by one per kind and
            // not per row.
            for (int row : index.Rows(members, commandNumber++))
                protocol << index.Number(row) + part;
        }
    }
    return protocol;
}

GroupCheckOutcome EvaluateRegenFile(const GroupCheckRequest& request, Feedback& fb) {
    GroupCheckOutcome outcome;
    // Tested before any reading, so that an unusable protocol path is told before the evaluation
    // is done.
    if (!CanWriteFile(request.protocolFile)) {
        fb.Error(Translate("Pfad für Protokoll Datei überprüfen!"), false);
        return outcome;
    }
    QStringList lines;
    if (!NormaliseRegenFile(request.regenFile, request.workCopy, lines)) {
        fb.Error(Translate("Die Regen Datei kann nicht gelesen werden:") + " " + request.regenFile, false);
        return outcome;
    }
    outcome.lines = EvaluateRegenLines(lines, request.subscribers, request.pexonVersion, request.language,
                                       outcome.problems);
    // On failure the outcome still carries the lines and problems; written is what tells whether
    // the file exists in its new form.
    if (!WriteLinesWhole(request.protocolFile, outcome.lines)) {
        fb.Error(Translate("Pfad für Protokoll Datei überprüfen!"), false);
        return outcome;
    }
    outcome.written = true;
    if (!outcome.problems.isEmpty())
        fb.List(Translate("Nicht ausgewertete Einträge der Regen Datei"), outcome.problems);
    return outcome;
}

QStringList LiveCallNumbers(const QString& nodeFolder) {
    FolderDatabase db(nodeFolder, FolderDatabase::Mode::ReadOnly);
    // The order chosen here becomes the table order of the protocol. Equal call numbers are not
    // merged; SubscriberIndex chains them and each row gets its own line.
    Query users(db, QStringLiteral("SELECT Rufnummer FROM USER WHERE Status IS NULL OR Status < ? ORDER BY "
                                   "Rufnummer"));
    users.SetParams({kDeletedStatus});
    QStringList numbers;
    users.Open();
    for (; !users.Eof(); users.Next())
        numbers << users.Fields(0).AsString();
    return numbers;
}

} // namespace cordavo
