#pragma once
// The sun's shadow maps. Static casters (scenery) go into a map that is kept from frame to frame
// and drawn again only when ShadowCache says the light's view has moved on or the scenery changed;
// when the view moves on to the next cell, the new map is drawn into a spare one a share of the
// casters a frame, so no single frame pays for all of it, and replaces the old one once complete.
// Moving casters (trucks, traffic, new objects) are drawn into the kept map every frame, and the
// next frame gives back the blocks of texels they covered (cleared, and the scenery there drawn
// again), so a lit pixel looks up one map. Below the top quality only the moving casters are
// drawn, into a map of their own. Needs a current context; Release() must run while it is.
#include <functional>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/render/moving_shadow_area.h"
#include "engine/render/render_stats.h"
#include "engine/render/shadow_cache.h"

namespace engine {

class MeshRenderer;
class Renderer;
struct QualitySettings;

class ShadowPass {
 public:
  // Draws `casters` depth-only into the bound framebuffer with the light's view-projection;
  // returns how many it drew.
  // Only their parts within `cullVP`'s view need to be sent.
  using DrawCasters = std::function<int(const std::vector<MeshRenderer*>& casters,
                                        const math::Matrix4x4& lightVP, const math::Matrix4x4& cullVP)>;

  void Release();
  // Brings this frame's maps up to date for shadows around `focus`; false when shadows are off or
  // the driver refuses the maps. Leaves an unspecified framebuffer bound.
  bool Render(Renderer& renderer, const QualitySettings& q, const math::Vector3& lightDir,
              const math::Vector3& focus, const DrawCasters& draw, RenderStats& stats);

  const math::Matrix4x4& lightViewProjection() const { return cache_.viewProjection(); }
  // Depth textures; the static one is 0 when the quality draws moving casters only, the moving
  // one when they go into the static one.
  unsigned staticMap() const { return static_.tex; }
  unsigned movingMap() const { return moving_.tex; }
  int staticSize() const { return static_.tex ? static_.size : 0; }
  int movingSize() const { return moving_.tex ? moving_.size : 0; }
  // Where this frame's moving casters can throw their shadow.
  const MovingShadowArea& movingArea() const { return movingArea_; }
  // Whether the static map in use changed this frame (drawn again at once, or a prepared one
  // replaced it).
  bool redrawn() const { return redrawn_; }
  // Frames over which the map for the next cell is drawn.
  static constexpr int kPrepareFrames = 4;

 private:
  struct Map {
    unsigned fbo = 0, tex = 0;
    int size = 0;
    bool failed = false;
    // Makes the map `size` texels square (0: none); false when the driver refuses it.
    bool Ensure(int size);
    void Release();
  };
  // Gives the kept map back the texels last frame's moving casters covered.
  void Restore(Renderer& renderer, const DrawCasters& draw, int& drawn);
  static void Fill(const Map& map, const std::vector<MeshRenderer*>& casters, const math::Matrix4x4& lightVP,
                   const DrawCasters& draw, int& drawn);

  Map static_, spare_, moving_;
  int preparedParts_ = 0;  // shares of the next cell's map drawn into the spare one
  ShadowCache cache_;
  MovingShadowArea movingArea_;
  std::vector<MovingShadowArea::TexelRect> dirty_;  // of the kept map, holding moving casters
  std::vector<MeshRenderer*> casters_;
  bool redrawn_ = false;
};

}  // namespace engine
