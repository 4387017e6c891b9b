#pragma once
// Reads and writes models as binary glTF 2.0 (.glb): one node per part, translation only, one
// primitive per mesh with POSITION, NORMAL and COLOR_0 (RGBA floats); a material's base colour
// multiplies into the vertex colours on reading.
#include <string>

#include "engine/render/model.h"

namespace engine {

class GltfFile {
 public:
  // False with `error` naming the file and what is wrong.
  static bool Read(const std::string& path, Model& out, std::string& error);
  static bool Write(const std::string& path, const Model& model, std::string& error);
};

}  // namespace engine
