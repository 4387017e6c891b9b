#include "engine/render/render_environment.h"

namespace engine {

static const auto kReg = ComponentType<RenderEnvironment>("RenderEnvironment")
                             .Field("ambientLight", &RenderEnvironment::ambientLight)
                             .Field("fog", &RenderEnvironment::fog)
                             .Field("fogColor", &RenderEnvironment::fogColor)
                             .Field("fogStartDistance", &RenderEnvironment::fogStartDistance)
                             .Field("fogEndDistance", &RenderEnvironment::fogEndDistance)
                             .Field("skyTopColor", &RenderEnvironment::skyTopColor)
                             .Field("skyHorizonColor", &RenderEnvironment::skyHorizonColor);

void RenderEnvironment::Apply() const {
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::fog = fog;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::skyTopColor = skyTopColor;
  RenderSettings::skyHorizonColor = skyHorizonColor;
}

}  // namespace engine
