#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/draw_follower.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace engine {

namespace {
template <class T>
void Remove(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}
// From the point to the nearest point of the box (0 inside it).
float SquaredDistanceTo(const Aabb& b, const math::Vector3& p) {
  const float dx = std::max({b.min.x - p.x, 0.0f, p.x - b.max.x});
  const float dy = std::max({b.min.y - p.y, 0.0f, p.y - b.max.y});
  const float dz = std::max({b.min.z - p.z, 0.0f, p.z - b.max.z});
  return dx * dx + dy * dy + dz * dz;
}
}  // namespace

void Renderer::Register(MeshRenderer* r) {
  if (std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
  computedFrame_ = ~std::uint64_t{0};
}

void Renderer::Unregister(MeshRenderer* r) {
  if (r->isStatic() && r->castDrawn_) ++staticVersion_;
  r->settled_ = false;
  Remove(renderers_, r);
  Remove(visible_, r);
  Remove(active_, r);
  r->visible_ = false;
}

void Renderer::Register(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
  computedFrame_ = ~std::uint64_t{0};
}

void Renderer::Unregister(Camera* c) {
  Remove(cameras_, c);
  if (camera_ == c) camera_ = nullptr;
  computedFrame_ = ~std::uint64_t{0};
}

Camera* Renderer::MainCamera() const {
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

void Renderer::NoteStaticCaster(MeshRenderer& r, bool settling) {
  // A settled renderer that starts or stops casting, or is given another mesh (or its mesh is
  // edited) without moving, changes what the kept map must hold.
  const auto& mesh = r.filter()->sharedMesh();
  const bool changed =
      settling
          ? r.castShadows
          : r.castShadows != r.castDrawn_ ||
                (r.castShadows && (mesh.get() != r.meshDrawn_ || mesh->revision() != r.meshRevisionDrawn_));
  if (changed) ++staticVersion_;
  r.castDrawn_ = r.castShadows;
  r.meshDrawn_ = mesh.get();
  r.meshRevisionDrawn_ = mesh->revision();
}

float Renderer::FogEnd(const Camera& camera) {
  const RenderSettings& fog = RenderSettings::Current();
  if (!fog.fog) return std::numeric_limits<float>::infinity();
  return std::min(fog.fogEndDistance, camera.farClipPlane);
}

void Renderer::EnsureVisibility() {
  if (computedFrame_ != world_.time().frameCount) UpdateVisibility();
}

void Renderer::UpdateVisibility() {
  computedFrame_ = world_.time().frameCount;
  camera_ = MainCamera();
  visible_.clear();
  active_.clear();
  byDistance_.clear();
  std::optional<Frustum> frustum;
  math::Vector3 eye;
  float fogEnd2 = std::numeric_limits<float>::infinity();
  if (camera_) {
    frustum.emplace(camera_->viewProjectionMatrix());
    eye = camera_->transform().position();
    const float fogEnd = FogEnd(*camera_);
    if (std::isfinite(fogEnd)) fogEnd2 = fogEnd * fogEnd;
  }
  for (MeshRenderer* r : renderers_) {
    r->visible_ = r->inFog_ = false;
    if (!r->isActiveAndEnabled()) continue;
    Aabb b;
    if (!r->WorldBounds(b)) continue;
    active_.push_back(r);
    if (!r->moved_) {
      const std::uint64_t v = r->transform().version();
      if (r->seen_ && v != r->seenVersion_) {
        r->moved_ = true;
        if (r->settled_ && r->castDrawn_) ++staticVersion_;
      } else if (r->seen_ && !r->settled_) {
        r->settled_ = true;
        NoteStaticCaster(*r, true);
      } else if (r->settled_) {
        NoteStaticCaster(*r, false);
      }
      r->seen_ = true;
      r->seenVersion_ = v;
    }
    if (frustum && frustum->Intersects(b)) {
      r->visible_ = true;
      visible_.push_back(r);
      const float d2 = SquaredDistanceTo(b, eye);
      r->inFog_ = d2 >= fogEnd2;
      byDistance_.push_back({d2, r});
    }
  }
  // Nearest first: what is drawn later behind it fails the depth test before it is shaded.
  std::stable_sort(byDistance_.begin(), byDistance_.end(),
                   [](const Near& a, const Near& b) { return a.distance < b.distance; });
  for (std::size_t i = 0; i < byDistance_.size(); ++i) visible_[i] = byDistance_[i].renderer;
  stats_.visibleRenderers = static_cast<int>(visible_.size());
  stats_.culledRenderers = static_cast<int>(active_.size() - visible_.size());
}

void Renderer::OnRender() {
  // What only shows on screen is brought up to date for the frame about to be drawn.
  if (backend_) DrawFollower::BeforeDrawAll(world_);
  // Nothing reads the scene's draw lists without a backend: headless frames skip the walk.
  if (backend_) uiBridge_.Build(world_, *this);
  onBuildDrawLists.Invoke(*this);
  if (backend_) {
    UpdateVisibility();  // the camera has moved since anything last read it
    if (overlay_.visible) overlay_.Draw(ui_, stats_, world_.screen().width, world_.screen().height);
    if (!overlay_.notice.empty()) overlay_.DrawNotice(ui_, world_.screen().width, world_.screen().height);
    backend_->Draw(world_, *this);
  }
  ui_.Clear();
  billboards_.Clear();
}

}  // namespace engine
