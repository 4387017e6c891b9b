#pragma once
// Universal time for game code (unlock timers, notification fire times). System time plus an
// offset that the headless runner moves forward; the runner can also pin the base so a scripted
// run sees the same dates every time. Resets with every new World.
#include <chrono>
#include <cstdint>

namespace engine {

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static TimePoint NowUtc();
  // NowUtc as whole seconds since 1970-01-01 UTC.
  static std::int64_t NowUnixSeconds();
  static void Advance(double seconds);
  // From now on the clock starts at `base` (plus later advances) instead of system time.
  static void Pin(TimePoint base);
  static void Reset();

  static std::int64_t ToUnixSeconds(TimePoint t);
  static TimePoint FromUnixSeconds(std::int64_t s);
};

}  // namespace engine
