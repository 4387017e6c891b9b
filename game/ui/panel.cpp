/*
 * Shows and hides a panel by driving the widget animations beneath it, and reports the changes to
 * the trace. Show activates the panel's object before its animations, then pushes the panel on the
 * manager's stack. Hiding leaves that stack alone; PanelManager::PreviusState is what pops it.
 */
#include "game/ui/panel.h"

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "game/ui/animation_base.h"
#include "game/ui/panel_manager.h"

namespace game {
namespace {
const auto kReg =
    engine::ComponentType<Panel>("Panel").Field("key", &Panel::key).Field("popup", &Panel::popup);
}  // namespace

void Panel::Show() {
  gameObject().SetActive(true);
  isShowed = true;
  for (AnimationBase* a : gameObject().GetComponentsInChildren<AnimationBase>(true)) a->Show();
  // Showing a panel that is already on the stack adds a second entry.
  if (PanelManager* pm = PanelManager::Ins()) pm->stack.emplace_back(this);
  engine::Trace::Emit("panel", {{"name", key}, {"shown", true}});
}

void Panel::Hide() { HideWidgets(false); }

void Panel::HideInstant() { HideWidgets(true); }

void Panel::HideWidgets(bool instant) {
  for (AnimationBase* a : gameObject().GetComponentsInChildren<AnimationBase>(true)) {
    if (instant) {
      a->HideInstant();
    } else {
      a->Hide();
    }
  }
  // HidePanels hides every panel; only a panel that was up is reported as going away.
  const bool was = isShowed;
  isShowed = false;
  if (was) engine::Trace::Emit("panel", {{"name", key}, {"shown", false}});
}

}  // namespace game
