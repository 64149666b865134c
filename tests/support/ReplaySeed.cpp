/*
 * Takes the seed from CORDAVO_SEED if it parses as an unsigned number; an empty or malformed value
 * gives a fresh one.
 */
#include "support/ReplaySeed.h"

#include <QRandomGenerator>
#include <QtDebug>

namespace cordavo::test {

quint32 ReplaySeed() {
    bool given = false;
    quint32 seed = qEnvironmentVariable("CORDAVO_SEED").toUInt(&given);
    if (!given) seed = QRandomGenerator::system()->generate();
    qInfo("random seed %u (CORDAVO_SEED=%u replays this run)", seed, seed);
    return seed;
}

} // namespace cordavo::test
