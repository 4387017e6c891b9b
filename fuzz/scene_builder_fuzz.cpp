// The scene and template builder: any text builds objects or throws a ContentError, and a failed
// build leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/json_text.h"
#include "engine/content/scene_builder.h"
#include "engine/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::World* world = new engine::World();  // one world for the whole run, as a game has
  nlohmann::json doc;
  try {
    doc = engine::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  } catch (const engine::ContentError&) {
    return 0;
  }
  engine::SceneBuilder builder(*world);
  try {
    builder.Discard(builder.BuildScene(doc, "fuzz scene"));
  } catch (const engine::ContentError&) {
  }
  try {
    engine::GameObject* root = builder.BuildTemplate(doc, "fuzz template");
    builder.Discard({root});
  } catch (const engine::ContentError&) {
  }
  return 0;
}
