#include "engine/render/shadow_cache.h"

#include <algorithm>
#include <cmath>

namespace engine {

using math::Matrix4x4;
using math::Vector3;

bool ShadowCache::Update(const Vector3& lightDir, const Vector3& focus, float wanted, int size,
                         std::uint64_t staticVersion) {
  // The wanted radius follows the camera's zoom smoothly: covered in steps of a fifth or so, so
  // zooming redraws the map a few times, not every frame.
  const float radius = std::exp2(std::ceil(std::log2(std::max(wanted, 0.01f)) * kRadiusSteps) / kRadiusSteps);
  const Vector3 up = std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
  const Matrix4x4 view = Matrix4x4::LookAt(Vector3::zero(), lightDir, up);
  // The grid step is a whole number of texels, so a redrawn map lines up with the last one and
  // edges do not shimmer when it moves.
  const float step0 = radius * kGridShare;
  const float half = radius + step0 * 0.5f;
  const float texel = 2 * half / static_cast<float>(std::max(size, 1));
  const float step = std::max(1.0f, std::round(step0 / texel)) * texel;
  const Vector3 lf = view.MultiplyPoint3x4(focus);
  const Vector3 cell{std::round(lf.x / step) * step, std::round(lf.y / step) * step,
                     std::round(lf.z / step) * step};

  const bool same = valid_ && size == size_ && radius == radius_ && staticVersion == version_ &&
                    Vector3::Dot(lightDir, dir_) > 0.99999f && cell.x == cell_.x && cell.y == cell_.y &&
                    cell.z == cell_.z;
  if (same) return false;

  valid_ = true;
  dir_ = lightDir;
  cell_ = cell;
  radius_ = radius;
  size_ = size;
  version_ = staticVersion;
  halfExtent_ = radius + step * 0.5f;
  const float h = halfExtent_;
  // Deep toward the light, so tall casters behind the area still throw their shadow into it.
  viewProj_ =
      Matrix4x4::Ortho(cell.x - h, cell.x + h, cell.y - h, cell.y + h, cell.z - h * 4, cell.z + h * 1.5f) *
      view;
  return true;
}

}  // namespace engine
