#pragma once
// Life on and beside a generated road: traffic spawners with their paths, start and end
// triggers, the roadside prop groups, and the confetti under the finish.
//
// Description keys (all optional; distances in metres along the road's centre line, sides in
// metres right of it, negative to the left):
//   "traffic": [ {"from": 60, "to": 600,          // the path along the road
//                 "lane": -2,                     // its offset from the centre line
//                 "oncoming": true,               // the cars drive from "to" back to "from"
//                 "bridge": 0,                    // instead of from/to: across the road under bridge N
//                 "start": 40, "end": 640,        // a TrafficStart / TrafficEnd trigger across the road
//                 "auto": false,                  // start when the level loads
//                 "distance": 150,                // start and stop by the distance to the truck
//                 "initCars": 5, "randInitCars": false, "maxVehicles": 5, "onlyInit": false,
//                 "noInit": false, "minP": 0.1, "maxP": 0.9, "minSpawnInterval": 1,
//                 "maxSpawnInterval": 3, "mass": 200, "torque": 200, "maxSpeed": 15,
//                 "randSpeed": 1, "sniffness": 2} ],
//   "props": [ {"type": "barriers", "at": 200, "count": 3, "side": 0},   // a row across the road
//              {"type": "boxes", "at": 300, "count": 6, "side": 1},      // a stack, bottom row first
//              {"type": "hay", "at": 350, "count": 3, "side": -2},       // a row along the road
//              {"type": "coop", "at": 400, "side": 6},                   // squawks when passed
//              {"type": "coopBurst", "at": 450, "side": -6},             // bursts into a flock
//              {"type": "bison", "at": 500} ]                            // charges across from the left
// Barriers and box stacks stay frozen until the truck is 30 m away, so they stand as placed.
#include <nlohmann/json.hpp>

#include "app/tools/level_generator.h"
#include "app/tools/road_sampler.h"

namespace app {

// Throws std::invalid_argument naming the entry and key on a bad description.
void AddRoadsideLife(const nlohmann::json& description, const GeneratedRoad& road, nlohmann::json& objects);

}  // namespace app
