#pragma once
// Tutorial scenes open the tutorial panel where the truck reaches a TutorialTrigger. A description
// lists the distances along the road: "tutorialTriggers": [40].
#include <nlohmann/json.hpp>

#include "app/tools/level_generator.h"

namespace app {

// The trigger objects ("tutorial trigger N"); throws std::invalid_argument on a bad list.
nlohmann::json PlaceTutorialTriggers(const nlohmann::json& description, const GeneratedRoad& road,
                                     float width);

}  // namespace app
