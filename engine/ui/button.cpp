/*
 * Loads a button's settings from scene data and turns pointer events into actions. A press only
 * records the pressed look; the click checks interactability again, runs the bound actions in list
 * order, then invokes onClick.
 */
#include "engine/ui/button.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_json.h"
#include "engine/ui/ui_math.h"

namespace engine {

namespace {
const auto kReg =
    ComponentType<Button>("Button")
        .Custom("interactable", [](Button& b, const nlohmann::json& v,
                                   LoadContext& ctx) { b.SetInteractable(uijson::Read<bool>(v, ctx)); })
        .Custom("onClick", [](Button& b, const nlohmann::json& v, LoadContext& ctx) {
          if (!v.is_array()) ctx.Fail("expected a list of {\"target\": object path, \"action\": name}");
          // Sized once up front, so entries keep their addresses while they are filled in.
          b.boundActions.resize(v.size());
          for (std::size_t i = 0; i < v.size(); ++i) {
            const auto& e = v[i];
            if (!e.is_object() || !e.contains("target") || !e.contains("action") || !e["action"].is_string())
              ctx.Fail("entry " + std::to_string(i) +
                       ": expected {\"target\": object path, \"action\": name}");
            const std::string action = e["action"].get<std::string>();
            // A misspelt name is reported at load, not at the first click, so actions must be
            // known to UIActions before a scene uses them.
            if (!UIActions::Find(action))
              ctx.Fail("entry " + std::to_string(i) + ": unknown action '" + action + "'");
            b.boundActions[i].action = action;
            ReadField(b.boundActions[i].target, e["target"], ctx);
          }
        });
}  // namespace

bool Button::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && UIMath::GroupsInteractable(gameObject());
}

void Button::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }

void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  const Ref<Button> self(this);
  // An action may destroy this button, so self is tested before boundActions is touched again. An
  // entry whose target is gone is skipped and the rest still run.
  for (std::size_t i = 0; self && i < boundActions.size(); ++i) {
    GameObject* target = boundActions[i].target.get();
    const auto* action = UIActions::Find(boundActions[i].action);
    if (target && action) (*action)(*target);
  }
  if (self) onClick.Invoke();
}

}  // namespace engine
