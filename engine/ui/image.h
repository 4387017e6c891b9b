#pragma once
// A sprite drawn in its rectangle: plain, nine-sliced, or partly filled (bars, gauges, timers).
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
enum class UIMaterial { Normal = 0, Grey = 1 };

// Scene files call the type field "imageType": "type" already names the component.
class Image : public Graphic {
 public:
  TORBAKK_COMPONENT(Image)
  // Listed with the object's UI parts (UiParts) from Awake to OnDestroy.
  void Awake() override;
  void OnDestroy() override;

  // Sprite name; empty draws a plain quad in the colour.
  const std::string& sprite() const { return sprite_; }
  void SetSprite(const std::string& name) {
    sprite_ = name;
    Dirty();
  }
  ImageType type() const { return type_; }
  void SetType(ImageType t) {
    type_ = t;
    Dirty();
  }
  // Share of the image shown when filled, clamped to [0, 1].
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) {
    fillMethod_ = m;
    Dirty();
  }
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool v) {
    fillClockwise_ = v;
    Dirty();
  }
  // Grey draws the sprite desaturated (locked items).
  UIMaterial material() const { return material_; }
  void SetMaterial(UIMaterial m) {
    material_ = m;
    Dirty();
  }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v) {
    preserveAspect_ = v;
    Dirty();
  }

 private:
  std::string sprite_;
  ImageType type_ = ImageType::Simple;
  float fillAmount_ = 1;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  UIMaterial material_ = UIMaterial::Normal;
  bool preserveAspect_ = false;
};

}  // namespace engine
