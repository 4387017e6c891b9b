#pragma once
// Finds every panel below it, shows them by name after a delay, hides them all at once and keeps
// the stack of shown panels for the back step.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/core/world.h"

namespace game {

class Panel;

class PanelManager : public engine::Component {
 public:
  TORBAKK_COMPONENT(PanelManager)

  std::vector<engine::Ref<Panel>> panels;  // every Panel below the manager, in hierarchy order
  std::vector<engine::Ref<Panel>> stack;   // back is the top; Show pushes, only PreviusState pops

  static PanelManager* Ins() { return engine::InstanceOf(ins_); }

  Panel* GetPanel(const std::string& key) const;
  // Hide on every non-popup panel, shown or not, in registration order. The stack is kept.
  static void HidePanels();
  // As HidePanels, but the panel named `keep` stays as it is (the HUD through a run's end).
  static void HidePanelsBut(const std::string& keep);
  // Shows the panel after `delay` s of game time; a delay of 0 still waits for the next frame.
  static void Show(const std::string& name, float delay);
  engine::Task ShowCoro(std::string name, float delay);
  // As Show, but every other panel is hidden in the same frame, so nothing pops between them.
  static void ShowAlone(const std::string& name, float delay);
  // The back step of the close buttons.
  static void PreviusState();

  void Awake() override;

 private:
  engine::Task ShowAloneCoro(std::string name, float delay);
  static inline engine::Ref<PanelManager> ins_;
};

}  // namespace game
