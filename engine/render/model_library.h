#pragma once
// Models by content path (content/models/<path>), loaded once and shared.
#include <map>
#include <memory>
#include <string>

#include "engine/render/model.h"

namespace engine {

class ModelLibrary {
 public:
  // Null with `error` naming the file when it is missing or not a valid model.
  static std::shared_ptr<const Model> Get(const std::string& path, std::string& error);
  // Every part of the model as one mesh, shared by all its users.
  static std::shared_ptr<Mesh> Merged(const std::string& path, std::string& error);
  static std::string FullPath(const std::string& path);
  static void Clear() { shared = {}; }

  // The loaded models, registered with StaticState so each World starts with none.
  struct Shared {
    std::map<std::string, std::shared_ptr<const Model>> models;
    std::map<std::string, std::shared_ptr<Mesh>> merged;
  };
  static inline Shared shared;
};

}  // namespace engine
