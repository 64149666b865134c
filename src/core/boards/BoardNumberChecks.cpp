/*
 * Decides whether a typed block or deregistration number may stay, given the loaded plan, the
 * current edits and the block register. Leaving a block field enters at BlockExitCheck, which runs
 * the virtual-node steps, then CheckBlockField against the stored plan, and lets
 * BlockRegister::CheckIn record the block last. ValidateDeregNumber is a separate entry with its
 * own format and reuse rules. NumberInBlock and BlocksCollide do the comparing and return true
 * when there is no clash, so callers negate them. The snapshot is only read here; the register is
 * the state that changes.
 */
#include "core/boards/BoardNumberChecks.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/db/DbRoutines.h"

namespace cordavo {

namespace {

const QString kPhone1 = QStringLiteral("EditPhone1");
const QString kPhone2 = QStringLiteral("EditPhone2");
const QString kDereg = QStringLiteral("EditDereg");
const QString kEachWabe = QStringLiteral("EditEachWabe");

// An unknown key yields a shared empty board instead of null, so callers can read fields directly;
// its blank Status makes Generated() false and its blank deregNr counts as no stored number.
const CheckedBoard& StoredBoard(const BoardCheckSnapshot& s, const QString& key) {
    static const CheckedBoard none;
    const CheckedBoard* b = s.Board(key);
    return b ? *b : none;
}

// The two-digit range a block covers for an edit's name; false for names that never clash.
bool BlockRange(const QString& fieldName, int& lo, int& hi) {
    const QString name = fieldName.toLower();
    if (name == QLatin1String("editphone1")) {
        lo = 0;
        hi = 23;
        return true;
    }
    if (name == QLatin1String("editphone2")) {
        lo = 24;
        hi = 87;
        return true;
    }
    return false;
}

QString NoVirtualNodeText() {
    return Translate(
        "Fuer den angegebenen Teilnehmernummernbereich ist kein virtueller Knoten konfiguriert.");
}

bool VirtualNodeSteps(const BoardCheckSnapshot& s) {
    return s.qmxVers >= 5 && s.pexonVers >= 9 && s.virtualNumbering;
}

} // namespace

bool NumberInBlock(const BoardCheckSnapshot& s, const QString& n, const QString& wn, const QString& blk,
                   const QString& fieldName, const QString& wb) {
    int lo = 0, hi = 0;
    if (n.isEmpty() || blk.isEmpty() || !BlockRange(fieldName, lo, hi)) return true;
    if (!s.virtualNumbering) {
        const int last = LastTwoDigits(n);
        // Exactly two digits must follow the block: with block 12, number 1223 clashes for
        // editphone1 and 1224 for editphone2, while 1288 is in neither range.
        return !(n.size() == blk.size() + 2 && IsNumberPrefix(blk, n) && last >= lo && last <= hi);
    }
    const QString n1 = s.StripCode(n), b1 = s.StripCode(blk);
    const int last = LastTwoDigits(n1);
    // Access codes must match before the bare numbers are compared. Within one WABE group the
    // length no longer matters: bare block 12 clashes with 12305 for editphone1 (last digits 05),
    // but across groups only with four-digit numbers such as 1205.
    const bool clash = last >= lo && last <= hi && s.SameAccessCode(n, blk) && IsNumberPrefix(b1, n1) &&
                       (n1.size() == b1.size() + 2 || wn == wb);
    return !clash;
}

bool BlocksCollide(const BoardCheckSnapshot& s, const QString& o, const QString& wo, const QString& e,
                   const QString& fieldName, const QString& we) {
    int lo = 0, hi = 0;
    if (o.isEmpty() || e.isEmpty() || !BlockRange(fieldName, lo, hi)) return true;
    if (!s.virtualNumbering) return e != o;
    // Under one access code, edited block 12 collides with another board's 123 only inside the
    // same WABE group; across groups the bare blocks have to be identical.
    const QString o1 = s.StripCode(o), e1 = s.StripCode(e);
    const bool clash =
        s.SameAccessCode(o, e) && IsNumberPrefix(e1, o1) && (e1.size() == o1.size() || we == wo);
    return !clash;
}

CheckReport CheckBlockField(const BoardCheckSnapshot& s, const BoardCheckEdits& e, const QString& field) {
    CheckReport report;
    if (s.readOnly) return report;
    const CheckedBoard& shown = StoredBoard(s, e.boardKey);
    const bool isDereg = field == kDereg;
    const QString value = isDereg ? e.dereg : field == kPhone1 ? e.phone1 : e.phone2;
    auto refuse = [&](const QString& text) {
        report.InputError(field, text);
        return report;
    };

    if (value.isEmpty()) {
        if (isDereg) return refuse(Translate("Bitte geben Sie eine Deregistriernummer ein."));
        if (field == kPhone2) return refuse(Translate("Bitte geben Sie den BRQ Rufnummernblock ein!"));
        return refuse(Translate("Es fehlt ein Eintrag."));
    }

    if (!isDereg) {
        const QString& b = value;
        const QString name = field.toLower();
        // The group matters only under virtual numbering; NumberInBlock and BlocksCollide ignore
        // it otherwise.
        const QString& w = s.virtualNumbering ? e.eachWabe : e.wabe;
        if (s.virtualNumbering && !s.HasAccessCode(b)) return refuse(NoVirtualNodeText());
        if (!NumberInBlock(s, s.regNr, s.wabe, b, name, w))
            return refuse(Translate("Diese Nummer wird bereits als Registriernummer verwendet."));
        // The stored deregistration number takes precedence; the typed one counts only while none
        // is stored. Passing 1 for both groups makes them equal, so under virtual numbering the
        // number's length is ignored.
        const QString& dereg = shown.deregNr.isEmpty() ? e.dereg : shown.deregNr;
        if (!NumberInBlock(s, dereg, QStringLiteral("1"), b, name, QStringLiteral("1")))
            return refuse(Translate("Diese Nummer wird bereits als Deregistriernummer verwendet."));
        if (field == kPhone1 || field == kPhone2) {
            for (const CheckedBoard& other : s.boards) {
                if (other.Key() == e.boardKey) continue;
                // Both blocks of the other board are tested whichever field is edited, so a
                // base-station block equal to another board's extension-link block is refused too.
                const bool clash =
                    !NumberInBlock(s, other.deregNr, other.wabeVv, b, name, w) ||
                    (!other.prefix.isEmpty() && (!BlocksCollide(s, other.prefix, other.wabeVv, b, name, w) ||
                                                 !BlocksCollide(s, other.sprefix, other.wabeVv, b, name, w)));
                if (clash) {
                    report.board = other.krmb;
                    return refuse(Translate("Rufnummernblock ist schon vergeben!"));
                }
            }
        }
        // Last, the block's own digits may be an existing call number. A row on board 0 is the
        // registration number; a deregistration port is accepted only on the shown board, and any
        // other subscriber refuses the block.
        const CheckedSubscriber* u = s.Subscriber(b);
        if (!u) return report;
        if (u->board == QLatin1String("0"))
            return refuse(Translate("Diese Nummer wird bereits als Registriernummer verwendet."));
        const bool deregPort = (u->port == 88 && u->master == QLatin1String("0")) || u->port == 152;
        if (deregPort && u->board != e.boardKey)
            return refuse(Translate("Diese Nummer wird bereits als Deregistriernummer verwendet."));
        if (deregPort) return report;
        return refuse(Translate("Diese Nummer wird bereits als Teilnehmernummer verwendet."));
    }

    const QString& d = value;
    const QString taken = Translate("Rufnummernblock ist schon vergeben!");
    if (s.virtualNumbering && !s.HasAccessCode(d)) return refuse(NoVirtualNodeText());
    // Overlap in either direction is refused: with registration number 1234, both 12 and 12345
    // fail, as does 1234 itself.
    if (PrefixesEitherWay(d, s.regNr)) return refuse(taken);
    const QString one = QStringLiteral("1");
    // The board's own blocks come from the edits, not the stored row. With 12 in both fields, 1200
    // to 1287 are refused and 1288 passes this test.
    if (!NumberInBlock(s, d, one, e.phone1, QStringLiteral("editphone1"), one) ||
        !NumberInBlock(s, d, one, e.phone2, QStringLiteral("editphone2"), one))
        return refuse(taken);
    for (const CheckedBoard& other : s.boards) {
        if (other.Key() == e.boardKey) continue;
        // Set before the tests so that a refusal carries the board it clashed with; the reset
        // after the loop keeps a passing report from naming one.
        report.board = other.krmb;
        if (PrefixesEitherWay(d, other.deregNr)) return refuse(taken);
        if (e.wabeVisible) {
            for (const QString& w : {e.wabe, e.eachWabe}) {
                if (!NumberInBlock(s, d, w, other.prefix, QStringLiteral("editphone1"), other.wabeVv) ||
                    !NumberInBlock(s, d, w, other.sprefix, QStringLiteral("editphone2"), other.wabeVv))
                    return refuse(taken);
            }
        }
    }
    report.board = 0;
    return report;
}

CheckReport ValidateDeregNumber(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    const QString& d = e.dereg;
    auto refuse = [&](const QString& text, const QString& field = kDereg) {
        report.InputError(field, text);
        return report;
    };
    // Virtual numbering allows twelve digits because the access code is part of the typed number;
    // the virtual-node steps below limit the bare part to six.
    const bool validNumber = IsInteger(d) && d.size() <= (s.virtualNumbering ? 12 : 6);
    if (!validNumber)
        return refuse(Translate("Ungültige Deregistriernummer.") + " " + "\n" + Translate("Max. Länge =") +
                      " " + "6");
    if (VirtualNodeSteps(s)) {
        const QString d1 = s.StripCode(d), r1 = s.StripCode(s.regNr);
        if (d1.size() >= 7) {
            report.Box(d1 + ": " +
                       Translate("Bei der VNR-Konfiguration kann die Lange der Blocknummer neben VNAC nicht "
                                 "langer als 6 Ziffern sein."));
            return report;
        }
        if (!s.HasAccessCode(d)) return refuse(NoVirtualNodeText());
        const QString vnid = s.VirtualNodeId(d);
        if (!vnid.isEmpty() && !s.NodeHasWabe(vnid, e.eachWabe)) {
            if (s.vlvWabe.isEmpty() && e.eachWabe.isEmpty())
                return refuse(Translate("Sie mussen zuerst die DPLN einstellen."), kEachWabe);
            const QString& w = s.vlvWabe.isEmpty() ? e.eachWabe : s.vlvWabe;
            return refuse(Translate("Fuer Deregistriernummer ") +
                          Translate("ist der Virtuelle Knoten mit Kennzahl ") + " " + s.AccessCode(d) +
                          Translate(" nicht konfiguriert für WABE") + ": " + w);
        }
        // Equal bare numbers pass here: if the full numbers are identical too, the reuse test
        // below refuses them, and under different access codes they stay distinct.
        if (d1 != r1 && PrefixesEitherWay(d1, r1))
            return refuse(Translate("Überschneidung Dereg.Nummer und Reg.Nummer vorhanden!"));
    }
    const CheckedBoard& shown = StoredBoard(s, e.boardKey);
    // The lock depends on a subscriber row for the stored number; without one the number may be
    // replaced.
    if (!shown.deregNr.isEmpty() && s.Subscriber(shown.deregNr) && d != shown.deregNr) {
        // The subscribers of the board hang on the stored number; it goes back into the edit.
        report.Box(Translate("Die Deregistriernummer kann nicht geändert werden. Löschen Sie zuerst alle "
                             "Benutzer auf dieser Baugruppe."),
                   MessageKind::Error, false, kDereg);
        report.setTexts.append({kDereg, shown.deregNr});
        report.focusField = kDereg;
        return report;
    }
    bool used = d == s.regNr;
    for (const CheckedBoard& other : s.boards)
        if (!used && other.Key() != e.boardKey && other.deregNr == d) used = true;
    if (used) return refuse(Translate("Diese Nummer wurde bereits vergeben."));
    return report;
}

QString HuntingCodeHint(const QString& code, int language) {
    const QString next = IsInteger(code) ? PlusOne(code) : QString();
    if (next.isEmpty()) return QString();
    return language == 0 ? "Hint: " + next + " wird auch für die SA Gruppen verwendet!"
                         : "Hint: " + next + " will be also used for the hunting groups!";
}

// Blank blocks get a line too: CheckBlockLength finds missing extension-link blocks through them,
// and CheckIn replaces them once a block is entered.
void BlockRegister::Fill(const QVector<CheckedBoard>& boards) {
    lines_.clear();
    for (const CheckedBoard& b : boards) {
        Add(0, b.Key(), b.prefix);
        Add(1, b.Key(), b.sprefix);
    }
}

// The scan ends at the board's own identical line (accepted, nothing to change) or at a conflict
// (refused); otherwise the new line is added and the board's old line of that kind dropped. ok
// starts false and only a scanned line can raise it, so Fill has to run first: an empty register
// refuses the block.
CheckReport BlockRegister::CheckIn(int kind, const QString& board, const QString& block, int qmxVers,
                                   bool virtualBoard) {
    CheckReport report;
    if (!IsInteger(board)) return report;
    bool ok = false, add = false;
    int drop = -1;
    for (int i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        const QString x = l.Block();
        if (l.board == board && x == block && l.kind == kind) {
            ok = true;
            add = false;
            drop = -1;
            break;
        }
        // The same block elsewhere: with cordless version 0 not even for the board's other kind.
        if (x == block && (qmxVers == 0 || l.board != board)) {
            ok = false;
            add = false;
            drop = -1;
            break;
        }
        // When qmxVers is not 0, the same block under the board's other kind reaches none of these
        // branches, so 12 may serve as both PREFIX and SPREFIX: their ranges 00..23 and 24..87 do
        // not overlap.
        if (l.board == board && x != block && l.kind == kind) {
            ok = true;
            add = true;
            drop = i;
        } else if (x != block) {
            ok = true;
            add = true;
        }
    }
    if (add) Add(kind, board, block);
    if (drop >= 0) lines_.removeAt(drop);
    if (!ok) {
        const QString field = kind == 0 ? (virtualBoard ? QString() : kPhone1) : kPhone2;
        report.Box(Translate("Rufnummernblock ist schon vergeben!"), MessageKind::Error, false, field);
        report.focusField = field;
    }
    return report;
}

// Reports the first blank line in register order, which stops being key order once CheckIn has
// moved a line to the end.
CheckReport BlockRegister::CheckBlockLength(int brqConfig) const {
    CheckReport report;
    for (const Line& l : lines_) {
        if (l.Block().isEmpty() && l.kind == 1 && brqConfig == 1) {
            report.Box(Translate("Bitte geben Sie den Verlängerungsverbindungsblock ein!"));
            report.board = l.board.toInt();
            return report;
        }
    }
    return report;
}

CheckReport BlockExitCheck(const BoardCheckSnapshot& s, const BoardCheckEdits& e, int kind,
                           BlockRegister& reg) {
    CheckReport report;
    const QString& field = kind == 0 ? kPhone1 : kPhone2;
    const QString& block = kind == 0 ? e.phone1 : e.phone2;
    if (e.multiSelect || block.isEmpty()) return report;
    const CheckedBoard& shown = StoredBoard(s, e.boardKey);
    // A generated board's unchanged block is neither checked nor registered again, so leaving the
    // field untouched raises no message.
    if (shown.Generated() && (kind == 0 ? shown.prefix : shown.sprefix) == block) return report;

    // A block without an access code skips these steps and is refused by CheckBlockField below,
    // which tests for the code itself.
    if (VirtualNodeSteps(s) && s.HasAccessCode(block)) {
        const QString focus = kind == 0 && e.virtualBoard ? QString() : field;
        const QString vnid = s.VirtualNodeId(block);
        if (vnid.isEmpty()) {
            report.InputError(field, NoVirtualNodeText());
            return report;
        }
        const QString bare = s.StripCode(block);
        // Four digits plus the two port digits give six, the longest bare number
        // ValidateDeregNumber accepts: 1234 covers 123400 to 123487 over both kinds.
        if (bare.size() > 4) {
            report.Box(
                bare + ": " +
                    Translate("Fur die VNR-Konfiguration kann neben VNAC die Lange der Blocknummer nicht "
                              "langer als 4 Ziffern sein (die letzten zwei Ziffern sind reserviert)."),
                MessageKind::Error, false, focus);
            report.focusField = focus;
            return report;
        }
        if (!s.NodeHasWabe(vnid, s.vlvWabe) && !s.NodeHasWabe(vnid, e.eachWabe)) {
            if (s.vlvWabe.isEmpty() && e.eachWabe.isEmpty()) {
                report.InputError(kEachWabe, Translate("Sie mussen zuerst die DPLN einstellen."));
                return report;
            }
            const QString& w = s.vlvWabe.isEmpty() ? e.eachWabe : s.vlvWabe;
            const QString code = s.AccessCode(block);
            const QString text = kind == 0 ? Translate("Fuer Rufnemmerblock for BS ") + " " +
                                                 Translate("ist der Virtuelle Knoten mit Kennzahl ") + " " +
                                                 code + Translate(" nicht konfiguriert für WABE") + ": " + w
                                           : Translate("Fuer Verlaengerungsverbindungen ") +
                                                 Translate("ist der Virtuelle Knoten mit Kennzahl ") + " " +
                                                 code + Translate(" nicht konfiguriert für WABE") + ": " + w;
            report.InputError(field, text);
            return report;
        }
    }

    // The stored plan is consulted before the register, so a block refused here is not recorded.
    report.Merge(CheckBlockField(s, e, field));
    if (!report.ok) return report;
    // Extension-link blocks enter the register only with brqConfig 1; otherwise passing
    // CheckBlockField is enough.
    if (kind == 1 && s.brqConfig != 1) return report;
    // The upper bound has ten digits, as many as Line::Block() keeps for comparison.
    if (IsInRange(block, 1, 9999999999LL)) {
        report.applyAcceptRule = true;
        report.Merge(reg.CheckIn(kind, e.boardKey, block, s.qmxVers, e.virtualBoard));
    } else if (kind == 0) {
        report.InputError(field, Translate("Bitte geben Sie einen gültigen Rufnummernblock ein."));
    } else {
        report.InputError(field, Translate("Bitte geben Sie einen gültigen Rufnummernblock für die "
                                           "Verlängerungsverbindungen ein."));
    }
    return report;
}

} // namespace cordavo
