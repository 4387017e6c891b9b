/*
 * Binds the scene keys of CanvasGroup to its setters, so a loaded alpha gets the same clamp as one
 * set from code, and keeps the component listed in UiParts while it lives.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_json.h"
#include "engine/ui/ui_parts.h"

namespace engine {

namespace {
const auto kReg =
    ComponentType<CanvasGroup>("CanvasGroup")
        .Custom("alpha", [](CanvasGroup& g, const nlohmann::json& v,
                            LoadContext& ctx) { g.SetAlpha(uijson::Read<float>(v, ctx)); })
        .Custom("interactable", [](CanvasGroup& g, const nlohmann::json& v,
                                   LoadContext& ctx) { g.SetInteractable(uijson::Read<bool>(v, ctx)); })
        .Custom("blocksRaycasts", [](CanvasGroup& g, const nlohmann::json& v,
                                     LoadContext& ctx) { g.SetBlocksRaycasts(uijson::Read<bool>(v, ctx)); })
        .Custom("ignoreParentGroups", [](CanvasGroup& g, const nlohmann::json& v, LoadContext& ctx) {
          g.SetIgnoreParentGroups(uijson::Read<bool>(v, ctx));
        });
}  // namespace

// Values outside the range are pulled in: 1.5 gives 1 and -0.2 gives 0. NaN fails both comparisons
// and also ends as 0.
void CanvasGroup::SetAlpha(float a) { alpha_ = a >= 1 ? 1 : (a > 0 ? a : 0); }

void CanvasGroup::Awake() { UiParts::Add(this); }
void CanvasGroup::OnDestroy() { UiParts::Remove(this); }

}  // namespace engine
