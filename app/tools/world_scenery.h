#pragma once
// What makes a level look like its world: the sky, fog and light (a RenderEnvironment), weather
// that follows the camera, and scenery models beside the road (never on it), in groups whose
// optional part thins out with the quality level's scenery density.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/tools/level_generator.h"

namespace app {

struct SceneryPlacement {
  std::string world;
  float roadWidth = 8;
  float drop = 6;      // how far the ground falls away toward the edge of the strip
  bool water = false;  // the ground beside the road runs down into water
  float waterLevel = -1e9f;
  std::uint32_t seed = 1;
};

// Throws std::invalid_argument for an unknown world.
nlohmann::json WorldEnvironment(const std::string& world);
// The scene objects: "Scenery" with "props" (always shown) and "filler" (scaled by density),
// and the world's weather, if any.
nlohmann::json WorldScenery(const GeneratedRoad& road, const SceneryPlacement& place);

}  // namespace app
