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
  RenderSettings::Current().ambientLight = ambientLight;
  RenderSettings::Current().fog = fog;
  RenderSettings::Current().fogColor = fogColor;
  RenderSettings::Current().fogStartDistance = fogStartDistance;
  RenderSettings::Current().fogEndDistance = fogEndDistance;
  RenderSettings::Current().skyTopColor = skyTopColor;
  RenderSettings::Current().skyHorizonColor = skyHorizonColor;
}

}  // namespace engine
