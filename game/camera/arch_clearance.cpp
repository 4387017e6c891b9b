#include "game/camera/arch_clearance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/aabb.h"
#include "game/run/finish.h"

namespace game {

using engine::math::Mathf;
using engine::math::Vector3;

Vector3 ArchClearance::Lift(const Vector3& p) {
  Finish* finish = Finish::Registered();
  engine::Aabb box;
  if (!finish || !finish->ArchBox(box)) return p;
  const engine::Transform& t = finish->transform();
  Vector3 q = t.InverseTransformPoint(p);
  const Vector3 c = box.center(), e = box.extents();
  // Ground distance from the arch's footprint grown by the margin.
  const float dx = std::max(0.0f, std::fabs(q.x - c.x) - e.x - kMargin);
  const float dz = std::max(0.0f, std::fabs(q.z - c.z) - e.z - kMargin);
  const float d = std::sqrt(dx * dx + dz * dz);
  const float clear = box.max.y + kAbove;
  if (d >= kRamp || q.y >= clear) return p;
  // Full lift over the arch, none at the end of the ramp, flat at both ends.
  const float w = Mathf::SmoothStep(0, 1, 1 - d / kRamp);
  q.y = Mathf::Lerp(q.y, clear, w);
  return t.TransformPoint(q);
}

}  // namespace game
