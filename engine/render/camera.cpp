/*
 * Turns a transform and lens settings into view and projection matrices, and converts points
 * between world, viewport and screen. The conversions share verticalFieldOfView and aspect, so
 * widening the view for a narrow window affects drawing and picking alike. Matrices are worked out
 * anew on each call, so a moved transform or resized window shows at once. Enabling and disabling
 * registers the camera with the world's Renderer and removes it, and main() asks that Renderer for
 * its choice.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

namespace engine {

using math::Matrix4x4;
using math::Vector3;

static const auto kReg = ComponentType<Camera>("Camera")
                             .Field("fieldOfView", &Camera::fieldOfView)
                             .Field("minAspect", &Camera::minAspect)
                             .Field("nearClipPlane", &Camera::nearClipPlane)
                             .Field("farClipPlane", &Camera::farClipPlane)
                             .Custom("skyTopColor",
                                     [](Camera& c, const nlohmann::json& v, LoadContext& ctx) {
                                       ReadField(c.skyTopColor, v, ctx);
                                       // One flag covers both colours: a scene that gives just one
                                       // of them gets this camera's own value for the other, not
                                       // the one from RenderSettings.
                                       c.customSky = true;
                                     })
                             .Custom("skyHorizonColor",
                                     [](Camera& c, const nlohmann::json& v, LoadContext& ctx) {
                                       ReadField(c.skyHorizonColor, v, ctx);
                                       c.customSky = true;
                                     })
                             .Field("clearWithSky", &Camera::clearWithSky)
                             .Field("backgroundColor", &Camera::backgroundColor)
                             .Field("depth", &Camera::depth);

Camera* Camera::main() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  return w->Get<Renderer>().MainCamera();
}

void Camera::Awake() { world().Get<Renderer>(); }
void Camera::OnEnable() { world().Get<Renderer>().Register(this); }
void Camera::OnDisable() { world().Get<Renderer>().Unregister(this); }

math::Color Camera::SkyTop() const { return customSky ? skyTopColor : RenderSettings::Current().skyTopColor; }
math::Color Camera::SkyHorizon() const {
  return customSky ? skyHorizonColor : RenderSettings::Current().skyHorizonColor;
}

// At least 1, so a window of zero size cannot make aspect() divide by zero.
int Camera::pixelWidth() const { return std::max(1, world().screen().width); }
int Camera::pixelHeight() const { return std::max(1, world().screen().height); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

float Camera::verticalFieldOfView() const {
  const float a = aspect();
  // The negated comparisons also send NaN to the plain fieldOfView.
  if (!(minAspect > 0) || !(a > 0) || a >= minAspect) return fieldOfView;
  // Same half-width as at minAspect: tan(h/2) * a = tan(fov/2) * minAspect.
  const float tanHalf = std::tan(fieldOfView * math::Mathf::Deg2Rad * 0.5f) * minAspect / a;
  // With fieldOfView 60 and minAspect 1.5, an aspect of 1 gives tanHalf 0.866 and about 82
  // degrees; an aspect of 0.75 gives about 98, which is cut to 90 below.
  const float wide = 2 * std::atan(tanHalf) * math::Mathf::Rad2Deg;
  // The outer max keeps the cap from narrowing a camera already set wider: a fieldOfView of 100
  // stays 100.
  return std::max(fieldOfView, std::min(wide, kMaxFieldOfView));
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  Vector3 p = t.position();
  return Matrix4x4::LookAt(p, p + t.forward(), t.up());
}

Matrix4x4 Camera::projectionMatrix() const {
  // A zero near plane, or a far plane at or before the near one, would leave no usable depth
  // range, so near is held at 0.0001 or more and far a little beyond it.
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n + 1e-3f);
  return Matrix4x4::Perspective(verticalFieldOfView(), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
  Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(p);
  Matrix4x4 proj = projectionMatrix();
  // Perspective divide by view depth; behind the camera the x/y mirror as usual.
  float w = v.z == 0 ? 1e-6f : v.z;
  float cx = (proj.at(0, 0) * v.x) / w;
  float cy = (proj.at(1, 1) * v.y) / w;
  // Maps -1..1 to 0..1, so a point straight ahead lands at 0.5, 0.5. z stays the view depth, which
  // ViewportToWorldPoint needs to go back.
  return {cx * 0.5f + 0.5f, cy * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const {
  Vector3 v = WorldToViewportPoint(p);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
  float tanHalf = std::tan(verticalFieldOfView() * math::Mathf::Deg2Rad * 0.5f);
  // Half the view's height at distance z is z * tanHalf: at 90 degrees and z 10, a viewport y of 1
  // lies 10 units up and 0.5 lies on the axis. The aspect widens x by the same rule.
  float x = (vp.x * 2 - 1) * tanHalf * aspect() * vp.z;
  float y = (vp.y * 2 - 1) * tanHalf * vp.z;
  const Transform& t = transform();
  return t.position() + t.right() * x + t.up() * y + t.forward() * vp.z;
}

void Camera::ScreenPointToRay(const Vector3& screen, Vector3& origin, Vector3& direction) const {
  // The z of `screen` is ignored; the near plane distance takes its place.
  Vector3 vp{screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()),
             nearClipPlane};
  origin = ViewportToWorldPoint(vp);
  direction = (origin - transform().position()).normalized();
}

}  // namespace engine
