/*
 * Keeps a short list of built splines, ordered from least to most recently used. Find moves a
 * match to the back and Keep drops the front when the list is full, so the spline unused for
 * longest goes first.
 */
#include "game/road/spline_cache.h"

#include <cstring>

#include "engine/core/static_state.h"

namespace game {

namespace {
const bool kReset = engine::StaticState::Register(SplineCache::shared);

// Stored points are the given ones with the first and the last repeated.
bool BuiltFrom(const HermitSpline& s, const std::vector<engine::math::Vector3>& given, float precision) {
  // The size test comes first, so the byte comparison stays in bounds; the + 1 skips the repeated
  // first point.
  return s.precision == precision && s.points.size() == given.size() + 2 &&
         std::memcmp(s.points.data() + 1, given.data(), given.size() * sizeof(engine::math::Vector3)) == 0;
}
}  // namespace

const HermitSpline* SplineCache::Find(const std::vector<engine::math::Vector3>& given, float precision) {
  auto& recent = shared.recent;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    if (!BuiltFrom(recent[i], given, precision)) continue;
    if (i + 1 != recent.size()) {
      HermitSpline hit = std::move(recent[i]);
      recent.erase(recent.begin() + static_cast<std::ptrdiff_t>(i));
      recent.push_back(std::move(hit));
    }
    // The pointer holds only until the list next changes, so callers should copy from it at once.
    return &recent.back();
  }
  return nullptr;
}

void SplineCache::Keep(const HermitSpline& built) {
  auto& recent = shared.recent;
  if (recent.size() >= kKept) recent.erase(recent.begin());
  recent.push_back(built);
}

}  // namespace game
