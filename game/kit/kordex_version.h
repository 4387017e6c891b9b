/*
 * Holds the kit's version text as one constant shared program-wide.
 */
#pragma once
#include <string>

namespace game {

struct KordexVersion {
  static inline const std::string Version = "1.9.0";
};

}  // namespace game
