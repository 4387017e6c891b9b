#pragma once
// The game as `torbakk sim` starts it, for benchmarks: the shipped main scene "Game" with its
// level, panels, services kit and the player's truck. The store is in memory: durable writes are
// measured by the store benchmarks.
#include <memory>

#include "engine/core/world.h"

namespace bench {

constexpr double kFrameDt = 1.0 / 60;

// Catalogue index `level`, garage truck `truck`, the tutorial done, in challenge mode when
// `challenge`; 30 frames in.
std::unique_ptr<engine::World> StartGame(int level, int truck = 0, bool challenge = false);

// One frame of game time, with the wall clock moving along.
void Frame(engine::World& world);

// Holds the throttle and drives until the truck is past its start push and at speed, with fuel
// for the whole measurement.
void DriveToSpeed(engine::World& world);

}  // namespace bench
