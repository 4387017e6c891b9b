#pragma once
// The sun's shadow maps. Static casters (scenery) go into a map that is kept from frame to frame
// and drawn again only when ShadowCache says the light's view has moved on or the scenery changed;
// when the view moves on to the next cell, the new map is drawn into a spare one a share of the
// casters a frame, so no single frame pays for all of it, and replaces the old one once complete;
// moving casters (trucks, traffic, new objects) go into a second, smaller map every frame. Both
// share one light view, so a fragment finds its place in both with one position. Below the top
// quality only the moving map is drawn. Needs a current context; Release() must run while it is.
#include <functional>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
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
  using DrawCasters =
      std::function<int(const std::vector<MeshRenderer*>& casters, const math::Matrix4x4& lightVP)>;

  void Release();
  // Brings this frame's maps up to date for shadows around `focus`; false when shadows are off or
  // the driver refuses the maps. Leaves an unspecified framebuffer bound.
  bool Render(Renderer& renderer, const QualitySettings& q, const math::Vector3& lightDir,
              const math::Vector3& focus, const DrawCasters& draw, RenderStats& stats);

  const math::Matrix4x4& lightViewProjection() const { return cache_.viewProjection(); }
  // Depth textures; the static one is 0 when the quality draws moving casters only.
  unsigned staticMap() const { return static_.tex; }
  unsigned movingMap() const { return moving_.tex; }
  int staticSize() const { return static_.tex ? static_.size : 0; }
  int movingSize() const { return moving_.tex ? moving_.size : 0; }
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
  static void Fill(const Map& map, const std::vector<MeshRenderer*>& casters, const math::Matrix4x4& lightVP,
                   const DrawCasters& draw, int& drawn);

  Map static_, spare_, moving_;
  int preparedParts_ = 0;  // shares of the next cell's map drawn into the spare one
  ShadowCache cache_;
  std::vector<MeshRenderer*> casters_;
  bool redrawn_ = false;
};

}  // namespace engine
