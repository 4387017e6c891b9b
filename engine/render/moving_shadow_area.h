#pragma once
// Where this frame's moving casters (trucks, traffic, loose objects) can throw a shadow: each
// caster's box in the light's view, reaching from the caster away from the light. A draw that
// meets none of them needs no look-up in the moving casters' map, which software GL would take
// for every one of its pixels.
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/render/aabb.h"
#include "engine/render/texel_rect.h"

namespace engine {

class MovingShadowArea {
 public:
  // Starts a frame whose maps use the light's orthographic view-projection `lightVP`, whose clip
  // square spans at least `mapSize` texels a side (the margin covers the filtered tap).
  void Reset(const math::Matrix4x4& lightVP, int mapSize);
  void AddCaster(const Aabb& worldBox);
  // Whether a moving caster's shadow can fall on anything inside `worldBox`.
  bool Reaches(const Aabb& worldBox) const;
  bool empty() const { return volumes_.empty(); }

  using TexelRect = engine::TexelRect;
  // The texels the casters' depth can cover, where the light view's clip square spans the texels
  // `area`, in blocks that do not overlap (overlapping ones are merged), clamped to `area`.
  void TexelRects(const TexelRect& area, std::vector<TexelRect>& out) const;

 private:
  math::Matrix4x4 lightVP_;
  float margin_ = 0;           // in the light's clip units
  std::vector<Aabb> volumes_;  // in the light's clip space; each reaches on past max.z
};

}  // namespace engine
