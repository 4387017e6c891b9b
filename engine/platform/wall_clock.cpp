#include "engine/platform/wall_clock.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/static_state.h"

namespace engine {

namespace {
std::chrono::system_clock::duration gOffset{};
std::optional<WallClock::TimePoint> gPinned;
const bool kReset = StaticState::Register(gOffset, gPinned);
}  // namespace

WallClock::TimePoint WallClock::NowUtc() {
  return (gPinned ? *gPinned : std::chrono::system_clock::now()) + gOffset;
}

std::int64_t WallClock::NowUnixSeconds() { return ToUnixSeconds(NowUtc()); }

void WallClock::Advance(double seconds) {
  // The clock counts nanoseconds in 64 bits (about 292 years either way): jumps stop a century
  // away, and a jump that is no number is ignored.
  constexpr double kMaxOffsetSeconds = 100.0 * 366 * 86400;
  if (!std::isfinite(seconds)) return;
  const double now = std::chrono::duration<double>(gOffset).count();
  const double target = std::clamp(now + seconds, -kMaxOffsetSeconds, kMaxOffsetSeconds);
  gOffset =
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(target));
}

void WallClock::Pin(TimePoint base) {
  gPinned = base;
  gOffset = {};
}

void WallClock::Reset() {
  gPinned.reset();
  gOffset = {};
}

std::int64_t WallClock::ToUnixSeconds(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

WallClock::TimePoint WallClock::FromUnixSeconds(std::int64_t s) { return TimePoint{std::chrono::seconds{s}}; }

}  // namespace engine
