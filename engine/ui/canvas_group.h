#pragma once
// Fades and gates a whole subtree: alpha multiplies down the hierarchy, and a group that does not
// block raycasts (or is fully transparent) hides its subtree from the pointer.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  TORBAKK_COMPONENT(CanvasGroup)
  // Listed with the object's UI parts (UiParts) from Awake to OnDestroy.
  void Awake() override;
  void OnDestroy() override;

  float alpha() const { return alpha_; }
  void SetAlpha(float a);  // clamped to [0, 1]
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
  // Stops the multiplication: groups above this one do not affect its subtree.
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
