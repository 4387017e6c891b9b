/*
 * Places a flag, colours it for one of two modes and plays a celebration when a vehicle body
 * enters its trigger. SetMarker stores the mode in orange, and OnTriggerEnter reads it later:
 * orange ribbons play at placement, while blue ones wait for the vehicle. The trigger ends by
 * destroying this component, not its game object, so SetMarker has to come before the first entry.
 */
#include "game/props/best_result_marker.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/text_mesh.h"
#include "game/audio/vibration.h"
#include "game/util/vehicle_layer.h"

namespace game {

namespace {
const auto kReg = engine::ComponentType<BestResultMarker>("BestResultMarker")
                      .Field("flag1", &BestResultMarker::flag1)
                      .Field("flag2", &BestResultMarker::flag2)
                      .Field("ribon1Orange", &BestResultMarker::ribon1Orange)
                      .Field("ribon2Orange", &BestResultMarker::ribon2Orange)
                      .Field("ribon1Blue", &BestResultMarker::ribon1Blue)
                      .Field("ribon2Blue", &BestResultMarker::ribon2Blue)
                      .Field("blue", &BestResultMarker::blue)
                      .Field("blueTextColor", &BestResultMarker::blueTextColor)
                      .Field("newRecordText", &BestResultMarker::newRecordText);

// The cloth is the flag's second material; a one-part flag is all cloth.
void Colour(engine::MeshRenderer* flag, const engine::math::Color& c) {
  if (!flag) return;
  // An empty list first gets one entry, so index 0 exists below; a flag with two or more materials
  // has index 1 coloured instead.
  if (flag->materials.empty()) flag->materials.push_back(c);
  flag->materials[flag->materials.size() >= 2 ? 1 : 0] = c;
}

void Activate(engine::ParticleSystem* ps, bool on) {
  if (!ps) return;
  ps->gameObject().SetActive(on);
  if (on) ps->Play();
}
}  // namespace

void BestResultMarker::SetMarker(const engine::math::Vector3& pos, const engine::math::Quaternion& rot,
                                 bool orangeMode) {
  orange = orangeMode;
  transform().SetPositionAndRotation(pos, rot);
  // The flag starts at zero scale and grows to 0.75 of its width and full height; OutBack
  // overshoots the target before settling on it.
  transform().SetLocalScale(engine::math::Vector3::zero());
  engine::TweenScale(&transform(), engine::math::Vector3{0.75f, 1, 1}, kPopSeconds)
      .SetEase(engine::Ease::OutBack);
  const engine::math::Color flagColour = orange ? kOrange : blue;
  Colour(flag1.get(), flagColour);
  Colour(flag2.get(), flagColour);
  // Passing false also switches the ribbons off, so a marker set again from orange to blue does
  // not keep them showing.
  Activate(ribon1Orange.get(), orange);
  Activate(ribon2Orange.get(), orange);
  if (engine::TextMesh* t = newRecordText.get()) {
    t->gameObject().SetActive(true);
    if (orange) {
      t->SetText(kNewRecordText);
    } else {
      t->SetText(kRecordText);
      t->SetColor(blueTextColor);
    }
  }
}

void BestResultMarker::OnTriggerEnter(engine::Collider& other) {
  if (!IsVehicleBody(other)) return;
  if (!orange) {
    Activate(ribon1Blue.get(), true);
    Activate(ribon2Blue.get(), true);
    Vibration::PlaySlightLongVibe();
  }
  // The flag stays; it just celebrates once.
  engine::Destroy(this);
}

}  // namespace game
