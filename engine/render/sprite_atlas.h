#pragma once
// The game's pictures, packed into content/sprites/atlas.png with an index in atlas.json:
//   {"width": W, "height": H, "sprites": {"coin": {"x", "y", "w", "h", "border": [l, b, r, t]}}}
// (pixels, y from the top row; border marks the stretchable middle of nine-slice sprites).
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class SpriteAtlas {
 public:
  struct Sprite {
    int x = 0, y = 0, w = 0, h = 0;
    int border[4] = {0, 0, 0, 0};          // left, bottom, right, top
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v down from the top row
    bool sliced() const { return border[0] || border[1] || border[2] || border[3]; }
  };

  // content/sprites/atlas.{png,json} under the content directory. False with a log line when
  // missing or malformed (quads then draw as plain colour).
  bool Load(const std::string& contentDir);
  // From an index and RGBA pixels already in memory (tests, tools).
  bool LoadFrom(const nlohmann::json& index, std::vector<std::uint8_t> rgba, int width, int height,
                const std::string& where);
  bool loaded() const { return width_ > 0; }

  const Sprite* Find(const std::string& name) const;
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // RGBA, top row first
  // Frees the pixels once they are in a texture; the sprites' places stay for drawing.
  void ReleasePixels() { std::vector<std::uint8_t>().swap(pixels_); }
  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Sprite> sprites_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
