#pragma once
// Turns a compact level description into a level scene: road pieces along a centre line built
// from features (flats, hills, crests, curves, jumps, chasms), ground beside the road, hazards
// (water or an abyss on "EndGame", falling zones), the finish, decoration and the level settings.
//
// Description:
// {
//   "name": "Level_001", "world": "countryside", "seed": 1, "width": 8,
//   "features": [ {"type": "flat", "length": 60},
//                 {"type": "hill", "length": 160, "height": 14},      // S-shaped rise (negative: descent)
//                 {"type": "crest", "length": 60, "height": 3},       // up and back down
//                 {"type": "curve", "length": 120, "angle": 35},      // degrees, positive turns right
//                 {"type": "jump", "ramp": 24, "height": 2.5, "gap": 12, "drop": 1.5},
//                 {"type": "chasm", "ramp": 24, "height": 2.5, "gap": 16, "depth": 40},  // falling zone
//                 below
//                 {"type": "bridge", "length": 50, "height": 7, "ramp": 40},  // over a lower road
//                 ... ],
//   "runout": 60,                                   // road beyond the finish
//   "settings": {"moreFuel": 0, "audio": 0, "cameraDistance": 600, "shadowDistance": 200,
//                "onlyDown": false, "tutorialSteps": 4},
//   "waypoints": true,                              // author waypoints from the road (one piece only)
//   "tutorialTriggers": [30],                       // m along the road: tutorial panel triggers
//   "traffic": [...], "props": [...]                // see app/tools/level_gen_traffic.h
// }
// Camera zones are placed by the generator where the road turns, climbs or descends steeply, jumps
// or crosses a bridge (camera_zone_placer.h). A road must head within 90 degrees of +z throughout.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/vector3.h"

namespace app {

struct GeneratedRoad {
  std::vector<std::vector<engine::math::Vector3>> pieces;  // world points of each continuous piece
  struct Gap {
    engine::math::Vector3 from, to;
    float depth = 0;  // > 0: a falling zone below
  };
  std::vector<Gap> gaps;
  // A raised deck over a lower road: the ground under it stays at the deck's foot.
  struct Bridge {
    engine::math::Vector3 start, end;  // the deck's ends (centre line)
    float height = 0;                  // m above the ground below
  };
  std::vector<Bridge> bridges;
  // A kicker before a gap: the truck passing here is kept level in the air.
  std::vector<engine::math::Vector3> kickers;
  std::vector<float> headings;  // degrees at each point of all pieces, in order
  // Where each feature lies along the centre line, for placing things by feature.
  struct Span {
    std::string type;
    float from = 0, to = 0;       // m along the centre line
    float angle = 0, height = 0;  // the feature's turn (degrees) and rise (m), when it has them
    float length = 0;             // m of the feature's own "length" key (0 when it has none)
  };
  std::vector<Span> spans;
  float length = 0;  // m along the centre line (gaps included)
};

// Throws std::invalid_argument naming the feature and key on a bad description.
GeneratedRoad BuildRoad(const nlohmann::json& description);
nlohmann::json GenerateLevelScene(const nlohmann::json& description);

// Adds a "waypoints parent" (one waypoint every 20 m along the first road piece) under the
// scene's Level object and points the Level at it. Returns false when the scene has no Level or
// no road piece.
bool CreateWaypointsFromModularRoads(nlohmann::json& scene, std::string& error);

}  // namespace app
