#include "game/ui/back_control.h"

#include <string>

#include "engine/core/input.h"
#include "game/run/game_manager.h"
#include "game/ui/change_car_panel.h"
#include "game/ui/choose_world_panel.h"
#include "game/ui/game_panel.h"
#include "game/ui/panel.h"
#include "game/ui/panel_manager.h"
#include "game/ui/tutorial_panel.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<BackControl>("BackControl");
constexpr const char* kPanelGame = "game panel";

// Screens the back step must not leave: a run in progress, its result and the tutorial page.
bool Blocks(const std::string& key) { return key == GamePanel::kPanelGameOver || key == "tutorial panel"; }

}  // namespace

void BackControl::Back() {
  PanelManager* pm = PanelManager::Ins();
  if (!pm || pm->stack.empty() || TutorialPanel::shared.isTutorialShowed) return;
  Panel* top = pm->stack.back().get();
  if (!top || !top->isShowed || Blocks(top->key)) return;
  if (top->key == kPanelGame) {
    // Once the run has begun the settings button is gone; so is this way in.
    if (GameManager::shared.GameStared) return;
    if (GamePanel* gp = dynamic_cast<GamePanel*>(top)) gp->ShowSettingsPanel();
    return;
  }
  if (ChooseWorldPanel* cw = dynamic_cast<ChooseWorldPanel*>(top)) {
    cw->BackStep();
    return;
  }
  if (ChangeCarPanel* cc = dynamic_cast<ChangeCarPanel*>(top)) {
    cc->CloseButton();
    return;
  }
  // A screen that is alone on the stack (the first one of a scene) has no step back; the start
  // screen is the way out, so no screen is a dead end.
  if (pm->stack.size() <= 1) {
    PanelManager::HidePanels();
    PanelManager::Show(kPanelGame, 0);
    return;
  }
  PanelManager::PreviusState();
}

void BackControl::Update() {
  if (engine::Input::GetBackDown()) Back();
}

}  // namespace game
