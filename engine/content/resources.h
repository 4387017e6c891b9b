#pragma once
// Templates by resource path: content/templates/<path>.json, or registered in code (tests).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/math/quaternion.h"

namespace engine {

class GameObject;
class Transform;

class Resources {
 public:
  // Every template directly in a folder of content/templates (and registered ones), sorted.
  static std::vector<TemplateRef> LoadAll(const std::string& folder);
  static bool Exists(const std::string& path);
  static void Register(const std::string& path, nlohmann::json objectJson);
  // Template JSON (cached); throws ContentError when missing or malformed.
  static const nlohmann::json& Get(const std::string& path);
  static void ClearCache();
};

// A fresh copy of a template's tree; references inside point into the copy. nullptr (and an
// error line) when the template is missing or malformed.
GameObject* Instantiate(const TemplateRef& tmpl, Transform* parent = nullptr);
GameObject* Instantiate(const TemplateRef& tmpl, const math::Vector3& position,
                        const math::Quaternion& rotation, Transform* parent = nullptr);

}  // namespace engine
