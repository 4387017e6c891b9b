/*
 * Builds the level event parameters as strings; reading the attempt with add 0 also writes the
 * count back.
 */
#include "game/run/level_analytics.h"

#include <string>

#include "game/run/levels_manager.h"

namespace game {

engine::AnalyticsParams LevelAnalytics::Params(int level) {
  return {{kParamLevelId, std::to_string(level)},
          {kParamAttempt, std::to_string(LevelsManager::LevelAttemptsToWin(level, 0))}};
}

}  // namespace game
