/*
 * Intersects two half-open texel blocks; an empty overlap becomes all zeros, so empty results
 * compare equal.
 */
#include "engine/render/texel_rect.h"

#include <algorithm>

namespace engine {

TexelRect TexelRect::Intersect(const TexelRect& a, const TexelRect& b) {
  TexelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (r.empty()) return {};
  return r;
}

}  // namespace engine
