#pragma once
// Texture set-up shared by the backend's images, its offscreen target and the shadow maps, so
// every texture is clamped at its edges (but a shadow map that wraps around) and filtered the same
// way. Needs a current context.

namespace engine {

class GlTexture {
 public:
  enum class Filter { Linear, LinearMipmaps };
  // A 2D texture bound to the active unit; `data` may be null (a render target).
  static unsigned Create(int width, int height, unsigned internalFormat, unsigned format, unsigned type,
                         const void* data, Filter filter);
  // A square depth texture that compares against a reference (for sampler2DShadow), filtered so
  // one tap already blends four comparisons. A `wrapping` map repeats at its edges (a window onto
  // a larger grid of texels, as the kept scenery map is).
  static unsigned CreateShadowDepth(int size, bool wrapping);
};

}  // namespace engine
