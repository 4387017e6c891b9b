#include "engine/core/static_state.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

bool StaticState::Register(std::function<void()> reset) {
  Resets().push_back(std::move(reset));
  return true;
}

void StaticState::ResetAll() {
  for (auto& r : Resets()) r();
}

}  // namespace engine
