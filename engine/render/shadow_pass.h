#pragma once
// The sun's shadow maps. Static casters (scenery) go into a map that is kept from frame to frame
// and wraps around (ShadowCache): drawn whole only when the light's view, the wanted radius or the
// scenery changed; as the shadowed area moves on, only the strips it newly covers are cleared and
// drawn, a share a frame, so no single frame pays for a whole map and no spare map is needed.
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

  // The light's view of the texels look-ups may read: clip x and y -1 to 1 across them.
  const math::Matrix4x4& lightViewProjection() const { return all_ ? cache_.viewProjection() : movingVP_; }
  // Where in the kept map that view's clip square lies (ShadowCache::WrapTransform).
  void WrapTransform(float out[4]) const;
  // Depth textures; the static one is 0 when the quality draws moving casters only, the moving
  // one when they go into the static one.
  unsigned staticMap() const { return static_.tex; }
  unsigned movingMap() const { return moving_.tex; }
  int staticSize() const { return static_.tex ? static_.size : 0; }
  int movingSize() const { return moving_.tex ? moving_.size : 0; }
  // Where this frame's moving casters can throw their shadow.
  const MovingShadowArea& movingArea() const { return movingArea_; }
  // Whether the static map changed this frame (drawn whole, or strips of it).
  bool redrawn() const { return redrawn_; }

 private:
  struct Map {
    unsigned fbo = 0, tex = 0;
    int size = 0;
    bool wrapping = false;
    bool failed = false;
    // Makes the map `size` texels square (0: none); false when the driver refuses it.
    bool Ensure(int size);
    void Release();
  };
  // Clears the kept map's grid texels `block` and draws the scenery there again.
  void Redraw(Renderer& renderer, const TexelRect& block, const DrawCasters& draw, int& drawn);
  static void Fill(const Map& map, const std::vector<MeshRenderer*>& casters, const math::Matrix4x4& lightVP,
                   const DrawCasters& draw, int& drawn);

  Map static_{.wrapping = true}, moving_;
  bool all_ = false;  // this frame's maps: everything in the kept one, or moving casters alone
  math::Matrix4x4 movingVP_;
  ShadowCache cache_;
  MovingShadowArea movingArea_;
  std::vector<TexelRect> dirty_;  // grid texels of the kept map holding moving casters
  std::vector<TexelRect> strips_;
  std::vector<ShadowCache::Piece> pieces_;
  std::vector<MeshRenderer*> casters_, share_;
  bool redrawn_ = false;
};

}  // namespace engine
