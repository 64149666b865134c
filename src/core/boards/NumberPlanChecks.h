#pragma once
#include "core/boards/BoardCheckReport.h"
#include "core/boards/BoardCheckSnapshot.h"

namespace cordavo {

// The node-wide conflict checks of the dial plan that the boards occupy: subscriber numbers, deregistration
// numbers, the registration number, hunting codes and base-station diagnostic numbers. Each stops at the
// first conflict with one error box naming both numbers; report.board is the board the walk stopped at.

// Text of a conflict (kinds 0..29 without 3 and 6) in the snapshot's language; n is the number under test,
// o the one it clashes with.
QString NumberConflictText(const QString& n, const QString& o, int kind, int language);
// Adds the conflict's error box (OK, not translated) and refuses.
void ReportNumberConflict(CheckReport& report, const QString& n, const QString& o, int kind, int language);

// The rule one subscriber number passes against the blocks and deregistration number being edited (p, s, d)
// and the external announcement number; w is the shown board's WABE_VV, subscriberWabe the subscriber's.
// An empty number passes.
bool CheckNumberAgainstBoard(const BoardCheckSnapshot& s, CheckReport& report, const QString& number,
                             const QString& subscriberWabe, const QString& p, const QString& sp,
                             const QString& d, const QString& w);

CheckReport CheckSubscriberNumbers(const BoardCheckSnapshot& s, const BoardCheckEdits& e);
CheckReport CheckDeregNumbers(const BoardCheckSnapshot& s);
CheckReport CheckRegistrationNumber(const BoardCheckSnapshot& s, const BoardCheckEdits& e);
// The three above in order; the first refusal ends it.
CheckReport CheckNumberPlan(const BoardCheckSnapshot& s, const BoardCheckEdits& e);

// With an empty code every board's stored hunting code, else the code typed for the shown board.
CheckReport CheckHuntingCode(const BoardCheckSnapshot& s, const BoardCheckEdits& e, const QString& code);
// The same for base-station diagnostic numbers.
CheckReport CheckDiagnosticNumber(const BoardCheckSnapshot& s, const BoardCheckEdits& e,
                                  const QString& number);

} // namespace cordavo
