/*
 * Keeps the fuel gauge in step with the tank. Update computes the fuel share, writes it to the
 * bar, picks a colour and decides whether the warnings show, with separate rules for the tutorial
 * and for ordinary runs. Position arrives from outside through SetPosition, while size follows the
 * camera distance. Awake sets the instance that Ins returns, so callers find the gauge only after
 * it has run.
 */
#include "game/ui/canister.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/camera/smooth_follow.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/tutorial_panel.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<Canister>("Canister")
                      .Field("fuelBarV2", &Canister::fuelBarV2)
                      .Field("fuelColorFullV2", &Canister::fuelColorFullV2)
                      .Field("fuelColorLowV2", &Canister::fuelColorLowV2)
                      .Field("fuelColorVeryLowV2", &Canister::fuelColorVeryLowV2)
                      .Field("lowFuelText", &Canister::lowFuelText)
                      .Field("lowFuelTextV2", &Canister::lowFuelTextV2)
                      .Field("lowFuelBack", &Canister::lowFuelBack)
                      .Field("lowFuelBackV2", &Canister::lowFuelBackV2)
                      .Field("group", &Canister::group)
                      .Field("globalTran", &Canister::globalTran)
                      .Field("scaleMin", &Canister::scaleMin)
                      .Field("scaleMax", &Canister::scaleMax);

}  // namespace

void Canister::ShowWarning(engine::Text* text, engine::GameObject* back, bool on) {
  if (text) text->gameObject().SetActive(on);
  if (back) back->SetActive(on);
}

void Canister::Awake() {
  ins_ = this;
  // Both warnings start hidden, whatever state the scene saved them in.
  ShowWarning(lowFuelText.get(), lowFuelBack.get(), false);
  ShowWarning(lowFuelTextV2.get(), lowFuelBackV2.get(), false);
}

// An empty tank keeps warning: the truck coasts on until it stalls or rolls back.
bool Canister::LowFuelWarning(bool runLive, float fill) { return runLive && fill < kVeryLow; }

engine::math::Color Canister::ColorFor(float fill) const {
  // The limits are exclusive and tested from the lowest up: 0.19 is very low, 0.2 is low and 0.45
  // already counts as full.
  if (fill < kVeryLow) return fuelColorVeryLowV2;
  if (fill < kLow) return fuelColorLowV2;
  return fuelColorFullV2;
}

void Canister::SetPosition(const engine::math::Vector3& pos) {
  if (!globalTran) return;
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const engine::math::Vector3 p = cam->WorldToViewportPoint(pos);
  // Viewport coordinates run from 0 to 1 across the view, as anchors do across the parent rect, so
  // they carry over without conversion. Equal minimum and maximum pin the gauge to a point instead
  // of stretching it.
  globalTran->SetAnchorMin({p.x, p.y});
  globalTran->SetAnchorMax({p.x, p.y});
}

void Canister::Update() {
  // Hides by alpha, not by deactivating, so that this Update keeps running and can bring the gauge
  // back.
  if (group) group->SetAlpha(GameManager::RunLive() ? 1.0f : 0.0f);
  if (engine::Image* bar = fuelBarV2.get()) {
    // The tutorial's warning stays once the bar has run low.
    if (Tutorial::IsTutorial() && bar->fillAmount() <= kTutorialWarn) tutorialWarning = true;
    Upgrades* u = Upgrades::Ins();
    // A missing Upgrades or a maximum of 0 gives an empty bar instead of a division by zero. With
    // 30 of 120 the share is 0.25: the low colour, but no warning in an ordinary run, which needs
    // less than 0.2.
    const float max = u ? u->FuelMax() : 0;
    const float fill = max > 0 ? Upgrades::CurrentFuel() / max : 0;
    // The tutorial check above has already read the bar, so it judges the amount left by the
    // previous write.
    bar->SetFillAmount(fill);
    bar->SetColor(ColorFor(bar->fillAmount()));
    // Nothing of the HUD calls for attention while the tutorial's explanation is open.
    const bool panelUp = TutorialPanel::shared.isTutorialShowed;
    // The tutorial warning is steady and latched, so refuelling doesn't remove it; an open panel
    // only hides it for the time being.
    if (Tutorial::IsTutorial()) {
      ShowWarning(lowFuelText.get(), lowFuelBack.get(), tutorialWarning && !panelUp);
      ShowWarning(lowFuelTextV2.get(), lowFuelBackV2.get(), tutorialWarning && !panelUp);
    } else {
      // Any run: a blinking warning while the tank is nearly empty.
      const bool blinkOn = std::fmod(engine::Time::unscaledTime(), kBlinkPeriod) < kBlinkPeriod * 0.65f;
      ShowWarning(lowFuelText.get(), lowFuelBack.get(),
                  LowFuelWarning(GameManager::RunLive(), fill) && blinkOn && !panelUp);
    }
  }
  const float cameraDistance = SmoothFollow::Ins() ? SmoothFollow::Ins()->CameraDistanceNormalized() : 0;
  // The distance is inverted so that the gauge shrinks as the camera moves away: with the default
  // limits 0 gives 1.2, 0.5 gives 1.0 and 1 gives 0.8. Without a SmoothFollow the distance counts
  // as 0, hence full size.
  const float s = engine::math::Mathf::Lerp(scaleMin, scaleMax, 1 - cameraDistance);
  transform().SetLocalScale({s, s, s});
}

}  // namespace game
