#pragma once
#include <iterator>
#include <ranges>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace game {

struct EnumerableExtension {
  // A uniformly drawn element, using the world's integer range draw so a seed replays the pick.
  // Callers pass non-empty sequences; an empty one logs and gives a default value.
  template <std::ranges::forward_range R>
  static std::ranges::range_value_t<R> PickRandom(const R& source) {
    const auto count = std::ranges::distance(source);
    if (count <= 0) {
      engine::Log::Error("PickRandom on an empty sequence");
      return std::ranges::range_value_t<R>{};
    }
    const int i = engine::Random::Range(0, static_cast<int>(count));
    return *std::ranges::next(std::ranges::begin(source), i);
  }
};

}  // namespace game
