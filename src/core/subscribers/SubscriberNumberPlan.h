#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace cordavo {

// The dial-plan checks of subscriber numbers: a number collides with another when the two are equal or one
// begins with the other. The plain checks compare whole numbers; under the overlapping (virtual) numbering
// plan numbers carry their virtual node's access code and only numbers with the same code and dial-plan group
// (WABE) collide.

// One conflict of the single-message checks; kind selects the text (ShowNumberConflict).
struct NumberConflict {
    QString number; // the subscriber's number (without access code under virtual numbering)
    QString other;  // the number it collides with
    int kind = 0;   // 0, 6, 7, 8, 10 .. 14
};

// The conflict's message in the UI language (0 German, 1 English); these texts are not translated.
QString NumberConflictMessage(const NumberConflict& conflict, int language);

// Where the subscriber being stored sits: the places of a deregistration subscriber skip the board test, the
// registration subscriber (no port) skips the registration-number test.
struct SubscriberPlace {
    bool hasPort = false;
    int port = 0;
    bool hasMaster = false;
    int master = 0;
};

// CheckNumberOverlaps: every conflict of number (or, with an empty number, of every live subscriber) with the
// boards' blocks and deregistration numbers, the external announcement number and the registration number,
// one line each for the error list; empty when none. The tables are those of the node folder.
QStringList CheckNumberOverlaps(const QString& nodeFolder, const QString& number,
                                const SubscriberPlace& place);

// CheckHuntingCode: with several boards (BRQ_CONFIG 1) number must be neither a board's hunting-group code
// nor that code plus one (under virtual numbering the number without its access code is compared).
std::optional<NumberConflict> CheckHuntingCode(const QString& nodeFolder, const QString& number,
                                               bool virtualNumbering);

// CheckNumberVirtual: number (with the subscriber's WABE) against every board's deregistration number and
// blocks and the node's registration and external announcement numbers; the first conflict.
std::optional<NumberConflict> CheckNumberVirtual(const QString& nodeFolder, const QString& number,
                                                 const QString& subscriberWabe);

// CheckAllNumbersVirtual: every subscriber (but the deregistration places and rows without board) against
// every board; the first conflict. progress(done, total) after each compared subscriber.
std::optional<NumberConflict> CheckAllNumbersVirtual(const QString& nodeFolder,
                                                     const std::function<void(int, int)>& progress = {});

// What a whole-node check found: the plain check's lines for the error list, or under virtual numbering the
// first conflict for ShowNumberConflict.
struct NumberCheckFindings {
    QStringList lines;
    std::optional<NumberConflict> conflict;
    bool Ok() const { return lines.isEmpty() && !conflict; }
};

// CheckAllNumbers: every subscriber of the node, under virtual numbering by CheckAllNumbersVirtual (progress
// as there), else by the plain CheckNumberOverlaps.
NumberCheckFindings CheckAllNumbers(const QString& nodeFolder, bool virtualNumbering,
                                    const std::function<void(int, int)>& progress = {});

} // namespace cordavo
