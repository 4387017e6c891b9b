#pragma once
// The flag on the road where the best run of this level ended: blue ("RECORD!") when the level
// starts, orange ("NEW RECORD!") when a run has just beaten it. Driving through it celebrates once.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class TextMesh;
}  // namespace engine

namespace game {

class BestResultMarker : public engine::Component {
 public:
  TORBAKK_COMPONENT(BestResultMarker)

  static constexpr const char* kNewRecordText = "NEW RECORD!";
  static constexpr const char* kRecordText = "RECORD!";
  static constexpr engine::math::Color kOrange{1, 0.5f, 0, 1};
  static constexpr float kPopSeconds = 0.3f;

  engine::Ref<engine::MeshRenderer> flag1, flag2;  // second material coloured
  engine::Ref<engine::ParticleSystem> ribon1Orange, ribon2Orange, ribon1Blue, ribon2Blue;
  engine::math::Color blue{0.2f, 0.45f, 1, 1};
  engine::math::Color blueTextColor{0.3f, 0.6f, 1, 1};
  engine::Ref<engine::TextMesh> newRecordText;

  void SetMarker(const engine::math::Vector3& pos, const engine::math::Quaternion& rot, bool orange);
  bool isOrange() const { return orange; }

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool orange = false;
};

}  // namespace game
