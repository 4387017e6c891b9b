/*
 * Reads a packed sprite image with its JSON index and answers lookups by name with pixel and
 * texture coordinates. Load gets both from disk and hands them to LoadFrom, which does all the
 * checking, trims unused rows and derives the coordinates. Width and height stay zero until
 * everything has passed, and that is what loaded() tests.
 */
#include "engine/render/sprite_atlas.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <fstream>

#include "engine/log/log.h"

namespace engine {

bool SpriteAtlas::Load(const std::string& contentDir) {
  const std::string base = contentDir + "/sprites/atlas";
  std::ifstream jf(base + ".json");
  if (!jf) {
    Log::Warn("sprites: {}.json is missing (run `torbakk tools make-sprites`)", base);
    return false;
  }
  nlohmann::json index;
  try {
    index = nlohmann::json::parse(jf);
  } catch (const nlohmann::json::exception& e) {
    Log::Error("sprites: {}.json: {}", base, e.what());
    return false;
  }
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb_image return RGBA whatever the file holds, hence the factor 4 in the
  // copy below; n only receives the file's own channel count.
  stbi_uc* data = stbi_load((base + ".png").c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Error("sprites: cannot read {}.png: {}", base,
               stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return false;
  }
  std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return LoadFrom(index, std::move(rgba), w, h, base + ".json");
}

bool SpriteAtlas::LoadFrom(const nlohmann::json& index, std::vector<std::uint8_t> rgba, int width, int height,
                           const std::string& where) {
  // Dropped before the checks, so a failed LoadFrom leaves no sprites and loaded() false.
  sprites_.clear();
  width_ = height_ = 0;
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    Log::Error("sprites: {}: bad image size", where);
    return false;
  }
  if (!index.is_object() || !index.contains("sprites") || !index["sprites"].is_object()) {
    Log::Error("sprites: {}: expected an object with \"sprites\"", where);
    return false;
  }
  std::map<std::string, Sprite> sprites;
  int bottom = 0;  // below the lowest sprite
  for (auto& [name, v] : index["sprites"].items()) {
    Sprite s;
    try {
      // at() and get() throw on a missing key or a non-numeric value, and one bad sprite rejects
      // the whole atlas.
      s.x = v.at("x").get<int>();
      s.y = v.at("y").get<int>();
      s.w = v.at("w").get<int>();
      s.h = v.at("h").get<int>();
      if (v.contains("border")) {
        auto b = v["border"].get<std::vector<int>>();
        if (b.size() != 4) throw std::runtime_error("border needs 4 numbers");
        for (int i = 0; i < 4; ++i) s.border[i] = b[static_cast<std::size_t>(i)];
      }
    } catch (const std::exception& e) {
      Log::Error("sprites: {}: sprite '{}': {}", where, name, e.what());
      return false;
    }
    if (s.x < 0 || s.y < 0 || s.w <= 0 || s.h <= 0 || s.x + s.w > width || s.y + s.h > height) {
      Log::Error("sprites: {}: sprite '{}' lies outside the {}x{} image", where, name, width, height);
      return false;
    }
    bottom = std::max(bottom, s.y + s.h);
    sprites[name] = s;
  }
  // Rows below the lowest sprite are never sampled: the texture ends a little under it (room for
  // filtering and the first mipmaps' blocks, which then average the same texels as before).
  constexpr int kRowStep = 128;
  // Adds 16 spare rows, rounds up to a multiple of 128 and stops at the image height: bottom 100
  // gives 128 and bottom 120 gives 256, or 200 in an image 200 high.
  const int rows = std::min(height, (bottom + 16 + kRowStep - 1) / kRowStep * kRowStep);
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * 4);
  rgba.shrink_to_fit();
  for (auto& [name, s] : sprites) {
    s.u0 = static_cast<float>(s.x) / static_cast<float>(width);
    // v is relative to the trimmed height, so this has to wait until every sprite has been counted
    // in bottom: y 64 with 128 rows gives 0.5, however tall the file was.
    s.v0 = static_cast<float>(s.y) / static_cast<float>(rows);
    s.u1 = static_cast<float>(s.x + s.w) / static_cast<float>(width);
    s.v1 = static_cast<float>(s.y + s.h) / static_cast<float>(rows);
  }
  sprites_ = std::move(sprites);
  pixels_ = std::move(rgba);
  width_ = width;
  height_ = rows;
  return true;
}

// The pointer leads into the map, so it must not be kept across another LoadFrom.
const SpriteAtlas::Sprite* SpriteAtlas::Find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
  std::vector<std::string> out;
  for (auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

}  // namespace engine
