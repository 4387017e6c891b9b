#pragma once
// The render step of the frame. It keeps the enabled mesh renderers and cameras (they register
// themselves on enable and disable), works out which renderers the main camera sees, then hands
// the prepared frame to the attached backend, if any. Without a backend nothing is drawn, so
// visibility is worked out only when something reads it, at most once a frame. Draw lists for the screen
// overlay and world billboards are filled during the frame (or from onBuildDrawLists) and cleared once drawn;
// with a backend attached the scene's canvases, text meshes, sprites and particles go in first, so handlers
// draw over them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/render/billboard_list.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_stats.h"
#include "engine/render/ui_draw_bridge.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class Camera;
class MeshRenderer;

class Renderer : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::Renderer;
  explicit Renderer(World& world) : world_(world) {}

  void OnRender() override;

  void AttachBackend(std::unique_ptr<RenderBackend> backend) { backend_ = std::move(backend); }
  RenderBackend* backend() const { return backend_.get(); }

  UiDrawList& ui() { return ui_; }
  BillboardList& billboards() { return billboards_; }
  DebugOverlay& overlay() { return overlay_; }
  RenderStats& stats() { return stats_; }
  UiDrawBridge& uiBridge() { return uiBridge_; }

  // Raised at the start of the render step: the last chance to add to the draw lists.
  Event<Renderer&> onBuildDrawLists;

  // This frame's main camera (null when none) and the renderers it sees, nearest to it first (by
  // their bounds; in the order they were enabled among equals).
  Camera* camera() {
    EnsureVisibility();
    return camera_;
  }
  const std::vector<MeshRenderer*>& visible() {
    EnsureVisibility();
    return visible_;
  }
  // Every enabled renderer with a mesh (shadow casters may lie outside the view).
  const std::vector<MeshRenderer*>& active() {
    EnsureVisibility();
    return active_;
  }

  // Changes whenever the set of static shadow casters does: one settles (stands still for a frame
  // after it was enabled), or a settled one moves, is disabled, starts or stops casting, or gets
  // another mesh. Moving ones never change it.
  std::uint64_t staticCastersVersion() {
    EnsureVisibility();
    return staticVersion_;
  }

  // Distance from the camera at which the fog hides everything but outlines (infinite without
  // fog): the fog's end, never beyond the far plane.
  static float FogEnd(const Camera& camera);

  // Recomputes visibility now.
  void UpdateVisibility();
  // Recomputes visibility unless it was already worked out this frame.
  void EnsureVisibility();

  // Enabled components, kept by their OnEnable and OnDisable.
  void Register(MeshRenderer* r);
  void Unregister(MeshRenderer* r);
  void Register(Camera* c);
  void Unregister(Camera* c);
  // The main camera: the first enabled camera tagged "MainCamera", else the first enabled one.
  Camera* MainCamera() const;

 private:
  // Bumps the static version when what the kept shadow map holds of `r` has changed (always for a
  // caster that has just settled).
  void NoteStaticCaster(MeshRenderer& r, bool settling);

  World& world_;
  std::unique_ptr<RenderBackend> backend_;
  UiDrawList ui_;
  BillboardList billboards_;
  DebugOverlay overlay_;
  RenderStats stats_;
  UiDrawBridge uiBridge_;
  Camera* camera_ = nullptr;
  std::vector<MeshRenderer*> visible_;
  std::vector<MeshRenderer*> active_;
  std::vector<MeshRenderer*> renderers_;
  struct Near {
    float distance;
    MeshRenderer* renderer;
  };
  std::vector<Near> byDistance_;
  std::vector<Camera*> cameras_;
  std::uint64_t computedFrame_ = ~std::uint64_t{0};
  std::uint64_t staticVersion_ = 0;
};

}  // namespace engine
