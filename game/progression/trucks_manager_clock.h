#pragma once
// The garage's view of the wall clock: UTC moments as 100 ns ticks since 0001-01-01 00:00:00 UTC,
// the unit the unlock moments are stored in. Now comes from engine::WallClock, which the headless
// runner and tests move.
//
// It satisfies the standard Clock requirements, so moments subtract to spans and compare with the
// usual <chrono> operators.
#include <chrono>
#include <cstdint>
#include <ratio>

namespace game {

class TrucksManagerClock {
 public:
  using rep = std::int64_t;
  using period = std::ratio<1, 10'000'000>;  // one tick = 100 ns
  using duration = std::chrono::duration<rep, period>;
  using time_point = std::chrono::time_point<TrucksManagerClock>;
  static constexpr bool is_steady = false;

  // 1970-01-01 00:00:00 UTC in ticks since 0001-01-01.
  static constexpr duration kUnixEpoch{621'355'968'000'000'000};
  // 9999-12-31 23:59:59.9999999 UTC, the last representable moment.
  static constexpr duration kMaxTicks{3'155'378'975'999'999'999};

  static time_point now();

  static time_point FromSystem(std::chrono::system_clock::time_point t);
  static std::chrono::sys_days Day(time_point t);
  static int Year(time_point t);
  static time_point FromCivil(int year, unsigned month, unsigned day);
};

}  // namespace game
