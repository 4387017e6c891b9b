#pragma once
// Text rasterised once into one glyph atlas (regular and bold), and text layout into glyph quads.
// Covers Latin with its supplements and extensions, Greek, Cyrillic and common punctuation.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

// Code points of a UTF-8 string; malformed bytes become U+FFFD.
std::vector<std::uint32_t> DecodeUtf8(const std::string& s);
// The same into a reused buffer (cleared first), for per-frame text.
void DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out);

class FontAtlas {
 public:
  struct Glyph {
    float x0, y0, x1, y1;  // box relative to the pen on the baseline at bake size, y down
    float u0, v0, u1, v1;  // atlas coordinates, v down from the top row
    float advance;
  };
  struct PlacedGlyph {
    Rect quad;  // screen pixels, origin bottom left
    float u0, v0, u1, v1;
  };

  static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Rasterises both faces; false (with a log line) when a font is missing or does not fit.
  bool Load(const std::string& regularPath = kRegularPath, const std::string& boldPath = kBoldPath,
            float bakePixels = 44, int atlasSize = 2048);
  bool loaded() const { return width_ > 0; }

  // One byte of coverage per texel, top row first; empty once released.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Frees the pixels once they are in a texture; the glyphs and metrics stay for layout.
  void ReleasePixels() { std::vector<std::uint8_t>().swap(pixels_); }
  // `atlasSize` wide; as tall as the glyphs need (a power of two, at most `atlasSize`).
  int width() const { return width_; }
  int height() const { return height_; }

  const Glyph* Find(std::uint32_t codepoint, bool bold) const;
  float bakePixels() const { return bake_; }
  // Line height for text of this pixel size.
  float LineHeight(float size, bool bold) const;
  float MeasureWidth(const std::string& utf8, float size, bool bold) const;

  // Glyph quads of a text laid out in rect (wrapping at word boundaries when `wrap`).
  void Layout(const std::string& utf8, float size, const Rect& rect, TextAnchor align, bool bold, bool wrap,
              std::vector<PlacedGlyph>& out) const;

 private:
  struct Face {
    std::unordered_map<std::uint32_t, Glyph> glyphs;
    float ascent = 0, descent = 0, lineGap = 0;  // at bake size
  };
  const Face& face(bool bold) const { return bold ? bold_ : regular_; }
  float Advance(std::uint32_t cp, bool bold) const;

  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  float bake_ = 44;
  Face regular_, bold_;
};

}  // namespace engine
