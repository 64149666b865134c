#pragma once
#include <QString>
#include <array>

namespace cordavo {

// One trace point of the line card's software: identifier, display text, the PBX's number, the special
// trace-ID group (1 USER, 2 BS, 3 ACCESS, 0 none).
struct TTracePoint {
    QString Name;
    QString Text;
    qint32 Number = 0;
    int Group = 0;
};

inline constexpr int kMaxTracePoints = 501;

// The trace points of the program folder's TracePoints.txt, filled from index 0 in file order by
// LoadTracePoints (core/trace). The program context holds the table.
struct TracePointTable {
    std::array<TTracePoint, kMaxTracePoints> Points;
    int Count = 0;
};

} // namespace cordavo
