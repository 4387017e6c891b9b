/*
 * Holds an offscreen colour and depth target plus the shader that smooths its image. After Init, a
 * frame calls Begin, draws the scene, then calls either Resolve or Copy to bring the image to the
 * destination framebuffer. Both use the size Begin stored, so they need a Begin that returned
 * true. The target is kept between frames and rebuilt when the size changes or it has been
 * released.
 */
#include "engine/render/anti_alias_pass.h"

#include <epoxy/gl.h>

#include "engine/log/log.h"
#include "engine/render/gl_texture.h"

namespace engine {

namespace {

// One triangle made from gl_VertexID alone: ids 0, 1 and 2 give positions (-1,-1), (3,-1) and
// (-1,3). It covers the whole viewport with no diagonal seam, and vUv runs from 0 to 1 over the
// visible part.
const char* kVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Four diagonal neighbours give the contrast and the edge direction. The contrast must reach an
// eighth of the brightest luma, and at least 0.03: with lMax 0.8 the limit is 0.1. `reduce` keeps
// the divisor above zero when an axis shows no difference. The direction is clamped to 8 texels
// and sampled at a quarter of it, so each sample lies at most 2 texels away on either axis.
const char* kFs = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec2 uTexel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Whole pixels, unfiltered: the cheapest read under software GL. Clamped at the border.
vec3 at(ivec2 p, ivec2 last) { return texelFetch(uScene, clamp(p, ivec2(0), last), 0).rgb; }
vec3 between(vec2 uv) { return textureLod(uScene, uv, 0.0).rgb; }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec3 m = at(p, last);
  float lM = luma(m);
  float lNW = luma(at(p + ivec2(-1, -1), last));
  float lNE = luma(at(p + ivec2(1, -1), last));
  float lSW = luma(at(p + ivec2(-1, 1), last));
  float lSE = luma(at(p + ivec2(1, 1), last));
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  // Blend along the edge: across it the brightness changes, along it it does not. Software GL
  // shades both sides of a branch, so flat areas are not skipped but blended by nothing: the
  // weight is 0 where the contrast is low.
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, -8.0, 8.0) * uTexel;
  vec3 a = 0.5 * (between(vUv - dir * 0.25) + between(vUv + dir * 0.25));
  float edge = step(max(0.03, lMax * 0.125), lMax - lMin);
  fragColor = vec4(mix(m, a, edge), 1.0);
}
)";

}  // namespace

bool AntiAliasPass::Init(std::string& error) {
  if (!program_.Link(kVs, kFs, "anti-aliasing", error)) return false;
  // The core profile refuses to draw without a bound vertex array, even though this one has no
  // attributes.
  glGenVertexArrays(1, &vao_);
  return true;
}

void AntiAliasPass::ReleaseTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names make a second call harmless, and a zero fbo_ is what makes Begin build the target
  // again.
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

void AntiAliasPass::Release() {
  ReleaseTarget();
  program_.Release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = 0;
}

bool AntiAliasPass::Begin(int width, int height) {
  if (failed_ || !program_.id) return false;
  if (!fbo_ || width != width_ || height != height_) {
    ReleaseTarget();
    width_ = width;
    height_ = height;
    // Linear: the pass samples between pixels.
    color_ = GlTexture::Create(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr,
                               GlTexture::Filter::Linear);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("render: the {}x{} anti-aliasing target is incomplete; drawing without anti-aliasing", width,
                 height);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      ReleaseTarget();
      failed_ = true;  // do not retry every frame
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

void AntiAliasPass::Copy(unsigned framebuffer) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Both rectangles have the same size, so pixels map one to one and nearest filtering changes
  // nothing.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Joins the separate read and draw bindings again, so later reads do not come from the offscreen
  // target.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void AntiAliasPass::Resolve(unsigned framebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(program_.id);
  // Sampler unit 0 matches the GL_TEXTURE0 binding below.
  glUniform1i(program_.U("uScene"), 0);
  glUniform2f(program_.U("uTexel"), 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The depth mask also governs glClear, so leaving it off would keep the next depth clear from
  // working. Depth testing and blending stay disabled for the caller to set.
  glDepthMask(GL_TRUE);
}

}  // namespace engine
