/*
 * Holds one scene's light, fog and sky values and pushes them out on waking and on every enable.
 * The colours start from the settings current when the component is constructed, so those a scene
 * leaves out keep that look.
 */
#pragma once
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/render/render_settings.h"

namespace engine {

// Applies its values to RenderSettings when it wakes (and when enabled again).
class RenderEnvironment : public Component {
 public:
  TORBAKK_COMPONENT(RenderEnvironment)
  math::Color ambientLight = RenderSettings::Current().ambientLight;
  bool fog = true;
  math::Color fogColor = RenderSettings::Current().fogColor;
  // Fixed numbers, unlike the colours: a scene that leaves them out gets 60 and 400 whatever the
  // settings held.
  float fogStartDistance = 60;
  float fogEndDistance = 400;
  math::Color skyTopColor = RenderSettings::Current().skyTopColor;
  math::Color skyHorizonColor = RenderSettings::Current().skyHorizonColor;
  void Apply() const;
  void Awake() override { Apply(); }
  void OnEnable() override { Apply(); }
};

}  // namespace engine
