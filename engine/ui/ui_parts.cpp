/*
 * Maintains, per world, a table from each object to its UI components. Add creates an object's
 * entry on first use, and Remove drops it with the last part, so an object without parts has no
 * entry.
 */
#include "engine/ui/ui_parts.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
template <typename T>
void Erase(std::vector<T*>& list, const Component* c) {
  // Both sides are compared as Component pointers, because a base class pointer may differ in
  // address from the derived one.
  std::erase_if(list, [c](const T* x) { return static_cast<const Component*>(x) == c; });
}
}  // namespace

UiParts::Parts& UiParts::Of(Component* c) { return c->world().Get<UiParts>().parts_[&c->gameObject()]; }

void UiParts::Add(Canvas* c) { Of(c).canvases.push_back(c); }
void UiParts::Add(CanvasGroup* c) { Of(c).groups.push_back(c); }
void UiParts::Add(RectMask2D* c) { Of(c).masks.push_back(c); }
void UiParts::Add(Image* c) { Of(c).graphics.push_back({c, nullptr}); }
void UiParts::Add(Text* c) { Of(c).graphics.push_back({nullptr, c}); }

void UiParts::Remove(Component* c) {
  // Uses look-ups that create nothing, so removing a part leaves no new subsystem or empty entry
  // behind.
  auto* self = c->world().Find<UiParts>();
  if (!self) return;
  auto it = self->parts_.find(&c->gameObject());
  if (it == self->parts_.end()) return;
  Parts& p = it->second;
  Erase(p.canvases, c);
  Erase(p.groups, c);
  Erase(p.masks, c);
  std::erase_if(p.graphics, [c](const Parts::Graphic& g) {
    return (g.image && static_cast<const Component*>(g.image) == c) ||
           (g.text && static_cast<const Component*>(g.text) == c);
  });
  // Also keeps the table from holding the address of a destroyed object. Pointers obtained from
  // Find for this object end here.
  if (p.canvases.empty() && p.groups.empty() && p.masks.empty() && p.graphics.empty()) self->parts_.erase(it);
}

}  // namespace engine
