#pragma once
// Screen-overlay canvas: lays its own rectangle over the whole window, scaled from a reference
// resolution so that layouts authored at 1920x1080 keep their proportions at any window size.
// UI world space is screen pixels (origin bottom left), so world positions of UI objects can be
// compared and moved between panels directly.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/vector2.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
 public:
  TORBAKK_COMPONENT(Canvas)
  // Listed with the object's UI parts (UiParts) from Awake to OnDestroy.
  void Awake() override;
  void OnDestroy() override;

  math::Vector2 referenceResolution{1920, 1080};
  // 0 follows the width, 1 the height; in between blends the two in log space.
  float matchWidthOrHeight = 0.5f;
  // Instead of matching: the canvas never spans less than the reference either way, so a window
  // narrower or taller than it gains room at the edges rather than crowding the layout together.
  bool expand = false;
  // Higher draws later, on top, and is hit first.
  int sortingOrder = 0;

  // Screen pixels per canvas unit for a window of this size.
  float ScaleFor(float screenWidth, float screenHeight) const;
  // Canvas units the root rectangle spans for a window of this size.
  math::Vector2 SizeFor(float screenWidth, float screenHeight) const;
  // Scale last applied to the root rectangle.
  float scaleFactor() const { return scale_; }

  // A canvas below another canvas only groups its children; the top one owns the layout.
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  RectTransform* rectTransform() const;

  // Lays the root rectangle over a window of this size (no-op when already laid out for it).
  void ApplyScreen(int screenWidth, int screenHeight);

  void OnEnable() override;
  void OnDisable() override;

 private:
  int appliedW_ = -1, appliedH_ = -1;
  float scale_ = 1;
};

}  // namespace engine
