/*
 * Looks parts up by name, tells far variants apart by name alone, and bakes the remaining parts
 * into one mesh.
 */
#include "engine/render/model.h"

#include <string_view>

namespace engine {

const Model::Node* Model::Find(const std::string& name) const {
  for (const Node& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

bool Model::IsFarVariant(const std::string& name) {
  constexpr std::string_view kSuffix = ".far";
  // The name must be longer than the suffix, so a part called just ".far" counts as an ordinary
  // part.
  return name == kFarNode || (name.size() > kSuffix.size() &&
                              name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0);
}

std::string Model::FarVariantOf(const std::string& part) { return part.empty() ? kFarNode : part + ".far"; }

Mesh Model::Merged() const {
  Mesh out;
  for (const Node& n : nodes) {
    if (!n.mesh || IsFarVariant(n.name)) continue;
    const Mesh& m = *n.mesh;
    // Each part's indices count from its own first vertex; after a part of 24 vertices, index 3 of
    // the next becomes 27.
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      out.positions.push_back(m.positions[i] + n.position);
      // Missing normals and colours are filled in so both arrays stay as long as positions.
      out.normals.push_back(i < m.normals.size() ? m.normals[i] : math::Vector3::up());
      out.colors.push_back(i < m.colors.size() ? m.colors[i] : math::Color::white());
    }
    for (std::uint32_t idx : m.indices) out.indices.push_back(base + idx);
  }
  out.RecalculateBounds();
  out.MarkChanged();
  return out;
}

}  // namespace engine
