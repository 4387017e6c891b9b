/*
 * Keeps a content rectangle scrolling inside a view rectangle. Positions are never stored: Measure
 * reads both rectangles from their current transforms, NormalizedPosition turns the result into a
 * fraction, and SetNormalizedPosition turns a fraction back into a shift of the content's anchored
 * position. Drags and glides both go through ScrollBy, which shifts first and clamps afterwards.
 * OnDrag builds up velocity_, and LateUpdate spends it once dragging_ is cleared.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Binds data members directly, so loading a value runs no clamping or scrolling code.
const auto kReg = ComponentType<ScrollRect>("ScrollRect")
                      .Field("content", &ScrollRect::content)
                      .Field("viewport", &ScrollRect::viewport)
                      .Field("horizontal", &ScrollRect::horizontal)
                      .Field("vertical", &ScrollRect::vertical)
                      .Field("inertia", &ScrollRect::inertia)
                      .Field("decelerationRate", &ScrollRect::decelerationRate);

struct Extent {
  float viewMin, viewSize, contentMin, contentSize;
};

// Content and view extents along one axis, in the viewport's local space.
Extent Measure(const RectTransform& view, const RectTransform& content, int axis) {
  // Content space to world to view space, so scaling, or parents between the two rectangles, are
  // already counted in the extents.
  const Matrix4x4 m = view.worldToLocalMatrix() * content.localToWorldMatrix();
  const Rect r = content.rect();
  float lo = 0, hi = 0;
  const Vector3 corners[4] = {
      {r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}};
  // All four corners are needed: with a rotated or negatively scaled content, the lowest corner in
  // view space need not be the rectangle's own minimum. The first corner seeds both ends.
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = m.MultiplyPoint3x4(corners[i]);
    const float c = axis == 0 ? p.x : p.y;
    if (i == 0 || c < lo) lo = c;
    if (i == 0 || c > hi) hi = c;
  }
  const Rect v = view.rect();
  return {axis == 0 ? v.x : v.y, axis == 0 ? v.width : v.height, lo, hi - lo};
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return transform().asRect();
}

// Fraction of the hidden length lying before the view's start. With a view 100 long from -50 and
// content 300 long from -250, hidden is 200 and the result is (-50 + 250) / 200 = 1. It is not
// clamped, so content pushed past an end gives a value below 0 or above 1.
float ScrollRect::NormalizedPosition(int axis) const {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view || !c) return 0;
  const Extent e = Measure(*view, *c, axis);
  const float hidden = e.contentSize - e.viewSize;
  // Avoids dividing by a zero or negative hidden length when the content fits; the answer is then
  // just one end or the other.
  if (hidden <= 1e-4f) return e.viewMin > e.contentMin ? 1.0f : 0.0f;
  return (e.viewMin - e.contentMin) / hidden;
}

void ScrollRect::SetNormalizedPosition(float v, int axis) {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view || !c) return;
  // Written so that NaN fails both comparisons and becomes 0 instead of reaching the anchored
  // position.
  v = v >= 1 ? 1 : (v > 0 ? v : 0);
  const Extent e = Measure(*view, *c, axis);
  const float hidden = e.contentSize - e.viewSize;
  // Content that fits is pinned to the start of the view: its top, or its left edge.
  const float delta = hidden > 1e-4f ? (e.viewMin - v * hidden) - e.contentMin
                      : axis == 1    ? (e.viewMin + e.viewSize) - (e.contentMin + e.contentSize)
                                     : e.viewMin - e.contentMin;
  // The shift is known along a view axis, but the anchored position moves in the parent's space,
  // hence the trip through world space. These are vectors, not points, so translation plays no
  // part.
  const Vector3 inView = axis == 0 ? Vector3{delta, 0, 0} : Vector3{0, delta, 0};
  const Vector3 world = view->TransformVector(inView);
  const Vector3 inParent = c->parent() ? c->parent()->InverseTransformVector(world) : world;
  c->SetAnchoredPosition(c->anchoredPosition() + Vector2{inParent.x, inParent.y});
}

void ScrollRect::ScrollBy(Vector2 screenDelta) {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view || !c) return;
  // UI world space is screen pixels.
  Vector3 inView = view->InverseTransformVector({screenDelta.x, screenDelta.y, 0});
  // The axis switches act in view space, so on a rotated view they block its own horizontal or
  // vertical, not the screen's.
  if (!horizontal) inView.x = 0;
  if (!vertical) inView.y = 0;
  inView.z = 0;
  const Vector3 world = view->TransformVector(inView);
  const Vector3 inParent = c->parent() ? c->parent()->InverseTransformVector(world) : world;
  c->SetAnchoredPosition(c->anchoredPosition() + Vector2{inParent.x, inParent.y});
  // Re-setting the position clamps the content back within its bounds.
  if (horizontal) SetNormalizedPosition(NormalizedPosition(0), 0);
  if (vertical) SetNormalizedPosition(NormalizedPosition(1), 1);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
  // Grabbing content that is still gliding stops it at once.
  velocity_ = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  ScrollBy(e.delta);
  const float dt = world().time().unscaledDeltaTime;
  if (dt > 0) {
    // Smoothed so one jittery frame does not decide the glide.
    const Vector2 now = e.delta / dt;
    // At 0.02 s a frame the newest sample weighs a fifth: 12 pixels in that frame is 600 px/s, and
    // a drag from rest reaches 120 px/s after it.
    velocity_ = Vector2::Lerp(velocity_, now, dt * 10);
  }
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
}

void ScrollRect::LateUpdate() {
  if (dragging_ || (velocity_.x == 0 && velocity_.y == 0)) return;
  const float dt = world().time().unscaledDeltaTime;
  // The power makes the slowdown independent of frame rate: at 0.135, two half-second steps each
  // keep about 0.367, and together 0.135.
  velocity_ *= std::pow(decelerationRate, dt);
  if (velocity_.magnitude() < 1) {
    velocity_ = {};
    return;
  }
  // Taken before the move for the comparison below. That comparison also clears speed along a
  // switched-off axis, because OnDrag records the whole pointer movement.
  const Vector2 before{horizontalNormalizedPosition(), verticalNormalizedPosition()};
  ScrollBy(velocity_ * dt);
  // Stop at the ends instead of pushing against them.
  if (horizontalNormalizedPosition() == before.x) velocity_.x = 0;
  if (verticalNormalizedPosition() == before.y) velocity_.y = 0;
}

void ScrollRect::OnDisable() {
  // Without this reset, a drag cut short by disabling could keep LateUpdate from gliding later.
  dragging_ = false;
  velocity_ = {};
}

}  // namespace engine
