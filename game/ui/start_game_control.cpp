#include "game/ui/start_game_control.h"

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/ui/game_panel.h"
#include "game/ui/popup.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<StartGameControl>("StartGameControl");
}  // namespace

void StartGameControl::OnPointerDown(engine::PointerEventData&) { Press(); }

void StartGameControl::Update() {
  // Screen presses arrive as pointer events; a key or gamepad press that went down with none is
  // the same "press anywhere" (an open popup keeps it for itself).
  const engine::InputState& in = world().input();
  if (in.anyKeyDown() && in.pointerEvents().empty() && !Popup::shared.isShowed) Press();
}

void StartGameControl::Press() {
  if (pressed_) return;
  pressed_ = true;
  if (GamePanel* panel = GetComponentInParent<GamePanel>()) {
    panel->StartGameButton();
  } else if (GamePanel* any = GamePanel::Instance()) {
    any->StartGameButton();
  } else {
    engine::Log::Error("StartGameControl: no game panel to start");
  }
}

}  // namespace game
