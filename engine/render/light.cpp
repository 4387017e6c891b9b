/*
 * Ties Light to the component registry, so content can set its fields, and picks the sun out of
 * the current world's lights.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"

namespace engine {

// The shadows handler keeps only on or off: 0 turns them off, while 1 and 2 both give true, so
// hard and soft are not told apart.
static const auto kReg = ComponentType<Light>("Light")
                             .Field("type", &Light::type)
                             .Field("color", &Light::color)
                             .Field("intensity", &Light::intensity)
                             .Custom("shadows",
                                     [](Light& l, const nlohmann::json& v, LoadContext& ctx) {
                                       // On/off, or the usual none/hard/soft numbers.
                                       if (v.is_boolean())
                                         l.shadows = v.get<bool>();
                                       else if (v.is_number())
                                         l.shadows = v.get<double>() != 0;
                                       else
                                         ctx.Fail("expected true/false or 0/1/2");
                                     })
                             .Field("shadowStrength", &Light::shadowStrength);

// Nothing is cached: each call walks the lights again, so enabling a light or changing its type
// shows at the next call.
Light* Light::sun() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  for (Light* l : w->FindObjectsOfType<Light>())
    if (l->enabled() && l->type == LightType::Directional) return l;
  return nullptr;
}

}  // namespace engine
