#pragma once
// Decides when the shadow map of the static casters must be drawn again. The light's view is
// fixed on a coarse grid (in whole texels) around the point the shadows are wanted for, so while
// that point stays in its grid cell, the light does not turn, the map keeps its size and no
// static caster comes, goes or starts moving, the drawn map is reused as it is. The map covers
// the wanted radius from anywhere in the cell, so no shadow falls off its edge in between.
#include <cstdint>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

class ShadowCache {
 public:
  // Share of the wanted radius the focus may wander before the map is drawn again.
  static constexpr float kGridShare = 0.25f;
  // The covered radius is rounded up to one of this many steps per doubling.
  static constexpr float kRadiusSteps = 4;

  // This frame's light view for shadows within `radius` of `focus`, along the unit `lightDir`, in a
  // map of `size` texels. `staticVersion` changes whenever the set of static casters does. Returns
  // true when the static map must be drawn again (the view then changed); false keeps the last one.
  bool Update(const math::Vector3& lightDir, const math::Vector3& focus, float radius, int size,
              std::uint64_t staticVersion);
  // Forgets the drawn map: the next Update draws again.
  void Invalidate() { valid_ = false; }

  // Light view and projection of the map (the same for the static and the moving casters).
  const math::Matrix4x4& viewProjection() const { return viewProj_; }
  // Half the side of the square the map covers, in metres (the wanted radius, rounded up, plus half a cell).
  float halfExtent() const { return halfExtent_; }

 private:
  bool valid_ = false;
  math::Vector3 dir_;
  math::Vector3 cell_;  // grid-snapped centre in light space
  float radius_ = 0;
  int size_ = 0;
  std::uint64_t version_ = 0;
  float halfExtent_ = 0;
  math::Matrix4x4 viewProj_;
};

}  // namespace engine
