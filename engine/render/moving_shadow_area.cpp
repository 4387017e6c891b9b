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

void MovingShadowArea::TexelRects(const TexelRect& area, std::vector<TexelRect>& out) const {
  out.clear();
  auto texel = [](float clip, int from, int to, bool up) {
    const float t = static_cast<float>(from) + (clip + 1.0f) * 0.5f * static_cast<float>(to - from);
    return std::clamp(static_cast<int>(up ? std::ceil(t) : std::floor(t)), from, to);
  };
  for (const Aabb& v : volumes_) {
    TexelRect r{texel(v.min.x, area.x0, area.x1, false), texel(v.min.y, area.y0, area.y1, false),
                texel(v.max.x, area.x0, area.x1, true), texel(v.max.y, area.y0, area.y1, true)};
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
