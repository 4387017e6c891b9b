/*
 * Binds the scene keys of Image to its setters and defines those that clamp. Loaded values take
 * the same path as values set from code, so fill settings stay in range and changes to the drawing
 * raise version().
 */
#include "engine/ui/image.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_json.h"
#include "engine/ui/ui_parts.h"

namespace engine {

namespace {
using nlohmann::json;
// Of the setters bound here only SetRaycastTarget leaves version() alone, since it affects hits
// and not the mesh.
const auto kReg =
    ComponentType<Image>("Image")
        .Custom("sprite", [](Image& i, const json& v,
                             LoadContext& ctx) { i.SetSprite(uijson::Read<std::string>(v, ctx)); })
        .Custom("color", [](Image& i, const json& v,
                            LoadContext& ctx) { i.SetColor(uijson::Read<math::Color>(v, ctx)); })
        .Custom("raycastTarget", [](Image& i, const json& v,
                                    LoadContext& ctx) { i.SetRaycastTarget(uijson::Read<bool>(v, ctx)); })
        .Custom("imageType",
                [](Image& i, const json& v, LoadContext& ctx) {
                  // Scenes name the type by word, so a new ImageType needs its word added here
                  // before a scene can use it.
                  i.SetType(uijson::ReadEnum<ImageType>(v, ctx,
                                                        {{"simple", ImageType::Simple},
                                                         {"sliced", ImageType::Sliced},
                                                         {"filled", ImageType::Filled}}));
                })
        .Custom("fillAmount", [](Image& i, const json& v,
                                 LoadContext& ctx) { i.SetFillAmount(uijson::Read<float>(v, ctx)); })
        .Custom("fillMethod",
                [](Image& i, const json& v, LoadContext& ctx) {
                  i.SetFillMethod(uijson::ReadEnum<FillMethod>(v, ctx,
                                                               {{"horizontal", FillMethod::Horizontal},
                                                                {"vertical", FillMethod::Vertical},
                                                                {"radial360", FillMethod::Radial360}}));
                })
        .Custom("fillOrigin",
                [](Image& i, const json& v, LoadContext& ctx) { i.SetFillOrigin(uijson::Read<int>(v, ctx)); })
        .Custom("fillClockwise", [](Image& i, const json& v,
                                    LoadContext& ctx) { i.SetFillClockwise(uijson::Read<bool>(v, ctx)); })
        .Custom("material",
                [](Image& i, const json& v, LoadContext& ctx) {
                  i.SetMaterial(uijson::ReadEnum<UIMaterial>(
                      v, ctx, {{"normal", UIMaterial::Normal}, {"grey", UIMaterial::Grey}}));
                })
        .Custom("preserveAspect", [](Image& i, const json& v, LoadContext& ctx) {
          i.SetPreserveAspect(uijson::Read<bool>(v, ctx));
        });
}  // namespace

// The order of the tests matters: NaN fails both and falls through to 0, whereas std::clamp would
// return it unchanged.
void Image::SetFillAmount(float v) {
  // NaN reads as empty rather than poisoning the mesh.
  fillAmount_ = v >= 1 ? 1 : (v > 0 ? v : 0);
  Dirty();
}

void Image::SetFillOrigin(int o) {
  // Four values serve the sides of Radial360, so 7 becomes 3 and -2 becomes 0. The fill method is
  // not consulted, which lets the method and origin be set in either order.
  fillOrigin_ = o < 0 ? 0 : (o > 3 ? 3 : o);
  Dirty();
}

void Image::Awake() { UiParts::Add(this); }
// Must stay paired with the Add in Awake, so that the listing ends with the component.
void Image::OnDestroy() { UiParts::Remove(this); }

}  // namespace engine
