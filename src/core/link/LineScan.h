#pragma once
#include <QtGlobal>
#include <cstring>

namespace cordavo {

// The first character below limit (at most 0x8000) in [at, end), or end. Every answer of a batch is searched
// for its line ends and control characters: four characters are tested at a time, each test exact (a
// character below the limit shows in its own high bit; none above it does).
inline const char16_t* FirstBelow(const char16_t* at, const char16_t* end, char16_t limit) {
    constexpr quint64 kOnes = 0x0001000100010001ULL;
    constexpr quint64 kHighs = 0x8000800080008000ULL;
    const quint64 below = kOnes * limit;
    for (; end - at >= 4; at += 4) {
        quint64 four;
        std::memcpy(&four, at, sizeof four);
        if ((four - below) & ~four & kHighs) break;
    }
    for (; at != end; ++at)
        if (*at < limit) return at;
    return end;
}

// The first CR or LF in [at, end), or end.
inline const char16_t* FirstLineEnd(const char16_t* at, const char16_t* end) {
    for (at = FirstBelow(at, end, u'\r' + 1); at != end && *at != u'\r' && *at != u'\n';
         at = FirstBelow(at + 1, end, u'\r' + 1)) {
    }
    return at;
}

} // namespace cordavo
