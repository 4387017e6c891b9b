// `torbakk tools make-sprites`: draws the game's pictures procedurally and packs them into
// content/sprites/atlas.png with its JSON index. Shapes are filled on a 4x supersampled grid and
// averaged down, so every edge is anti-aliased.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/tools/tool_registry.h"
#include "engine/core/content_dir.h"

namespace app {
namespace {

// Draws each picture from simple shapes on its own canvas, then places the results in one RGBA
// atlas and records where each one landed. A shape is a bounding box plus an inside test, and the
// shape helpers combine those tests without making pixels. The canvas runs a test at each sample
// in the box and blends colour over what is already there, so paint order decides what stays
// visible. Run asks Pictures for the list, fixes all positions first, then draws, resolves and
// copies picture by picture, and writes the PNG before the JSON index.
constexpr float kPi = 3.14159265f;

// Colour with channels from 0 to 1. Draw functions pass it with straight alpha, while Canvas
// stores it in px_ already multiplied by alpha. The default is opaque, so an empty buffer or
// accumulator has to spell out {0, 0, 0, 0}.
struct C {
  float r = 0, g = 0, b = 0, a = 1;
};

// Takes 0xRRGGBB and ignores higher bits, since alpha is a separate argument. 0x1B1D22 gives
// 27/255, 29/255 and 34/255.
C Hex(unsigned rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
          static_cast<float>(rgb & 255) / 255.0f, a};
}
// Clamping t makes a gradient hold its end colours outside its span, which callers rely on when
// their formula goes below 0 or above 1.
C Mix(C a, C b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
const C kWhite{1, 1, 1, 1};
const C kInk = Hex(0x1B1D22);

// A region of the plane (sprite pixels, y down) with a conservative bounding box.
struct Shape {
  // The default box is open on all sides. Canvas calls the inside test only within the box, so a
  // box that is too small cuts the shape off, while one that is too large only costs time.
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
  std::function<bool(float, float)> in;
};

Shape Circle(float cx, float cy, float r) {
  return {cx - r, cy - r, cx + r, cy + r,
          [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }};
}
// Scales both axes to a unit circle, so rx and ry must not be zero.
Shape Ellipse(float cx, float cy, float rx, float ry) {
  return {cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
            float u = (x - cx) / rx, v = (y - cy) / ry;
            return u * u + v * v <= 1;
          }};
}
Shape Ring(float cx, float cy, float r0, float r1) {
  return {cx - r1, cy - r1, cx + r1, cy + r1, [=](float x, float y) {
            float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= r1 * r1 && d >= r0 * r0;
          }};
}
// Clamps the point to the inner rectangle whose corners are the centres of the corner circles,
// then compares the remaining distance with r. Along the straight sides only one axis differs, so
// the edge stays straight. The radius is capped at half the shorter side: a 64x32 box with r 16
// becomes a capsule.
Shape RoundRect(float x, float y, float w, float h, float r) {
  r = std::min({r, w * 0.5f, h * 0.5f});
  return {x, y, x + w, y + h, [=](float px, float py) {
            if (px < x || py < y || px > x + w || py > y + h) return false;
            float cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
            return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
          }};
}
Shape Rect(float x, float y, float w, float h) { return RoundRect(x, y, w, h, 0); }
// Fills by the even-odd rule, so a region that a self-crossing outline winds round twice stays
// empty. The outline closes itself, and the last point need not repeat the first.
Shape Poly(std::vector<std::pair<float, float>> p) {
  // The box starts inside out so that the first point sets all four sides. With no points it stays
  // that way and nothing is drawn.
  Shape s{1e9f, 1e9f, -1e9f, -1e9f, nullptr};
  for (auto& [x, y] : p) {
    s.x0 = std::min(s.x0, x), s.y0 = std::min(s.y0, y), s.x1 = std::max(s.x1, x), s.y1 = std::max(s.y1, y);
  }
  // The points are moved into the test only after the loop above has read them for the box.
  s.in = [p = std::move(p)](float x, float y) {
    bool inside = false;
    // j trails i and starts at the last point, which brings in the closing edge.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      auto [xi, yi] = p[i];
      auto [xj, yj] = p[j];
      // Counts the edges crossed by a ray going right from the point. Comparing with > on both
      // ends counts a shared vertex once and skips horizontal edges, so yj - yi is never zero in
      // the division.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
  return s;
}
// A thick segment with round ends.
Shape Line(float ax, float ay, float bx, float by, float thick) {
  // The round ends reach half the thickness past the end points: a line from x 56 to x 60 with
  // thickness 12 covers x 50 to 66.
  float r = thick * 0.5f;
  return {std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r,
          [=](float x, float y) {
            float dx = bx - ax, dy = by - ay;
            float len2 = dx * dx + dy * dy;
            // Position of the nearest point on the segment, 0 at a and 1 at b. A segment of zero
            // length uses 0 and draws a plain disc instead of dividing by zero.
            float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0;
            float qx = ax + dx * t - x, qy = ay + dy * t - y;
            return qx * qx + qy * qy <= r * r;
          }};
}
// Ring sector between two angles (degrees, clockwise on screen from +x).
Shape Arc(float cx, float cy, float r, float thick, float a0, float a1) {
  // r is the middle of the band, so r 36 with thickness 15 covers radii 28.5 to 43.5. The ends are
  // cut flat along the radius, unlike those of Line.
  float r0 = r - thick * 0.5f, r1 = r + thick * 0.5f;
  return {cx - r1, cy - r1, cx + r1, cy + r1, [=](float x, float y) {
            float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d > r1 * r1 || d < r0 * r0) return false;
            // atan2 gives -180 to 180, so the angle is moved into the turn that starts at a0
            // before it is compared with a1. For an arc from 180 to 360, a point straight up reads
            // -90, becomes 270 and is inside; one straight down reads 90, becomes 450 and is
            // outside.
            float a = std::atan2(y - cy, x - cx) * 180.0f / kPi;
            while (a < a0) a += 360;
            while (a >= a0 + 360) a -= 360;
            return a <= a1;
          }};
}
// Cutting can only shrink a, so its box still holds. The lambda keeps copies of both shapes, so
// temporaries can be passed in.
Shape Minus(Shape a, Shape b) {
  Shape s = a;
  s.in = [a, b](float x, float y) { return a.in(x, y) && !b.in(x, y); };
  return s;
}
Shape Union(Shape a, Shape b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1),
          [a, b](float x, float y) { return a.in(x, y) || b.in(x, y); }};
}
// The overlap of the two boxes is enough. If they are disjoint, no point passes both tests and
// nothing is drawn.
Shape Intersect(Shape a, Shape b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1),
          [a, b](float x, float y) { return a.in(x, y) && b.in(x, y); }};
}
// Rotated about (cx, cy) by deg.
Shape Rotated(Shape s, float cx, float cy, float deg) {
  // The sample is turned back by -deg and tested against the unrotated shape, which makes the
  // shape appear turned clockwise on screen for a positive deg. The box is left open rather than
  // worked out, so the whole canvas gets tested.
  float c = std::cos(-deg * kPi / 180), sn = std::sin(-deg * kPi / 180);
  return {-1e9f, -1e9f, 1e9f, 1e9f, [=](float x, float y) {
            float dx = x - cx, dy = y - cy;
            return s.in(cx + dx * c - dy * sn, cy + dx * sn + dy * c);
          }};
}
// Reflects about x = width / 2, so the old right edge becomes the new left edge and the box sides
// swap.
Shape MirrorX(Shape s, float width) {
  return {width - s.x1, s.y0, width - s.x0, s.y1, [=](float x, float y) { return s.in(width - x, y); }};
}
// r0 is the inner radius and r1 the outer one. Vertices alternate between them, starting with an
// outer tip straight up; five points give ten vertices 36 degrees apart. Star(64, 64, 14, 30) has
// its top tip at (64, 34).
Shape Star(float cx, float cy, float r0, float r1, int points = 5) {
  std::vector<std::pair<float, float>> p;
  for (int i = 0; i < points * 2; ++i) {
    float a = -kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
    float r = i % 2 ? r0 : r1;
    p.emplace_back(cx + std::cos(a) * r, cy + std::sin(a) * r);
  }
  return Poly(p);
}

// Callers work in sprite pixels and the canvas converts to samples, so a 128x128 picture is held
// as 512x512 samples. Each sample is simply inside or outside a shape; soft edges appear only when
// Resolve averages them. Resolve changes nothing, so it can be called at any point to read the
// current state.
class Canvas {
 public:
  // Sixteen samples per pixel, so the coverage of an opaque edge moves in steps of 1/16.
  static constexpr int kSs = 4;
  Canvas(int w, int h)
      : w_(w),
        h_(h),
        px_(static_cast<std::size_t>(w * kSs) * static_cast<std::size_t>(h * kSs), C{0, 0, 0, 0}) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // Following shapes are drawn scaled by k about (cx, cy).
  void SetScale(float k, float cx, float cy) { k_ = k, cx_ = cx, cy_ = cy; }

  void Fill(const Shape& s, C c) {
    Shade(s, [c](float, float) { return c; });
  }
  // Colour per position, for gradients and shading.
  void Shade(const Shape& s, const std::function<C(float, float)>& colour) {
    // Clamp in float first: open shapes carry huge boxes.
    auto lo = [](float v, int max) {
      // Rounds outward with one extra sample of margin, so rounding cannot lose an edge; the
      // inside test rejects the surplus. The upper bound from hi is exclusive, so clamping it to
      // max keeps indexes inside the buffer.
      return static_cast<int>(std::clamp(std::floor(v * kSs) - 1, 0.0f, static_cast<float>(max)));
    };
    auto hi = [](float v, int max) {
      return static_cast<int>(std::clamp(std::ceil(v * kSs) + 1, 0.0f, static_cast<float>(max)));
    };
    // Maps the box from shape to canvas coordinates, while the loops below map samples back the
    // other way. With k 0.72 about 64, x 100 lands on 89.92, and a sample there reads the shape at
    // 100. k must be positive: the inverse divides by it, and a negative value would swap the box
    // sides.
    auto fx = [&](float v) { return cx_ + (v - cx_) * k_; };
    auto fy = [&](float v) { return cy_ + (v - cy_) * k_; };
    int sx0 = lo(fx(s.x0), w_ * kSs), sy0 = lo(fy(s.y0), h_ * kSs);
    int sx1 = hi(fx(s.x1), w_ * kSs), sy1 = hi(fy(s.y1), h_ * kSs);
    for (int sy = sy0; sy < sy1; ++sy) {
      // Tests the centre of the sample: at scale 1, sample 0 lies at 0.125 pixels.
      float y = cy_ + ((static_cast<float>(sy) + 0.5f) / kSs - cy_) / k_;
      for (int sx = sx0; sx < sx1; ++sx) {
        float x = cx_ + ((static_cast<float>(sx) + 0.5f) / kSs - cx_) / k_;
        if (!s.in(x, y)) continue;
        // The colour is asked for in shape coordinates too, so shading scales together with the
        // shape.
        C c = colour(x, y);
        C& d = px_[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w_ * kSs) +
                   static_cast<std::size_t>(sx)];
        // Premultiplied "over".
        float a = c.a;
        // The incoming colour has straight alpha and is multiplied here. Alpha 1 replaces the
        // sample and alpha 0 leaves it unchanged.
        d.r = c.r * a + d.r * (1 - a);
        d.g = c.g * a + d.g * (1 - a);
        d.b = c.b * a + d.b * (1 - a);
        d.a = a + d.a * (1 - a);
      }
    }
  }
  // y0 and y1 set the span of the blend independently of the shape, and must differ because their
  // difference is a divisor. Above and below the span the end colours continue.
  void Gradient(const Shape& s, C top, C bottom, float y0, float y1) {
    Shade(s, [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); });
  }

  // Straight-alpha RGBA8.
  std::vector<unsigned char> Resolve() const {
    std::vector<unsigned char> out(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4);
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        C acc{0, 0, 0, 0};
        for (int j = 0; j < kSs; ++j)
          for (int i = 0; i < kSs; ++i) {
            const C& p = px_[static_cast<std::size_t>(y * kSs + j) * static_cast<std::size_t>(w_ * kSs) +
                             static_cast<std::size_t>(x * kSs + i)];
            // Sums premultiplied values, so empty samples add no black to the edge. A pixel with 8
            // of 16 samples opaque white averages to 0.5 in every channel; dividing by alpha below
            // restores white at 255, with alpha 128.
            acc.r += p.r, acc.g += p.g, acc.b += p.b, acc.a += p.a;
          }
        const float n = kSs * kSs;
        acc.r /= n, acc.g /= n, acc.b /= n, acc.a /= n;
        auto* o =
            &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)) *
                 4];
        // A fully transparent pixel has no colour to recover, so it comes out as four zeros
        // instead of dividing by zero.
        float inv = acc.a > 0 ? 1 / acc.a : 0;
        o[0] = static_cast<unsigned char>(std::lround(std::clamp(acc.r * inv, 0.0f, 1.0f) * 255));
        o[1] = static_cast<unsigned char>(std::lround(std::clamp(acc.g * inv, 0.0f, 1.0f) * 255));
        o[2] = static_cast<unsigned char>(std::lround(std::clamp(acc.b * inv, 0.0f, 1.0f) * 255));
        o[3] = static_cast<unsigned char>(std::lround(std::clamp(acc.a, 0.0f, 1.0f) * 255));
      }
    }
    return out;
  }

 private:
  int w_, h_;
  // Scale state that stays in force for later shapes until SetScale is called again.
  float k_ = 1, cx_ = 0, cy_ = 0;
  std::vector<C> px_;  // premultiplied, supersampled
};

// One atlas entry. The name becomes its key in the JSON index, so it must be unique or a later
// picture replaces the earlier entry. draw is called once on a blank canvas of w by h pixels, and
// an empty border means the index gets no border field.
struct Picture {
  std::string name;
  int w, h;
  std::function<void(Canvas&)> draw;
  std::vector<int> border;  // nine-slice l, b, r, t
};

// ---------------------------------------------------------------- icons

void DrawCoin(Canvas& c) {
  c.Fill(Circle(64, 66, 58), Hex(0x9A6A12));  // shadow edge
  // Blends along the diagonal from top left to bottom right: x + y of 40 gives the light end and
  // 200 the dark end.
  c.Shade(Circle(64, 62, 58),
          [](float x, float y) { return Mix(Hex(0xFFE27A), Hex(0xE0A419), (x + y - 40) / 160); });
  c.Fill(Ring(64, 62, 44, 50), Hex(0xC4880F));
  c.Shade(Circle(64, 62, 44),
          [](float x, float y) { return Mix(Hex(0xFFD54A), Hex(0xF2B01E), (x + y - 60) / 120); });
  // The dark star sits 3 pixels lower and goes first, so it shows only as a rim beneath the light
  // one.
  c.Fill(Star(64, 64, 14, 30), Hex(0xC4880F));
  c.Fill(Star(64, 61, 14, 30), Hex(0xFFF1B0));
}

void DrawFuel(Canvas& c) {
  Shape body = RoundRect(26, 30, 76, 90, 12);
  // The same outline as the body, 4 pixels lower, leaves a dark lip along the bottom once the body
  // covers it.
  c.Fill(RoundRect(26, 34, 76, 90, 12), Hex(0x7A1412));
  c.Shade(body, [](float x, float) { return Mix(Hex(0xF0483C), Hex(0xB8221C), (x - 26) / 76); });
  // Stamped cross on the side.
  c.Fill(Intersect(Union(Line(40, 50, 88, 104, 8), Line(88, 50, 40, 104, 8)), RoundRect(34, 44, 60, 68, 8)),
         Hex(0xC62D24));
  // The hole is cut from the handle shape itself, so whatever was painted there before shows
  // through.
  c.Fill(Minus(RoundRect(34, 12, 36, 26, 8), RoundRect(42, 18, 20, 12, 4)), Hex(0x2B2D33));  // handle
  c.Fill(Line(84, 30, 100, 12, 12), Hex(0x9BA0A8));                                          // spout
  c.Fill(RoundRect(92, 4, 18, 12, 4), Hex(0x2B2D33));
}

void DrawPadlock(Canvas& c) {
  // The legs line up with the arc: its band covers radii 19.5 to 32.5 around x 64, giving x 31.5
  // to 44.5 on the left and 83.5 to 96.5 on the right. The body is painted afterwards from y 58
  // and hides the leg ends at y 66.
  c.Fill(Minus(Union(Arc(64, 52, 26, 13, 180, 360), Union(Rect(31.5f, 52, 13, 14), Rect(83.5f, 52, 13, 14))),
               Rect(0, 66, 128, 62)),
         Hex(0x9AA3AE));
  c.Fill(RoundRect(24, 60, 80, 62, 12), Hex(0x8A5A0C));
  c.Shade(RoundRect(24, 58, 80, 60, 12),
          [](float x, float y) { return Mix(Hex(0xFFCF4A), Hex(0xE09A12), (x + y - 90) / 120); });
  c.Fill(Union(Circle(64, 82, 9), Poly({{58, 84}, {70, 84}, {73, 104}, {55, 104}})), Hex(0x4A3308));
}

void DrawTrophy(Canvas& c) {
  // Brightest at x 52, left of centre, and darkest from x 96 on. Sharing one function keeps the
  // highlight aligned across the separate parts.
  auto gold = [](float x, float) { return Mix(Hex(0xFFE070), Hex(0xD4900E), std::fabs(x - 52) / 44); };
  // The handles are full rings, painted before the bowl so that it covers their inner parts.
  c.Shade(Ring(28, 44, 10, 17), gold);
  c.Shade(Ring(100, 44, 10, 17), gold);
  // The ellipse is as wide as the rectangle, x 28 to 100, so the sides meet without a step at y
  // 44.
  Shape bowl = Union(Rect(28, 14, 72, 30), Intersect(Ellipse(64, 44, 36, 38), Rect(28, 44, 72, 40)));
  c.Shade(bowl, gold);
  c.Fill(Rect(30, 14, 68, 6), Hex(0xFFF0B0));
  c.Shade(Poly({{56, 78}, {72, 78}, {68, 96}, {60, 96}}), gold);
  c.Fill(RoundRect(40, 94, 48, 12, 3), Hex(0xD4900E));
  c.Fill(RoundRect(32, 104, 64, 18, 4), Hex(0x5A3A1E));
  c.Fill(RoundRect(50, 109, 28, 7, 2), Hex(0xE8C060));
  c.Fill(Star(64, 44, 7, 15), Hex(0xFFF6CC));
}

// Warning signs share the yellow diamond; `symbol` is drawn in ink on top.
void DrawSign(Canvas& c, const std::function<void(Canvas&)>& symbol, C face = Hex(0xFFC21A)) {
  // The two rotated squares differ by 7 pixels on each side, which leaves an even ink border
  // around the face.
  c.Fill(Rotated(RoundRect(22, 22, 84, 84, 12), 64, 64, 45), kInk);
  c.Fill(Rotated(RoundRect(29, 29, 70, 70, 8), 64, 64, 45), face);
  // Symbols are laid out on the full 128x128 area and shrunk here to fit the diamond: y 34 moves
  // to 66 - 32 * 0.72 = 42.96.
  c.SetScale(0.72f, 64, 66);
  symbol(c);
  // The scale would otherwise carry over to shapes drawn later. At scale 1 the centre cancels out,
  // so its value does not matter.
  c.SetScale(1, 0, 0);
}
// The stem ends where the quarter arc begins, at (74, 62), and the arc ends at (60, 48), where the
// short bar leads into the head. The right-turn sign in Pictures repeats these numbers, so a
// change here has to be made there as well.
void TurnArrow(Canvas& c) {
  c.Fill(Line(74, 96, 74, 62, 12), kInk);
  c.Fill(Arc(60, 62, 14, 12, 270, 360), kInk);
  c.Fill(Line(60, 48, 56, 48, 12), kInk);
  c.Fill(Poly({{34, 48}, {58, 30}, {58, 66}}), kInk);
}
void SteepUp(Canvas& c) {
  c.Fill(Poly({{30, 90}, {98, 90}, {98, 48}}), kInk);
  c.Fill(Line(44, 68, 44, 50, 6), kInk);
  c.Fill(Poly({{36, 52}, {44, 40}, {52, 52}}), kInk);
}
void SteepDown(Canvas& c) {
  c.Fill(Poly({{30, 48}, {30, 90}, {98, 90}}), kInk);
  c.Fill(Line(84, 46, 84, 64, 6), kInk);
  c.Fill(Poly({{76, 62}, {84, 74}, {92, 62}}), kInk);
}
void JumpSymbol(Canvas& c) {
  c.Fill(Poly({{22, 96}, {60, 96}, {60, 74}}), kInk);  // ramp
  c.Fill(Arc(84, 80, 24, 8, 195, 325), kInk);          // flight
  // End of the flight arc at 325 degrees, about (103.7, 66.2). The arrow head is built from this
  // point and the arc's direction there: its tip lies 14 pixels ahead and its base corners 10
  // pixels to either side. Changing the arc's centre, radius or end angle means changing these
  // numbers too.
  const float a = 325 * kPi / 180, px = 84 + 24 * std::cos(a), py = 80 + 24 * std::sin(a);
  const float dx = -std::sin(a), dy = std::cos(a);  // along the turn
  c.Fill(Poly({{px + dx * 14, py + dy * 14}, {px - dy * 10, py + dx * 10}, {px + dy * 10, py - dx * 10}}),
         kInk);
}
void BumpSymbol(Canvas& c) {
  // Only the half of the ellipse above y 92 is kept. The road strip starts at y 90, so the two
  // overlap and leave no gap.
  c.Fill(Intersect(Ellipse(64, 92, 26, 22), Rect(0, 0, 128, 92)), kInk);
  c.Fill(Rect(28, 90, 72, 6), kInk);
}
void DangerSymbol(Canvas& c) {
  c.Fill(Poly({{58, 34}, {70, 34}, {67, 78}, {61, 78}}), kInk);
  c.Fill(Circle(64, 90, 7), kInk);
}

// ---------------------------------------------------------------- button faces (white, tinted in use)

void DrawRestart(Canvas& c) {
  c.Fill(Arc(64, 64, 36, 15, 20, 300), kWhite);
  // Arrow head at the open end (top right), pointing along the turn.
  c.Fill(Poly({{78, 14}, {106, 42}, {70, 50}}), kWhite);
}
void DrawGear(Canvas& c) {
  // Each tooth reaches from y 6 to y 36 while the disc starts at y 24, so the overlap joins them
  // firmly. Eight copies 45 degrees apart complete the circle, each Union wrapping the one before.
  // The centre hole stays transparent.
  Shape teeth = Circle(64, 64, 40);
  for (int i = 0; i < 8; ++i)
    teeth = Union(teeth, Rotated(RoundRect(55, 6, 18, 30, 4), 64, 64, 45.0f * static_cast<float>(i)));
  c.Fill(Minus(teeth, Circle(64, 64, 17)), kWhite);
}
void DrawBack(Canvas& c) {
  c.Fill(Line(44, 64, 104, 64, 18), kWhite);
  c.Fill(Union(Line(26, 64, 58, 32, 18), Line(26, 64, 58, 96, 18)), kWhite);
}
void DrawVideo(Canvas& c) {
  c.Fill(RoundRect(14, 36, 70, 56, 12), kWhite);
  // Starts 4 pixels inside the body's right edge, so the two parts join.
  c.Fill(Poly({{80, 64}, {114, 40}, {114, 88}}), kWhite);
  c.Fill(Circle(49, 64, 10), {1, 1, 1, 0});  // lens left as is; keeps the icon solid
}

// ---------------------------------------------------------------- locations (256x160)

void Sky(Canvas& c, C top, C horizon, float h) { c.Gradient(Rect(0, 0, 256, 160), top, horizon, 0, h); }
// x is the trunk's centre, base its foot and s the size. With s 1 the tree is 40 pixels tall: the
// three tiers start 9 pixels apart but are 16 tall, so each upper one overlaps the one below.
void Pine(Canvas& c, float x, float base, float s, C green, bool snow) {
  c.Fill(Rect(x - 2 * s, base - 8 * s, 4 * s, 8 * s), Hex(0x5A3B22));
  for (int i = 0; i < 3; ++i) {
    float y = base - 6 * s - static_cast<float>(i) * 9 * s, w = (14 - static_cast<float>(i) * 3.5f) * s;
    c.Fill(Poly({{x - w, y}, {x + w, y}, {x, y - 16 * s}}), green);
    // At this height the tier is 0.4375 w wide to each side, so 0.45 makes the snow just cover the
    // green edges.
    if (snow)
      c.Fill(Poly({{x - w * 0.45f, y - 9 * s}, {x + w * 0.45f, y - 9 * s}, {x, y - 16 * s}}), Hex(0xF4F8FF));
  }
}
void DrawCountry(Canvas& c) {
  Sky(c, Hex(0x5AA6E8), Hex(0xCDE8F5), 110);
  c.Fill(Circle(204, 36, 18), Hex(0xFFE58A));
  c.Fill(Ellipse(60, 130, 130, 60), Hex(0x7FB85A));
  c.Fill(Ellipse(210, 140, 120, 56), Hex(0x6AA84A));
  c.Fill(Rect(0, 120, 256, 40), Hex(0x5C9A3C));
  c.Fill(Poly({{116, 160}, {150, 160}, {134, 118}, {126, 118}}), Hex(0x6D6A66));
  c.Fill(Rect(40, 86, 30, 24), Hex(0xC6412E));  // barn
  c.Fill(Poly({{36, 88}, {74, 88}, {55, 72}}), Hex(0x8E2A1E));
  c.Fill(Rect(51, 96, 8, 14), Hex(0xF2E6D0));
  c.Fill(Rect(186, 96, 5, 18), Hex(0x6B4426));
  c.Fill(Circle(188, 88, 14), Hex(0x3F7E2E));
  for (int i = 0; i < 7; ++i) c.Fill(Rect(160 + static_cast<float>(i) * 12, 118, 3, 12), Hex(0xE8DCC0));
  c.Fill(Rect(158, 121, 84, 3), Hex(0xE8DCC0));
}
void DrawCity(Canvas& c) {
  Sky(c, Hex(0x3A3F7A), Hex(0xF3A25E), 130);
  c.Fill(Circle(70, 96, 22), Hex(0xFFD27A, 0.9f));
  const float xs[] = {4, 34, 58, 96, 124, 158, 186, 214, 236};
  const float hs[] = {60, 92, 74, 112, 66, 100, 80, 56, 88};
  for (int i = 0; i < 9; ++i) {
    // Each building runs to the next one's start minus a 2 pixel gap; the first is 34 - 4 - 2 = 28
    // wide. The last has no successor and uses the picture's edge, which avoids reading past xs.
    float x = xs[i], h = hs[i], w = (i + 1 < 9 ? xs[i + 1] - x : 256 - x) - 2;
    c.Fill(Rect(x, 140 - h, w, h), Mix(Hex(0x2A2E55), Hex(0x1E2140), static_cast<float>(i % 3) / 3));
    // Windows start 8 pixels below the roof. The arithmetic test leaves some dark in a pattern
    // that is the same on every run: in the first building's top row, x 9 gives 327 and is lit,
    // while x 18 gives 390, divides by 5 and stays dark.
    for (float wy = 140 - h + 8; wy < 130; wy += 12)
      for (float wx = x + 5; wx + 5 < x + w; wx += 9)
        if (static_cast<int>(wx * 7 + wy * 3) % 5 != 0) c.Fill(Rect(wx, wy, 4, 6), Hex(0xFFD66B));
  }
  c.Fill(Rect(0, 138, 256, 22), Hex(0x3A3B44));
  for (int i = 0; i < 8; ++i) c.Fill(Rect(8 + static_cast<float>(i) * 34, 148, 18, 3), Hex(0xF2E6A0));
}
void DrawWinter(Canvas& c) {
  Sky(c, Hex(0x8FB6E0), Hex(0xE8F1FA), 110);
  c.Fill(Poly({{-10, 120}, {70, 36}, {150, 120}}), Hex(0xBFD0E4));
  c.Fill(Poly({{90, 120}, {180, 24}, {270, 120}}), Hex(0xA9BFD9));
  c.Fill(Poly({{150, 60}, {180, 24}, {210, 60}, {196, 54}, {180, 64}, {166, 54}}), kWhite);
  c.Fill(Poly({{44, 64}, {70, 36}, {96, 64}, {82, 58}, {70, 68}, {58, 58}}), kWhite);
  c.Fill(Ellipse(128, 170, 190, 60), Hex(0xF4F8FF));
  c.Fill(Ellipse(40, 160, 90, 36), Hex(0xE4EDF8));
  for (float x : {28.0f, 58.0f, 200.0f, 232.0f}) Pine(c, x, 138, 1.1f, Hex(0x2E6B4A), true);
  // Scatters flakes by modular arithmetic instead of random numbers, so the picture is repeatable.
  // Flake 3 lands at 291 % 256 = 35 and 159 % 120 = 39.
  for (int i = 0; i < 30; ++i) {
    float x = static_cast<float>((i * 97) % 256), y = static_cast<float>((i * 53) % 120);
    c.Fill(Circle(x, y, 1.6f), Hex(0xFFFFFF, 0.9f));
  }
}
void DrawDesert(Canvas& c) {
  Sky(c, Hex(0x5FA8E0), Hex(0xFBE3B0), 110);
  c.Fill(Circle(190, 44, 24), Hex(0xFFF0A0));
  c.Fill(Ellipse(60, 140, 140, 44), Hex(0xE8B864));
  c.Fill(Ellipse(210, 150, 120, 50), Hex(0xD9A04E));
  c.Fill(Rect(0, 140, 256, 20), Hex(0xE9B868));
  // Every offset and thickness is multiplied by s, so the plant grows from its foot at (x, base).
  // The round line ends fill the elbows where arms turn upward.
  auto cactus = [&](float x, float base, float s) {
    C g = Hex(0x3E8A4A);
    c.Fill(Line(x, base, x, base - 44 * s, 12 * s), g);
    c.Fill(Line(x - 12 * s, base - 20 * s, x - 12 * s, base - 34 * s, 8 * s), g);
    c.Fill(Line(x - 12 * s, base - 20 * s, x, base - 20 * s, 8 * s), g);
    c.Fill(Line(x + 12 * s, base - 26 * s, x + 12 * s, base - 40 * s, 8 * s), g);
    c.Fill(Line(x + 12 * s, base - 26 * s, x, base - 26 * s, 8 * s), g);
  };
  cactus(70, 132, 1.2f);
  cactus(200, 140, 0.8f);
}
void DrawMountain(Canvas& c) {
  Sky(c, Hex(0x4C8FD6), Hex(0xD2E6F2), 100);
  c.Fill(Poly({{-20, 130}, {60, 40}, {140, 130}}), Hex(0x7D8796));
  c.Fill(Poly({{70, 130}, {160, 20}, {270, 130}}), Hex(0x68717F));
  c.Fill(Poly({{60, 40}, {80, 62}, {70, 58}, {58, 66}, {48, 56}, {42, 60}}), kWhite);
  c.Fill(Poly({{160, 20}, {186, 52}, {172, 46}, {160, 56}, {148, 46}, {136, 50}}), kWhite);
  c.Fill(Ellipse(128, 170, 200, 56), Hex(0x5E9A48));
  for (float x : {20.0f, 44.0f, 214.0f, 236.0f}) Pine(c, x, 146, 0.9f, Hex(0x2F6A36), false);
  c.Fill(Poly({{110, 160}, {146, 160}, {130, 122}, {126, 122}}), Hex(0x6D6A66));
}
void DrawSea(Canvas& c) {
  Sky(c, Hex(0x4FA0E8), Hex(0xFCE2C0), 96);
  c.Fill(Circle(70, 90, 20), Hex(0xFFE08A));
  c.Gradient(Rect(0, 92, 256, 68), Hex(0x2F8FCB), Hex(0x1B5E96), 92, 160);
  for (int row = 0; row < 4; ++row)
    for (int i = 0; i < 6; ++i) {
      // Odd rows shift by 24, half the spacing of 48, which staggers the waves. Angles 200 to 340
      // keep only the upper part of each circle as a crest.
      float x = static_cast<float>(i) * 48 + static_cast<float>(row % 2) * 24 + 12,
            y = 104 + static_cast<float>(row) * 14;
      c.Fill(Arc(x, y + 6, 8, 2.5f, 200, 340), Hex(0xFFFFFF, 0.7f));
    }
  c.Fill(Poly({{150, 100}, {210, 100}, {200, 110}, {160, 110}}), Hex(0x7A4A2A));  // hull
  c.Fill(Rect(178, 56, 3, 44), Hex(0x5A3A22));
  c.Fill(Poly({{182, 58}, {182, 96}, {208, 96}}), kWhite);
  c.Fill(Poly({{176, 64}, {176, 96}, {156, 96}}), Hex(0xF6E7C8));
  c.Fill(Ellipse(30, 100, 50, 14), Hex(0xE9D49A));
  c.Fill(Line(26, 100, 34, 70, 4), Hex(0x6B4426));
  c.Fill(Ellipse(36, 70, 14, 6), Hex(0x3F8E3E));
}

void DrawHighway(Canvas& c) {
  Sky(c, Hex(0x4E9BE4), Hex(0xD8ECF6), 96);
  c.Fill(Circle(206, 34, 16), Hex(0xFFF0A8));
  c.Fill(Ellipse(40, 100, 90, 26), Hex(0x8DB07A));  // far hills
  c.Fill(Ellipse(220, 102, 100, 22), Hex(0x7FA56E));
  c.Fill(Rect(0, 96, 256, 64), Hex(0x6E9E58));  // verges
  // Two carriageways running to a vanishing point, a concrete barrier between them.
  const float vx = 128, vy = 92;
  c.Fill(Poly({{vx - 4, vy}, {vx + 4, vy}, {256, 160}, {0, 160}}), Hex(0x4A4C55));
  c.Fill(Poly({{vx - 1, vy}, {vx + 1, vy}, {140, 160}, {116, 160}}), Hex(0xC9CCD2));  // median barrier
  // Painted over the left half of the barrier, so it has to follow the lit face.
  c.Fill(Poly({{vx - 1, vy}, {vx, vy}, {128, 160}, {116, 160}}), Hex(0xA4A8B0));      // its shaded face
  for (float side : {-1.0f, 1.0f}) {
    // Edge lines and dashed lane lines, each a strip toward the vanishing point.
    auto strip = [&](float bottomX, float w, float t0, float t1, C col) {
      // t runs from 0 at the vanishing point to 1 at the bottom edge. The sideways offset is
      // scaled too, so strips narrow with distance: bottomX 202 at t 0.5 lies at (165, 126), and a
      // width of 3 becomes 1.5.
      auto at = [&](float t, float dx) {
        return std::pair{vx + (bottomX + dx - vx) * t, vy + (160 - vy) * t};
      };
      c.Fill(Poly({at(t0, -w * 0.5f), at(t0, w * 0.5f), at(t1, w * 0.5f), at(t1, -w * 0.5f)}), col);
    };
    strip(vx + side * 124, 5, 0, 1, Hex(0xF4F4F0));
    // Dashes start at t 0.1, 0.32, 0.54, 0.76 and 0.98. The last one runs below the picture, where
    // the canvas clips it.
    for (float t = 0.1f; t < 1; t += 0.22f) strip(vx + side * 74, 3, t, t + 0.11f, Hex(0xF4F4F0));
    // Lamp posts along the median and the verges, shrinking with distance.
    for (float t : {0.25f, 0.5f, 1.0f}) {
      // Foot and height follow the same perspective: at t 0.5 on the right the post stands at
      // (203, 126) and is 32 pixels tall.
      const float x = vx + side * 150 * t, base = vy + (160 - vy) * t, h = 64 * t;
      // The fixed part of the width keeps distant posts from becoming too thin: at t 0.25 the post
      // is still 1.8 pixels wide.
      c.Fill(Rect(x - 1.2f * t - 0.6f, base - h, 2.4f * t + 1.2f, h), Hex(0x5B5F68));
      c.Fill(Line(x, base - h, x - side * 12 * t, base - h - 2 * t, 2.4f * t + 1), Hex(0x5B5F68));
      c.Fill(Ellipse(x - side * 12 * t, base - h + 1.5f * t, 4 * t + 1, 1.8f * t + 0.6f), Hex(0xFFE9A0));
    }
    // Crash barriers along the verges.
    strip(vx + side * 140, 6, 0.15f, 1, Hex(0xB8BDC6));
  }
  // A green direction sign on a gantry over the right carriageway.
  c.Fill(Rect(150, 40, 3, 62), Hex(0x6B707A));
  c.Fill(Rect(234, 40, 3, 70), Hex(0x6B707A));
  c.Fill(Rect(150, 44, 87, 3), Hex(0x6B707A));
  c.Fill(RoundRect(162, 30, 64, 30, 4), Hex(0x1F7A45));
  c.Fill(RoundRect(164, 32, 60, 26, 3), Hex(0x2C9A5A));
  c.Fill(Rect(170, 38, 30, 3), kWhite);
  c.Fill(Rect(170, 46, 22, 3), kWhite);
  c.Fill(Poly({{206, 45}, {216, 45}, {216, 40}, {223, 47}, {216, 54}, {216, 49}, {206, 49}}), kWhite);
}

// ---------------------------------------------------------------- trucks (192x112, facing right)

void Wheel(Canvas& c, float x, float y, float r) {
  // Drawn after the body in each truck, so the tyre covers the lower edge. The rim and hub are
  // fractions of r.
  c.Fill(Circle(x, y, r), Hex(0x1E1F24));
  c.Fill(Circle(x, y, r * 0.5f), Hex(0xB8BEC8));
  c.Fill(Circle(x, y, r * 0.18f), Hex(0x5A5F68));
}
// The window and lamp are placed towards the right side, matching the direction the trucks face.
// For x 96 and w 66 the window covers x 125.7 to 155.4 and the lamp x 156 to 162.
void Cab(Canvas& c, float x, float y, float w, float h, C col) {
  c.Fill(RoundRect(x, y, w, h, 10), col);
  c.Fill(RoundRect(x + w * 0.45f, y + 7, w * 0.45f, h * 0.38f, 5), Hex(0xBFE3F5));
  c.Fill(Rect(x + w - 6, y + h * 0.62f, 6, 6), Hex(0xFFE58A));
}
void DrawTruck1(Canvas& c) {
  C red = Hex(0xD8382E);
  c.Fill(RoundRect(10, 54, 172, 30, 8), red);
  Cab(c, 96, 22, 66, 44, red);
  c.Fill(Rect(16, 46, 78, 10), Hex(0xA8261E));
  c.Fill(Rect(10, 78, 172, 6), Hex(0x8A1E18));
  Wheel(c, 48, 86, 19);
  Wheel(c, 146, 86, 19);
}
void DrawTruck2(Canvas& c) {
  c.Fill(RoundRect(6, 12, 118, 68, 6), Hex(0xF2F4F7));
  c.Fill(Rect(6, 40, 118, 10), Hex(0x2F76D2));
  c.Fill(RoundRect(128, 30, 56, 52, 10), Hex(0x2F76D2));
  c.Fill(RoundRect(150, 38, 28, 20, 5), Hex(0xBFE3F5));
  c.Fill(Rect(6, 78, 178, 8), Hex(0x30343C));
  Wheel(c, 36, 88, 17);
  Wheel(c, 84, 88, 17);
  Wheel(c, 158, 88, 17);
}
void DrawTruck3(Canvas& c) {
  // The radius is half the height of 50, so both ends are full half circles.
  c.Shade(RoundRect(8, 22, 118, 50, 25),
          [](float, float y) { return Mix(Hex(0xE9EDF2), Hex(0x9AA3AE), (y - 22) / 50); });
  c.Fill(Rect(20, 30, 94, 5), Hex(0xFFFFFF, 0.8f));
  Cab(c, 128, 26, 56, 54, Hex(0x2E9A5A));
  c.Fill(Rect(8, 74, 176, 8), Hex(0x30343C));
  Wheel(c, 34, 86, 17);
  Wheel(c, 78, 86, 17);
  Wheel(c, 158, 86, 17);
}
void DrawTruck4(Canvas& c) {
  C yellow = Hex(0xF2B51C);
  c.Fill(Poly({{6, 18}, {118, 18}, {110, 72}, {22, 72}}), yellow);
  c.Fill(Rect(14, 28, 98, 5), Hex(0xC98E10));
  c.Fill(Rect(18, 44, 90, 5), Hex(0xC98E10));
  Cab(c, 122, 24, 62, 52, yellow);
  c.Fill(Rect(6, 72, 178, 10), Hex(0x30343C));
  Wheel(c, 40, 86, 19);
  Wheel(c, 152, 86, 19);
}
void DrawTruckChallenge(Canvas& c) {
  c.Fill(RoundRect(14, 30, 164, 34, 12), Hex(0x1E1F24));
  c.Fill(RoundRect(96, 8, 64, 34, 10), Hex(0x1E1F24));
  c.Fill(RoundRect(120, 14, 32, 18, 5), Hex(0xBFE3F5));
  c.Fill(Poly({{20, 50}, {70, 38}, {110, 50}, {70, 44}}), Hex(0xF2B51C));
  c.Fill(Poly({{24, 56}, {90, 46}, {150, 56}, {90, 52}}), Hex(0xE8472F));
  c.Fill(Star(164, 46, 4, 9), Hex(0xF2B51C));
  Wheel(c, 46, 80, 28);
  Wheel(c, 146, 80, 28);
}

// Builds the list without drawing anything yet. The order matters slightly: pictures of equal
// height are packed in the order they appear here.
std::vector<Picture> Pictures() {
  std::vector<Picture> p;
  auto icon = [&](std::string n, std::function<void(Canvas&)> d) {
    p.push_back({std::move(n), 128, 128, std::move(d), {}});
  };
  icon("coin", DrawCoin);
  icon("fuel", DrawFuel);
  icon("padlock", DrawPadlock);
  icon("trophy", DrawTrophy);
  icon("sign_turn_left", [](Canvas& c) { DrawSign(c, TurnArrow); });
  icon("sign_turn_right", [](Canvas& c) {
    DrawSign(c, [](Canvas& k) {
      // The pieces are joined first so that one reflection covers them all. The mirror axis at x
      // 64 is also the x centre of the scale DrawSign has set, so the symbol stays as centred as
      // its left-hand twin.
      k.Fill(MirrorX(Union(Union(Line(74, 96, 74, 62, 12), Arc(60, 62, 14, 12, 270, 360)),
                           Union(Line(60, 48, 56, 48, 12), Poly({{34, 48}, {58, 30}, {58, 66}}))),
                     128),
             kInk);
    });
  });
  icon("sign_steep_up", [](Canvas& c) { DrawSign(c, SteepUp); });
  icon("sign_steep_down", [](Canvas& c) { DrawSign(c, SteepDown); });
  icon("sign_jump", [](Canvas& c) { DrawSign(c, JumpSymbol); });
  icon("sign_bump", [](Canvas& c) { DrawSign(c, BumpSymbol); });
  icon("sign_danger", [](Canvas& c) { DrawSign(c, DangerSymbol, Hex(0xFF8A1F)); });
  icon("button_circle", [](Canvas& c) { c.Fill(Circle(64, 64, 62), kWhite); });
  icon("icon_play", [](Canvas& c) { c.Fill(Poly({{38, 22}, {108, 64}, {38, 106}}), kWhite); });
  icon("icon_restart", DrawRestart);
  icon("icon_settings", DrawGear);
  icon("icon_back", DrawBack);
  icon("icon_video", DrawVideo);
  icon("icon_close",
       [](Canvas& c) { c.Fill(Union(Line(30, 30, 98, 98, 20), Line(98, 30, 30, 98, 20)), kWhite); });
  icon("icon_star", [](Canvas& c) { c.Fill(Star(64, 68, 26, 60), kWhite); });
  icon("icon_plus",
       [](Canvas& c) { c.Fill(Union(Line(64, 22, 64, 106, 22), Line(22, 64, 106, 64, 22)), kWhite); });
  icon("icon_check",
       [](Canvas& c) { c.Fill(Union(Line(26, 66, 52, 92, 20), Line(52, 92, 104, 36, 20)), kWhite); });
  // The border of 36 is larger than the corner radius of 30, so the whole curve stays inside the
  // corner slices and is not stretched.
  p.push_back({"button_rounded_rect",
               128,
               128,
               [](Canvas& c) { c.Fill(RoundRect(0, 0, 128, 128, 30), kWhite); },
               {36, 36, 36, 36}});
  auto loc = [&](std::string n, std::function<void(Canvas&)> d) {
    p.push_back({std::move(n), 256, 160, std::move(d), {}});
  };
  loc("location_country", DrawCountry);
  loc("location_city", DrawCity);
  loc("location_winter", DrawWinter);
  loc("location_desert", DrawDesert);
  loc("location_mountain", DrawMountain);
  loc("location_sea", DrawSea);
  loc("location_highway", DrawHighway);
  auto truck = [&](std::string n, std::function<void(Canvas&)> d) {
    p.push_back({std::move(n), 192, 112, std::move(d), {}});
  };
  truck("truck_1", DrawTruck1);
  truck("truck_2", DrawTruck2);
  truck("truck_3", DrawTruck3);
  truck("truck_4", DrawTruck4);
  truck("truck_challenge", DrawTruckChallenge);
  p.push_back({"white", 8, 8, [](Canvas& c) { c.Fill(Rect(0, 0, 8, 8), kWhite); }, {}});
  p.push_back({"gradient_vertical",
               8,
               128,
               [](Canvas& c) {
                 // Both ends are white and only alpha changes, from clear at the top to solid at
                 // the bottom.
                 c.Gradient(Rect(0, 0, 8, 128), {1, 1, 1, 0}, kWhite, 0, 128);
               },
               {}});
  p.push_back({"gradient_horizontal",
               128,
               8,
               [](Canvas& c) {
                 c.Shade(Rect(0, 0, 128, 8), [](float x, float) { return C{1, 1, 1, x / 128}; });
               },
               {}});
  p.push_back({"gradient_radial",
               128,
               128,
               [](Canvas& c) {
                 c.Shade(Circle(64, 64, 64), [](float x, float y) {
                   // Distance from the centre, 1 at the rim. Alpha falls off as 1 - d * d, so
                   // halfway out it is still 0.75.
                   float d = std::sqrt((x - 64) * (x - 64) + (y - 64) * (y - 64)) / 64;
                   return C{1, 1, 1, std::clamp(1 - d * d, 0.0f, 1.0f)};
                 });
               },
               {}});
  // The side borders keep the two round caps and leave 32 columns to stretch. Top and bottom
  // borders together use the full height of 32, so no middle row remains.
  p.push_back({"progress_bg",
               64,
               32,
               [](Canvas& c) { c.Fill(RoundRect(0, 0, 64, 32, 16), Hex(0x1E2230, 0.85f)); },
               {16, 16, 16, 16}});
  p.push_back({"progress_fill",
               64,
               32,
               [](Canvas& c) { c.Fill(RoundRect(0, 0, 64, 32, 16), kWhite); },
               {16, 16, 16, 16}});
  p.push_back(
      {"progress_frame",
       64,
       32,
       [](Canvas& c) { c.Fill(Minus(RoundRect(0, 0, 64, 32, 16), RoundRect(4, 4, 56, 24, 12)), kWhite); },
       {16, 16, 16, 16}});
  return p;
}

// Returns 0 on success or help, 1 when output fails or the atlas would be too tall, and 2 for a
// bad argument. The output folder is made before any drawing, so an unusable path is reported
// early.
int Run(const std::vector<std::string>& args) {
  std::string out = engine::DefaultContentDir() + "/sprites";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The value is consumed together with the flag. A trailing --out without a value fails this
    // test and ends up in the usage error.
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--help" || args[i] == "-h") {
      std::printf("usage: torbakk tools make-sprites [--out DIR]\n");
      return 0;
    } else {
      std::fprintf(stderr, "make-sprites: unexpected argument '%s' (usage: make-sprites [--out DIR])\n",
                   args[i].c_str());
      return 2;
    }
  }
  std::error_code ec;
  // The error_code form reports failure without throwing, and a folder that already exists is not
  // an error.
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "make-sprites: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }

  auto pictures = Pictures();
  // Shelf packing, tallest first, 16 px apart; the gaps repeat each picture's edge pixels so
  // filtering and the first mipmap levels (an icon drawn at a third of its size) never pull in a
  // neighbour or transparent gap.
  std::vector<std::size_t> order(pictures.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps pictures of equal height in list order, so the same list gives the same
  // layout.
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return pictures[a].h > pictures[b].h; });
  const int atlasW = 1024, pad = 16;
  std::vector<std::pair<int, int>> at(pictures.size());
  int x = pad, y = pad, shelf = 0;
  for (auto i : order) {
    // Starts a new shelf when the picture and its right margin no longer fit. Pictures 256 wide
    // start at x 16, 288 and 560; a fourth at 832 would need 1104, so it moves to the next shelf.
    if (x + pictures[i].w + pad > atlasW) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    at[i] = {x, y};
    x += pictures[i].w + pad;
    // With the tallest first, the first picture on a shelf sets its height.
    shelf = std::max(shelf, pictures[i].h);
  }
  // Doubles up to the next power of two that holds the last shelf and its bottom margin.
  int atlasH = 1;
  while (atlasH < y + shelf + pad) atlasH *= 2;
  if (atlasH > 2048) {
    std::fprintf(stderr, "make-sprites: the pictures do not fit in 1024x2048\n");
    return 1;
  }

  std::vector<unsigned char> atlas(static_cast<std::size_t>(atlasW) * static_cast<std::size_t>(atlasH) * 4,
                                   0);
  nlohmann::json index;
  index["width"] = atlasW;
  index["height"] = atlasH;
  index["sprites"] = nlohmann::json::object();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& pic = pictures[i];
    // A new canvas for each picture, so neither pixels nor a leftover scale pass from one to the
    // next.
    Canvas canvas(pic.w, pic.h);
    pic.draw(canvas);
    auto px = canvas.Resolve();
    auto [ax, ay] = at[i];
    for (int row = 0; row < pic.h; ++row)
      std::copy_n(&px[static_cast<std::size_t>(row) * static_cast<std::size_t>(pic.w) * 4], pic.w * 4,
                  &atlas[(static_cast<std::size_t>(ay + row) * atlasW + static_cast<std::size_t>(ax)) * 4]);
    // Each picture extends its edges by 8 pixels, half of the gap, so neighbours meet without
    // overwriting each other. The 16 pixel margin around the atlas keeps the negative offsets
    // inside the buffer.
    const int half = pad / 2;
    for (int row = -half; row < pic.h + half; ++row) {
      // Clamping picks the nearest edge pixel: for a height of 128, row -3 reads row 0 and row 130
      // reads row 127. In the corners both axes clamp, which repeats the corner pixel.
      int sy = std::clamp(row, 0, pic.h - 1);
      for (int col = -half; col < pic.w + half; ++col) {
        if (row >= 0 && row < pic.h && col >= 0 && col < pic.w) continue;
        int sx = std::clamp(col, 0, pic.w - 1);
        std::copy_n(
            &px[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(pic.w) +
                 static_cast<std::size_t>(sx)) *
                4],
            4,
            &atlas[(static_cast<std::size_t>(ay + row) * atlasW + static_cast<std::size_t>(ax + col)) * 4]);
      }
    }
    // The recorded rectangle is the picture itself, without the repeated edge pixels around it.
    nlohmann::json s{{"x", ax}, {"y", ay}, {"w", pic.w}, {"h", pic.h}};
    if (!pic.border.empty()) s["border"] = pic.border;
    index["sprites"][pic.name] = s;
  }
  const std::string png = out + "/atlas.png", js = out + "/atlas.json";
  // The last argument is the row length in bytes. The function returns 0 on failure.
  if (!stbi_write_png(png.c_str(), atlasW, atlasH, 4, atlas.data(), atlasW * 4)) {
    std::fprintf(stderr, "make-sprites: cannot write %s\n", png.c_str());
    return 1;
  }
  std::ofstream f(js);
  f << index.dump(2) << "\n";
  // A file that could not be opened also leaves the stream in a failed state, so this check covers
  // opening as well.
  if (!f) {
    std::fprintf(stderr, "make-sprites: cannot write %s\n", js.c_str());
    return 1;
  }
  std::printf("make-sprites: %zu pictures into %s (%dx%d)\n", pictures.size(), png.c_str(), atlasW, atlasH);
  return 0;
}

// The initialiser runs during program start-up and its call registers the tool, so nothing in this
// namespace has to call Run directly.
const bool kReg =
    RegisterTool({"make-sprites", "draw the game's pictures into content/sprites/atlas.png", Run});

}  // namespace
}  // namespace app
