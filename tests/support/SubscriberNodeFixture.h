#pragma once
#include "support/BoardNodeFixture.h"

namespace cordavo::test {

// The boards of BoardNodeFixture with subscribers for the subscriber editor. GLOBAL: PIN_LAE 4, TAPRO 3,
// generated (Status 1); boards 1 and 5 generated, board 7 new.
//
//   number  board port  role    Status  what it shows
//   4101    5     88    master  1       comfort handset without capability, name "Meier*", cordless PIN 1234,
//                                       PBX PIN 981234 (shown 1234), RNGZ2 "0", registration PIN 4711 static
//   4102    5     89    master  0       GAP handset, cordless PIN 5555, PBX PIN 12 (shown 0012)
//   4103    1     90    master  1       data subscriber (Static Transparent Data), MSN 55
//   4105    1     91    slave   1       standard handset, capability 3, line-card capability 00016
//   4150    5     100   master  1       a dummy holding its port: not listed
//   -4160   5     101   master  16385   deleted, waiting for the generation: not listed
// plus the deregistration subscribers 3995 (board 5) and 3999 (board 1) and the registration subscriber
// 7999 (no port, PBX PIN 7999).
class SubscriberNodeFixture : public BoardNodeFixture {
public:
    explicit SubscriberNodeFixture(const BuildProfile& profile = BuildProfile::NewerBuild());
    // A field of a USER row as text.
    QString UserField(const QString& number, const QString& field);
};

} // namespace cordavo::test
