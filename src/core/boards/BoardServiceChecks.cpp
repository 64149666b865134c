/*
 * Checks what was typed in the board editor against fixed ranges and the stored boards, and
 * collects the findings in a CheckReport; nothing is stored here. The small functions serve single
 * edits. ValidateBeforeApply merges many checks so that several problems can be told together,
 * while CheckBoardTable goes on to the next check only while the report is ok. The service-value
 * ranges sit in one table, used both when an edit is left and when all five values are validated.
 */
#include "core/boards/BoardServiceChecks.h"

#include "core/base/Tools.h"
#include "core/base/Translation.h"
#include "core/boards/BoardPositionChecks.h"
#include "core/boards/NumberPlanChecks.h"
#include "core/db/DbRoutines.h"

#include <limits>

namespace cordavo {

namespace {

struct ServiceRange {
    const char* field;
    int min, max;
};

// Both WABE edits are listed because either one can be the visible edit; their limits must stay
// equal to the 0 to 15 that ValidateBeforeApply tests by itself.
constexpr ServiceRange kServiceRanges[] = {
    {"EditCOS", 1, 1000}, {"EditLCOSS", 1, 1000}, {"EditLCOSD", 1, 1000},
    {"EditWABE", 0, 15},  {"EditVBZ", 0, 15},     {"EditEachWabe", 0, 15},
};

// Returns a pointer into the constant table, or nullptr for a name not listed.
// ValidateServiceValues uses the result without a test, so each field name it passes needs a row
// in the table.
const ServiceRange* RangeOf(const QString& field) {
    for (const ServiceRange& r : kServiceRanges)
        if (field == QLatin1String(r.field)) return &r;
    return nullptr;
}

// "Nur Werte von <min> bis <max> erlaubt." as the range checks before storing write it.
QString RangeText(int min, int max, bool extraBlank = false) {
    return Translate("Nur Werte von ") + (extraBlank ? " " : "") + QString::number(min) + Translate(" bis ") +
           QString::number(max) + Translate(" erlaubt.");
}

// The upper bound leaves the range open at the top: "151" gives false, "152" gives true.
bool AbovePortLimit(const QString& portCount) {
    return IsInRange(portCount, 152, std::numeric_limits<qint64>::max());
}

} // namespace

CheckReport ValidateServiceValues(const BoardCheckEdits& e) {
    CheckReport report;
    // Name and value are picked by the same flag, so an error lands on the edit the user can see
    // and the hidden one is not checked.
    const QString wabeField = e.wabeVisible ? QStringLiteral("EditWABE") : QStringLiteral("EditEachWabe");
    const QPair<QString, QString> values[] = {{QStringLiteral("EditCOS"), e.cos},
                                              {QStringLiteral("EditLCOSS"), e.lcoss},
                                              {QStringLiteral("EditLCOSD"), e.lcosd},
                                              {wabeField, e.wabeVisible ? e.wabe : e.eachWabe},
                                              {QStringLiteral("EditVBZ"), e.vbz}};
    for (const auto& [field, text] : values) {
        const ServiceRange* r = RangeOf(field);
        if (!IsInRange(text, r->min, r->max))
            report.InputError(field, RangeText(r->min, r->max, field == QLatin1String("EditEachWabe")));
    }
    return report;
}

CheckReport CheckServiceValueField(const QString& field, const QString& text) {
    CheckReport report;
    const ServiceRange* r = RangeOf(field);
    // A control without a listed range passes unchecked.
    if (r && !IsInRange(text, r->min, r->max))
        report.InputError(field, Translate("Nur Werte von") + " " + QString::number(r->min) + " " +
                                     Translate("bis") + " " + QString::number(r->max) + " " +
                                     Translate("erlaubt."));
    return report;
}

CheckReport CheckDataLinkCount(const QString& text) {
    CheckReport report;
    // "64" passes and "65" is reported.
    if (!text.isEmpty() && !IsInRange(text, 0, 64))
        report.InputError(QStringLiteral("edtDatenVLV"), Translate("Nur Werte von 0 bis 64 erlaubt."));
    return report;
}

CheckReport CheckLineDelay(int n, const QString& text) {
    CheckReport report;
    // Unlike the data-link count, an empty edit gets no exemption here.
    if (!IsInRange(text, 0, 99999))
        report.InputError(
            QStringLiteral("EditLtg%1").arg(n),
            Translate("Bitte geben Sie einen gültigen Wert für den Signallaufzeitenausgleich (0 bis "
                      "99999) ein."));
    return report;
}

CheckReport CheckDeregExit(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    // The empty test keeps a blank deregistration number from matching a blank registration
    // number. A match ends the check, so ValidateDeregNumber adds no second message.
    if (!e.dereg.isEmpty() && e.dereg == s.regNr) {
        report.InputError(QStringLiteral("EditDereg"),
                          Translate("Diese Rufnummer wird bereits als Registriernummer verwendet."));
        return report;
    }
    // An empty port count has nothing to compare with 151 and passes.
    if (AbovePortLimit(e.portAnz)) report.Merge(ValidateDeregNumber(s, e));
    return report;
}

CheckReport CheckBoardTypes(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    if (s.qmxVers <= 0) return report;
    QString list;
    bool edited = false;
    for (const CheckedBoard& b : s.boards) {
        if (b.type != 0) continue;
        list += " " + b.Key();
        // With several boards selected, one wrongly typed board among them is enough to make this
        // an error; otherwise the edited board itself must be in the list.
        if (e.multiSelect ? e.selectedBoards.contains(b.Key()) : b.Key() == e.boardKey) edited = true;
    }
    if (list.isEmpty()) return report;
    const QString text =
        Translate("Folgende BRQ haben den falschen Baugruppen Typ zugeordnet:") + "\n" + list;
    if (edited)
        report.Box(text, MessageKind::Error);
    else
        report.Notice(text, MessageKind::Warning);
    return report;
}

CheckReport ValidateBeforeApply(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    const CheckedBoard* stored = s.Board(e.boardKey);
    // A generated board with unchanged numbers skips the block checks below. Those conditions read
    // stored only when generated is true, which implies that stored is not null.
    const bool generated = stored && stored->Generated();

    if (!e.multiSelect) {
        // MaxLtu depends on the version: below version 6 an LTU of 15 passes and 16 goes on to
        // CheckLtuField for its message.
        if (!IsInRange(e.ltu, 1, MaxLtu(s))) report.Merge(CheckLtuField(s, e.ltu));
        // The integer test comes first so that FrameType is asked about a number, not about
        // arbitrary text.
        if (s.qdclOn && IsInteger(e.ltu) && s.FrameType(e.ltu).isEmpty()) {
            // The message is appended directly with its own display kind, so ok and the focus have
            // to be set by hand.
            report.ok = false;
            report.messages.append(
                {CheckMessage::Shown::ReplacePendingText, MessageKind::Error,
                 Translate("Frametyp für LTU") + " " + e.ltu + " " +
                     Translate("ist nicht konfiguriert.  Benutzen Sie bitte \"<<\" Taste auf "
                               "diesem Fenster, um es zu konfigurieren."),
                 QString(), false});
            report.focusField = QStringLiteral("BtnFrameType");
        }
        report.Merge(CheckSlotField(e.slot));
        if (!e.saKennz.isEmpty()) report.Merge(CheckHuntingCode(s, e, e.saKennz));
        if (e.rk7DataPort) report.Merge(CheckDiagnosticNumber(s, e, e.bsData));
    }

    QString portCount = e.portAnz;
    // A range with an empty port count keeps each board's own: the default is one board's.
    if (e.multiSelect && portCount.isEmpty()) return report;
    // The default goes into a local copy because e is const; the later checks must use portCount,
    // not e.portAnz.
    if (portCount.isEmpty()) {
        portCount = QString::number(e.defaultPortCount);
        report.setTexts.append({QStringLiteral("EditPortAnz"), portCount});
    }
    // 88 and 216 are still valid, 87 and 217 are not. A read-only edit is not tested, since the
    // user could not correct it.
    if (!e.portAnzReadOnly && !IsInRange(portCount, 88, 216))
        report.InputError(QStringLiteral("EditPortAnz"), Translate("Ungültige Port Anzahl."));
    // What follows compares the numbers of one board, so a range is finished after the port count.
    if (e.multiSelect) return report;

    if (!e.virtualBoard && (!generated || stored->prefix != e.phone1))
        report.Merge(CheckBlockField(s, e, QStringLiteral("EditPhone1")));
    // Needs both a new or changed number and at least 152 ports; with 151 ports the typed number
    // is not checked.
    if ((!generated || stored->deregNr != e.dereg) && AbovePortLimit(portCount))
        report.Merge(CheckBlockField(s, e, QStringLiteral("EditDereg")));
    const CheckReport subscribers = CheckSubscriberNumbers(s, e);
    report.Merge(subscribers);
    // Depends on the subscriber check's own result, so an earlier error, such as a bad slot, does
    // not hold back the type check.
    if (subscribers.ok) report.Merge(CheckBoardTypes(s, e));
    if (s.brqConfig == 1) {
        // The block must be a number of at most ten digits and not zero. A failure returns at once
        // and so also skips the deregistration and WABE checks below.
        if (!IsInRange(e.phone2, 1, 9999999999LL)) {
            report.InputError(QStringLiteral("EditPhone2"),
                              Translate("Bitte geben Sie einen gültigen Rufnummernblock für die "
                                        "Verlängerungsverbindungen ein."));
            return report;
        }
        if (!generated || stored->sprefix != e.phone2)
            report.Merge(CheckBlockField(s, e, QStringLiteral("EditPhone2")));
    }
    if (AbovePortLimit(portCount)) {
        // ValidateDeregNumber reads the port count from the edits. With an empty edit and a
        // default of 152 it would otherwise see the empty text instead of 152.
        BoardCheckEdits withCount = e;
        withCount.portAnz = portCount;
        report.Merge(ValidateDeregNumber(s, withCount));
    }
    if (s.qmxVers > 4 && s.pexonVers > 8 && s.virtualNumbering) {
        if (IsInRange(e.eachWabe, 0, 15)) {
            const QString vnid = s.VirtualNodeId(e.phone1);
            // Runs for a WABE already known to be 0 to 15; a prefix that belongs to no virtual
            // node has nothing to compare with and passes.
            if (!vnid.isEmpty() && !s.NodeHasWabe(vnid, e.eachWabe))
                report.InputError(QStringLiteral("EditEachWabe"),
                                  Translate("WABE ist fuer diese BRQ Baugruppe mit Knotekennzahl ") + " " +
                                      s.AccessCode(e.phone1) + Translate(" nicht erlaubt."));
        } else {
            report.InputError(QStringLiteral("EditEachWabe"), RangeText(0, 15));
        }
    }
    return report;
}

CheckReport CheckOkPosition(const BoardCheckSnapshot& s, const BoardCheckEdits& e) {
    CheckReport report;
    if (PositionUsedByOtherBoard(s, e.ltu, e.slot, e.boardKey))
        report.Box(Translate("Lage bereits konfiguriert!"));
    return report;
}

CheckReport CheckBoardTable(const BoardCheckSnapshot& s, const BoardCheckEdits& e, const BlockRegister& reg) {
    CheckReport report;
    // With this configuration a missing extension-link block ends the check before the table is
    // looked at.
    if (s.brqConfig == 1 && e.phone2.isEmpty()) {
        report.Notice(Translate("Bitte geben Sie den Verlängerungsverbindungsblock ein!"),
                      MessageKind::Information);
        return report;
    }
    // Replaces the report as a whole, so the board to select comes from checklage; the later
    // checks are merged into it.
    report = checklage(s, e);
    if (report.ok) report.Merge(reg.CheckBlockLength(s.brqConfig));
    if (report.ok) report.Merge(CheckNumberPlan(s, e));
    // The empty code stands in place of e.saKennz, which ValidateBeforeApply passes for the edited
    // board.
    if (report.ok) report.Merge(CheckHuntingCode(s, e, QString()));
    if (report.ok) report.Merge(CheckBoardTypes(s, e));
    return report;
}

} // namespace cordavo
