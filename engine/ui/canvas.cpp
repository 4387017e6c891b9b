/*
 * Fits a root canvas to the screen by sizing its rect in canvas units and scaling it back up to
 * pixels. Enabling applies the current screen size and registers with the EventSystem; ApplyScreen
 * does the work again only for a new size.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_math.h"
#include "engine/ui/ui_parts.h"

namespace engine {

namespace {
const auto kReg = ComponentType<Canvas>("Canvas")
                      .Field("referenceResolution", &Canvas::referenceResolution)
                      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
                      .Field("expand", &Canvas::expand)
                      .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFor(float screenWidth, float screenHeight) const {
  if (expand && screenWidth > 0 && screenHeight > 0 && referenceResolution.x > 0 && referenceResolution.y > 0)
    return std::min(screenWidth / referenceResolution.x, screenHeight / referenceResolution.y);
  return UIMath::ScaleFactor(screenWidth, screenHeight, referenceResolution, matchWidthOrHeight);
}

math::Vector2 Canvas::SizeFor(float screenWidth, float screenHeight) const {
  const float s = ScaleFor(screenWidth, screenHeight);
  return {screenWidth / s, screenHeight / s};
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* g = gameObject().parentObject(); g; g = g->parentObject())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  // Keeps climbing after a match, so the outermost canvas wins.
  Canvas* top = this;
  for (const GameObject* g = gameObject().parentObject(); g; g = g->parentObject())
    if (auto* c = g->GetComponent<Canvas>()) top = c;
  return top;
}

RectTransform* Canvas::rectTransform() const { return transform().asRect(); }

void Canvas::ApplyScreen(int screenWidth, int screenHeight) {
  if (screenWidth == appliedW_ && screenHeight == appliedH_) return;
  RectTransform* rt = rectTransform();
  // Returns before the size is recorded, so a nested canvas that later becomes a root is not taken
  // as already fitted.
  if (!rt || !isRootCanvas()) return;
  appliedW_ = screenWidth;
  appliedH_ = screenHeight;
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  scale_ = ScaleFor(w, h);
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(SizeFor(w, h));
  rt->SetLocalRotation(Quaternion::identity());
  rt->SetLocalScale({scale_, scale_, scale_});
  const Vector3 centre{w / 2, h / 2, 0};
  // Under a parent the centre has to be set in world space, since a local position would be
  // shifted by the parent.
  if (rt->parent()) {
    rt->SetPosition(centre);
  } else {
    rt->SetLocalPosition(centre);
  }
}

void Canvas::OnEnable() {
  // No real screen has size -1, so enabling gets past the unchanged-size check.
  appliedW_ = appliedH_ = -1;
  ApplyScreen(world().screen().width, world().screen().height);
  world().Get<EventSystem>().Register(this);
}

void Canvas::OnDisable() {
  if (auto* es = world().Find<EventSystem>()) es->Unregister(this);
}

// Membership in UiParts lasts from Awake to OnDestroy, while the EventSystem registration follows
// enabling and disabling.
void Canvas::Awake() { UiParts::Add(this); }
void Canvas::OnDestroy() { UiParts::Remove(this); }

}  // namespace engine
