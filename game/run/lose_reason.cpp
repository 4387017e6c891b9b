/*
 * Keeps one loss reason for the whole game and turns reasons into panel text. Set replaces the
 * previous reason, and Get returns it until the next Set or a reset of the registered state.
 */
#include "game/run/lose_reason.h"

#include "engine/core/static_state.h"

namespace game {

struct RunEndReason::Shared {
  LoseReason reason = LoseReason::None;
};
RunEndReason::Shared RunEndReason::shared;

struct RunEndReasonStatics {
  static bool Register() { return engine::StaticState::Register(RunEndReason::shared); }
};

namespace {
const bool kReset = RunEndReasonStatics::Register();
}  // namespace

LoseReason RunEndReason::Get() { return shared.reason; }

void RunEndReason::Set(LoseReason reason) { shared.reason = reason; }

const char* RunEndReason::Text(LoseReason reason) {
  // There is no default case; None and any value outside the enumeration reach the empty string
  // below.
  switch (reason) {
    case LoseReason::OutOfFuel:
      return "OUT OF FUEL";
    case LoseReason::Fell:
      return "THE TRUCK FELL";
    case LoseReason::OffRoad:
      return "OFF THE ROAD";
    case LoseReason::Stalled:
      return "THE TRUCK STALLED";
    case LoseReason::None:
      break;
  }
  return "";
}

}  // namespace game
