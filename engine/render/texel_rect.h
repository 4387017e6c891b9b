#pragma once
// A block of a shadow map's texels: [x0, x1) by [y0, y1), in the map or on the endless grid of
// texels a wrap-around map is a window of.
namespace engine {

struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const TexelRect&) const = default;

  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool Contains(const TexelRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
  static TexelRect Intersect(const TexelRect& a, const TexelRect& b);
};

}  // namespace engine
