#pragma once
// What a prop is made of: it picks the impact sound and the sparks.
namespace game {

enum class CollisionType { Car = 0, Barrier = 1, Box = 2, Hay = 3 };

}  // namespace game
