#include "engine/render/shadow_cache.h"

#include <algorithm>
#include <cmath>

namespace engine {

using math::Matrix4x4;
using math::Vector3;

namespace {
bool SameCell(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

ShadowCache::Action ShadowCache::Update(const Vector3& lightDir, const Vector3& focus, float wanted, int size,
                                        std::uint64_t staticVersion) {
  // The wanted radius follows the camera's zoom smoothly: covered in steps of a fifth or so, so
  // zooming redraws the map a few times, not every frame.
  View v;
  v.radius = std::exp2(std::ceil(std::log2(std::max(wanted, 0.01f)) * kRadiusSteps) / kRadiusSteps);
  const Vector3 up = std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
  const Matrix4x4 view = Matrix4x4::LookAt(Vector3::zero(), lightDir, up);
  // The grid step is a whole number of texels, so a redrawn map lines up with the last one and
  // edges do not shimmer when it moves.
  const float step0 = v.radius * kGridShare;
  const float half = v.radius + step0;
  const float texel = 2 * half / static_cast<float>(std::max(size, 1));
  v.step = std::max(1.0f, std::round(step0 / texel)) * texel;
  const Vector3 lf = view.MultiplyPoint3x4(focus);
  v.cell = {std::round(lf.x / v.step) * v.step, std::round(lf.y / v.step) * v.step,
            std::round(lf.z / v.step) * v.step};
  v.dir = lightDir;
  v.size = size;
  v.version = staticVersion;
  v.halfExtent = v.radius + v.step;
  const float h = v.halfExtent;
  // Deep toward the light, so tall casters behind the area still throw their shadow into it.
  v.viewProj = Matrix4x4::Ortho(v.cell.x - h, v.cell.x + h, v.cell.y - h, v.cell.y + h, v.cell.z - h * 4,
                                v.cell.z + h * 1.5f) *
               view;

  const View& c = current_;
  const bool sameMap = valid_ && size == c.size && v.radius == c.radius && staticVersion == c.version &&
                       Vector3::Dot(lightDir, c.dir) > 0.99999f;
  // The map in use covers the wanted radius while the focus is within a step of its centre.
  const bool covered = std::max({std::fabs(lf.x - c.cell.x), std::fabs(lf.y - c.cell.y),
                                 std::fabs(lf.z - c.cell.z)}) <= c.step;
  if (!sameMap || !covered) {
    current_ = v;
    valid_ = true;
    preparing_ = false;
    return Action::Redraw;
  }
  if (SameCell(v.cell, c.cell)) {
    preparing_ = false;  // back in the cell in use: a map for another one is not needed
    return Action::Keep;
  }
  if (preparing_ && SameCell(v.cell, prepared_.cell)) return Action::Keep;
  prepared_ = v;
  preparing_ = true;
  return Action::Prepare;
}

void ShadowCache::Commit() {
  if (!preparing_) return;
  current_ = prepared_;
  preparing_ = false;
}

}  // namespace engine
