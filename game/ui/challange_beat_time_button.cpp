/*
 * Writes the challenge truck's remaining count into a text at each enable, and turns a press into
 * a jump to the truck list. The press goes to PressPop with ButtonAnim as the follow-up, and
 * ButtonAnim switches panels only at a count of zero.
 */
#include "game/ui/challange_beat_time_button.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/progression/challenge_mode_manager.h"
#include "game/progression/trucks_manager.h"
#include "game/ui/change_car_panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/press_pop.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<ChallangeBeatTimeButton>("ChallangeBeatTimeButton")
                      .Field("text", &ChallangeBeatTimeButton::text);

const bool kActions = engine::UIActions::Method("ChallangeBeatTimeButton.ChallangeButton",
                                                &ChallangeBeatTimeButton::ChallangeButton);

}  // namespace

std::string ChallangeBeatTimeButton::Text(int toBeat) {
  if (toBeat == 0) return "NEW TRUCK UNLOCKED";
  return "BEAT " + std::to_string(toBeat) + " TIMES \n TO UNLOCK NEW TRUCK!";
}

void ChallangeBeatTimeButton::OnEnable() {
  if (TrucksManager::IsUnlocked(ChallengeModeManager::kChallengeTruckId))
    if (engine::GameObject* parent = gameObject().parentObject()) parent->SetActive(false);
  if (text) text->SetText(Text(ChallengeModeManager::ToBeat()));
}

void ChallangeBeatTimeButton::ChallangeButton() {
  PressPop::Then(this, &ChallangeBeatTimeButton::ButtonAnim);
}

void ChallangeBeatTimeButton::ButtonAnim() {
  // The count is read afresh here; with 3 still to beat the press ends without sound or panel
  // change.
  if (ChallengeModeManager::ToBeat() != 0) return;
  Vibration::PlaySlightLongVibe();
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
  PanelManager::HidePanels();
  // Set after HidePanels, because a truck list hidden while on screen saves its own position here,
  // and before Show, which scrolls the list to this value.
  ChangeCarPanel::shared.scrollVal = 0;
  PanelManager::Show(kPanelChangeCar, 0);
}

}  // namespace game
