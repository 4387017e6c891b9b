#pragma once
// Draws the MeshFilter's mesh on the same object: one material colour per submesh (the last one
// repeats when there are fewer). An enabled renderer is registered with the world's Renderer, so
// no per-frame step walks the scene to find it; visibility is worked out when it is read.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter;
class Renderer;

class MeshRenderer : public Component {
 public:
  TORBAKK_COMPONENT(MeshRenderer)

  std::vector<math::Color> materials{math::Color::white()};
  bool castShadows = true;
  bool receiveShadows = true;

  // The MeshFilter on the same object (the first one), or null; found once and kept while it lives.
  MeshFilter* filter() const;
  // Inside the main camera's view this frame (false when disabled, inactive or without a mesh).
  bool isVisible() const;
  // World-space box around the mesh; false when there is no mesh.
  bool WorldBounds(Aabb& out) const;
  math::Color MaterialColor(std::size_t submesh) const;
  // The object has moved since it was first drawn (trucks, traffic; not the scenery). Kept by
  // the Renderer every frame.
  bool hasMoved() const { return moved_; }
  // Stood still since it was enabled, for at least one frame after: drawn into the cached shadow
  // map of the scenery. Kept by the Renderer every frame.
  bool isStatic() const { return settled_ && !moved_; }

  // Visible and wholly beyond the end of the fog this frame, where only its outline shows.
  bool isInFog() const;
  // What the main camera draws: the filter's far variant while wholly in the fog, else its mesh
  // (null without a filter).
  const std::shared_ptr<Mesh>* DrawnMesh() const;

  // Makes sure the world has a Renderer, so visibility is kept also without a window.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Renderer;
  mutable Ref<MeshFilter> filter_;
  bool visible_ = false;
  bool inFog_ = false;
  bool seen_ = false;
  bool moved_ = false;
  bool settled_ = false;
  std::uint64_t seenVersion_ = 0;
  // What the kept shadow map last drew of a settled renderer: whether it cast, and which mesh.
  bool castDrawn_ = false;
  const Mesh* meshDrawn_ = nullptr;
  std::uint64_t meshRevisionDrawn_ = 0;
};

}  // namespace engine
