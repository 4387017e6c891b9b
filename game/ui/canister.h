#pragma once
// The fuel gauge that rides with the truck on screen: fill and colour from the tank, size from
// the camera distance, visible only while a run is on.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {
class Image;
class Text;
class CanvasGroup;
class GameObject;
class RectTransform;
}  // namespace engine

namespace game {

class Canister : public engine::Component {
 public:
  TORBAKK_COMPONENT(Canister)

  static constexpr float kVeryLow = 0.2f;  // fill below: very low colour
  static constexpr float kLow = 0.45f;     // fill below: low colour
  static constexpr float kTutorialWarn = 0.3f;
  static constexpr float kBlinkPeriod = 0.8f;  // s, of the low-fuel warning outside the tutorial

  engine::Ref<engine::Image> fuelBarV2;
  engine::math::Color fuelColorFullV2{0.3f, 0.85f, 0.3f, 1};
  engine::math::Color fuelColorLowV2{1, 0.75f, 0.1f, 1};
  engine::math::Color fuelColorVeryLowV2{0.95f, 0.2f, 0.15f, 1};
  engine::Ref<engine::Text> lowFuelText;
  engine::Ref<engine::Text> lowFuelTextV2;
  // The pills behind the two texts, shown and hidden with them (optional).
  engine::Ref<engine::GameObject> lowFuelBack;
  engine::Ref<engine::GameObject> lowFuelBackV2;
  engine::Ref<engine::CanvasGroup> group;
  engine::Ref<engine::RectTransform> globalTran;
  float scaleMin = 0.8f;
  float scaleMax = 1.2f;

  static Canister* Ins() { return engine::InstanceOf(ins_); }

  // The HUD warns of a nearly empty tank during a run (the tutorial has its own hint).
  static bool LowFuelWarning(bool runLive, float fill);
  // The colour for a fill share.
  engine::math::Color ColorFor(float fill) const;
  // Anchors the gauge at the screen point of a world position.
  void SetPosition(const engine::math::Vector3& pos);

  void Awake() override;
  void Update() override;

 private:
  // A warning text together with its backing.
  static void ShowWarning(engine::Text* text, engine::GameObject* back, bool on);
  bool tutorialWarning = false;  // the tutorial's bar has run low once
  static inline engine::Ref<Canister> ins_;
};

}  // namespace game
