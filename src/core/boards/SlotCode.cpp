/*
 * Finds the two-digit code of a slot in constant tables selected by the frame type's name. Large
 * shelves are described by ranges of slots, small ones by a list with one code per slot; the
 * ranges are searched first, and the first matching frame ends the search. The code starts as
 * "00", so a slot outside the tables keeps that value.
 */
#include "core/boards/SlotCode.h"

#include <QStringList>
#include <initializer_list>

namespace cordavo {

namespace {

// Both ends belong to the run: 50 to 61 covers twelve slots.
struct SlotRun {
    uint first;
    uint last;
    int code;
};

struct FrameSlots {
    std::initializer_list<const char*> frameTypes;
    std::initializer_list<SlotRun> runs;
};

// In the large shelves a run of slots (mostly six) shares one code.
const FrameSlots kFrames[] = {
    {{"TM90K"},
     {{50, 61, 10},
      {62, 73, 9},
      {74, 79, 1},
      {80, 85, 2},
      {86, 91, 3},
      {92, 97, 4},
      {98, 103, 5},
      {104, 109, 6},
      {110, 115, 7},
      {116, 121, 8}}},
    {{"TM90Z", "TM50Z"},
     {{44, 49, 1},
      {50, 55, 2},
      {56, 61, 3},
      {62, 67, 4},
      {68, 73, 5},
      {74, 79, 6},
      {80, 85, 7},
      {86, 91, 8},
      {92, 97, 9},
      {98, 103, 10}}},
    {{"R90QZ", "R90QK", "PXNK"},
     {{0, 19, 0},
      {20, 25, 1},
      {26, 31, 2},
      {32, 37, 3},
      {38, 43, 4},
      {44, 49, 5},
      {50, 55, 6},
      {56, 61, 7},
      {62, 67, 8},
      {68, 73, 0},
      {74, 79, 9},
      {80, 85, 10},
      {86, 91, 11},
      {92, 97, 12},
      {98, 103, 13},
      {104, 109, 14},
      {110, 115, 15},
      {116, 121, 16}}},
};

// The small shelves give every slot from 1 on a code of its own, listed in slot order.
struct NumberedFrame {
    const char* frameType;
    // Exactly one space must separate two codes; a second would add an empty item and shift all
    // later slots.
    const char* codes;
};

const NumberedFrame kNumberedFrames[] = {
    {"VK820016", "01 02 03 04 05 06 00 09 10 11 12 13 14 15"},
    {"VK82006", "01 02 03 04 05 00 09 10 11 12"},
    {"VORKAN", "01 02 03 04 05 00 09 10 11 12 13 14 15 16 06 07 08"},
    {"DULM27", "01 02 03 04 09 10 11 12"},
};

} // namespace

void SlotCode(const QString& frameType, uint slot, QString& code) {
    code = QStringLiteral("00");
    for (const FrameSlots& frame : kFrames) {
        bool match = false;
        for (const char* name : frame.frameTypes)
            match = match || frameType == QLatin1String(name);
        if (!match) continue;
        // For TM90K, slot 63 falls into 62 to 73 with code 9, padded to "09".
        for (const SlotRun& run : frame.runs)
            if (slot >= run.first && slot <= run.last)
                code = QStringLiteral("%1").arg(run.code, 2, 10, QLatin1Char('0'));
        return;
    }
    for (const NumberedFrame& frame : kNumberedFrames) {
        if (frameType != QLatin1String(frame.frameType)) continue;
        const QStringList codes = QString::fromLatin1(frame.codes).split(QLatin1Char(' '));
        // Slot 0 must stay out, as it would give index -1. For VK820016, slot 8 gives the eighth
        // item, "09", and slot 15 lies beyond the 14 items.
        if (slot >= 1 && slot <= uint(codes.size())) code = codes[int(slot) - 1];
        return;
    }
}

QString SlotCode(const QString& frameType, uint slot) {
    QString code;
    SlotCode(frameType, slot, code);
    return code;
}

} // namespace cordavo
