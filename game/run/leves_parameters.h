#pragma once
// One record of the level catalogue: which scene a level plays, where it sits on the map and the
// challenge mode's reference data. A value type, copied on access.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "game/run/attention_enum.h"
#include "game/run/level_type.h"

namespace game {

struct LevesParameters {
  AttentionEnum attention = AttentionEnum::None;
  LevelType type = LevelType::countryside;
  std::string name;  // the level's scene
  float order = 0;   // catalogue sort key, ascending
  float difficulty = 0;
  std::string descripton;
  std::vector<float> bestTime;  // s, challenge reference times; their mean is the time to beat
  int id = 0;                   // challenge identifier (keys its stored best time)
  int lvl = 0;                  // level index the world screen plays for this record
};

// Catalogue JSON: the enumerations by name ("city", "uphill") or by value. Unknown keys and
// unknown enumeration names throw std::invalid_argument naming the key; values of the wrong type
// throw nlohmann::json::exception.
void from_json(const nlohmann::json& j, LevesParameters& p);
void to_json(nlohmann::json& j, const LevesParameters& p);

const char* LevelTypeName(LevelType t);
const char* AttentionName(AttentionEnum a);

}  // namespace game
