/*
 * Builds solids out of triangles that each have one normal and one colour, filling a full mesh and
 * a far mesh side by side. Every shape comes down to Triangle, directly or through Quad; Triangle
 * applies the current placement, turns the face away from a given inside point and appends it.
 * Triangles added while detail is on go only to the full mesh. Take hands the result over and
 * clears the builder, so one builder can make many models in turn.
 */
#include "app/tools/model_builder.h"

#include <cmath>

namespace app {

using engine::math::Quaternion;
using engine::math::Vector2;

namespace {
constexpr float kTau = 6.28318530718f;

// Scrambles x into a repeatable number from 0 to 1, both ends included, so a given seed yields the
// same lumps on every run.
float Hash(std::uint32_t x) {
  x = (x ^ 61u) ^ (x >> 16);
  x *= 9u;
  x ^= x >> 4;
  x *= 0x27d4eb2du;
  x ^= x >> 15;
  return static_cast<float>(x & 0xffffu) / 65535.0f;
}
}  // namespace

void ModelBuilder::SetPlacement(const Quaternion& rotation, const Vec& offset) {
  rotation_ = rotation;
  offset_ = offset;
}

void ModelBuilder::ResetPlacement() { SetPlacement(Quaternion::identity(), {}); }

ModelBuilder::Vec ModelBuilder::Place(const Vec& p) const { return rotation_ * p + offset_; }

void ModelBuilder::Triangle(const Vec& a0, const Vec& b0, const Vec& c0, const Col& col, const Vec& inside0) {
  // The inside point gets the same placement as the corners, or the facing test would fail for
  // moved shapes.
  Vec a = Place(a0), b = Place(b0), c = Place(c0), inside = Place(inside0);
  Vec n = Vec::Cross(b - a, c - a);
  // A triangle without area has no normal to normalise, so it is dropped.
  if (n.sqrMagnitude() < 1e-14f) return;
  n = n.normalized();
  // The normal must point from inside towards the triangle's centroid. If it doesn't, swapping b
  // and c reverses the winding to match the negated normal.
  if (Vec::Dot(n, (a + b + c) * (1.0f / 3) - inside) < 0) {
    n = n * -1.0f;
    std::swap(b, c);
  }
  Add(mesh_, a, b, c, n, col);
  if (detail_)
    hasDetail_ = true;
  else
    Add(far_, a, b, c, n, col);
}

void ModelBuilder::Add(engine::Mesh& m, const Vec& a, const Vec& b, const Vec& c, const Vec& n,
                       const Col& col) {
  // Triangles share no vertices, because a shared one could hold only one normal and colour. A
  // mesh's second triangle has base 3 and indices 3, 4, 5.
  auto base = static_cast<std::uint32_t>(m.positions.size());
  for (const Vec* p : {&a, &b, &c}) {
    m.positions.push_back(*p);
    m.normals.push_back(n);
    m.colors.push_back(col);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// The corners must go round the outline in order, since the split runs from a to c.
void ModelBuilder::Quad(const Vec& a, const Vec& b, const Vec& c, const Vec& d, const Col& col,
                        const Vec& inside) {
  Triangle(a, b, c, col, inside);
  Triangle(a, c, d, col, inside);
}

void ModelBuilder::Box(const Vec& centre, const Vec& size, const Col& c) {
  Taper(centre, size, {size.x, size.z}, c);
}

void ModelBuilder::Taper(const Vec& o, const Vec& s, const Vector2& top, const Col& c) {
  const float hx = s.x / 2, hy = s.y / 2, hz = s.z / 2, tx = top.x / 2, tz = top.y / 2;
  auto B = [&](float x, float z) { return o + Vec{x, -hy, z}; };
  auto T = [&](float x, float z) { return o + Vec{x, hy, z}; };
  Quad(T(-tx, -tz), T(tx, -tz), T(tx, tz), T(-tx, tz), c, o);
  Quad(B(-hx, -hz), B(hx, -hz), B(hx, hz), B(-hx, hz), c, o);
  Quad(B(-hx, -hz), B(hx, -hz), T(tx, -tz), T(-tx, -tz), c, o);
  Quad(B(-hx, hz), B(hx, hz), T(tx, tz), T(-tx, tz), c, o);
  Quad(B(-hx, -hz), B(-hx, hz), T(-tx, tz), T(-tx, -tz), c, o);
  Quad(B(hx, -hz), B(hx, hz), T(tx, tz), T(tx, -tz), c, o);
}

void ModelBuilder::ExtrudeX(const std::vector<Vector2>& zy, float x0, float x1, const Col& side,
                            const Col& caps) {
  if (zy.size() < 3) return;
  Vector2 mid{};
  // The average of a convex profile's points lies within it, which makes it a valid inside point.
  for (auto& p : zy) mid = mid + p;
  mid = mid * (1.0f / static_cast<float>(zy.size()));
  const Vec inside{(x0 + x1) / 2, mid.y, mid.x};
  for (std::size_t i = 0; i < zy.size(); ++i) {
    const Vector2& a = zy[i];
    const Vector2& b = zy[(i + 1) % zy.size()];
    Quad({x0, a.y, a.x}, {x1, a.y, a.x}, {x1, b.y, b.x}, {x0, b.y, b.x}, side, inside);
  }
  // Each cap is a fan from point 0: a triangular profile needs one triangle per end.
  for (std::size_t i = 1; i + 1 < zy.size(); ++i)
    for (float x : {x0, x1})
      Triangle({x, zy[0].y, zy[0].x}, {x, zy[i].y, zy[i].x}, {x, zy[i + 1].y, zy[i + 1].x}, caps, inside);
}

void ModelBuilder::Cylinder(const Vec& c, int axis, float radius, float length, int segments, const Col& side,
                            const Col& caps) {
  auto P = [&](float a, float h) {
    float u = std::cos(a) * radius, v = std::sin(a) * radius;
    if (axis == 0) return c + Vec{h, u, v};
    if (axis == 1) return c + Vec{u, h, v};
    return c + Vec{u, v, h};
  };
  auto Ax = [&](float h) { return c + (axis == 0 ? Vec{h, 0, 0} : axis == 1 ? Vec{0, h, 0} : Vec{0, 0, h}); };
  const float h = length / 2;
  for (int i = 0; i < segments; ++i) {
    float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
    Quad(P(a0, -h), P(a1, -h), P(a1, h), P(a0, h), side, c);
    Triangle(P(a0, h), P(a1, h), Ax(h), caps, c);
    Triangle(P(a0, -h), P(a1, -h), Ax(-h), caps, c);
  }
}

void ModelBuilder::Cone(const Vec& base, float radius, float height, int segments, const Col& c) {
  const Vec tip = base + Vec{0, height, 0};
  // A third of the way up lies above the base and below the tip, so the base faces down and the
  // sides face out.
  const Vec inside = base + Vec{0, height / 3, 0};
  for (int i = 0; i < segments; ++i) {
    float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec p0 = base + Vec{std::cos(a0) * radius, 0, std::sin(a0) * radius};
    Vec p1 = base + Vec{std::cos(a1) * radius, 0, std::sin(a1) * radius};
    Triangle(p0, p1, tip, c, inside);
    Triangle(p0, p1, base, Col{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a}, inside);
  }
}

void ModelBuilder::Blob(const Vec& c, const Vec& r, int segments, int rings, const Col& col, float jitter,
                        std::uint32_t seed) {
  std::vector<Vec> pts(static_cast<std::size_t>((rings + 1) * segments));
  for (int j = 0; j <= rings; ++j) {
    float phi = 3.14159265f * static_cast<float>(j) / static_cast<float>(rings);
    for (int i = 0; i < segments; ++i) {
      float th = kTau * static_cast<float>(i) / static_cast<float>(segments);
      float k = 1;
      // The poles are left out, or the copies of the pole point would drift apart and open holes.
      // A jitter of 0.14 scales the other points by 0.86 to 1.14.
      if (jitter > 0 && j > 0 && j < rings)
        k = 1 + jitter * (Hash(seed * 7919u + static_cast<std::uint32_t>(j * 131 + i)) * 2 - 1);
      Vec d{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      pts[static_cast<std::size_t>(j * segments + i)] = c + Vec{d.x * r.x * k, d.y * r.y * k, d.z * r.z * k};
    }
  }
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      int i1 = (i + 1) % segments;
      const Vec& a = pts[static_cast<std::size_t>(j * segments + i)];
      const Vec& b = pts[static_cast<std::size_t>(j * segments + i1)];
      const Vec& d = pts[static_cast<std::size_t>((j + 1) * segments + i)];
      const Vec& e = pts[static_cast<std::size_t>((j + 1) * segments + i1)];
      // Shade the faces a little by height, so the crown reads as round even when flat-lit.
      float t = 0.85f + 0.3f * (1 - static_cast<float>(j) / static_cast<float>(rings));
      Col cc{std::min(col.r * t, 1.0f), std::min(col.g * t, 1.0f), std::min(col.b * t, 1.0f), col.a};
      // Next to a pole one edge of the quad shrinks to a point, so one triangle is enough.
      if (j == 0)
        Triangle(a, e, d, cc, c);
      else if (j == rings - 1)
        Triangle(a, b, d, cc, c);
      else
        Quad(a, b, e, d, cc, c);
    }
}

engine::Mesh ModelBuilder::Take(engine::Mesh* far) {
  engine::Mesh m = std::move(mesh_);
  // Without details far_ would only repeat the full mesh, so the caller gets an empty one instead.
  if (far) {
    *far = hasDetail_ ? std::move(far_) : engine::Mesh{};
    far->MarkChanged();
  }
  // Detail and placement go back to their defaults too, so nothing carries over into the next
  // model.
  mesh_ = far_ = {};
  detail_ = hasDetail_ = false;
  ResetPlacement();
  m.MarkChanged();
  return m;
}

}  // namespace app
