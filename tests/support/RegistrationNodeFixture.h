#pragma once
#include "support/StubNodeFixture.h"

namespace cordavo::test {

// Node 1 with two generated boards and subscribers in every registration state:
//
//   number  board (LTU, slot)  port  type     cordless PIN  static PIN  status
//   3001    1 (2, 31)          88    static   12345678      4711        0 not registered
//   3002    1                  89    dynamic  1234          4711        3 in progress
//   3003    1                  90    static   5555          (none)      16 registered
//   4001    4 (5, 31)          88    static   4001          12          2 in progress
//   4002    4                  89    static   4002          (none)      5 an error
//   -4003   4                  90    static   4003          (none)      0 (deleted)
// plus the registration subscriber 7999 (no board) and a static subscriber 3999 without a board.
class RegistrationNodeFixture : public StubNodeFixture {
public:
    RegistrationNodeFixture();
};

} // namespace cordavo::test
