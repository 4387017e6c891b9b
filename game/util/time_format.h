#pragma once
#include <string>

namespace game {

struct TimeFormat {
  // "mm:ss:ff": minutes, seconds and hundredths, two digits each (minutes grow past 99).
  // Hundredths are truncated; negative times show as zero.
  static std::string Format(float seconds);
};

}  // namespace game
