#pragma once
// Builds object trees from scene and template JSON. Objects come out under construction: every
// component exists with its fields set and references resolved, and no lifecycle call has run.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"

namespace engine {

class World;
class GameObject;

class SceneBuilder {
 public:
  explicit SceneBuilder(World& world) : world_(world) {}

  // Scene file: {"objects": [ object, ... ]}. Throws ContentError.
  std::vector<GameObject*> BuildScene(const nlohmann::json& scene, const std::string& file);
  // Template file: one object. Throws ContentError.
  GameObject* BuildTemplate(const nlohmann::json& root, const std::string& file);
  // Removes objects built by a failed load.
  void Discard(const std::vector<GameObject*>& roots);

  static nlohmann::json ReadFile(const std::string& path);  // throws ContentError
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

 private:
  GameObject* BuildObject(const nlohmann::json& obj, LoadContext& ctx, GameObject* parent);
  void ApplyTransform(GameObject& go, const nlohmann::json& obj, LoadContext& ctx);
  void AddComponents(GameObject& go, const nlohmann::json& list, LoadContext& ctx);
  void RunFixups(LoadContext& ctx);

  World& world_;
  int templateDepth_ = 0;
};

}  // namespace engine
