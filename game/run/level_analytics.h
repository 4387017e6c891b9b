#pragma once
// The parameters every level event carries: which level, and which attempt at it is under way.
#include "engine/platform/analytics.h"

namespace game {

class LevelAnalytics {
 public:
  static constexpr const char* kParamLevelId = "level_id";
  static constexpr const char* kParamAttempt = "attempt";

  // level_id and attempt for the stored level index `level`.
  static engine::AnalyticsParams Params(int level);
};

}  // namespace game
