#pragma once
// The sound objects of the main scene, read from sound_objects.json next to this file: the
// manager with its single sources, loops and collections, and the truck's engine sources. The
// file holds the entries exactly as the main scene writes them.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/scene_builder.h"

namespace audiotest {

using nlohmann::json;

inline json SoundObject(const std::string& name) {
  static const json file = engine::SceneBuilder::ReadFile(std::string(TORBAKK_SOURCE_DIR) +
                                                          "/tests/game/audio/sound_objects.json");
  for (const json& o : file["objects"])
    if (o["name"] == name) return o;
  return {};
}

inline json AudioManagerObject() { return SoundObject("AudioManager"); }
inline json AudioCarObject() { return SoundObject("AudioCar"); }

}  // namespace audiotest
