#pragma once
// A view into the world. Looks along its transform's +z (left-handed, +y up).
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

class Camera : public Component {
 public:
  TORBAKK_COMPONENT(Camera)

  float fieldOfView = 60;  // vertical, degrees
  // The view keeps at least the width it has at this aspect ratio (0: off): a squarer or taller
  // window opens the vertical field of view instead of cropping the sides, up to kMaxFieldOfView.
  float minAspect = 0;
  static constexpr float kMaxFieldOfView = 90;  // degrees, vertical
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Sky gradient drawn behind everything; distant geometry fogs toward it. The scene's
  // RenderSettings colours unless customSky (set when a scene gives the camera sky colours).
  math::Color skyTopColor{0.32f, 0.56f, 0.88f, 1};
  math::Color skyHorizonColor{0.78f, 0.87f, 0.95f, 1};
  bool customSky = false;
  bool clearWithSky = true;
  math::Color backgroundColor{0.19f, 0.3f, 0.47f, 1};  // when clearWithSky is off
  int depth = 0;

  math::Color SkyTop() const;
  math::Color SkyHorizon() const;

  // The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* main();

  // Registers with the world's Renderer, which keeps the enabled cameras.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Size of the target in pixels (the screen).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // The vertical field of view in use at the current aspect (fieldOfView, or wider; see minAspect).
  float verticalFieldOfView() const;

  math::Matrix4x4 worldToCameraMatrix() const;
  math::Matrix4x4 projectionMatrix() const;
  math::Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  // x, y in 0..1 from the bottom left of the view; z the distance in front of the camera.
  math::Vector3 WorldToViewportPoint(const math::Vector3& p) const;
  // x, y in pixels from the bottom left; z the distance in front of the camera.
  math::Vector3 WorldToScreenPoint(const math::Vector3& p) const;
  // The world point at a viewport position (x, y in 0..1) and a distance z in front.
  math::Vector3 ViewportToWorldPoint(const math::Vector3& v) const;
  // Ray from the camera through a screen pixel (origin on the near plane, unit direction).
  void ScreenPointToRay(const math::Vector3& screen, math::Vector3& origin, math::Vector3& direction) const;
};

}  // namespace engine
