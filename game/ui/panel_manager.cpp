#include "game/ui/panel_manager.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_actions.h"
#include "game/ui/panel.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<PanelManager>("PanelManager");
// The close buttons of the settings, truck list and rate-me screens.
const bool kActions = engine::UIActions::Register("PanelManager.PreviusState",
                                                  [](engine::GameObject&) { PanelManager::PreviusState(); });
}  // namespace

void PanelManager::Awake() {
  if (ins_) return;
  ins_ = this;
  panels.clear();
  for (Panel* p : gameObject().GetComponentsInChildren<Panel>(true)) panels.emplace_back(p);
}

Panel* PanelManager::GetPanel(const std::string& key) const {
  for (const auto& p : panels)
    if (p && p->key == key) return p.get();
  return nullptr;
}

void PanelManager::HidePanels() {
  PanelManager* pm = Ins();
  if (!pm) return;
  // A snapshot: a panel's Hide may show or hide others.
  const auto panels = pm->panels;
  for (const auto& p : panels)
    if (p && !p->popup) p->Hide();
}

void PanelManager::HidePanelsBut(const std::string& keep) {
  PanelManager* pm = Ins();
  if (!pm) return;
  const auto panels = pm->panels;
  for (const auto& p : panels)
    if (p && !p->popup && p->key != keep) p->Hide();
}

void PanelManager::Show(const std::string& name, float delay) {
  if (PanelManager* pm = Ins()) pm->StartCoroutine(pm->ShowCoro(name, delay));
}

engine::Task PanelManager::ShowCoro(std::string name, float delay) {
  co_await engine::WaitForSeconds{delay};
  if (Panel* p = GetPanel(name)) p->Show();
}

void PanelManager::ShowAlone(const std::string& name, float delay) {
  if (PanelManager* pm = Ins()) pm->StartCoroutine(pm->ShowAloneCoro(name, delay));
}

engine::Task PanelManager::ShowAloneCoro(std::string name, float delay) {
  co_await engine::WaitForSeconds{delay};
  Panel* p = GetPanel(name);
  if (!p) co_return;
  HidePanels();
  p->Show();
}

void PanelManager::PreviusState() {
  PanelManager* pm = Ins();
  if (!pm || pm->stack.empty()) return;
  pm->stack.pop_back();
  if (pm->stack.empty()) return;
  HidePanels();
  engine::Ref<Panel> next = pm->stack.back();
  // With more than one entry left the shown panel is popped first, so Show keeps the depth; the
  // last entry stays and is pushed a second time.
  if (pm->stack.size() > 1) pm->stack.pop_back();
  if (next) next->Show();
}

}  // namespace game
