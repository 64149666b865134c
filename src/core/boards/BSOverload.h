#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace cordavo {

// One overload episode of a base station: its start and end records of a PBX history file.
class TBSObject {
public:
    enum Flag : quint8 { StartKnown = 1, EndKnown = 2 };

    int BaseStation = 0;
    int StartDay = 0, StartMonth = 0;
    int EndDay = 0, EndMonth = 0; // EndMonth 0: no end yet
    int StartHour = 0, StartMinute = 0;
    int EndHour = 0, EndMinute = 0;
    quint32 StartTick = 0; // hundredths of a second on the board's counter
    int DurationHours = 0, DurationMinutes = 0, DurationSeconds = 0;
    quint8 Flags = 0;
    QString Position; // "LTG-LTU-slot"

    bool HasStart() const { return Flags & StartKnown; }
    bool HasEnd() const { return Flags & EndKnown; }
    // The texts of the grid, unknown parts as "??".
    QString BaseStationText() const;
    QString StartDateText() const;
    QString StartTimeText() const;
    QString EndDateText() const;
    QString EndTimeText() const;
    QString DurationText() const;
    // Position, base station, start date, start time, end date, end time, duration.
    QStringList Texts() const;
};

// What one scan of a history file found besides its episodes.
struct BSScanResult {
    bool opened = false; // false: the file could not be read (error holds why)
    QString error;
    int skippedRecords = 0; // overload records cut short or with fields that are no hexadecimal digits
    int overlongLines = 0;  // lines too long to be history lines, passed over
};

// The overload episodes of one history file, sorted by position, base station, start and end.
class TBSList {
public:
    // partNumbers: how many of the board part numbers (in their order) the program knows.
    explicit TBSList(int partNumbers = 6);
    ~TBSList();
    TBSList(const TBSList&) = delete;
    TBSList& operator=(const TBSList&) = delete;

    // Rebuilds the episodes from the file. The file is read line by line, so its size does not matter;
    // a record too short for its fields or with other characters in them is skipped and counted.
    BSScanResult ScanFile(const QString& fileName);

    // The seven texts of the first / next episode; empty at the end.
    QStringList First();
    QStringList Next();
    bool Eof() const;
    int Count() const { return static_cast<int>(items_.size()); }
    const TBSObject& At(int i) const { return *items_[static_cast<size_t>(i)]; }

    // "LTG-LTU-slot" of a board line (runs not found stay empty).
    static QString PositionFromLine(const QString& line);
    // A line naming one of the first partNumbers cordless boards.
    static bool IsBoardLine(const QString& line, int partNumbers = 6);
    // A compacted line that opens an overload record.
    static bool IsHeaderLine(const QString& compacted);

private:
    // Decodes one joined record for the board position; false when it is too short or malformed.
    bool DecodeRecord(const QString& record, const QString& position);
    void SortList();

    std::vector<std::unique_ptr<TBSObject>> items_;
    QStringList rowBuffer_;
    int current_ = 0;
    QString boardLine_;
    int partNumbers_ = 6;
};

} // namespace cordavo
