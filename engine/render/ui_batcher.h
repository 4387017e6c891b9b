#pragma once
// Turns the frame's draw lists into triangle vertices for the GPU: quads with fills, nine-slice
// sprites, glyph runs and camera-facing billboards. Pure CPU work; one batch per clip rectangle and
// run of one texture kind, so each batch is drawn by a program that samples only what it needs.
#include <cstdint>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "engine/render/billboard_list.h"
#include "engine/render/font_atlas.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class UiBatcher {
 public:
  // Which texture a vertex samples: none (plain colour), the sprite atlas, or glyph coverage.
  enum Texture : int { kNone = 0, kSprite = 1, kGlyph = 2, kSoft = 3 };
  struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float texture;
    float grey;
  };
  struct Batch {
    std::uint32_t first = 0, count = 0;  // vertices
    bool clipped = false;
    Rect clip;
    int texture = kNone;  // what every vertex of the batch samples
  };

  UiBatcher(const FontAtlas* fonts, const SpriteAtlas* sprites) : fonts_(fonts), sprites_(sprites) {}

  void Build(const UiDrawList& list);
  // World-space quads spanned by the camera's right and up vectors.
  void BuildBillboards(const BillboardList& list, const math::Vector3& right, const math::Vector3& up);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<Batch>& batches() const { return batches_; }
  std::size_t triangleCount() const { return vertices_.size() / 3; }

 private:
  void Quad(const UiDrawList::Command& c);
  void Text(const UiDrawList::Command& c);
  // Nine-slice of a sprite with borders into the rectangle: corners keep their pixel size. With
  // `keep`, only the part inside it is drawn.
  void Sliced(float x0, float y0, float x1, float y1, const SpriteAtlas::Sprite& s,
              const UiDrawList::Command& c, int tex, const Rect* keep = nullptr);
  void Radial(const Rect& r, float u0, float v0, float u1, float v1, const UiDrawList::Command& c, int tex);
  void Rect2(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
             const math::Color& col, int tex, bool grey);
  void Tri(const Vertex& a, const Vertex& b, const Vertex& c);
  void OpenBatch(bool clipped, const Rect& clip, int texture);
  void CloseBatch();

  const FontAtlas* fonts_;
  const SpriteAtlas* sprites_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<FontAtlas::PlacedGlyph> glyphs_;
};

}  // namespace engine
