/*
 * Translates between layer numbers, their names and bit masks, all through one table indexed by
 * layer number. Bad input gives a neutral answer: -1, an empty name or no bit.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine {
namespace {
const std::array<std::string, LayerMask::kCount>& Names() {
  // Built on the first call, so it is ready even for callers running during static initialization.
  static const std::array<std::string, LayerMask::kCount> names = [] {
    std::array<std::string, LayerMask::kCount> n{};
    n[layers::Default] = "Default";
    n[layers::TransparentFX] = "TransparentFX";
    n[layers::IgnoreRaycast] = "Ignore Raycast";
    n[layers::Water] = "Water";
    n[layers::UI] = "UI";
    n[layers::Road] = "Road";
    n[layers::Vehicle] = "Vehicle";
    n[layers::EndGame] = "EndGame";
    n[layers::Traffic] = "Traffic";
    n[layers::Props] = "Props";
    n[layers::Trailer] = "Trailer";
    n[layers::Wheels] = "Wheels";
    n[layers::Terrain] = "Terrain";
    n[layers::Pickup] = "Pickup";
    n[layers::Ragdoll] = "Ragdoll";
    n[layers::Decor] = "Decor";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  const auto& n = Names();
  // An empty name is refused, since it would otherwise match the first slot left without a name.
  for (int i = 0; i < kCount; ++i)
    if (!name.empty() && n[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  // Static, so the returned reference outlives the call.
  static const std::string empty;
  if (layer < 0 || layer >= kCount) return empty;
  return Names()[static_cast<std::size_t>(layer)];
}

std::uint32_t LayerMask::GetMask(std::initializer_list<const char*> names) {
  std::uint32_t m = 0;
  for (const char* n : names) {
    int l = NameToLayer(n);
    // A name at layer 3 adds 8; unknown names add nothing and repeats change nothing.
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

}  // namespace engine
