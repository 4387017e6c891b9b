#include "game/ui/back_control.h"

#include <string>

#include "engine/core/input.h"
#include "game/run/game_manager.h"
#include "game/ui/game_panel.h"
#include "game/ui/panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/tutorial_panel.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<BackControl>("BackControl");

// Screens the back step must not leave: a run in progress, its result and the tutorial page.
bool Blocks(const std::string& key) { return key == GamePanel::kPanelGameOver || key == "tutorial panel"; }

}  // namespace

void BackControl::Back() {
  PanelManager* pm = PanelManager::Ins();
  if (!pm || pm->stack.empty() || TutorialPanel::shared.isTutorialShowed) return;
  Panel* top = pm->stack.back().get();
  if (!top || !top->isShowed || Blocks(top->key)) return;
  if (top->key == "game panel") {
    // Once the run has begun the settings button is gone; so is this way in.
    if (GameManager::shared.GameStared) return;
    if (GamePanel* gp = dynamic_cast<GamePanel*>(top)) gp->ShowSettingsPanel();
    return;
  }
  PanelManager::PreviusState();
}

void BackControl::Update() {
  if (engine::Input::GetBackDown()) Back();
}

}  // namespace game
