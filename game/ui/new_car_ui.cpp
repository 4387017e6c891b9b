/*
 * Decides each frame which texts the truck widget shows, and opens the truck list on a press.
 * Update picks at most two texts and passes them to one local function that switches the objects.
 * The shared showChangeCar flag takes priority over the list of locked trucks until the widget is
 * disabled, which clears it. A press goes through PressPop to ButtonAnim, which acts once until
 * the widget is enabled again.
 */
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

// ButtonAnim leaves its flag set, so the button would stay dead after one press without this
// reset.
void NewCarUI::OnEnable() {
  isButtonAnim = false;
  countdown_.Reset();
}

void NewCarUI::OnDisable() { shared.showChangeCar = false; }

void NewCarUI::Update() {
  // Each frame decides which texts show; only the ones that change are switched, so the shown
  // ones are not hidden and shown again every frame.
  engine::Component* show[2] = {nullptr, nullptr};
  // Reads show by reference, so the slots have to be filled before the call.
  auto apply = [&] {
    for (engine::Component* c :
         {static_cast<engine::Component*>(unlockInOpenWorld.get()),
          static_cast<engine::Component*>(time.get()), static_cast<engine::Component*>(newCarinText.get()),
          static_cast<engine::Component*>(changeCarText.get())}) {
      if (!c) continue;
      bool on = false;
      // Compares objects rather than components, so when two texts share an object, the unchosen
      // one does not switch it off.
      for (engine::Component* s : show) on = on || (s && &s->gameObject() == &c->gameObject());
      SetShown(c, on);
    }
  };
  const TrucksManager* tm = TrucksManager::Ins();
  // Both slots are still empty here, so all four texts go off.
  if (!tm) return apply();
  tm->LockedTrucks(locked_);
  const std::vector<const TruckParam*>& locked = locked_;
  if (locked.empty() || shared.showChangeCar) {
    if (shared.showChangeCar) {
      if (icon) icon->SetSprite(tm->VehicleIcon(tm->unlockedTruckID));
      show[0] = changeCarText.get();
    } else {
      const TruckParam* next = tm->GetTruckParams(tm->NextNoChallangeVehiclID());
      // With no next truck this is false, and the change-car text shows instead.
      const bool challengeLocked = next && next->challange && !TrucksManager::IsUnlocked(next->id);
      show[0] = challengeLocked ? static_cast<engine::Component*>(unlockInOpenWorld.get())
                                : static_cast<engine::Component*>(changeCarText.get());
    }
    return apply();
  }
  // Safe to take the front, since an empty list has already returned above.
  const TruckParam& first = *locked.front();
  show[0] = time.get();
  show[1] = newCarinText.get();
  apply();
  // Up every frame of a run too (it slides off screen, it is not hidden): the countdown formats
  // its text only when it changes.
  if (time)
    if (std::optional<std::string> t = countdown_.Next(first.id)) time->SetText(*t);
  if (icon) icon->SetSprite(tm->VehicleIcon(first.id));
}

void NewCarUI::ChangeCarButton() { PressPop::Then(this, &NewCarUI::ButtonAnim); }

void NewCarUI::ButtonAnim() {
  if (isButtonAnim) return;
  isButtonAnim = true;
  // Hiding comes before the request to show, because HidePanels hides every panel not marked as a
  // popup and could take the truck list down with it.
  PanelManager::HidePanels();
  PanelManager::Show(kPanelChangeCar, 0);
  Vibration::PlaySlightLongVibe();
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::upgradeEngine);
}

}  // namespace game
