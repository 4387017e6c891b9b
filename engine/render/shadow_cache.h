#pragma once
// Decides when the shadow map of the static casters must be drawn again. The light's view is
// fixed on a coarse grid (in whole texels) around the point the shadows are wanted for, so while
// that point stays in its grid cell, the light does not turn, the map keeps its size and no
// static caster comes, goes or starts moving, the drawn map is reused as it is. The map covers
// the wanted radius from up to a whole cell away from its centre, so when the point moves into
// the next cell, the map for that cell can be drawn into a spare one over a few frames while the
// old map still covers everything; anything else (the scenery or the map changed, a jump further
// than that) draws the map again at once.
#include <cstdint>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

class ShadowCache {
 public:
  // Share of the wanted radius the focus may wander before the map is drawn again.
  static constexpr float kGridShare = 0.2f;
  // The covered radius is rounded up to one of this many steps per doubling.
  static constexpr float kRadiusSteps = 4;

  enum class Action {
    Keep,     // the map in use (and any map being prepared) stays as it is
    Redraw,   // draw the map for viewProjection() now; a map being prepared is dropped
    Prepare,  // start drawing the map for preparedViewProjection() into the spare map; Commit() when done
  };

  // This frame's light view for shadows within `radius` of `focus`, along the unit `lightDir`, in a
  // map of `size` texels. `staticVersion` changes whenever the set of static casters does.
  Action Update(const math::Vector3& lightDir, const math::Vector3& focus, float radius, int size,
                std::uint64_t staticVersion);
  // Forgets the drawn map: the next Update draws again.
  void Invalidate() { valid_ = preparing_ = false; }
  // The prepared map is complete: its view is the one in use from now on.
  void Commit();

  // Light view and projection of the map in use (the same for the static and the moving casters).
  const math::Matrix4x4& viewProjection() const { return current_.viewProj; }
  // Whether a map for the next cell is being prepared, and its view.
  bool preparing() const { return preparing_; }
  const math::Matrix4x4& preparedViewProjection() const { return prepared_.viewProj; }
  // Half the side of the square the map in use covers, in metres (the wanted radius, rounded up,
  // plus a cell).
  float halfExtent() const { return current_.halfExtent; }

 private:
  struct View {
    math::Vector3 dir;
    math::Vector3 cell;  // grid-snapped centre in light space
    float radius = 0;
    float step = 0;
    int size = 0;
    std::uint64_t version = 0;
    float halfExtent = 0;
    math::Matrix4x4 viewProj;
  };

  bool valid_ = false;
  bool preparing_ = false;
  View current_, prepared_;
};

}  // namespace engine
