#pragma once
// Text drawn in the 3D world (labels over the road), facing along the object's forward axis.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/ui/text_anchor.h"

namespace engine {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class TextMesh : public Component {
 public:
  TORBAKK_COMPONENT(TextMesh)

  // Listed while enabled (EnabledList), for the renderer's billboards.
  void OnAttach() override;
  void OnEnable() override;
  void OnDisable() override;

  const std::string& text() const { return text_; }
  void SetText(const std::string& s) { text_ = s; }
  const math::Color& color() const { return color_; }
  void SetColor(const math::Color& c) { color_ = c; }
  // World units per font pixel: the height of a line is characterSize * fontSize / 10 m.
  float characterSize() const { return characterSize_; }
  void SetCharacterSize(float v) { characterSize_ = v; }
  int fontSize() const { return fontSize_; }
  void SetFontSize(int v) { fontSize_ = v < 1 ? 1 : v; }
  // Which point of the text block sits at the object's position.
  TextAnchor anchor() const { return anchor_; }
  void SetAnchor(TextAnchor a) { anchor_ = a; }
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a) { alignment_ = a; }

 private:
  std::string text_;
  math::Color color_;
  float characterSize_ = 1;
  int fontSize_ = 13;
  TextAnchor anchor_ = TextAnchor::UpperLeft;
  TextAlignment alignment_ = TextAlignment::Left;
};

}  // namespace engine
