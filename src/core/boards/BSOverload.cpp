/*
 * Reads a history file and turns its overload records into episodes with start, end and duration.
 * ScanFile walks the lines with a small state machine: a board line, then a header line, then
 * three more lines joined to one record, which DecodeRecord cuts at fixed positions. A start
 * record adds an episode to items_; an end record closes an open one of the same position and base
 * station, or adds one without a start. After the scan the list is sorted, and First and Next hand
 * it out row by row through current_.
 */
#include "core/boards/BSOverload.h"

#include "core/base/Tools.h"

#include <QFile>
#include <algorithm>
#include <iterator>

namespace cordavo {

namespace {

// History lines are short; anything longer is not one of them and is passed over unread.
constexpr qint64 kMaxLineLength = 4096;

// Record fields: 1-based first position and length in the joined, compacted record.
struct RecordField {
    int first;
    int length;
};
constexpr RecordField kTick{35, 8};
constexpr RecordField kMonth{43, 2};
constexpr RecordField kDay{45, 2};
constexpr RecordField kHour{47, 2};
constexpr RecordField kMinute{49, 2};
constexpr RecordField kEvent{111, 2};
constexpr RecordField kBaseStation{113, 2};
// The last position a field uses, 113 + 2 - 1 = 114; DecodeRecord refuses anything shorter.
constexpr int kRecordLength = kBaseStation.first + kBaseStation.length - 1;

// Part numbers of the cordless boards; the first seven characters name one in a board line.
const char* const kBoardPartNumbers[] = {"M7310-X",    "M7322-X200", "M7385-X",
                                         "M7425-X200", "M7397-X",    "M7409-X"};

// printf-style fields with their blanks made zeros.
QString Zeroed(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char(' '), QLatin1Char('0'));
    return result;
}

QString Num(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char(' '));
}

QString DateText(int day, int month) {
    return Zeroed(Num(day, 2) + "." + Num(month, 2) + ".");
}

QString TimeText(int hour, int minute) {
    return Zeroed(Num(hour, 2) + ":" + Num(minute, 2));
}

bool IsUpperHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// The field's text when the record holds it in hexadecimal digits.
bool FieldText(const QString& record, RecordField field, QString& text) {
    if (record.size() < field.first - 1 + field.length) return false;
    text = record.mid(field.first - 1, field.length);
    return std::all_of(text.begin(), text.end(), IsUpperHex);
}

// The next run of decimal digits from pos on; pos moves behind the non-digit that ends it.
QString NextDigitRun(const QString& line, qsizetype& pos) {
    while (pos < line.size() && !line[pos].isDigit())
        ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && line[pos].isDigit())
        ++pos;
    const QString run = line.mid(start, pos - start);
    if (pos < line.size()) ++pos;
    return run;
}

int CompareEpisodes(const TBSObject& a, const TBSObject& b) {
    if (int c = QString::compare(a.Position, b.Position); c != 0) return c;
    if (a.BaseStation != b.BaseStation) return a.BaseStation < b.BaseStation ? -1 : 1;
    if (int c = QString::compare(a.StartDateText(), b.StartDateText()); c != 0) return c;
    if (int c = QString::compare(a.StartTimeText(), b.StartTimeText()); c != 0) return c;
    return QString::compare(a.EndTimeText(), b.EndTimeText());
}

// A line read with a cap on its length; overlong is set when the line was longer (the rest is consumed).
bool ReadCappedLine(QFile& file, QString& line, bool& overlong) {
    overlong = false;
    if (file.atEnd()) return false;
    // The two extra bytes leave room for CR and LF: a line of 4096 characters with both has 4098
    // bytes, ends in '\n' and is accepted.
    QByteArray bytes = file.readLine(kMaxLineLength + 2);
    if (bytes.size() > kMaxLineLength && !bytes.endsWith('\n')) {
        overlong = true;
        // The rest of the long line is read away in pieces; otherwise its tail would come back as
        // a line of its own and upset the line counting in ScanFile.
        while (!file.atEnd() && !file.readLine(kMaxLineLength + 2).endsWith('\n')) {
        }
        line.clear();
        return true;
    }
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromLatin1(bytes);
    return true;
}

} // namespace

QString TBSObject::BaseStationText() const {
    return Zeroed(Num(BaseStation, 2));
}
// There is no unknown form: an episode made from an end record alone carries that record's date
// here.
QString TBSObject::StartDateText() const {
    return DateText(StartDay, StartMonth);
}
QString TBSObject::StartTimeText() const {
    return HasStart() ? TimeText(StartHour, StartMinute) : QStringLiteral("??:??");
}
QString TBSObject::EndDateText() const {
    return EndMonth != 0 ? DateText(EndDay, EndMonth) : QStringLiteral("??.??.");
}
QString TBSObject::EndTimeText() const {
    return HasEnd() ? TimeText(EndHour, EndMinute) : QStringLiteral("??:??");
}
QString TBSObject::DurationText() const {
    if (!HasStart() || !HasEnd()) return QStringLiteral("???:??:??");
    return Zeroed(Num(DurationHours, 3) + ":" + Num(DurationMinutes, 2) + ":" + Num(DurationSeconds, 2));
}
QStringList TBSObject::Texts() const {
    return {Position,      BaseStationText(), StartDateText(), StartTimeText(),
            EndDateText(), EndTimeText(),     DurationText()};
}

TBSList::TBSList(int partNumbers) : partNumbers_(partNumbers) {}
TBSList::~TBSList() = default;

bool TBSList::IsBoardLine(const QString& line, int partNumbers) {
    // The second bound keeps a larger partNumbers inside the table; 0 or less matches no board.
    for (int i = 0; i < partNumbers && i < int(std::size(kBoardPartNumbers)); ++i)
        if (line.contains(QLatin1String(kBoardPartNumbers[i], 7))) return true;
    return false;
}

bool TBSList::IsHeaderLine(const QString& compacted) {
    // Both tests take the first occurrence, counted from 0: a line with "15" at 0 or "0003" before
    // 50 is no header, even when the same digits also stand at the right place.
    return compacted.indexOf(QLatin1String("15")) == 2 && compacted.indexOf(QLatin1String("0003")) == 50;
}

QString TBSList::PositionFromLine(const QString& line) {
    QString ltg, ltu, slot;
    const qsizetype at = line.indexOf(QLatin1String("LTG"));
    if (at >= 0) {
        qsizetype pos = at;
        // The three runs are taken in turn from "LTG" on, whatever stands between them: "LTG1 LTU2
        // SLOT 5" gives "1-2-5".
        ltg = NextDigitRun(line, pos);
        ltu = NextDigitRun(line, pos);
        slot = NextDigitRun(line, pos);
    } else {
        ltg = ltu = QStringLiteral("1");
        // Colons from the second character on; one directly behind a counted colon does not count.
        int colons = 0;
        qsizetype lastCounted = -2;
        // With fewer than three counted colons pos stays at the end, so the slot is empty and the
        // result is "1-1-".
        qsizetype pos = line.size();
        for (qsizetype i = 1; i < line.size(); ++i) {
            // In "a::b:c:7" the colons at 1, 4 and 6 count and the one at 2 does not, so the slot
            // is read from 7 on and the result is "1-1-7".
            if (line[i] != u':' || lastCounted == i - 1) continue;
            lastCounted = i;
            if (++colons == 3) {
                pos = i + 1;
                break;
            }
        }
        slot = NextDigitRun(line, pos);
    }
    return ltg + "-" + ltu + "-" + slot;
}

bool TBSList::DecodeRecord(const QString& record, const QString& position) {
    if (record.size() < kRecordLength) return false;
    QString tickText, month, day, hour, minute, event, station;
    if (!FieldText(record, kTick, tickText) || !FieldText(record, kMonth, month) ||
        !FieldText(record, kDay, day) || !FieldText(record, kHour, hour) ||
        !FieldText(record, kMinute, minute) || !FieldText(record, kEvent, event) ||
        !FieldText(record, kBaseStation, station))
        return false;
    const quint32 tick = HexToCardinal(tickText);
    const int eventCode = HexToInt(event);
    const int bs = HexToInt(station);
    if (eventCode == 1) {
        auto episode = std::make_unique<TBSObject>();
        episode->BaseStation = bs;
        episode->StartMonth = HexToInt(month);
        episode->StartDay = HexToInt(day);
        episode->StartHour = HexToInt(hour);
        episode->StartMinute = HexToInt(minute);
        episode->StartTick = tick;
        episode->Position = position;
        if (episode->StartHour >= 0) episode->Flags |= TBSObject::StartKnown;
        items_.push_back(std::move(episode));
    } else if (eventCode == 0) {
        TBSObject* open = nullptr;
        // items_ is still in file order during a scan, so the earliest recorded open start wins.
        // Its tick must be below the end's, which also keeps the subtraction further down from
        // wrapping.
        for (const auto& item : items_)
            if (item->BaseStation == bs && item->Position == position && !item->HasEnd() &&
                item->StartTick < tick) {
                open = item.get();
                break;
            }
        if (!open) {
            auto episode = std::make_unique<TBSObject>();
            episode->BaseStation = bs;
            episode->StartMonth = HexToInt(month);
            episode->StartDay = HexToInt(day);
            // StartKnown stays unset, so the texts show start time and duration as unknown; the
            // duration computed below from StartTick 0 is just the raw counter value.
            episode->StartHour = -1;
            episode->StartMinute = -1;
            episode->StartTick = 0;
            episode->Position = position;
            open = episode.get();
            items_.push_back(std::move(episode));
        }
        open->EndMonth = HexToInt(month);
        open->EndDay = HexToInt(day);
        open->EndHour = HexToInt(hour);
        open->EndMinute = HexToInt(minute);
        const quint32 duration = tick - open->StartTick;
        // Ticks are hundredths of a second: 738400 / 360000 gives 2 hours, and of the 7384
        // seconds, 7384 % 3600 / 60 gives 3 minutes and 7384 % 60 gives 4 seconds.
        open->DurationHours = int(duration / 360000);
        open->DurationMinutes = int((duration / 100) % 3600 / 60);
        open->DurationSeconds = int((duration / 100) % 60);
        open->Flags |= TBSObject::EndKnown;
    }
    // Other events are not overload records.
    return true;
}

BSScanResult TBSList::ScanFile(const QString& fileName) {
    BSScanResult result;
    // Cleared before the open, so a file that cannot be opened leaves an empty list and not the
    // episodes of the last scan.
    items_.clear();
    current_ = 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.opened = true;
    enum { Searching, Header, Continuation } state = Searching;
    int tries = 0, counter = 0;
    QString record;
    QString line;
    bool overlong = false;
    while (ReadCappedLine(file, line, overlong)) {
        // An overlong line reaches the states below as an empty one, so it still uses up a header
        // try or one of the three continuation lines.
        if (overlong) ++result.overlongLines;
        switch (state) {
        case Searching:
            if (IsBoardLine(line, partNumbers_)) {
                boardLine_ = line;
                state = Header;
                // The header must be among the four lines after the board line; after that the
                // search starts over.
                tries = 4;
            }
            break;
        case Header:
            // Assigned, not appended: each try starts the record anew, so field positions count
            // from the header line.
            record = RemoveBlanksAndTabs(line);
            if (IsHeaderLine(record)) {
                state = Continuation;
                counter = 3;
            } else if (--tries == 0) {
                state = Searching;
            }
            break;
        case Continuation:
            if (counter > 0) {
                record += RemoveBlanksAndTabs(line);
                --counter;
            } else {
                // The joined record is decoded when the next line arrives; a file that ends before
                // that is handled after the loop.
                if (!DecodeRecord(record, PositionFromLine(boardLine_))) ++result.skippedRecords;
                state = Searching;
            }
            break;
        }
    }
    // A read error is reported beside the episodes read so far, which are kept; opened stays true.
    if (file.error() != QFileDevice::NoError) result.error = file.errorString();
    // A record the file ends in: whole, it counts; cut short, it is skipped.
    if (state == Continuation) {
        if (counter > 0 || !DecodeRecord(record, PositionFromLine(boardLine_))) ++result.skippedRecords;
    }
    // Sorting waits until here because DecodeRecord looks for open starts in file order.
    SortList();
    return result;
}

void TBSList::SortList() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return CompareEpisodes(*a, *b) < 0; });
}

QStringList TBSList::First() {
    current_ = 0;
    return Next();
}

QStringList TBSList::Next() {
    rowBuffer_.clear();
    if (current_ < Count()) rowBuffer_ = items_[static_cast<size_t>(current_++)]->Texts();
    return rowBuffer_;
}

// True as soon as the last row has been handed out, so the row from Next has to be used before
// this is asked.
bool TBSList::Eof() const {
    return current_ >= Count();
}

} // namespace cordavo
