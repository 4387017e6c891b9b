/*
 * Keeps one truck card in step with the truck's record and its unlock state. Refresh() copies the
 * record into param when the card is enabled, and Update() uses that copy while asking for the
 * unlock state every frame. A press goes from GOBUtton() through PressPop to ButtonAnim(), which
 * opens either the challenge's world choice or the game panel. isButtonAnim blocks further presses
 * after an accepted one until OnEnable() clears it.
 */
#include "game/ui/truck_ui.h"

#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/trucks_manager.h"
#include "game/run/levels_manager.h"
#include "game/ui/panel_manager.h"
#include "game/ui/press_pop.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<TruckUI>("TruckUI")
                      .Field("id", &TruckUI::id)
                      .Field("openWorld", &TruckUI::openWorld)
                      .Field("bars", &TruckUI::bars)
                      .Field("buttonGO", &TruckUI::buttonGO)
                      .Field("buttonLock", &TruckUI::buttonLock)
                      .Field("buttonChallenge", &TruckUI::buttonChallenge)
                      .Field("text", &TruckUI::text)
                      .Field("goLabel", &TruckUI::goLabel)
                      .Field("icon", &TruckUI::icon);

const bool kActions = engine::UIActions::Method("TruckUI.GOBUtton", &TruckUI::GOBUtton);

void SetShown(engine::GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

float Bar(float t) { return engine::math::Mathf::Lerp(0.5f, 1.5f, t); }

void Feedback() {
  Vibration::PlaySlightLongVibe();
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
}

}  // namespace

// An engine factor of 1.2 gives 0.2 * 3 = 0.6 and a scale of 1.1; with openWorld it gives 0.72 and
// 1.22. The tank and coin bars ignore openWorld.
TruckUI::BarScales TruckUI::Scales(const TruckParam& p, bool openWorld) {
  const float f = openWorld ? kOpenWorldEngineFactor : 1;
  return {Bar((p.engine - 1) * 3 * f), Bar((p.fuel - 1) * 2.5f), Bar((p.moreCoins - 1) * 2.5f)};
}

// Changes x alone and writes y and z back as they were; a missing image is skipped.
void TruckUI::SetXScale(engine::Image* img, float x) {
  if (!img) return;
  engine::Transform& t = img->transform();
  engine::math::Vector3 s = t.localScale();
  s.x = x;
  t.SetLocalScale(s);
}

void TruckUI::OnEnable() {
  isButtonAnim = false;
  countdown_.Reset();
  Refresh();
}

void TruckUI::Refresh() {
  const TrucksManager* tm = TrucksManager::Ins();
  const TruckParam* p = tm ? tm->GetTruckParams(id) : nullptr;
  // An unknown id leaves the bars, the icon and param as they were.
  if (!p) return;
  const BarScales s = Scales(*p, openWorld);
  const float scales[] = {s.engine, s.fuel, s.moreCoins};
  // Stops at the shorter of the two lists, so a card may have fewer than three bars.
  for (std::size_t i = 0; i < bars.size() && i < 3; ++i) SetXScale(bars[i].get(), scales[i]);
  if (icon) icon->SetSprite(p->icons);
  // A copy, so later changes to the record reach the card only at the next Refresh().
  param = *p;
}

void TruckUI::Update() {
  const bool unlocked = TrucksManager::IsUnlocked(id);
  SetShown(buttonGO.get(), unlocked);
  SetShown(buttonLock.get(), !unlocked);
  // Hidden by default each frame; the challenge case below shows it again in place of both the
  // select button and the lock.
  SetShown(buttonChallenge.get(), false);
  if (goLabel) {
    // The card of the truck in use says so, so the list shows which one is being driven.
    const TrucksManager* tm = TrucksManager::Ins();
    goLabel->SetText(tm && tm->CurrentVehicleID() == id ? kDriving : kDrive);
  }
  if (param && param->challange && !unlocked) {
    SetShown(buttonGO.get(), false);
    SetShown(buttonLock.get(), false);
    SetShown(buttonChallenge.get(), true);
  } else if (text) {
    // Only a truck that still waits for its timer has a time left to show.
    if (TrucksManager::Ins() && !unlocked && !(param && param->challange)) {
      // When Next() returns no value, the text already on the card stays.
      if (std::optional<std::string> t = countdown_.Next(id)) text->SetText(*t);
    } else {
      countdown_.Reset();
      text->SetText(std::string());
    }
  }
}

void TruckUI::GOBUtton() { PressPop::Then(this, &TruckUI::ButtonAnim); }

void TruckUI::ButtonAnim() {
  if (isButtonAnim) return;
  const bool unlocked = TrucksManager::IsUnlocked(id);
  const bool challenge = param && param->challange;
  if (challenge && !unlocked) {
    // A refusal returns before isButtonAnim is set, so the card can be pressed again.
    if (!ChallengeModeManager::OpenChallengeUnlocked()) return;
    Feedback();
    isButtonAnim = true;
    PanelManager::HidePanels();
    PanelManager::Show(kPanelChooseWorld, kPanelDelay);
    return;
  }
  if (!unlocked) return;
  isButtonAnim = true;
  Feedback();
  // The choice is recorded before LoadVehicle(), which isn't passed an id.
  if (TrucksManager* tm = TrucksManager::Ins()) tm->SetCurrentVehicleID(id);
  if (LevelsManager* lm = LevelsManager::Ins()) lm->LoadVehicle();
  PanelManager::HidePanels();
  PanelManager::Show(kPanelGame, kPanelDelay);
}

}  // namespace game
