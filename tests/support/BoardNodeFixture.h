#pragma once
#include "support/StubNodeFixture.h"

namespace cordavo::test {

// Node 1 with five boards whose board numbers and positions are in different orders, for the board editor:
//
//   board  position   type        ports  PREFIX  SPREFIX  DEREG_NR  data links  node
//   1      1 - 2 - 3  BRQ24       216    20      30       3999      1           1
//   5      1 - 10 - 1 KLX BRQ     151    25      35       3995 (*)  3           1
//   7      1 - 1 - 5  BRQ24       152    100     37       3997      0           1
//   12     1 - 2 - 1  KRMB        216    99      39       3998      2           (none)
//   200    1 - 3 - 1  BRQ24       88     (none)  (none)   (none)    0           1
//
// (*) board 5 has fewer than 152 ports but still a deregistration number and its subscriber row, as an
// upload or an older program version leaves them. GLOBAL: QMX_VERS 7, PEXON_VERS 12, several boards
// (BRQ_CONFIG 1), data subscribers on (MDC_Global_Switch 1), extension-link service values 10/11/12/1/2.
// Two shelf nodes (1 "Shelf", 2 "Remote", a remote shelf). The frame table holds LTUs 1, 2, 3 and 10.
class BoardNodeFixture : public StubNodeFixture {
public:
    explicit BoardNodeFixture(const BuildProfile& profile = BuildProfile::NewerBuild());
    // The node folder's database file as bytes, to prove nothing was written.
    QByteArray DatabaseBytes() const;
};

} // namespace cordavo::test
