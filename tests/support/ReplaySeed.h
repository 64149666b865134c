#pragma once
#include <QtGlobal>

namespace cordavo::test {

// The seed of a test that draws at random: CORDAVO_SEED when it is set (to replay a failed run), else a fresh
// one. Printed either way, so the run that failed can be given again.
quint32 ReplaySeed();

} // namespace cordavo::test
