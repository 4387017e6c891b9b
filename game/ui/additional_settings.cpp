/*
 * Backs two debug buttons, reached by name through the UI action table. One flips a class-wide
 * flag that other code reads through the static accessor; the other empties the preference store
 * and restarts the game.
 */
#include "game/ui/additional_settings.h"

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/ui/ui_actions.h"
#include "game/run/game_manager.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<AdditionalSettings>("AdditionalSettings");

const bool kActions =
    engine::UIActions::Method("AdditionalSettings.UIButton", &AdditionalSettings::UIButton) &&
    engine::UIActions::Method("AdditionalSettings.ClearAllButton", &AdditionalSettings::ClearAllButton);

const bool kReset = engine::StaticState::Register(AdditionalSettings::shared);

}  // namespace

void AdditionalSettings::UIButton() { shared.gamePlayUIEnable = !shared.gamePlayUIEnable; }

void AdditionalSettings::ClearAllButton() {
  // Progress, settings and the kit's own flags all live in the one store.
  world().prefs().DeleteAll();
  // The wipe comes first, so the restart cannot read the old values. Without a GameManager the
  // store is still emptied, but nothing restarts.
  if (GameManager* gm = GameManager::Ins()) gm->RestartGame(0);
}

}  // namespace game
