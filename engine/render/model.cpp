#include "engine/render/model.h"

namespace engine {

const Model::Node* Model::Find(const std::string& name) const {
  for (const Node& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

Mesh Model::Merged() const {
  Mesh out;
  for (const Node& n : nodes) {
    if (!n.mesh) continue;
    const Mesh& m = *n.mesh;
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      out.positions.push_back(m.positions[i] + n.position);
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
