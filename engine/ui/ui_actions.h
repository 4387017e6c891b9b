#pragma once
// Named actions that scene files bind to buttons, so a screen's wiring lives with its layout:
//
//   // settings_panel.cpp
//   static const bool kActions = engine::UIActions::Method("SettingsPanel.AudioButton",
//   &SettingsPanel::AudioButton);
//   // scene: {"type": "Button", "onClick": [{"target": "UI/settings panel", "action":
//   "SettingsPanel.AudioButton"}]}
//
// An action receives the bound target object; Method() calls a member of the target's first
// component of that type. Unknown action names are load errors.
#include <functional>
#include <map>
#include <string>

#include "engine/core/game_object.h"

namespace engine {

class UIActions {
 public:
  using Action = std::function<void(GameObject& target)>;

  // Returns a dummy value so it can initialise a namespace-scope constant.
  static bool Register(const std::string& name, Action action);
  static const Action* Find(const std::string& name);

  template <typename T>
  static bool Method(const std::string& name, void (T::*method)()) {
    return Register(name, [name, method](GameObject& target) {
      if (T* c = target.GetComponent<T>()) {
        (c->*method)();
      } else {
        Missing(name, target);
      }
    });
  }

 private:
  static void Missing(const std::string& action, const GameObject& target);
  static std::map<std::string, Action>& Table();
};

}  // namespace engine
