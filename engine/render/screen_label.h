#pragma once
// A text on a panel at a fixed place on the screen, laid out on the 1920x1080 reference and
// scaled to the window. Used by test scenes and tools until a scene brings its own canvas.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class ScreenLabel : public Component {
 public:
  TORBAKK_COMPONENT(ScreenLabel)

  std::string text;
  math::Vector2 position{60, 60};  // bottom-left corner on the reference screen
  math::Vector2 size{600, 120};
  float fontSize = 48;
  math::Color color = math::Color::white();
  bool bold = true;
  TextAnchor align = TextAnchor::MiddleCenter;
  math::Color panelColor{0, 0, 0, 0.55f};  // alpha 0: no panel
  std::string panelSprite;                 // e.g. a rounded rectangle
  std::string icon;                        // sprite drawn square at the left, optional

  void LateUpdate() override;
  // The label's panel rectangle on a screen of this size.
  static Rect ToScreen(const math::Vector2& position, const math::Vector2& size, int screenWidth,
                       int screenHeight);
};

}  // namespace engine
