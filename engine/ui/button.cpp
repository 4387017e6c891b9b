#include "engine/ui/button.h"

#include "engine/content/component_registry.h"
#include "engine/ui/ui_json.h"
#include "engine/ui/ui_math.h"

namespace engine {

namespace {
const auto kReg = ComponentType<Button>("Button").Custom(
    "interactable", [](Button& b, const nlohmann::json& v, LoadContext& ctx) {
      b.SetInteractable(uijson::Read<bool>(v, ctx));
    });
}

bool Button::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && UIMath::GroupsInteractable(gameObject());
}

void Button::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }

void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
