#include "engine/render/renderer.h"

#include <optional>

#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void Renderer::UpdateVisibility() {
  camera_ = Camera::main();
  visible_.clear();
  active_.clear();
  scratch_.clear();
  world_.ForEachObject([&](GameObject& g) { g.GetComponents(scratch_); }, true);
  std::optional<Frustum> frustum;
  if (camera_) frustum.emplace(camera_->viewProjectionMatrix());
  for (MeshRenderer* r : scratch_) {
    r->visible_ = false;
    if (!r->isActiveAndEnabled()) continue;
    Aabb b;
    if (!r->WorldBounds(b)) continue;
    active_.push_back(r);
    if (!r->moved_) {
      const std::uint64_t v = r->transform().version();
      if (r->seen_ && v != r->seenVersion_) r->moved_ = true;
      r->seen_ = true;
      r->seenVersion_ = v;
    }
    if (frustum && frustum->Intersects(b)) {
      r->visible_ = true;
      visible_.push_back(r);
    }
  }
  stats_.visibleRenderers = static_cast<int>(visible_.size());
  stats_.culledRenderers = static_cast<int>(active_.size() - visible_.size());
}

void Renderer::OnRender() {
  // Nothing reads the scene's draw lists without a backend: headless frames skip the walk.
  if (backend_) uiBridge_.Build(world_, *this);
  onBuildDrawLists.Invoke(*this);
  UpdateVisibility();
  if (backend_) {
    if (overlay_.visible) overlay_.Draw(ui_, stats_, world_.screen().width, world_.screen().height);
    backend_->Draw(world_, *this);
  }
  ui_.Clear();
  billboards_.Clear();
}

}  // namespace engine
