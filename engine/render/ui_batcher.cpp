#include "engine/render/ui_batcher.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

using math::Color;
using math::Vector3;

void UiBatcher::OpenBatch(bool clipped, const Rect& clip, int texture) {
  CloseBatch();
  Batch b;
  b.first = static_cast<std::uint32_t>(vertices_.size());
  b.clipped = clipped;
  b.clip = clip;
  b.texture = texture;
  batches_.push_back(b);
}

void UiBatcher::CloseBatch() {
  if (!batches_.empty())
    batches_.back().count = static_cast<std::uint32_t>(vertices_.size()) - batches_.back().first;
}

void UiBatcher::Tri(const Vertex& a, const Vertex& b, const Vertex& c) {
  const int texture = static_cast<int>(a.texture);
  if (batches_.empty()) {
    OpenBatch(false, {}, texture);
  } else if (Batch& cur = batches_.back(); cur.texture != texture) {
    // Another kind of texture under the same clip: a batch of its own, unless nothing is in this one yet.
    if (vertices_.size() == cur.first)
      cur.texture = texture;
    else
      OpenBatch(cur.clipped, cur.clip, texture);
  }
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

void UiBatcher::Rect2(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      const Color& col, int tex, bool grey) {
  if (x1 <= x0 || y1 <= y0) return;
  auto t = static_cast<float>(tex);
  float g = grey ? 1.0f : 0.0f;
  // Screen y grows up, atlas v grows down: the top edge takes v0.
  Vertex bl{x0, y0, 0, u0, v1, col.r, col.g, col.b, col.a, t, g};
  Vertex br{x1, y0, 0, u1, v1, col.r, col.g, col.b, col.a, t, g};
  Vertex tr{x1, y1, 0, u1, v0, col.r, col.g, col.b, col.a, t, g};
  Vertex tl{x0, y1, 0, u0, v0, col.r, col.g, col.b, col.a, t, g};
  Tri(bl, br, tr);
  Tri(bl, tr, tl);
}

void UiBatcher::Build(const UiDrawList& list) {
  vertices_.clear();
  batches_.clear();
  int clip = -2;
  for (const auto& c : list.commands()) {
    if (c.clip != clip) {
      const bool clipped = c.clip >= 0 && static_cast<std::size_t>(c.clip) < list.clips().size();
      OpenBatch(clipped, clipped ? list.clips()[static_cast<std::size_t>(c.clip)] : Rect{}, kNone);
      clip = c.clip;
    }
    if (c.color.a <= 0) continue;
    if (c.kind == UiDrawList::Kind::Quad)
      Quad(c);
    else
      Text(c);
  }
  CloseBatch();
}

void UiBatcher::Quad(const UiDrawList::Command& c) {
  const Rect& r = c.rect;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  int tex = kNone;
  const SpriteAtlas::Sprite* s = nullptr;
  if (!c.sprite.empty() && sprites_ && (s = sprites_->Find(c.sprite))) {
    u0 = s->u0, v0 = s->v0, u1 = s->u1, v1 = s->v1;
    tex = kSprite;
  }
  float amount = std::clamp(c.fill.amount, 0.0f, 1.0f);
  float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  const bool linear =
      c.fill.method == QuadFillMethod::Horizontal || c.fill.method == QuadFillMethod::Vertical;
  if (linear && s && s->sliced() && sprites_) {
    // A sliced bar fills as a shorter bar: its rounded ends stay round instead of being cut.
    const bool across = c.fill.method == QuadFillMethod::Horizontal;
    float& lo = across ? x0 : y0;
    float& hi = across ? x1 : y1;
    const float length = across ? r.width : r.height;
    if (amount <= 0) return;
    // Below the length of its two end caps a shorter bar would squeeze them into a dot: the bar
    // keeps its caps' length and is cut off at the fill instead, so it empties along its length.
    const float k = c.borderScale > 0 ? c.borderScale : 1.0f;
    const float capsAlong = across ? static_cast<float>(s->border[0] + s->border[2])
                                   : static_cast<float>(s->border[1] + s->border[3]);
    const float capsAcross = across ? static_cast<float>(s->border[1] + s->border[3])
                                    : static_cast<float>(s->border[0] + s->border[2]);
    const float cross = across ? r.height : r.width;
    const float minLength = std::min(length, capsAlong * std::min(k, cross / std::max(1e-3f, capsAcross)));
    const float filled = length * amount;
    const float drawn = std::max(filled, minLength);
    if (c.fill.origin == 0)
      hi = lo + drawn;
    else
      lo = hi - drawn;
    if (drawn <= filled) {
      Sliced(x0, y0, x1, y1, *s, c, tex);
      return;
    }
    Rect keep{x0, y0, x1 - x0, y1 - y0};
    (across ? keep.x : keep.y) = c.fill.origin == 0 ? lo : hi - filled;
    (across ? keep.width : keep.height) = filled;
    Sliced(x0, y0, x1, y1, *s, c, tex, &keep);
    return;
  }
  switch (c.fill.method) {
    case QuadFillMethod::Horizontal:
      if (c.fill.origin == 0) {
        x1 = x0 + r.width * amount;
        u1 = u0 + (u1 - u0) * amount;
      } else {
        x0 = x1 - r.width * amount;
        u0 = u1 - (u1 - u0) * amount;
      }
      Rect2(x0, y0, x1, y1, u0, v0, u1, v1, c.color, tex, c.grey);
      return;
    case QuadFillMethod::Vertical:
      if (c.fill.origin == 0) {
        y1 = y0 + r.height * amount;
        v0 = v1 - (v1 - v0) * amount;
      } else {
        y0 = y1 - r.height * amount;
        v1 = v0 + (v1 - v0) * amount;
      }
      Rect2(x0, y0, x1, y1, u0, v0, u1, v1, c.color, tex, c.grey);
      return;
    case QuadFillMethod::Radial360:
      Radial(r, u0, v0, u1, v1, c, tex);
      return;
    case QuadFillMethod::None:
      break;
  }
  if (s && s->sliced() && sprites_) {
    Sliced(x0, y0, x1, y1, *s, c, tex);
    return;
  }
  Rect2(x0, y0, x1, y1, u0, v0, u1, v1, c.color, tex, c.grey);
}

void UiBatcher::Sliced(float x0, float y0, float x1, float y1, const SpriteAtlas::Sprite& s,
                       const UiDrawList::Command& c, int tex, const Rect* keep) {
  // Corners keep their pixel size, shrunk alike on both sides when the rect is too small.
  float bl = static_cast<float>(s.border[0]), bb = static_cast<float>(s.border[1]);
  float br = static_cast<float>(s.border[2]), bt = static_cast<float>(s.border[3]);
  // On screen the borders follow the canvas scale; the atlas keeps them in sprite pixels.
  const float k = c.borderScale > 0 ? c.borderScale : 1.0f;
  float kx = std::min(k, (x1 - x0) / std::max(1e-3f, bl + br));
  float ky = std::min(k, (y1 - y0) / std::max(1e-3f, bb + bt));
  float xs[4] = {x0, x0 + bl * kx, x1 - br * kx, x1};
  float ys[4] = {y0, y0 + bb * ky, y1 - bt * ky, y1};
  float W = static_cast<float>(sprites_->width()), H = static_cast<float>(sprites_->height());
  float us[4] = {s.u0, s.u0 + bl / W, s.u1 - br / W, s.u1};
  float vs[4] = {s.v1, s.v1 - bb / H, s.v0 + bt / H, s.v0};  // bottom to top
  // A middle squeezed below its sprite size samples a narrower band of it: minified, it would
  // pick up a blurred atlas level and show a seam through the middle.
  auto narrow = [k](float screen, float& a, float& b, float atlasSize) {
    const float shown = screen / k / atlasSize;
    if (!(shown < std::fabs(b - a))) return;
    const float mid = (a + b) * 0.5f, half = shown * 0.5f * (b >= a ? 1.0f : -1.0f);
    a = mid - half;
    b = mid + half;
  };
  // Only the middle band narrows; the corners keep sampling their own border.
  float mu[2] = {us[1], us[2]}, mv[2] = {vs[1], vs[2]};
  narrow(xs[2] - xs[1], mu[0], mu[1], W);
  narrow(ys[2] - ys[1], mv[0], mv[1], H);
  for (int iy = 0; iy < 3; ++iy)
    for (int ix = 0; ix < 3; ++ix) {
      float px0 = xs[ix], py0 = ys[iy], px1 = xs[ix + 1], py1 = ys[iy + 1];
      float pu0 = ix == 1 ? mu[0] : us[ix], pu1 = ix == 1 ? mu[1] : us[ix + 1];
      float pv0 = iy == 1 ? mv[0] : vs[iy], pv1 = iy == 1 ? mv[1] : vs[iy + 1];  // pv0 at py0 (bottom)
      if (keep) {
        // Cut the piece to the kept part, its texture coordinates along with it.
        auto cut = [](float& a, float& b, float& ta, float& tb, float lo, float hi) {
          const float len = b - a;
          if (len <= 0) return;
          const float na = std::max(a, lo), nb = std::min(b, hi);
          const float t0 = (na - a) / len, t1 = (nb - a) / len;
          const float ua = ta + (tb - ta) * t0, ub = ta + (tb - ta) * t1;
          a = na, b = nb, ta = ua, tb = ub;
        };
        cut(px0, px1, pu0, pu1, keep->x, keep->x + keep->width);
        cut(py0, py1, pv0, pv1, keep->y, keep->y + keep->height);
      }
      Rect2(px0, py0, px1, py1, pu0, pv1, pu1, pv0, c.color, tex, c.grey);
    }
}

void UiBatcher::Radial(const Rect& r, float u0, float v0, float u1, float v1, const UiDrawList::Command& c,
                       int tex) {
  float amount = std::clamp(c.fill.amount, 0.0f, 1.0f);
  if (amount <= 0) return;
  const float deg = math::Mathf::Deg2Rad;
  static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = kStart[std::clamp(c.fill.origin, 0, 3)];
  float dir = c.fill.clockwise ? -1.0f : 1.0f;
  float sweep = amount * 360.0f;
  // Offsets along the sweep where the outline turns a corner, plus both ends.
  // At most both ends and four corners; no heap work per quad.
  std::array<float, 6> offs{0.0f, sweep};
  std::size_t n = 2;
  for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
    float o = std::fmod((corner - start) * dir + 720.0f, 360.0f);
    if (o > 0 && o < sweep) offs[n++] = o;
  }
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = i; j > 0 && offs[j - 1] > offs[j]; --j) std::swap(offs[j - 1], offs[j]);
  float g = c.grey ? 1.0f : 0.0f;
  auto t = static_cast<float>(tex);
  auto vert = [&](float nx, float ny) {
    float fx = (nx + 1) * 0.5f, fy = (ny + 1) * 0.5f;
    return Vertex{r.x + r.width * fx,
                  r.y + r.height * fy,
                  0,
                  u0 + (u1 - u0) * fx,
                  v1 + (v0 - v1) * fy,
                  c.color.r,
                  c.color.g,
                  c.color.b,
                  c.color.a,
                  t,
                  g};
  };
  auto edge = [&](float o) {
    float a = (start + dir * o) * deg;
    float dx = std::cos(a), dy = std::sin(a);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    return vert(dx / m, dy / m);
  };
  Vertex centre = vert(0, 0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (offs[i + 1] - offs[i] < 1e-4f) continue;
    Tri(centre, edge(offs[i]), edge(offs[i + 1]));
  }
}

void UiBatcher::Text(const UiDrawList::Command& c) {
  if (!fonts_ || !fonts_->loaded() || c.text.empty()) return;
  glyphs_.clear();
  fonts_->Layout(c.text, c.size, c.rect, c.align, c.bold, c.wrap, glyphs_);
  for (const auto& g : glyphs_)
    Rect2(g.quad.x, g.quad.y, g.quad.x + g.quad.width, g.quad.y + g.quad.height, g.u0, g.v0, g.u1, g.v1,
          c.color, kGlyph, false);
}

void UiBatcher::BuildBillboards(const BillboardList& list, const Vector3& right, const Vector3& up) {
  vertices_.clear();
  batches_.clear();
  auto emit = [&](const Vector3& centre, float hw, float hh, float u0, float v0, float u1, float v1,
                  const Color& col, int tex, float ox = 0, float oy = 0) {
    // ox/oy: offset of the quad's centre in the billboard plane.
    Vector3 c = centre + right * ox + up * oy;
    Vector3 pts[4] = {c - right * hw - up * hh, c + right * hw - up * hh, c + right * hw + up * hh,
                      c - right * hw + up * hh};
    float uv[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = {pts[i].x, pts[i].y, pts[i].z, uv[i][0], uv[i][1],
              col.r,    col.g,    col.b,    col.a,    static_cast<float>(tex),
              0};
    Tri(v[0], v[1], v[2]);
    Tri(v[0], v[2], v[3]);
  };
  for (const auto& b : list.billboards()) {
    const SpriteAtlas::Sprite* s = (!b.sprite.empty() && sprites_) ? sprites_->Find(b.sprite) : nullptr;
    if (s)
      emit(b.position, b.size.x * 0.5f, b.size.y * 0.5f, s->u0, s->v0, s->u1, s->v1, b.color, kSprite);
    else
      emit(b.position, b.size.x * 0.5f, b.size.y * 0.5f, 0, 0, 1, 1, b.color, b.soft ? kSoft : kNone);
  }
  if (fonts_ && fonts_->loaded()) {
    for (const auto& t : list.texts()) {
      // Lay out in a virtual pixel space at the bake size, then scale into world units.
      float px = fonts_->bakePixels();
      float k = t.lineHeight / fonts_->LineHeight(px, t.bold);
      glyphs_.clear();
      fonts_->Layout(t.text, px, Rect{0, 0, 0, 0}, t.align, t.bold, false, glyphs_);
      // A dark rim first, so light labels read against the sky and bright ground alike.
      const float rim = t.lineHeight * 0.04f;
      const Color dark{0.05f, 0.05f, 0.08f, t.color.a * 0.75f};
      const float offs[5][2] = {{-rim, 0}, {rim, 0}, {0, -rim}, {0, rim}, {0, 0}};
      for (int pass = 0; pass < 5; ++pass) {
        for (const auto& g : glyphs_) {
          float cx = (g.quad.x + g.quad.width * 0.5f) * k, cy = (g.quad.y + g.quad.height * 0.5f) * k;
          emit(t.position, g.quad.width * 0.5f * k, g.quad.height * 0.5f * k, g.u0, g.v0, g.u1, g.v1,
               pass < 4 ? dark : t.color, kGlyph, cx + offs[pass][0], cy + offs[pass][1]);
        }
      }
    }
  }
  CloseBatch();
}

}  // namespace engine
