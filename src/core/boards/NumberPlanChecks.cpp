/*
 * Looks for clashes between the numbers of a node, using a snapshot of the stored data plus the
 * values being edited. The station, deregistration and registration checks compare numbers with
 * the boards' blocks; the hunting-code and diagnostic checks first collect their numbers through
 * NumbersToCheck and then walk the boards for each. A conflict goes through ReportNumberConflict
 * and ends that check, while a notice lets the walk go on. With virtual numbering many comparisons
 * are repeated on numbers without their access code, often tied to the same WABE, so the order of
 * the tests decides which message appears.
 */
#include "core/boards/NumberPlanChecks.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"

namespace cordavo {

namespace {

// The shown board's stored row; an empty one when it is not stored (yet).
const CheckedBoard& ShownBoard(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    // Static, because callers keep a reference or, in HeldNumber, a pointer to it after the
    // return.
    static const CheckedBoard none;
    const CheckedBoard* b = s.Board(e.boardKey);
    return b ? *b : none;
}

int ToInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Text that is no number counts as 0, so a blank commAnz never passes the tests for more than
    // 151.
    return ok ? v : 0;
}

// n lies in block blk followed by two digits in [lo, hi].
bool InBlockRange(const QString& n, const QString& blk, int lo, int hi) {
    // The length is checked first, so the tail is exactly the last two digits. With block 47 and
    // the range 24 to 87, 4724 and 4787 are hits; 4723, 4788 and 47240 are not.
    if (n.size() != blk.size() + 2 || !IsNumberPrefix(blk, n)) return false;
    const int last = LastTwoDigits(n);
    return last >= lo && last <= hi;
}

// The two-digit tails a 24-port board's base-station block covers for hunting codes (forHunting) or
// diagnostic numbers, by the editor's cordless version.
bool In24PortRange(int last, int qmx, bool forHunting) {
    // Versions 2 and 3 differ only in the upper end: tail 97 is covered in version 3 but not in 2.
    if (qmx == 2) return last <= 23 || (last >= 88 && last <= 95);
    if (qmx == 3) return last <= 23 || (last >= 88 && last <= 99);
    // Versions 5 and 7 cover tails for hunting codes only; a diagnostic number gets false here, as
    // do the remaining versions.
    if (forHunting && (qmx == 5 || qmx == 7)) return last <= 23;
    return false;
}

bool InPortBlock(const QString& n, const QString& blk, bool is24Port, int qmx, bool forHunting) {
    if (n.size() != blk.size() + 2 || !IsNumberPrefix(blk, n)) return false;
    const int last = LastTwoDigits(n);
    // qmx and forHunting matter for a 24-port board only. For block 47 and version 2, 4790 is a
    // hit on such a board but not on another, where the tails end at 23.
    return is24Port ? In24PortRange(last, qmx, forHunting) : last <= 23;
}

struct HeldNumber {
    QString number;
    // Points into the snapshot's boards or at the static empty board, so the snapshot must stay
    // unchanged while the list is in use.
    const CheckedBoard* holder;
};

// The numbers a hunting-code or diagnostic-number check walks: the one typed for the shown board, or every
// board's stored one. False when the check has nothing to do or the typed number was refused.
bool NumbersToCheck(const BoardCheckSnapshot& s, const BoardCheckEdits& e, const QString& typed,
                    QString CheckedBoard::*stored, const QString& field, const QString& invalidText,
                    CheckReport& report, QVector<HeldNumber>& numbers) {
    if (s.readOnly || s.brqConfig == 0 || s.qmxVers == 0) return false;
    if (!typed.isEmpty()) {
        if (!IsInteger(typed)) {
            report.InputError(field, invalidText);
            return false;
        }
        numbers.append({typed, &ShownBoard(s, e)});
        return true;
    }
    // stored picks the field to collect, and boards with an empty one are left out. Unlike a typed
    // number, a stored one is not tested for being a whole number.
    for (const CheckedBoard& b : s.boards)
        if (!(b.*stored).isEmpty()) numbers.append({b.*stored, &b});
    return true;
}

} // namespace

// Language 0 gives German and other values English, except for kinds 26 and 27, which have English
// text only. Some kinds print n alone, so o does not matter for them: kind 25 gets an empty
// string. A kind without a case returns an empty text, so a new kind needs its case here before a
// check uses it.
QString NumberConflictText(const QString& n, const QString& o, int kind, int language) {
    const bool de = language == 0;
    switch (kind) {
    case 0:
        return de ? "Teilnehmer und Dereg.Nummer identisch: " + n
                  : "Station and Dereg.Number identical: " + n;
    case 1:
        return de ? "Überschneidung Teilnehmerrufnummer " + n + " und Rufnummernblock " + o + " vorhanden!"
                  : "Station Number " + n + " and Administration Number " + o + " are overlapping!";
    case 2:
        return de ? "Überschneidung Teilnehmerrufnummer " + n + " und Verlängerungsblock " + o + " vorhanden!"
                  : "Station Number " + n + " and Extension Number " + o + " are overlapping!";
    case 4:
        return de ? "Überschneidung Dereg.Nummer " + n + " und Rufnummernblock " + o + " vorhanden!"
                  : "Dereg.Number " + n + " and Administration Number " + o + " are overlapping!";
    case 5:
        return de ? "Überschneidung Dereg.Nummer " + n + " und Verlängerungsblock " + o + " vorhanden!"
                  : "Dereg.Number " + n + " and Extension Number " + o + " are overlapping!";
    case 7:
        return de ? "Überschneidung Reg.Nummer " + n + " und Verlängerungsblock " + o + " vorhanden!"
                  : "Reg.Number " + n + " and Extension Number " + o + " are overlapping!";
    case 8:
        return de ? "SA Kennzahl " + n + " wird öfter als einmal verwendet!"
                  : "Hunting group access code " + n + " is used more than one time!";
    case 9:
        return de ? "SA Kennzahl " + n + " identisch mit einem Teilnehmer!"
                  : "Hunting group access code " + n + " is used also as Station Number!";
    case 10:
        return de ? "Überschneidung SA Kennzahl " + n + " und Verlängerungsblock " + o + " vorhanden!"
                  : "Hunting group access code " + n + " and Extension Number " + o + " are overlapping!";
    case 11:
        return de ? "Überschneidung SA Kennzahl " + n + " und Rufnummernblock " + o + " vorhanden!"
                  : "Hunting group access code " + n + " and Administration Number " + o +
                        " are overlapping!";
    case 12:
        return de ? "Ext. Ansagegerät " + o + " und Teilnehmer " + n + " gleich/ineinander enthalten!"
                  : "Ext. Ann. " + o + " and Station Number " + n + " identical!";
    case 13:
        return de ? "Ext. Ansagegerät " + o + " und Dereg.Teilnehmer " + n + " gleich/ineinander enthalten!"
                  : "Ext. Ann. " + o + " and Dereg.Number " + n + " identical!";
    case 14:
        return de ? "Überschneidung Rufnummernblock " + o + " und Reg.Nummer " + n + " vorhanden!"
                  : "Administration Number " + o + " and Reg.Number" + n + " are overlapping!";
    case 15:
        return de ? "SA Kennzahl und Dereg.Nummer identisch: " + n
                  : "Hunting group access code and Dereg.Number identical: " + n;
    case 16:
        return de ? "SA Kennzahl +1 (für MWI-SA) und Dereg.Nummer identisch: " + n
                  : "Hunting group access code +1 (for MWI) and Dereg.Number identical: " + n;
    case 17:
        return de ? "SA Kennzahl +1 (für MWI-SA) und Teilnehmer identisch: " + n
                  : "Hunting group access code +1 (for MWI) and a Station Number identical: " + n;
    case 18:
        return de ? "Überschneidung SA Kennzahl +1 (für MWI-SA) " + n + " und Verlängerungsblock " + o +
                        " vorhanden!"
                  : "Hunting group access code +1 (for MWI) " + n + " and Extension Number " + o +
                        " are overlapping!";
    case 19:
        return de ? "Überschneidung SA Kennzahl +1 (für MWI-SA) " + n + " und Rufnummernblock " + o +
                        " vorhanden!"
                  : "Hunting group access code +1 (for MWI) " + n + " and Administration Number " + o +
                        " are overlapping!";
    case 20:
        return de ? "RK7-Diagnose-Rufnummer und Dereg.Nummer identisch: " + n
                  : "RK7 Maintanence Call Number and Dereg.Number identical: " + n;
    case 21:
        return de ? "Überschneidung RK7-Diagnose-Rufnummer " + n + " und Verlängerungsblock " + o +
                        " vorhanden!"
                  : "RK7 Maintanence Call Number " + n + " and Extension Number " + o + " are overlapping!";
    case 22:
        return de ? "Überschneidung RK7-Diagnose-Rufnummer " + n + " und Rufnummernblock " + o + " vorhanden!"
                  : "RK7 Maintanence Call Number " + n + " and Administration Number " + o +
                        " are overlapping!";
    case 23:
        return de ? "RK7-Diagnose-Rufnummer und SA Kennzahl identisch: " + n
                  : "RK7 Maintanence Call Number and Hunting Group Access Code identisch: " + n;
    case 24:
        return de ? "RK7-Diagnose-Rufnummer und SA Kennzahl + 1 (für MWI-SA) identisch: " + n
                  : "RK7 Maintanence Call Number and Hunting Group Access Code + 1 (for MWI-SA) identisch: " +
                        n;
    case 25:
        return de ? n + " ist die SA Kennzahl+1 (für MWI-SA) eines anderen module."
                  : n + " is the Hunting Group Access Code+1 (for MWI) of another board.";
    case 26:
        return "Hunting group access code " + n + " can not contain virtual node access code!";
    case 27:
        return "No Virtual Node is configured for station " + n;
    case 28:
        return de ? "Überschneidung SA Kennzahl " + n + " und Überschneidung Reg.Nummer " + o + " vorhanden!"
                  : "Hunting group access code " + n + " and AReg.Number " + o + " are overlapping!";
    case 29:
        return de ? "SA Kennzahl +1 (für MWI-SA) " + n + " und Überschneidung Reg.Nummer " + o + " vorhanden!"
                  : "Hunting group access code +1 (for MWI)" + n + " and AReg.Number " + o +
                        " are overlapping!";
    default:
        return QString();
    }
}

void ReportNumberConflict(CheckReport& report, const QString& n, const QString& o, int kind, int language) {
    report.Box(NumberConflictText(n, o, kind, language));
}

bool CheckNumberAgainstBoard(const BoardCheckSnapshot& s, CheckReport& report, const QString& number,
                             const QString& subscriberWabe, const QString& p, const QString& sp,
                             const QString& d, const QString& w) {
    const QString& n = number;
    if (n.isEmpty()) return true;
    const int lang = s.language;
    const QString& e = s.extNr;
    auto fail = [&](const QString& a, const QString& b, int kind) {
        ReportNumberConflict(report, a, b, kind, lang);
        return false;
    };
    // Under virtual numbering a number without an access code is refused at once, before its code
    // would be stripped below.
    if (s.virtualNumbering && !s.HasAccessCode(n)) return fail(n, n, 27);
    // The clash works in both directions: 471 and 4711 collide whichever of them is the station,
    // since dialling 4711 passes through 471.
    if (PrefixesEitherWay(d, n)) return fail(n, d, 0);
    if (!e.isEmpty() && PrefixesEitherWay(e, n)) return fail(n, e, 12);
    if (s.virtualNumbering) {
        const QString n1 = s.StripCode(n);
        const QString d1 = s.StripCode(d), p1 = s.StripCode(p), s1 = s.StripCode(sp), e1 = s.StripCode(e);
        // Stripped numbers clash only when both sides have the same WABE and the same access code;
        // equal digits behind different codes may coexist.
        if (PrefixesEitherWay(n1, d1) && w == subscriberWabe && s.SameAccessCode(d, n))
            return fail(n1, d1, 0);
        if (PrefixesEitherWay(n1, p1) && w == subscriberWabe && s.SameAccessCode(p, n))
            return fail(n1, p1, 1);
        if (PrefixesEitherWay(n1, s1) && w == subscriberWabe && s.SameAccessCode(sp, n))
            return fail(n1, s1, 2);
        if (!e1.isEmpty() && PrefixesEitherWay(n1, e1) && s.wabe == subscriberWabe && s.SameAccessCode(e, n))
            return fail(n1, e1, 12);
    }
    // Tails 0 to 87 are taken for p, but for sp they start at 24: with p 47 the number 4710 is
    // reported, with only sp set to 47 it passes these two tests.
    if (InBlockRange(n, p, 0, 87)) return fail(n, p, 1);
    if (InBlockRange(n, sp, 24, 87)) return fail(n, sp, 2);
    return true;
}

CheckReport CheckSubscriberNumbers(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    if (s.boards.isEmpty() && !s.HasLiveSubscriber()) return report;
    const CheckedBoard& shown = ShownBoard(s, e);
    // A disabled edit takes part as an empty string, whatever text it still holds; phone2 is
    // passed on as it stands.
    const QString p = e.phone1Enabled ? e.phone1 : QString();
    const QString d = e.deregEnabled ? e.dereg : QString();
    // Decides which subscriber stands for the deregistration number. The port count is read from
    // the stored row, not from the edits.
    const bool masterDereg = s.ports152 && ToInt(shown.commAnz) > 151;
    for (const CheckedSubscriber& u : s.subscribers) {
        // 16384 and above marks a subscriber that is not live; one with a blank Status is checked
        // like a live one.
        if (!u.statusBlank && u.status >= 16384) continue;
        // With masterDereg only port 152 of master 1 is taken out; otherwise port 152 of whatever
        // master and port 88 of master 0. Left in, such a subscriber would be compared with d as
        // if it were a station.
        const bool dereg = masterDereg ? (u.master == QLatin1String("1") && u.port == 152)
                                       : ((u.master == QLatin1String("0") && u.port == 88) || u.port == 152);
        if (dereg) continue;
        if (u.board.isEmpty() || u.board == QLatin1String("0")) continue;
        if (!CheckNumberAgainstBoard(s, report, u.number, u.wabe, p, e.phone2, d, shown.wabeVv))
            return report;
    }
    return report;
}

// Compares stored values only, pairing the deregistration number of b1 with the blocks of the
// boards b2, its own included. Edits that are not stored yet play no part.
CheckReport CheckDeregNumbers(const BoardCheckSnapshot& s) {
    CheckReport report;
    const int lang = s.language;
    const QString& e = s.extNr;
    const QString e1 = s.Bare(e);
    for (const CheckedBoard& b1 : s.boards) {
        const QString& d = b1.deregNr;
        const QString d1 = s.Bare(d);
        const bool needsCode = ToInt(b1.commAnz) > 151 && s.virtualNumbering && !s.HasAccessCode(d);
        for (const CheckedBoard& b2 : s.boards) {
            const QString &p = b2.prefix, &sp = b2.sprefix;
            auto fail = [&](const QString& a, const QString& b, int kind) {
                ReportNumberConflict(report, a, b, kind, lang);
                report.board = b1.krmb;
                return report;
            };
            // Shown each time and the walk goes on.
            if (needsCode) report.Notice(NumberConflictText(d, d, 27, lang));
            // Narrower than for stations: with prefix 47 the deregistration number 4723 clashes,
            // while 4724 passes this test.
            if (InBlockRange(d, p, 0, 23)) return fail(d, p, 4);
            if (PrefixesEitherWay(e, d)) return fail(d, e, 13);
            if (InBlockRange(d, sp, 24, 87)) return fail(d, sp, 5);
            if (s.virtualNumbering) {
                const QString p1 = s.StripCode(p), s1 = s.StripCode(sp);
                if (InBlockRange(d1, p1, 0, 23) && b2.wabeVv == b1.wabeVv && s.SameAccessCode(p, d))
                    return fail(d1, p1, 4);
                // Equal stripped numbers are let through; only a true prefix in either direction
                // counts, as 47 against 471.
                if (e1 != d1 && PrefixesEitherWay(e1, d1)) return fail(d1, e1, 13);
                if (InBlockRange(d1, s1, 24, 87) && b2.wabeVv == b1.wabeVv && s.SameAccessCode(sp, d))
                    return fail(d1, s1, 5);
            }
        }
    }
    return report;
}

// The registration number comes from the snapshot; of the edits only the board key is used, to
// leave the shown board out of the walk.
CheckReport CheckRegistrationNumber(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    const int lang = s.language;
    const QString& r = s.regNr;
    const QString r1 = s.Bare(r);
    const int shown = e.boardKey.toInt();
    for (const CheckedBoard& b : s.boards) {
        if (b.krmb == shown) continue;
        auto fail = [&](const QString& a, const QString& o, int kind) {
            ReportNumberConflict(report, a, o, kind, lang);
            report.board = b.krmb;
            return report;
        };
        if (s.virtualNumbering && !s.HasAccessCode(r)) report.Notice(NumberConflictText(r, r, 27, lang));
        if (InBlockRange(r, b.prefix, 0, 23)) return fail(r, b.prefix, 14);
        if (InBlockRange(r, b.sprefix, 24, 87)) return fail(r, b.sprefix, 7);
        if (s.virtualNumbering && s.wabe == s.vlvWabe) {
            const QString p1 = s.StripCode(b.prefix), s1 = s.StripCode(b.sprefix);
            // A number exactly two digits longer than the block is exempt here. With block 47, 471
            // and 47123 clash, while 4795 does not.
            if (r1.size() != p1.size() + 2 && PrefixesEitherWay(r1, p1)) return fail(r1, p1, 14);
            if (r1.size() != s1.size() + 2 && PrefixesEitherWay(r1, s1)) return fail(r1, s1, 7);
        }
    }
    return report;
}

// The second check takes no edits: a deregistration number that is typed but not stored is tested
// against the subscribers only.
CheckReport CheckNumberPlan(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report = CheckSubscriberNumbers(s, e);
    if (report.ok) report.Merge(CheckDeregNumbers(s));
    if (report.ok) report.Merge(CheckRegistrationNumber(s, e));
    return report;
}

// A code K also occupies K + 1, the MWI number of the messages: 4710 takes 4711 as well, so both
// go through the same walk over the boards. After the shared tests the rules split by numbering
// mode, and the first hit decides the kind.
CheckReport CheckHuntingCode(const BoardCheckSnapshot& s, const BoardCheckEdits& e, const QString& code) {
    CheckReport report;
    QVector<HeldNumber> codes;
    // K + 1 is part of the code's plan: a code that is no whole number cannot be checked or used.
    if (!NumbersToCheck(s, e, code, &CheckedBoard::sakennz, QStringLiteral("EditSAKennZ"),
                        Translate("Ungültige SA Kennzahl."), report, codes))
        return report;
    const int lang = s.language;
    const int qmx = s.qmxVers;
    const QString r1 = s.Bare(s.regNr);
    for (const HeldNumber& held : codes) {
        const QString& k = held.number;
        const QString k1 = PlusOne(k);
        int count = 0;
        for (const CheckedBoard& b : s.boards) {
            auto fail = [&](const QString& n, const QString& o, int kind) {
                ReportNumberConflict(report, n, o, kind, lang);
                report.board = b.krmb;
                return report;
            };
            const QString &p = b.prefix, &sp = b.sprefix, &d = b.deregNr;
            // One board may hold the code, so the first match only counts; the second is the
            // duplicate.
            if (b.sakennz == k && ++count > 1) {
                report.board = b.krmb;
                ReportNumberConflict(report, k, k, 8, lang);
                return report;
            }
            // The reverse of the K + 1 tests: if a board holds 4710, a code of 4711 would take its
            // second number.
            if (IsInteger(b.sakennz) && PlusOne(b.sakennz) == k) return fail(k, QString(), 25);
            const QString p1 = s.Bare(p);
            if (InPortBlock(k, p1, b.Is24Port(), qmx, true)) return fail(k, p, 11);
            // K can be free while K + 1 is not: on a 24-port board with block 47 and version 2, K
            // 4787 passes and 4788 is a hit. For 24-port boards of versions other than 2 and 3, K
            // + 1 is not tested against the port block.
            if (!k1.isEmpty() && (!b.Is24Port() || qmx == 2 || qmx == 3) &&
                InPortBlock(k1, p1, b.Is24Port(), qmx, true))
                return fail(k1, p, 19);
            if (!s.virtualNumbering) {
                // One direction only: a code 47 would cut off the deregistration number 4711,
                // whereas a code longer than the other number is not reported by these prefix
                // tests.
                if (IsNumberPrefix(k, d)) return fail(k, d, 15);
                if (IsNumberPrefix(k1, d)) return fail(k1, d, 16);
                if (IsNumberPrefix(k, sp)) return fail(k, sp, 10);
                if (IsNumberPrefix(k, p)) return fail(k, p, 11);
                if (IsNumberPrefix(k1, sp)) return fail(k1, sp, 18);
                if (IsNumberPrefix(k1, p)) return fail(k1, p, 19);
                if (s.Subscriber(k)) return fail(k, k, 9);
                if (!k1.isEmpty() && s.Subscriber(k1)) return fail(k1, k1, 17);
            } else {
                const QString d1 = s.StripCode(d);
                // Codes are kept without an access code in this mode, so one that carries it is
                // refused before the comparisons with stripped numbers.
                if (s.HasAccessCode(k)) return fail(k, d, 26);
                if (IsNumberPrefix(k, d1)) return fail(k, d1, 15);
                if (PrefixesEitherWay(k1, d1)) return fail(k1, d1, 16);
                // The registration number clashes only when its WABE equals that of the board
                // holding the code, which for a typed code is the shown board.
                if (IsNumberPrefix(k, r1) && s.wabe == held.holder->wabeVv) return fail(k, r1, 28);
                if (PrefixesEitherWay(k1, r1) && s.wabe == held.holder->wabeVv) return fail(k1, r1, 29);
            }
        }
    }
    return report;
}

// Tests the number as it stands first and, under virtual numbering, once more without its access
// code. The holder of the number supplies the WABE for the stripped tests.
CheckReport CheckDiagnosticNumber(const BoardCheckSnapshot& s, const BoardCheckEdits& e,
                                  const QString& number) {
    CheckReport report;
    QVector<HeldNumber> numbers;
    if (!NumbersToCheck(s, e, number, &CheckedBoard::bsDataRufnr, QStringLiteral("EditBSData"),
                        Translate("Ungültige RK7-Diagnose-Rufnummer."), report, numbers))
        return report;
    const int lang = s.language;
    const int qmx = s.qmxVers;
    for (const HeldNumber& held : numbers) {
        const QString& t = held.number;
        const QString t1 = s.Bare(t);
        int count = 0;
        for (const CheckedBoard& b : s.boards) {
            auto fail = [&](const QString& n, const QString& o, int kind) {
                ReportNumberConflict(report, n, o, kind, lang);
                report.board = b.krmb;
                return report;
            };
            const QString &p = b.prefix, &sp = b.sprefix, &d = b.deregNr, &k = b.sakennz;
            // A second board with the same number ends the check without a message.
            if (b.bsDataRufnr == t && ++count > 1) return report;
            if (s.virtualNumbering && !s.HasAccessCode(t)) report.Notice(NumberConflictText(t, t, 27, lang));
            if (t == d) return fail(t, d, 20);
            if (InBlockRange(t, sp, 24, 87)) return fail(t, sp, 21);
            // With forHunting false a 24-port board covers tails in versions 2 and 3 only, so in
            // version 5 the number 4710 passes block 47 here.
            if (InPortBlock(t, p, b.Is24Port(), qmx, false)) return fail(t, p, 22);
            if (!k.isEmpty() && IsNumberPrefix(t, k)) return fail(t, k, 23);
            const QString k1 = PlusOne(k);
            if (!k1.isEmpty() && IsNumberPrefix(t, k1)) return fail(t, k1, 24);
            if (s.virtualNumbering) {
                const QString d1 = s.StripCode(d), s1 = s.StripCode(sp), p1 = s.StripCode(p);
                // Equality after stripping is let through: 4711 behind two different access codes
                // is two numbers.
                if (t1 != d1 && IsNumberPrefix(t1, d1)) return fail(t1, d1, 20);
                // The direction matters. A number that is the start of the block clashes without
                // further condition, whereas one that lies behind the block also needs the same
                // WABE_VV and access code: with s1 47, t1 4 is reported at once, t1 4711 only
                // under those conditions.
                if (IsNumberPrefix(t1, s1)) return fail(t1, s1, 21);
                if (IsNumberPrefix(s1, t1) && held.holder->wabeVv == b.wabeVv && s.SameAccessCode(sp, t))
                    return fail(t1, s1, 21);
                if (PrefixesEitherWay(p1, t1) && held.holder->wabeVv == b.wabeVv && s.SameAccessCode(p, t))
                    return fail(t1, p1, 22);
                if (!k.isEmpty()) {
                    const QString kk = s.StripCode(k);
                    if (t1 != kk && PrefixesEitherWay(t1, kk)) return fail(t1, kk, 23);
                    const QString kPlus = PlusOne(kk);
                    if (!kPlus.isEmpty() && t1 != kPlus && PrefixesEitherWay(t1, kPlus))
                        return fail(t1, kPlus, 24);
                }
            }
        }
    }
    return report;
}

} // namespace cordavo
