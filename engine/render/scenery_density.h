#pragma once
// On a parent of optional scenery: shows the share of its children that the quality level's
// scenery density asks for. Which children stay is fixed by their order (an even spread along
// the road, not the first ones), so a density change only adds or removes objects.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace engine {

class SceneryDensity : public Component {
 public:
  TORBAKK_COMPONENT(SceneryDensity)

  // Whether child `index` shows at `density` (0..1).
  static bool Shown(int index, float density);

  void Awake() override { Apply(); }
  void Update() override;
  void Apply();
  float appliedDensity() const { return applied_; }

 private:
  float applied_ = -1;
};

}  // namespace engine
