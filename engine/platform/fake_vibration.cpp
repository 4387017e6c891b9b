/*
 * Works out what is vibrating from the record itself: only the newest request can still run,
 * because Vibrate cancels the one before it.
 */
#include "engine/platform/fake_vibration.h"

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace engine {

double FakeVibration::Now() const { return world_.time().realtimeSinceStartup; }

const FakeVibration::Request* FakeVibration::running() const {
  if (requests_.empty()) return nullptr;
  const Request& r = requests_.back();
  // A 250 ms request made at 10.0 runs until 10.25, that instant excluded.
  if (r.cancelledAt >= 0 || Now() >= r.at + r.durationMs / 1000.0) return nullptr;
  return &r;
}

void FakeVibration::Cancel() {
  if (running()) requests_.back().cancelledAt = Now();
}

void FakeVibration::Vibrate(int durationMs, int amplitude) {
  if (durationMs <= 0) return;
  // Must come before the push, since Cancel acts on the newest entry.
  Cancel();
  if (requests_.size() == kKept) requests_.erase(requests_.begin());  // keeps its room
  requests_.push_back({durationMs, std::clamp(amplitude, kMinAmplitude, kMaxAmplitude), Now(), -1});
  ++count_;
  // The trace line's fields are built only for a listener.
  if (Trace::listening())
    Trace::Emit("vibration", {{"durationMs", durationMs}, {"amplitude", requests_.back().amplitude}});
}

}  // namespace engine
