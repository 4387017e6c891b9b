/*
 * Turns a parent's active descendants into one curve. Objects go to the caller's list and
 * positions to the spline, pushed together so both keep the same order.
 */
#include "game/traffic/waypoint_path.h"

#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace game {

using engine::math::Vector3;

HermitSpline WaypointPath::Build(engine::GameObject* parent,
                                 std::vector<engine::Ref<engine::GameObject>>& wayPoints) {
  wayPoints.clear();
  std::vector<Vector3> points;
  if (parent) {
    const std::uint32_t road = 1u << engine::layers::Road;
    for (engine::Transform* t : parent->GetComponentsInChildren<engine::Transform>(false)) {
      // The search also returns the parent's own transform, which is no waypoint.
      if (&t->gameObject() == parent) continue;
      Vector3 p = t->position();
      engine::RaycastHit hit;
      // The ray spans 500 m above to 500 m below the waypoint: one at y 10 over road at y 4 ends
      // at y 6.
      if (engine::Physics::Raycast(p + Vector3::up() * kRayStart, Vector3::down(), kRayLength, road, hit)) {
        p = {p.x, hit.point.y + kAboveRoad, p.z};
        t->SetPosition(p);
      }
      wayPoints.emplace_back(&t->gameObject());
      points.push_back(p);
    }
  }
  return HermitSpline(points, kPrecision);
}

}  // namespace game
