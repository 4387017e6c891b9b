#include "engine/ui/rect_mask_2d.h"

namespace engine {

namespace {
const auto kReg = ComponentType<RectMask2D>("RectMask2D");
}

}  // namespace engine
