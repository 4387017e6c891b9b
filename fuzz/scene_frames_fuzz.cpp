// A scene from any text, loaded into a fresh game world and run for a few frames: the game's
// components must take whatever the content says without crashing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/json_text.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nlohmann::json doc;
  try {
    doc = engine::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  } catch (const engine::ContentError&) {
    return 0;
  }
  engine::World world;
  engine::SceneManager::RegisterScene("Fuzz", std::move(doc));
  engine::SceneManager::LoadScene("Fuzz");
  for (int frame = 0; frame < 4; ++frame) world.Step(1.0 / 60);
  return 0;
}
