#pragma once
// Conversions between engine math and Bullet. Both use the same numeric conventions for vectors
// and quaternions (x, y, z, w), so the numbers carry over unchanged.
#include <btBulletDynamicsCommon.h>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine::bt {

inline btVector3 ToBt(const math::Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const math::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline math::Vector3 FromBt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline math::Quaternion FromBt(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
          static_cast<float>(q.w())};
}
inline btTransform Pose(const math::Vector3& p, const math::Quaternion& q) {
  return btTransform(ToBt(q.normalized()), ToBt(p));
}
inline bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace engine::bt
