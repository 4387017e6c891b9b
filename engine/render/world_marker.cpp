/*
 * Registers the marker's fields by name and, on each LateUpdate, adds its picture and optional
 * caption to the renderer's billboard list.
 */
#include "engine/render/world_marker.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace engine {

static const auto kReg = ComponentType<WorldMarker>("WorldMarker")
                             .Field("sprite", &WorldMarker::sprite)
                             .Field("size", &WorldMarker::size)
                             .Field("color", &WorldMarker::color)
                             .Field("text", &WorldMarker::text)
                             .Field("textHeight", &WorldMarker::textHeight)
                             .Field("textOffset", &WorldMarker::textOffset)
                             .Field("textColor", &WorldMarker::textColor)
                             .Field("bob", &WorldMarker::bob);

void WorldMarker::LateUpdate() {
  BillboardList& list = world().Get<Renderer>().billboards();
  math::Vector3 p = transform().position();
  // Only the local copy moves, so the bob never accumulates in the transform; with size 2 it
  // swings 0.3 units either way. The caption uses the same copy and so moves with the picture.
  if (bob) p.y += std::sin(Time::time() * 2.5f) * 0.15f * size;
  list.AddBillboard(p, {size, size}, color, sprite);
  if (!text.empty())
    list.AddWorldText(p + textOffset, text, textHeight, textColor, TextAnchor::MiddleCenter, true);
}

}  // namespace engine
