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
  tex = GlTexture::CreateShadowDepth(want, wrapping);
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
  moving_.Release();
  cache_.Invalidate();
}

void ShadowPass::WrapTransform(float out[4]) const {
  if (all_) {
    cache_.WrapTransform(out);
    return;
  }
  out[0] = out[1] = 0;
  out[2] = out[3] = 1;
}

void ShadowPass::Fill(const Map& map, const std::vector<MeshRenderer*>& casters,
                      const math::Matrix4x4& lightVP, const DrawCasters& draw, int& drawn) {
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glViewport(0, 0, map.size, map.size);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!casters.empty()) drawn += draw(casters, lightVP, lightVP);
}

void ShadowPass::Redraw(Renderer& renderer, const TexelRect& block, const DrawCasters& draw, int& drawn) {
  cache_.Pieces(block, pieces_);
  for (const ShadowCache::Piece& p : pieces_) {
    glScissor(p.map.x0, p.map.y0, p.map.width(), p.map.height());
    glClear(GL_DEPTH_BUFFER_BIT);
    // The scenery within the piece, drawn with the light view of its repeat of the map (the same
    // depths as when the whole map was drawn); only what of it falls in the piece is sent.
    const math::Matrix4x4 cull = cache_.PieceViewProjection(p);
    const Frustum pieceFrustum(cull);
    casters_.clear();
    for (MeshRenderer* m : renderer.active()) {
      Aabb b;
      if (m->castShadows && m->isStatic() && m->WorldBounds(b) && pieceFrustum.Intersects(b))
        casters_.push_back(m);
    }
    if (!casters_.empty()) drawn += draw(casters_, cache_.TileViewProjection(p), cull);
  }
}

bool ShadowPass::Render(Renderer& renderer, const QualitySettings& q, const math::Vector3& lightDir,
                        const math::Vector3& focus, const DrawCasters& draw, RenderStats& stats) {
  redrawn_ = false;
  if (!q.shadows || q.shadowDistance <= 0) {
    Release();
    return false;
  }
  const int size = 512 << std::clamp(q.shadowResolution, 0, 3);
  all_ = q.shadowCasters == ShadowCasters::All;
  const bool hadStatic = static_.tex != 0;
  const bool staticOk = static_.Ensure(all_ ? size : 0);
  // With the scenery's map the moving casters go into it: a second map would cost every lit
  // pixel a look-up more.
  const bool movingOk = moving_.Ensure(all_ ? 0 : size);
  if (!movingOk || (all_ && !staticOk)) return false;
  if (!hadStatic && static_.tex) cache_.Invalidate();  // a new map holds nothing yet

  const float radius = q.shadowDistance * 0.5f;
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
  if (!all_) {
    // The moving casters' map is drawn afresh every frame.
    cache_.Invalidate();
    dirty_.clear();
    movingVP_ = ShadowCache::CellView(lightDir, focus, radius, size);
    movingArea_.Reset(movingVP_, moving_.size);
    gather(false, Frustum(movingVP_));
    Fill(moving_, casters_, movingVP_, draw, drawn);
  } else {
    const ShadowCache::Action action =
        cache_.Update(lightDir, focus, radius, size, renderer.staticCastersVersion());
    if (action == ShadowCache::Action::Redraw) {
      // A fresh map: the window is the map's own texels.
      gather(true, Frustum(cache_.viewProjection()));
      Fill(static_, casters_, cache_.viewProjection(), draw, drawn);
      redrawn_ = true;
      dirty_.clear();  // a fresh map holds no moving caster
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_.fbo);
    glViewport(0, 0, static_.size, static_.size);
    glEnable(GL_SCISSOR_TEST);
    // Last frame's moving casters are given back where the map still shows them; where the
    // window has moved on, the strips newly covered are drawn afresh anyway.
    for (const TexelRect& r : dirty_) {
      const TexelRect shown = TexelRect::Intersect(r, cache_.covered());
      if (!shown.empty()) Redraw(renderer, shown, draw, drawn);
    }
    dirty_.clear();
    cache_.TakeStrips(strips_);
    for (const TexelRect& r : strips_) Redraw(renderer, r, draw, drawn);
    redrawn_ = redrawn_ || !strips_.empty();

    const math::Matrix4x4& vp = cache_.viewProjection();
    // The margin is two texels of the covered square, which is narrower than the map while strips
    // are owed.
    movingArea_.Reset(vp, std::min(cache_.covered().width(), cache_.covered().height()));
    gather(false, Frustum(vp));
    if (!casters_.empty()) {
      // Into each repeat of the map the covered texels reach, each caster only where it shows.
      cache_.Pieces(cache_.covered(), pieces_);
      for (const ShadowCache::Piece& p : pieces_) {
        const math::Matrix4x4 cull = cache_.PieceViewProjection(p);
        const Frustum pieceFrustum(cull);
        share_.clear();
        for (MeshRenderer* r : casters_) {
          Aabb b;
          if (r->WorldBounds(b) && pieceFrustum.Intersects(b)) share_.push_back(r);
        }
        if (share_.empty()) continue;
        glScissor(p.map.x0, p.map.y0, p.map.width(), p.map.height());
        drawn += draw(share_, cache_.TileViewProjection(p), cull);
      }
    }
    glDisable(GL_SCISSOR_TEST);
    movingArea_.TexelRects(cache_.covered(), dirty_);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats.shadowCasters = drawn;
  stats.shadowTriangles = stats.triangles - trianglesBefore;
  return true;
}

}  // namespace engine
