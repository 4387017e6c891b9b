/*
 * Registers RectMask2D and lists it in UiParts; pointer clipping happens in EventSystem::Visit.
 */
#include "engine/ui/rect_mask_2d.h"

#include "engine/ui/ui_parts.h"

namespace engine {

namespace {
const auto kReg = ComponentType<RectMask2D>("RectMask2D");
}

void RectMask2D::Awake() { UiParts::Add(this); }
void RectMask2D::OnDestroy() { UiParts::Remove(this); }

}  // namespace engine
