#include "engine/render/moving_shadow_area.h"

#include <algorithm>
#include <cmath>

namespace engine {

void MovingShadowArea::Reset(const math::Matrix4x4& lightVP, int mapSize) {
  lightVP_ = lightVP;
  // Two texels: the filtered tap reads one beyond, and the rasteriser rounds to whole texels.
  margin_ = 4.0f / static_cast<float>(std::max(mapSize, 1));
  volumes_.clear();
}

void MovingShadowArea::AddCaster(const Aabb& worldBox) {
  // The light's projection is orthographic, so the box in its clip space is exact to a box.
  Aabb b = worldBox.Transformed(lightVP_);
  b.min.x -= margin_;
  b.min.y -= margin_;
  b.max.x += margin_;
  b.max.y += margin_;
  volumes_.push_back(b);
}

bool MovingShadowArea::Reaches(const Aabb& worldBox) const {
  if (volumes_.empty()) return false;
  const Aabb b = worldBox.Transformed(lightVP_);
  // Depth grows away from the light: a receiver wholly nearer the light than a caster is not
  // under it.
  return std::any_of(volumes_.begin(), volumes_.end(), [&](const Aabb& v) {
    return b.max.x >= v.min.x && b.min.x <= v.max.x && b.max.y >= v.min.y && b.min.y <= v.max.y &&
           b.max.z >= v.min.z;
  });
}

void MovingShadowArea::TexelRects(int size, std::vector<TexelRect>& out) const {
  out.clear();
  const float half = 0.5f * static_cast<float>(size);
  auto texel = [&](float clip, bool up) {
    const float t = (clip + 1.0f) * half;
    return std::clamp(static_cast<int>(up ? std::ceil(t) : std::floor(t)), 0, size);
  };
  for (const Aabb& v : volumes_) {
    TexelRect r{texel(v.min.x, false), texel(v.min.y, false), texel(v.max.x, true), texel(v.max.y, true)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) continue;
    // Merge with every block it meets, until it meets none.
    for (std::size_t i = 0; i < out.size();) {
      const TexelRect& o = out[i];
      if (r.x0 < o.x1 && o.x0 < r.x1 && r.y0 < o.y1 && o.y0 < r.y1) {
        r = {std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1), std::max(r.y1, o.y1)};
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    out.push_back(r);
  }
}

}  // namespace engine
