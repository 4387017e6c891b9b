/*
 * Loads a text label's properties and reports changes through Dirty, so that whatever is cached
 * from the label can be rebuilt. Scene values take the same setters as code does, which means
 * limits and change reports apply to both. UiParts holds a pointer to the label from Awake until
 * OnDestroy.
 */
#include "engine/ui/text.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_json.h"
#include "engine/ui/ui_parts.h"

namespace engine {

namespace {
using nlohmann::json;

// Sizes from a scene are limited by the setters: a minSize of 0 is stored as 1.
const auto kReg =
    ComponentType<Text>("Text")
        .Custom("text", [](Text& t, const json& v,
                           LoadContext& ctx) { t.SetText(uijson::Read<std::string>(v, ctx)); })
        .Custom("color", [](Text& t, const json& v,
                            LoadContext& ctx) { t.SetColor(uijson::Read<math::Color>(v, ctx)); })
        .Custom("raycastTarget", [](Text& t, const json& v,
                                    LoadContext& ctx) { t.SetRaycastTarget(uijson::Read<bool>(v, ctx)); })
        .Custom("fontSize",
                [](Text& t, const json& v, LoadContext& ctx) { t.SetFontSize(uijson::Read<int>(v, ctx)); })
        .Custom("alignment", [](Text& t, const json& v,
                                LoadContext& ctx) { t.SetAlignment(uijson::ReadTextAnchor(v, ctx)); })
        .Custom("bold",
                [](Text& t, const json& v, LoadContext& ctx) { t.SetBold(uijson::Read<bool>(v, ctx)); })
        .Custom("bestFit", [](Text& t, const json& v,
                              LoadContext& ctx) { t.SetResizeTextForBestFit(uijson::Read<bool>(v, ctx)); })
        .Custom("minSize", [](Text& t, const json& v,
                              LoadContext& ctx) { t.SetResizeTextMinSize(uijson::Read<int>(v, ctx)); })
        .Custom("maxSize", [](Text& t, const json& v,
                              LoadContext& ctx) { t.SetResizeTextMaxSize(uijson::Read<int>(v, ctx)); })
        .Custom("lineSpacing", [](Text& t, const json& v, LoadContext& ctx) {
          t.SetLineSpacing(uijson::Read<float>(v, ctx));
        });
}  // namespace

void Text::SetText(const std::string& s) {
  if (s == text_) return;  // labels are set every frame; keep the renderer's cache valid
  text_ = s;
  Dirty();
}

// Zero and negative sizes become 1. Unlike SetText, this calls Dirty even when the size is
// unchanged, so avoid calling it every frame.
void Text::SetFontSize(int px) {
  fontSize_ = px < 1 ? 1 : px;
  Dirty();
}

// Tied to the object's lifetime and not to its enabled state, so a disabled label stays listed and
// readers of the list must check for that themselves.
void Text::Awake() { UiParts::Add(this); }
void Text::OnDestroy() { UiParts::Remove(this); }

}  // namespace engine
