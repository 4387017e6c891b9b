/*
 * Holds the reset and stash callbacks that Register adds, for World to run as it is built.
 */
#include "engine/core/static_state.h"

namespace engine {
namespace {
// A function-local static exists by its first use, so registrations made during static
// initialisation work in whatever order the source files come.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
std::vector<std::function<std::function<void()>()>>& Stashes() {
  static std::vector<std::function<std::function<void()>()>> s;
  return s;
}
}  // namespace

bool StaticState::Add(Entry entry) {
  Resets().push_back(std::move(entry.reset));
  Stashes().push_back(std::move(entry.stash));
  return true;
}

void StaticState::ResetAll() {
  for (auto& r : Resets()) r();
}

std::vector<std::function<void()>> StaticState::StashAll() {
  std::vector<std::function<void()>> restores;
  restores.reserve(Stashes().size());
  for (auto& s : Stashes()) restores.push_back(s());
  return restores;
}

}  // namespace engine
