/*
 * Feeds a sprite's scene-file values through its setters and keeps the component in EnabledList
 * exactly between OnEnable and OnDisable. Nothing is drawn here; the class holds state for others
 * to read.
 */
#include "engine/ui/sprite_renderer.h"

#include "engine/core/component_registry.h"
#include "engine/core/enabled_list.h"
#include "engine/ui/ui_json.h"

namespace engine {

namespace {
using nlohmann::json;
// The fields are private, so each key gets a lambda that reads the value as the setter's type and
// passes it on. A new property needs both a setter and a key here.
const auto kReg =
    ComponentType<SpriteRenderer>("SpriteRenderer")
        .Custom("sprite", [](SpriteRenderer& s, const json& v,
                             LoadContext& ctx) { s.SetSprite(uijson::Read<std::string>(v, ctx)); })
        .Custom("color", [](SpriteRenderer& s, const json& v,
                            LoadContext& ctx) { s.SetColor(uijson::Read<math::Color>(v, ctx)); })
        .Custom("flipX", [](SpriteRenderer& s, const json& v,
                            LoadContext& ctx) { s.SetFlipX(uijson::Read<bool>(v, ctx)); })
        .Custom("flipY", [](SpriteRenderer& s, const json& v,
                            LoadContext& ctx) { s.SetFlipY(uijson::Read<bool>(v, ctx)); })
        .Custom("sortingOrder", [](SpriteRenderer& s, const json& v, LoadContext& ctx) {
          s.SetSortingOrder(uijson::Read<int>(v, ctx));
        });
}  // namespace

void SpriteRenderer::OnAttach() { EnabledList<SpriteRenderer>::Prepare(this); }

// Add and Remove must stay paired, or the list would keep a pointer to a component that is no
// longer enabled.
void SpriteRenderer::OnEnable() { EnabledList<SpriteRenderer>::Add(this); }
void SpriteRenderer::OnDisable() { EnabledList<SpriteRenderer>::Remove(this); }

}  // namespace engine
