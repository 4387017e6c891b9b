#pragma once
// Base of everything the UI draws: a colour, and whether the pointer can hit it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  TORBAKK_COMPONENT(Graphic)

  const math::Color& color() const { return color_; }
  void SetColor(const math::Color& c) {
    color_ = c;
    Dirty();
  }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }

  // Colour alpha times the alpha of every canvas group above (what the renderer draws).
  float EffectiveAlpha() const;
  RectTransform* rectTransform() const;
  // The root canvas this graphic draws on, or null when it is on none.
  Canvas* canvas() const;
  // Changes whenever anything that affects drawing changes; lets the renderer cache meshes.
  std::uint64_t version() const { return version_; }

 protected:
  void Dirty() { ++version_; }
  math::Color color_;
  bool raycastTarget_ = true;

 private:
  std::uint64_t version_ = 0;
};

}  // namespace engine
