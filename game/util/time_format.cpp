#include "game/util/time_format.h"

#include <cmath>
#include <cstdio>

namespace game {

std::string TimeFormat::Format(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // The small bias keeps values such as 1.23f (stored a hair below) from losing a hundredth.
  const long long hundredths =
      static_cast<long long>(std::floor(static_cast<double>(seconds) * 100.0 + 1e-3));
  const long long minutes = hundredths / 6000;
  const int secs = static_cast<int>((hundredths / 100) % 60);
  const int ff = static_cast<int>(hundredths % 100);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", minutes, secs, ff);
  return buf;
}

}  // namespace game
