#include "game/ui/new_car_ui.h"

#include "engine/core/game_object.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/progression/trucks_manager.h"
#include "game/ui/panel_manager.h"
#include "game/ui/press_pop.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<NewCarUI>("NewCarUI")
                      .Field("newCarinText", &NewCarUI::newCarinText)
                      .Field("time", &NewCarUI::time)
                      .Field("changeCarText", &NewCarUI::changeCarText)
                      .Field("unlockInOpenWorld", &NewCarUI::unlockInOpenWorld)
                      .Field("icon", &NewCarUI::icon);

const bool kActions = engine::UIActions::Method("NewCarUI.ChangeCarButton", &NewCarUI::ChangeCarButton);

const bool kReset = engine::StaticState::Register(NewCarUI::shared);

void SetShown(engine::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

}  // namespace

void NewCarUI::OnEnable() { isButtonAnim = false; }

void NewCarUI::OnDisable() { shared.showChangeCar = false; }

void NewCarUI::Update() {
  SetShown(unlockInOpenWorld.get(), false);
  SetShown(time.get(), false);
  SetShown(newCarinText.get(), false);
  SetShown(changeCarText.get(), false);
  const TrucksManager* tm = TrucksManager::Ins();
  if (!tm) return;
  tm->LockedTrucks(locked_);
  const std::vector<const TruckParam*>& locked = locked_;
  if (locked.empty() || shared.showChangeCar) {
    if (shared.showChangeCar) {
      if (icon) icon->SetSprite(tm->VehicleIcon(tm->unlockedTruckID));
      SetShown(changeCarText.get(), true);
    } else {
      const TruckParam* next = tm->GetTruckParams(tm->NextNoChallangeVehiclID());
      const bool challengeLocked = next && next->challange && !TrucksManager::IsUnlocked(next->id);
      SetShown(challengeLocked ? unlockInOpenWorld.get() : changeCarText.get(), true);
    }
    return;
  }
  const TruckParam& first = *locked.front();
  SetShown(time.get(), true);
  SetShown(newCarinText.get(), true);
  if (time) time->SetText(tm->GetTimeToUnlock(first.id));
  if (icon) icon->SetSprite(tm->VehicleIcon(first.id));
}

void NewCarUI::ChangeCarButton() { PressPop::Then(this, &NewCarUI::ButtonAnim); }

void NewCarUI::ButtonAnim() {
  if (isButtonAnim) return;
  isButtonAnim = true;
  PanelManager::HidePanels();
  PanelManager::Show(kPanelChangeCar, 0);
  Vibration::PlaySlightLongVibe();
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::upgradeEngine);
}

}  // namespace game
