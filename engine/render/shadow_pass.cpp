#include "engine/render/shadow_pass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/aabb.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_texture.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace engine {

bool ShadowPass::Map::Ensure(int want) {
  if (want == size && (tex || want == 0)) return tex != 0 || want == 0;
  Release();
  size = want;
  if (want == 0) return true;
  if (failed) return false;
  tex = GlTexture::CreateShadowDepth(want);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("render: the {0}x{0} shadow map framebuffer is incomplete; shadows off", want);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Release();
    failed = true;  // do not retry every frame
    return false;
  }
  return true;
}

void ShadowPass::Map::Release() {
  if (tex) glDeleteTextures(1, &tex);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  tex = fbo = 0;
}

void ShadowPass::Release() {
  dirty_.clear();
  static_.Release();
  spare_.Release();
  moving_.Release();
  cache_.Invalidate();
}

void ShadowPass::Fill(const Map& map, const std::vector<MeshRenderer*>& casters,
                      const math::Matrix4x4& lightVP, const DrawCasters& draw, int& drawn) {
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glViewport(0, 0, map.size, map.size);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!casters.empty()) drawn += draw(casters, lightVP, lightVP);
}

void ShadowPass::Restore(Renderer& renderer, const DrawCasters& draw, int& drawn) {
  if (dirty_.empty()) return;
  const math::Matrix4x4& vp = cache_.viewProjection();
  const float half = 0.5f * static_cast<float>(static_.size);
  glBindFramebuffer(GL_FRAMEBUFFER, static_.fbo);
  glViewport(0, 0, static_.size, static_.size);
  glEnable(GL_SCISSOR_TEST);
  for (const MovingShadowArea::TexelRect& r : dirty_) {
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The scenery within the block, drawn as before (the same light view, so the same depths);
    // only its parts in the block are sent.
    const math::Matrix4x4 block =
        math::Matrix4x4::Ortho(static_cast<float>(r.x0) / half - 1, static_cast<float>(r.x1) / half - 1,
                               static_cast<float>(r.y0) / half - 1, static_cast<float>(r.y1) / half - 1, -1,
                               1) *
        vp;
    const Frustum blockFrustum(block);
    casters_.clear();
    for (MeshRenderer* m : renderer.active()) {
      Aabb b;
      if (m->castShadows && m->isStatic() && m->WorldBounds(b) && blockFrustum.Intersects(b))
        casters_.push_back(m);
    }
    if (!casters_.empty()) drawn += draw(casters_, vp, block);
  }
  glDisable(GL_SCISSOR_TEST);
  dirty_.clear();
}

bool ShadowPass::Render(Renderer& renderer, const QualitySettings& q, const math::Vector3& lightDir,
                        const math::Vector3& focus, const DrawCasters& draw, RenderStats& stats) {
  redrawn_ = false;
  if (!q.shadows || q.shadowDistance <= 0) {
    Release();
    return false;
  }
  const int size = 512 << std::clamp(q.shadowResolution, 0, 3);
  const bool all = q.shadowCasters == ShadowCasters::All;
  const bool hadStatic = static_.tex != 0;
  const bool staticOk = static_.Ensure(all ? size : 0);
  // With the scenery's map the moving casters go into it: a second map would cost every lit
  // pixel a look-up more.
  const bool movingOk = moving_.Ensure(all ? 0 : size);
  if (!movingOk || (all && !staticOk)) return false;
  if (!hadStatic && static_.tex) cache_.Invalidate();  // a new map holds nothing yet

  const float radius = q.shadowDistance * 0.5f;
  const std::uint64_t version = all ? renderer.staticCastersVersion() : 0;
  const ShadowCache::Action action = cache_.Update(lightDir, focus, radius, size, version);
  if (action != ShadowCache::Action::Keep) preparedParts_ = 0;
  // The moving map is drawn every frame anyway; without a spare map the next cell's map is drawn
  // at once.
  if (!all) spare_.Ensure(0);
  if (cache_.preparing() && (!all || !spare_.Ensure(size))) cache_.Commit();
  const bool redraw = all && (action == ShadowCache::Action::Redraw ||
                              (!cache_.preparing() && action != ShadowCache::Action::Keep));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  int drawn = 0;
  auto gather = [&](bool wantStatic, const Frustum& lightFrustum) {
    casters_.clear();
    for (MeshRenderer* r : renderer.active()) {
      if (!r->castShadows) continue;
      // Settled objects belong to the kept map; below the top level they cast nothing at all.
      if (r->isStatic() != wantStatic) continue;
      Aabb b;
      if (!r->WorldBounds(b) || !lightFrustum.Intersects(b)) continue;
      casters_.push_back(r);
      if (!wantStatic) movingArea_.AddCaster(b);
    }
  };
  const int trianglesBefore = stats.triangles;
  if (redraw) {
    gather(true, Frustum(cache_.viewProjection()));
    Fill(static_, casters_, cache_.viewProjection(), draw, drawn);
    redrawn_ = true;
    dirty_.clear();  // a fresh map holds no moving caster
  } else if (all && cache_.preparing()) {
    // A share of the static casters each frame; the set is the same from frame to frame, since
    // any change to it draws the map at once.
    const math::Matrix4x4& preparedVP = cache_.preparedViewProjection();
    gather(true, Frustum(preparedVP));
    const std::size_t n = casters_.size(), part = static_cast<std::size_t>(preparedParts_);
    const std::size_t from = n * part / kPrepareFrames, to = n * (part + 1) / kPrepareFrames;
    glBindFramebuffer(GL_FRAMEBUFFER, spare_.fbo);
    glViewport(0, 0, spare_.size, spare_.size);
    if (part == 0) glClear(GL_DEPTH_BUFFER_BIT);
    if (to > from) {
      const std::vector<MeshRenderer*> share(casters_.begin() + static_cast<std::ptrdiff_t>(from),
                                             casters_.begin() + static_cast<std::ptrdiff_t>(to));
      drawn += draw(share, preparedVP, preparedVP);
    }
    if (++preparedParts_ == kPrepareFrames) {
      std::swap(static_, spare_);
      cache_.Commit();
      preparedParts_ = 0;
      redrawn_ = true;
      dirty_.clear();
    }
  }
  const math::Matrix4x4& vp = cache_.viewProjection();
  movingArea_.Reset(vp, all ? static_.size : moving_.size);
  if (all) {
    Restore(renderer, draw, drawn);
    gather(false, Frustum(vp));
    glBindFramebuffer(GL_FRAMEBUFFER, static_.fbo);
    glViewport(0, 0, static_.size, static_.size);
    if (!casters_.empty()) drawn += draw(casters_, vp, vp);
    movingArea_.TexelRects(static_.size, dirty_);
  } else {
    gather(false, Frustum(vp));
    Fill(moving_, casters_, vp, draw, drawn);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats.shadowCasters = drawn;
  stats.shadowTriangles = stats.triangles - trianglesBefore;
  return true;
}

}  // namespace engine
