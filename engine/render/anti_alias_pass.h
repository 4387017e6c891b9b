#pragma once
// Edge smoothing after the 3D image: the scene is drawn into an offscreen colour target, then one
// full-screen pass blends along the edges it finds by brightness (FXAA style) into the window.
// Under software GL this costs a fraction of multisampling, which shades and stores every sample.
// Needs a current context; Release() must run while it is still current.
#include <string>

#include "engine/render/gl_program.h"

namespace engine {

class AntiAliasPass {
 public:
  bool Init(std::string& error);
  void Release();
  // Makes the offscreen target (with its own depth) match the size and binds it for drawing.
  // False when the driver refuses it; the caller then draws straight to the window.
  bool Begin(int width, int height);
  // Draws the smoothed image over the whole of `framebuffer` (0: the window), which stays bound.
  void Resolve(unsigned framebuffer);
  // Copies the image as it is instead (a window without a depth buffer at a quality that does
  // not smooth); `framebuffer` stays bound.
  void Copy(unsigned framebuffer);
  // The offscreen target's framebuffer while a frame is drawn into it.
  unsigned framebuffer() const { return fbo_; }
  // Frees the offscreen target (a quality without edge smoothing); Begin makes it again.
  void ReleaseTarget();

 private:
  GlProgram program_;
  unsigned vao_ = 0;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool failed_ = false;
};

}  // namespace engine
