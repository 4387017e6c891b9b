/*
 * Registers Graphic and answers what depends on its place in the hierarchy: its alpha under canvas
 * groups and its root canvas. Neither result is stored here, so moving the object needs no update.
 */
#include "engine/ui/graphic.h"

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_json.h"
#include "engine/ui/ui_math.h"

namespace engine {

namespace {
// A bare graphic draws nothing; it is the invisible hit area some screens need.
const auto kReg =
    ComponentType<Graphic>("Graphic")
        .Custom("color", [](Graphic& g, const nlohmann::json& v,
                            LoadContext& ctx) { g.SetColor(uijson::Read<math::Color>(v, ctx)); })
        .Custom("raycastTarget", [](Graphic& g, const nlohmann::json& v, LoadContext& ctx) {
          g.SetRaycastTarget(uijson::Read<bool>(v, ctx));
        });
}  // namespace

float Graphic::EffectiveAlpha() const { return color_.a * UIMath::GroupAlpha(gameObject()); }

RectTransform* Graphic::rectTransform() const { return transform().asRect(); }

// The search starts at the graphic's own object. The nearest canvas may be a nested one, so its
// root is returned instead.
Canvas* Graphic::canvas() const {
  for (const GameObject* g = &gameObject(); g; g = g->parentObject())
    if (auto* c = g->GetComponent<Canvas>()) return c->rootCanvas();
  return nullptr;
}

}  // namespace engine
