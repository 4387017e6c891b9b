#pragma once
// A sprite drawn as a quad in the 3D world (flying coins, markers), one world unit per 100 pixels.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"

namespace engine {

class SpriteRenderer : public Component {
 public:
  TORBAKK_COMPONENT(SpriteRenderer)

  // Listed while enabled (EnabledList), for the renderer's billboards.
  void OnAttach() override;
  void OnEnable() override;
  void OnDisable() override;

  const std::string& sprite() const { return sprite_; }
  void SetSprite(const std::string& name) { sprite_ = name; }
  const math::Color& color() const { return color_; }
  void SetColor(const math::Color& c) { color_ = c; }
  bool flipX() const { return flipX_; }
  void SetFlipX(bool v) { flipX_ = v; }
  bool flipY() const { return flipY_; }
  void SetFlipY(bool v) { flipY_ = v; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int v) { sortingOrder_ = v; }

 private:
  std::string sprite_;
  math::Color color_;
  bool flipX_ = false;
  bool flipY_ = false;
  int sortingOrder_ = 0;
};

}  // namespace engine
