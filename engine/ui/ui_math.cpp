/*
 * Computes where UI rectangles land on screen and what their canvas groups allow. Frame climbs
 * from a rectangle to its root canvas, then builds the frames back down with CanvasFrame and
 * ChildFrame; Bounds, ScreenRect and Contains work from the result. The group functions walk up
 * the parents in the same way, and the last three convert between world, viewport, screen and
 * canvas points. No state is kept between calls.
 */
#include "engine/ui/ui_math.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

namespace engine {

float UIMath::ScaleFactor(float screenW, float screenH, Vector2 reference, float match) {
  // A minimised window or an empty reference would put zero or a negative number into the
  // logarithm.
  if (screenW <= 0 || screenH <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  // Blending in log space keeps halving the width and doubling the height neutral.
  const float logW = std::log2(screenW / reference.x);
  const float logH = std::log2(screenH / reference.y);
  const float m = std::clamp(match, 0.0f, 1.0f);
  // A match of 0 follows the width and 1 the height. With width ratio 2, height ratio 1 and match
  // 0.5, the exponent is 0.5 and the scale about 1.41.
  return std::exp2(logW + (logH - logW) * m);
}

UIFrame UIMath::CanvasFrame(const Canvas& canvas, float screenW, float screenH) {
  const float s = canvas.ScaleFor(screenW, screenH);
  const Vector2 size = canvas.SizeFor(screenW, screenH);
  UIFrame f;
  f.rect = {-size.x / 2, -size.y / 2, size.x, size.y};
  // Canvas space has its origin at the centre. For a 1280x720 window at scale 2 the canvas is
  // 640x360, and its corner (-320, -180) maps to pixel (0, 0).
  f.toScreen = Matrix4x4::TRS({screenW / 2, screenH / 2, 0}, Quaternion::identity(), {s, s, s});
  return f;
}

UIFrame UIMath::ChildFrame(const UIFrame& parent, const RectTransform& child) {
  const Vector2 ps = parent.rect.size();
  const Vector2 aMin = child.anchorMin(), aMax = child.anchorMax(), pivot = child.pivot();
  const Vector2 sd = child.sizeDelta();
  // The anchors take a share of the parent and sizeDelta is added to it: in a parent 800 wide,
  // anchors 0 to 1 with sizeDelta -20 give 780.
  const Vector2 size{ps.x * (aMax.x - aMin.x) + sd.x, ps.y * (aMax.y - aMin.y) + sd.y};
  const Vector2 a{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
  const Vector2 ap = child.anchoredPosition();
  // Places the child's pivot, measured from the parent's lower left corner; the rectangle below is
  // then laid out around that pivot.
  const Vector3 pos{parent.rect.x + ps.x * a.x + ap.x, parent.rect.y + ps.y * a.y + ap.y, child.localZ()};
  UIFrame f;
  f.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  f.toScreen = parent.toScreen * Matrix4x4::TRS(pos, child.localRotation(), child.localScale());
  return f;
}

UIFrame UIMath::Frame(const RectTransform& rt, float screenW, float screenH) {
  // Ends the climb. A canvas that is not a root is laid out like any other rectangle.
  if (const auto* canvas = rt.gameObject().GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
    return CanvasFrame(*canvas, screenW, screenH);
  if (const RectTransform* parent = rt.parent() ? rt.parent()->asRect() : nullptr)
    return ChildFrame(Frame(*parent, screenW, screenH), rt);
  // Reached when there is no rectangle above; the world matrix serves as the screen map because UI
  // world space is in pixels.
  return {rt.localToWorldMatrix(), rt.rect()};
}

Rect UIMath::Bounds(const UIFrame& frame) {
  const Rect& r = frame.rect;
  const Vector3 corners[4] = {
      {r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}};
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = frame.toScreen.MultiplyPoint3x4(corners[i]);
    if (i == 0 || p.x < minX) minX = p.x;
    if (i == 0 || p.y < minY) minY = p.y;
    if (i == 0 || p.x > maxX) maxX = p.x;
    if (i == 0 || p.y > maxY) maxY = p.y;
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

Rect UIMath::ScreenRect(const RectTransform& rt, float screenW, float screenH) {
  return Bounds(Frame(rt, screenW, screenH));
}

bool UIMath::Contains(const UIFrame& frame, Vector2 p) {
  const Rect b = Bounds(frame);
  // A collapsed box (scaled to zero while hidden) is never hit.
  if (!(b.width > 0 && b.height > 0) || !b.Contains(p)) return false;
  // Must come after the size test, since a matrix scaled to zero has no inverse. Testing in local
  // space rejects points that lie in the bounds of a rotated box but outside the box itself.
  const Vector3 local = frame.toScreen.inverse().MultiplyPoint3x4({p.x, p.y, 0});
  constexpr float kSlack = 1e-3f;  // inverse round-off on box edges
  const Rect& r = frame.rect;
  return local.x >= r.x - kSlack && local.y >= r.y - kSlack && local.x <= r.x + r.width + kSlack &&
         local.y <= r.y + r.height + kSlack;
}

// Alphas multiply: 0.5 inside 0.8 gives 0.4, or 0.5 if the inner group ignores its parents. A
// disabled group is skipped whole, including its wish to ignore parents.
float UIMath::GroupAlpha(const GameObject& go) {
  float a = 1;
  for (const GameObject* g = &go; g; g = g->parentObject()) {
    const auto* cg = g->GetComponent<CanvasGroup>();
    if (!cg || !cg->enabled()) continue;
    a *= cg->alpha();
    if (cg->ignoreParentGroups()) break;
  }
  return a;
}

bool UIMath::GroupsInteractable(const GameObject& go) {
  for (const GameObject* g = &go; g; g = g->parentObject()) {
    const auto* cg = g->GetComponent<CanvasGroup>();
    if (!cg || !cg->enabled()) continue;
    // Tested before the break, so a group that ignores its parents still applies its own setting.
    if (!cg->interactable()) return false;
    if (cg->ignoreParentGroups()) break;
  }
  return true;
}

// Same walk as GroupsInteractable on a separate flag, so a group can refuse interaction and still
// catch the pointer.
bool UIMath::GroupsBlockRaycasts(const GameObject& go) {
  for (const GameObject* g = &go; g; g = g->parentObject()) {
    const auto* cg = g->GetComponent<CanvasGroup>();
    if (!cg || !cg->enabled()) continue;
    if (!cg->blocksRaycasts()) return false;
    if (cg->ignoreParentGroups()) break;
  }
  return true;
}

Vector3 UIMath::WorldToViewportPoint(const Matrix4x4& viewProjection, const Vector3& world) {
  const float w = viewProjection.MultiplyW(world);
  const Vector3 ndc = viewProjection.MultiplyPoint(world);
  // Maps -1..1 to 0..1. Check z before using x and y, which are mirrored for points behind the
  // camera.
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, w};
}

Vector2 UIMath::ViewportToScreen(Vector2 viewport, float screenW, float screenH) {
  return {viewport.x * screenW, viewport.y * screenH};
}

Vector2 UIMath::ViewportToCanvas(Vector2 viewport, Vector2 canvasSize) {
  // The viewport centre becomes (0, 0); on an 800x600 canvas (1, 0) becomes (400, -300).
  return {(viewport.x - 0.5f) * canvasSize.x, (viewport.y - 0.5f) * canvasSize.y};
}

}  // namespace engine
