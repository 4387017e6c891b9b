#pragma once
#include "engine/math/vector3.h"

namespace game {

// Copies of a vector with one coordinate replaced; the others are kept bit for bit.
struct VectorExtensionMethods {
  static engine::math::Vector3 WithX(const engine::math::Vector3& v, float x) { return {x, v.y, v.z}; }
  static engine::math::Vector3 WithY(const engine::math::Vector3& v, float y) { return {v.x, y, v.z}; }
};

}  // namespace game
