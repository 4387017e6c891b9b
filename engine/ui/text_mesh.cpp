/*
 * Loads the properties of text placed in the world and lists the component in EnabledList while it
 * is enabled. Its setters only store values and signal no change, so a reader has to fetch them
 * again to see an update.
 */
#include "engine/ui/text_mesh.h"

#include "engine/core/component_registry.h"
#include "engine/core/enabled_list.h"
#include "engine/ui/ui_json.h"

namespace engine {

namespace {
using nlohmann::json;
// Values pass through the setters, so a fontSize of 0 in a scene is stored as 1.
const auto kReg =
    ComponentType<TextMesh>("TextMesh")
        .Custom("text", [](TextMesh& t, const json& v,
                           LoadContext& ctx) { t.SetText(uijson::Read<std::string>(v, ctx)); })
        .Custom("color", [](TextMesh& t, const json& v,
                            LoadContext& ctx) { t.SetColor(uijson::Read<math::Color>(v, ctx)); })
        .Custom("characterSize", [](TextMesh& t, const json& v,
                                    LoadContext& ctx) { t.SetCharacterSize(uijson::Read<float>(v, ctx)); })
        .Custom("fontSize", [](TextMesh& t, const json& v,
                               LoadContext& ctx) { t.SetFontSize(uijson::Read<int>(v, ctx)); })
        .Custom("anchor", [](TextMesh& t, const json& v,
                             LoadContext& ctx) { t.SetAnchor(uijson::ReadTextAnchor(v, ctx)); })
        .Custom("alignment", [](TextMesh& t, const json& v, LoadContext& ctx) {
          // Both "center" and 1 give Center, while "Center" is an error because names are matched
          // exactly. The name table lives here because no other component uses this enum.
          t.SetAlignment(uijson::ReadEnum<TextAlignment>(v, ctx,
                                                         {{"left", TextAlignment::Left},
                                                          {"center", TextAlignment::Center},
                                                          {"right", TextAlignment::Right}}));
        });
}  // namespace

void TextMesh::OnAttach() { EnabledList<TextMesh>::Prepare(this); }

// Listing follows the enabled state, unlike Text, which stays listed while disabled.
void TextMesh::OnEnable() { EnabledList<TextMesh>::Add(this); }
void TextMesh::OnDisable() { EnabledList<TextMesh>::Remove(this); }

}  // namespace engine
