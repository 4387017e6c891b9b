/*
 * Each LateUpdate scales the label's reference rectangle to the window, then queues the panel, the
 * optional icon and the text, in that order, in the renderer's UI draw list.
 */
#include "engine/render/screen_label.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace engine {

static const auto kReg = ComponentType<ScreenLabel>("ScreenLabel")
                             .Field("text", &ScreenLabel::text)
                             .Field("position", &ScreenLabel::position)
                             .Field("size", &ScreenLabel::size)
                             .Field("fontSize", &ScreenLabel::fontSize)
                             .Field("color", &ScreenLabel::color)
                             .Field("bold", &ScreenLabel::bold)
                             .Field("align", &ScreenLabel::align)
                             .Field("panelColor", &ScreenLabel::panelColor)
                             .Field("panelSprite", &ScreenLabel::panelSprite)
                             .Field("icon", &ScreenLabel::icon);

Rect ScreenLabel::ToScreen(const math::Vector2& position, const math::Vector2& size, int w, int h) {
  // Match the reference height, like a canvas scaled on height.
  float k = static_cast<float>(std::max(h, 1)) / 1080.0f;
  (void)w;
  // At 1280x720 k is 2/3, so a 600x120 label at 60,60 becomes 400x80 at 40,40, whatever the width.
  return {position.x * k, position.y * k, size.x * k, size.y * k};
}

void ScreenLabel::LateUpdate() {
  auto& screen = world().screen();
  UiDrawList& ui = world().Get<Renderer>().ui();
  Rect r = ToScreen(position, size, screen.width, screen.height);
  // Recovers ToScreen's scale for padding and font; the floor of 1 avoids dividing by a zero
  // height.
  float k = r.height / std::max(size.y, 1.0f);
  if (panelColor.a > 0) ui.AddQuad(r, panelColor, panelSprite);
  Rect textRect{r.x + 16 * k, r.y, r.width - 32 * k, r.height};
  if (!icon.empty()) {
    // The icon is centred in a square as wide as the panel is high: at scale 1 and height 120 it
    // is 84 with 18 around it, and the text starts at 120.
    float s = r.height * 0.7f;
    ui.AddQuad({r.x + (r.height - s) * 0.5f, r.y + (r.height - s) * 0.5f, s, s}, math::Color::white(), icon);
    textRect.x = r.x + r.height;
    textRect.width = r.width - r.height - 16 * k;
  }
  ui.AddText(textRect, text, fontSize * k, color, align, bold);
}

}  // namespace engine
