/*
 * Stores overlay commands by value, each stamped with the index of the clip current when it was
 * added, so a later clip change leaves earlier commands as they were.
 */
#include "engine/render/ui_draw_list.h"

namespace engine {

void UiDrawList::AddQuad(const Rect& rect, const math::Color& color, const std::string& sprite,
                         const QuadFill& fill, bool grey, float borderScale) {
  Command c;
  c.kind = Kind::Quad;
  c.rect = rect;
  c.color = color;
  c.sprite = sprite;
  c.fill = fill;
  c.grey = grey;
  c.borderScale = borderScale;
  c.clip = clip_;
  commands_.push_back(std::move(c));
}

void UiDrawList::AddText(const Rect& rect, const std::string& utf8, float size, const math::Color& color,
                         TextAnchor align, bool bold, bool wrap) {
  Command c;
  c.kind = Kind::Text;
  c.rect = rect;
  c.color = color;
  c.text = utf8;
  c.size = size;
  c.align = align;
  c.bold = bold;
  c.wrap = wrap;
  c.clip = clip_;
  commands_.push_back(std::move(c));
}

void UiDrawList::SetClip(const Rect& rect) {
  clips_.push_back(rect);
  clip_ = static_cast<int>(clips_.size()) - 1;
}

// Repeats the pass until nothing grows, because quads may be listed in any height order: with one
// spanning 50 to 100 ahead of one spanning 0 to 50, the first pass reaches 50 and the second 100.
float UiDrawList::OpaqueBottom(float screenWidth) const {
  float covered = 0;
  for (bool grew = true; grew;) {
    grew = false;
    for (const Command& c : commands_) {
      const Rect& r = c.rect;
      if (c.kind != Kind::Quad || !c.sprite.empty() || c.color.a < 1 ||
          c.fill.method != QuadFillMethod::None || c.clip >= 0 || r.x > 0 || r.x + r.width < screenWidth ||
          r.y > covered || r.y + r.height <= covered)
        continue;
      covered = r.y + r.height;
      grew = true;
    }
  }
  return covered;
}

// Commands and clips go together, since each command's clip is an index into that list.
void UiDrawList::Clear() {
  commands_.clear();
  clips_.clear();
  clip_ = -1;
}

}  // namespace engine
