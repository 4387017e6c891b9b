/*
 * Converts between system time, civil dates and ticks since year 1 by adding or subtracting the
 * fixed kUnixEpoch offset.
 */
#include "game/progression/trucks_manager_clock.h"

#include "engine/platform/wall_clock.h"

namespace game {

using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::sys_days;
using std::chrono::system_clock;

TrucksManagerClock::time_point TrucksManagerClock::now() { return FromSystem(engine::WallClock::NowUtc()); }

TrucksManagerClock::time_point TrucksManagerClock::FromSystem(system_clock::time_point t) {
  // The system clock counts from the Unix epoch; floor keeps moments before it exact too.
  return time_point(floor<duration>(t.time_since_epoch()) + kUnixEpoch);
}

sys_days TrucksManagerClock::Day(time_point t) {
  // Floor picks the day that contains the moment even before 1970: one tick before the epoch lands
  // on day -1, where truncation would give day 0.
  return sys_days(floor<std::chrono::days>(t.time_since_epoch() - kUnixEpoch));
}

int TrucksManagerClock::Year(time_point t) { return int(std::chrono::year_month_day(Day(t)).year()); }

// Midnight UTC of the given date; 1970-01-01 yields exactly kUnixEpoch.
TrucksManagerClock::time_point TrucksManagerClock::FromCivil(int year, unsigned month, unsigned day) {
  sys_days d{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  return time_point(duration_cast<duration>(d.time_since_epoch()) + kUnixEpoch);
}

}  // namespace game
