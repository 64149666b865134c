#pragma once
#include "core/boards/DeregSubscriber.h"
#include "core/subscribers/SubscriberContext.h"

#include <QString>

namespace cordavo {

class Feedback;
class FolderDatabase;
struct UsedPins;

// The two subscribers a board brings with it.
enum class SpecialUserKind {
    Deregistration = 0, // the board's DEREG_NR, on port 152 as master or on port 88 as slave
    BaseStationData = 1 // the board's BS_DATA_RUFNR on BS_DATA_PORT, a data subscriber
};

inline constexpr const char* kBsDataSubscriberName = "BS MAINTENANCE";

// Appends (or, for a base-station data subscriber that already is one, fills again) the board's special
// subscriber with new PINs and the node's service values; Status 0, so the next delta generation creates it.
// registry, when given, is reloaded from the node and receives the two new PINs. Raises StoreError with the
// text the user is shown (no board row, number taken, no free PIN, a failed post); nothing is stored then.
// A base-station data subscriber that gets the voice classes of service (GLOBAL has no data ones) is told
// through fb as a warning.
void AddSpecialUser(FolderDatabase& db, SpecialUserKind kind, int board, const SubscriberRules& rules,
                    Feedback& fb, UsedPins* registry = nullptr);

// AddSpecialUser for a board's deregistration subscriber, which has nothing to tell.
void AddDeregSubscriber(FolderDatabase& db, int board, const SubscriberRules& rules);
// AddDeregSubscriber as the board store takes it.
DeregSubscriberMaker DeregSubscriberMakerFor(const SubscriberRules& rules);

// AddSpecialUser, its failure told through fb as an error; false when nothing was stored.
bool CreateSpecialUser(FolderDatabase& db, SpecialUserKind kind, int board, const SubscriberRules& rules,
                       Feedback& fb, UsedPins* registry = nullptr);

} // namespace cordavo
