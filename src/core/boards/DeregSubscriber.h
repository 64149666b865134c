#pragma once
#include <functional>

namespace cordavo {

class FolderDatabase;

// Names of a board's deregistration subscriber (the German one is translated when it is written).
inline constexpr const char* kDeregSubscriberName = "DEREGISTRIERTEILNEHMER";
inline constexpr const char* kDeregSubscriberNameEnglish = "DEREGISTRATION NUMBER";

// Appends the deregistration subscriber of board krmb (its DEREG_NR as stored) in db, raising StoreError with
// the user's message when it cannot. The subscriber tools make it (PINs, the node's service values); they
// stand above the boards, so the board store takes it from its caller.
using DeregSubscriberMaker = std::function<void(FolderDatabase& db, int krmb)>;

} // namespace cordavo
