/*
 * Flattens the active canvases into a list of draw operations in painting order. Collect resets
 * the lists and visits the canvases in the event system's order; Visit then descends each tree,
 * passing frame, alpha and clip by value so that siblings cannot affect each other. AddImage and
 * AddText turn a graphic into an operation or drop it when nothing of it would show. Operations
 * refer to clip rectangles by index into clips_, so the two lists belong together.
 */
#include "engine/render/ui_canvas_walker.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_parts.h"

namespace engine {

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not overlap give a zero size, never a negative one, which callers test for.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiDrawOp::Fill ToOpFill(FillMethod m) {
  switch (m) {
    case FillMethod::Horizontal:
      return UiDrawOp::Fill::Horizontal;
    case FillMethod::Vertical:
      return UiDrawOp::Fill::Vertical;
    case FillMethod::Radial360:
      return UiDrawOp::Fill::Radial360;
  }
  return UiDrawOp::Fill::None;
}

// Shrinks a box to the sprite's proportions, keeping the pivot where it was.
Rect FitAspect(const Rect& box, Vector2 pivot, float spriteAspect) {
  Rect r = box;
  if (r.height <= 0 || spriteAspect <= 0) return r;
  // Box wider than the sprite: 200x100 with aspect 1 becomes 100 wide, and x moves by 50 for pivot
  // 0.5 or by 0 for pivot 0.
  if (r.width / r.height > spriteAspect) {
    const float w = r.height * spriteAspect;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    const float h = r.width / spriteAspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

}  // namespace

void UiCanvasWalker::Collect(World& world, float screenWidth, float screenHeight,
                             const SpriteAtlas* sprites) {
  // Cleared before the early return below, so a world without UI yields empty lists and not those
  // of the last call.
  ops_.clear();
  clips_.clear();
  sprites_ = sprites;
  auto* events = world.Find<EventSystem>();
  parts_ = world.Find<UiParts>();
  if (!events || !parts_) return;  // no canvas was ever enabled
  for (Canvas* canvas : events->SortedCanvases()) {
    GameObject& go = canvas->gameObject();
    // Groups above a root canvas still fade it.
    const GameObject* parent = go.parentObject();
    // Starts from the parent because Visit applies the canvas object's own groups; starting at the
    // object would count them twice.
    const float alpha = parent ? UIMath::GroupAlpha(*parent) : 1.0f;
    Visit(go, UIMath::CanvasFrame(*canvas, screenWidth, screenHeight), alpha, -1);
  }
}

// Draw order: an object's own graphics, then its children in sibling order.
void UiCanvasWalker::Visit(GameObject& go, const UIFrame& frame, float alpha, int clip) {
  if (!go.activeInHierarchy()) return;
  if (const UiParts::Parts* parts = parts_->Find(go)) {
    // Inherited 0.5 and a group at 0.5 give 0.25, or 0.5 if the group ignores its parents.
    // Graphics on this same object are faded too, so this comes before they are added.
    for (const CanvasGroup* group : parts->groups)
      if (group->enabled()) alpha = group->ignoreParentGroups() ? group->alpha() : alpha * group->alpha();
    for (const Canvas* canvas : parts->canvases)
      if (!canvas->enabled()) return;  // a switched-off nested canvas hides what it groups
    if (alpha <= 0) return;            // nothing below a transparent group shows
    for (const RectMask2D* mask : parts->masks) {
      if (!mask->enabled()) continue;
      Rect r = UIMath::Bounds(frame);
      // Each stored clip is already cut by the one it inherits, so a single index describes all
      // the nested masks; -1 stands for no clip.
      if (clip >= 0) r = Intersect(r, clips_[static_cast<std::size_t>(clip)]);
      if (r.width <= 0 || r.height <= 0) return;  // everything inside is cut away
      clips_.push_back(r);
      clip = static_cast<int>(clips_.size()) - 1;
      // Only the first enabled mask of an object counts.
      break;
    }
    for (const UiParts::Parts::Graphic& g : parts->graphics) {
      if (g.image && g.image->enabled())
        AddImage(*g.image, frame, alpha, clip);
      else if (g.text && g.text->enabled())
        AddText(*g.text, frame, alpha, clip);
    }
  } else if (alpha <= 0) {
    // Without parts the alpha is still the inherited one, which can be zero from groups above the
    // root canvas.
    return;
  }
  for (const Transform* child : go.transform().children()) {
    const RectTransform* rt = child->asRect();
    // A child without a RectTransform is skipped together with everything below it.
    if (!rt) continue;
    Visit(rt->gameObject(), UIMath::ChildFrame(frame, *rt), alpha, clip);
  }
}

bool UiCanvasWalker::Visible(const Rect& r, int clip) const {
  // Written as a negated test so that a NaN size is rejected as well.
  if (!(r.width > 0 && r.height > 0)) return false;  // collapsed (scaled to zero while hidden)
  if (clip < 0) return true;
  const Rect cut = Intersect(r, clips_[static_cast<std::size_t>(clip)]);
  return cut.width > 0 && cut.height > 0;
}

void UiCanvasWalker::AddImage(const Image& image, const UIFrame& frame, float alpha, int clip) {
  math::Color color = image.color();
  color.a *= alpha;
  if (color.a <= 0) return;
  UiDrawOp op;
  op.kind = UiDrawOp::Kind::Quad;
  op.color = color;
  op.clip = clip;
  // Borrows the string instead of copying it, so the operation must be used before that string
  // changes or goes away; the same holds for op.text.
  op.sprite = &image.sprite();
  op.grey = image.material() == UIMaterial::Grey;
  // Nine-slice corners are drawn at the reference size, so they scale with the canvas.
  op.scale = frame.toScreen.MultiplyVector({0, 1, 0}).magnitude();
  if (image.type() == ImageType::Filled) {
    if (image.fillAmount() <= 0) return;
    op.fill = ToOpFill(image.fillMethod());
    op.fillAmount = image.fillAmount();
    op.fillOrigin = image.fillOrigin();
    op.fillClockwise = image.fillClockwise();
  }
  // Only the copy's rect is refitted; its transform to the screen stays that of the frame.
  UIFrame box = frame;
  if (image.preserveAspect() && image.type() != ImageType::Sliced && sprites_ && !image.sprite().empty()) {
    if (const auto* s = sprites_->Find(image.sprite()); s && s->w > 0 && s->h > 0) {
      const auto* rt = image.rectTransform();
      // Without a RectTransform the picture is centred in its box.
      box.rect = FitAspect(frame.rect, rt ? rt->pivot() : Vector2{0.5f, 0.5f},
                           static_cast<float>(s->w) / static_cast<float>(s->h));
    }
  }
  op.rect = UIMath::Bounds(box);
  // Tests the fitted box, so a picture whose empty margin alone reaches into the clip is dropped.
  if (!Visible(op.rect, clip)) return;
  ops_.push_back(op);
}

void UiCanvasWalker::AddText(const Text& text, const UIFrame& frame, float alpha, int clip) {
  if (text.text().empty()) return;
  math::Color color = text.color();
  color.a *= alpha;
  if (color.a <= 0) return;
  UiDrawOp op;
  op.kind = UiDrawOp::Kind::Text;
  op.color = color;
  op.clip = clip;
  op.rect = UIMath::Bounds(frame);
  if (!Visible(op.rect, clip)) return;
  // Glyphs follow the element's own scale as well as the canvas' (punch and pop tweens).
  op.scale = frame.toScreen.MultiplyVector({0, 1, 0}).magnitude();
  op.text = &text.text();
  // Font size 20 at scale 1.5 asks for 30 on screen.
  op.size = static_cast<float>(text.fontSize()) * op.scale;
  op.align = text.alignment();
  op.bold = text.bold();
  op.bestFit = text.resizeTextForBestFit();
  // Keeps the range in order when the settings are reversed: minimum 40 with maximum 20 becomes 20
  // to 20.
  op.minSize = std::min(text.resizeTextMinSize(), text.resizeTextMaxSize());
  op.maxSize = text.resizeTextMaxSize();
  ops_.push_back(op);
}

}  // namespace engine
