/*
 * Builds triangle meshes and keeps the figures drawn from them (bounds, counts, revision) in step
 * with the arrays. The shape functions append flat faces through AddTriangle and AddQuad, except
 * the sphere, which writes a shared vertex grid directly. BeginSubMesh opens a range that later
 * faces extend, so faces must be added in submesh order. The append calls leave the revision and
 * bounds alone, so an edit ends with MarkChanged. ReleaseArrays goes the other way, freeing the
 * arrays while the figures stay readable.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

using math::Color;
using math::Vector3;

namespace {
// One counter for all meshes, so two meshes marked separately never carry the same revision. The
// first mark gives 1, which leaves 0 for a mesh never marked.
std::atomic<std::uint64_t> gRevision{0};

// Horizontal unit vector to the right of the line at point i (left-handed: right = up x forward).
Vector3 RightAt(const std::vector<Vector3>& line, std::size_t i) {
  // The direction at a point runs from its previous to its next neighbour, one-sided at the ends.
  // For (0,0,0), (0,0,10), (10,0,10) the middle point gets direction (10,0,10) and right
  // (0.71,0,-0.71), halfway round the bend. The line must not be empty, or size() - 1 wraps.
  std::size_t a = i == 0 ? 0 : i - 1;
  std::size_t b = std::min(i + 1, line.size() - 1);
  Vector3 t = line[b] - line[a];
  t.y = 0;
  if (t.sqrMagnitude() < 1e-10f) t = Vector3::forward();
  return Vector3::Cross(Vector3::up(), t.normalized()).normalized();
}

// Cheap smooth value noise for terrain bumps.
float Hash(int x, std::uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative x is fine and equal inputs give equal
  // results. The low 16 bits are scaled to 0..1, both ends included.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + seed * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
// Blends the hashes of the two whole numbers around x. The cubic weight is flat at both ends, so
// slopes meet without a kink: a fraction of 0.25 weighs the next value by 0.156.
float Noise1(float x, std::uint32_t seed) {
  const int i = math::Mathf::FloorToInt(x);
  float f = math::Mathf::Clamp01(x - static_cast<float>(i));
  f = f * f * (3 - 2 * f);
  return Hash(i, seed) * (1 - f) + Hash(math::Mathf::AddSaturated(i, 1), seed) * f;
}
}  // namespace

// Call this once after filling the arrays by hand or with the Add calls; until then bounds() and
// revision() still answer for the earlier contents.
void Mesh::MarkChanged() {
  // An edit fills the arrays again: they are what is drawn from now on.
  released_ = false;
  revision_ = ++gRevision;
  boundsStale_ = true;
}

// A second call must do nothing, as it would overwrite the kept counts with the sizes of the
// emptied arrays.
void Mesh::ReleaseArrays() {
  if (released_) return;
  // Bounds and counts have to be taken while the arrays are full and released_ is still false,
  // since UpdateBounds does nothing afterwards.
  bounds();  // kept with the mesh
  vertexCount_ = positions.size();
  indexCount_ = indices.size();
  released_ = true;
  // Swapping with a temporary gives the memory back; clear() would keep the capacity.
  std::vector<Vector3>().swap(positions);
  std::vector<Vector3>().swap(normals);
  std::vector<Color>().swap(colors);
  std::vector<std::uint32_t>().swap(indices);
}

void Mesh::RecalculateBounds() { UpdateBounds(); }

// Const because bounds() runs it on a read; the members it writes are mutable.
void Mesh::UpdateBounds() const {
  if (released_) return;  // the bounds of the arrays that went
  boundsStale_ = false;
  if (positions.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from the first vertex, so a mesh far from the origin doesn't get a box stretched to
  // include it.
  bounds_ = {positions[0], positions[0]};
  for (auto& p : positions) bounds_.Encapsulate(p);
}

// The raw cross product is twice the triangle's area long, so adding it unnormalised gives the
// weighting: legs of 2 and 3 at a right angle add a vector of length 6, legs of 1 and 1 only 1.
// Only vertices shared through the indices are smoothed; faces from AddTriangle own theirs and
// stay flat. The arrays must be present and each index in range.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vector3::zero());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
    Vector3 n = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // Vertices used by no triangle, or whose sums cancel out, have no direction to normalise and
  // point up instead.
  for (auto& n : normals) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up();
  MarkChanged();
}

// Without submeshes i is ignored and the range uses indexCount(), which still holds after a
// release. Otherwise an i out of range throws from at().
Mesh::SubMesh Mesh::subMesh(std::size_t i) const {
  if (submeshes.empty()) return {0, static_cast<std::uint32_t>(indexCount())};
  return submeshes.at(i);
}

// Closes the open submesh at the current end and opens an empty one, which the Add calls then
// grow. After two quads the new start is 12, counted in indices and not in triangles.
void Mesh::BeginSubMesh() {
  auto start = static_cast<std::uint32_t>(indices.size());
  if (!submeshes.empty()) submeshes.back().count = start - submeshes.back().start;
  submeshes.push_back({start, 0});
}

void Mesh::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& col) {
  // Clockwise seen from the front in a left-handed frame gives an outward normal here.
  Vector3 n = Vector3::Cross(b - a, c - a).normalized();
  // Taken before the vertices are pushed, so the new indices point at this triangle's own three.
  auto base = static_cast<std::uint32_t>(positions.size());
  for (const Vector3* p : {&a, &b, &c}) {
    positions.push_back(*p);
    normals.push_back(n);
    colors.push_back(col);
  }
  indices.insert(indices.end(), {base, base + 1, base + 2});
  if (!submeshes.empty())
    submeshes.back().count = static_cast<std::uint32_t>(indices.size()) - submeshes.back().start;
}

void Mesh::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& col) {
  Vector3 n = Vector3::Cross(b - a, c - a);
  // When a, b and c lie on one line, as when two corners meet, the first triangle has no area and
  // the normal comes from a, c, d.
  if (n.sqrMagnitude() < 1e-12f) n = Vector3::Cross(c - a, d - a);
  n = n.normalized();
  auto base = static_cast<std::uint32_t>(positions.size());
  for (const Vector3* p : {&a, &b, &c, &d}) {
    positions.push_back(*p);
    normals.push_back(n);
    colors.push_back(col);
  }
  // Split along the a-c diagonal. All four corners share one normal, so a bent quad is shaded as
  // if it were flat.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  if (!submeshes.empty())
    submeshes.back().count = static_cast<std::uint32_t>(indices.size()) - submeshes.back().start;
}

Mesh Mesh::Box(const Vector3& size) {
  Mesh m;
  Vector3 h = size * 0.5f;
  // Corners are given as signs and scaled by the half size: a width of 2 puts them at -1 and +1.
  auto P = [&](float x, float y, float z) { return Vector3{x * h.x, y * h.y, z * h.z}; };
  Color w = Color::white();
  m.AddQuad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), w);      // top
  m.AddQuad(P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), w);  // bottom
  m.AddQuad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), w);  // back (-z)
  m.AddQuad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), w);      // front (+z)
  m.AddQuad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), w);  // left
  m.AddQuad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), w);      // right
  m.MarkChanged();
  return m;
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
  Mesh m;
  segments = std::max(segments, 3);
  float hy = height * 0.5f;
  Color w = Color::white();
  for (int i = 0; i < segments; ++i) {
    float a0 = math::Mathf::PI * 2 * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = math::Mathf::PI * 2 * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vector3 p0{std::cos(a0) * radius, 0, std::sin(a0) * radius};
    Vector3 p1{std::cos(a1) * radius, 0, std::sin(a1) * radius};
    Vector3 top{0, hy, 0}, bot{0, -hy, 0};
    m.AddQuad(p0 + bot, p0 + top, p1 + top, p1 + bot, w);
    m.AddTriangle(top, p1 + top, p0 + top, w);
    m.AddTriangle(bot, p0 + bot, p1 + bot, w);
  }
  // Side normals point outward from the axis so the round part shades smoothly.
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    // Caps have a normal y of 1 or -1 and sides 0, so this picks the sides alone. The cap centres
    // lie on the axis and would have no radial direction.
    if (std::fabs(m.normals[i].y) < 0.5f) {
      Vector3 r{m.positions[i].x, 0, m.positions[i].z};
      m.normals[i] = r.normalized();
    }
  }
  m.MarkChanged();
  return m;
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
  Mesh m;
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  // Rows run from the bottom pole to the top. Each has segments + 1 vertices, the last repeating
  // the place of the first, so the grid closes without wrapping indices: 16 segments and 10 rings
  // make 11 rows of 17, or 187 vertices.
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / static_cast<float>(rings);
    float phi = v * math::Mathf::PI;
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / static_cast<float>(segments);
      float th = u * math::Mathf::PI * 2;
      Vector3 n{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
      m.positions.push_back(n * radius);
      m.normals.push_back(n);
      m.colors.push_back(Color::white());
    }
  }
  auto idx = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      m.indices.insert(m.indices.end(), {idx(r, s), idx(r + 1, s), idx(r + 1, s + 1)});
      m.indices.insert(m.indices.end(), {idx(r, s), idx(r + 1, s + 1), idx(r, s + 1)});
    }
  }
  m.MarkChanged();
  return m;
}

Mesh Mesh::Plane(const math::Vector2& size) {
  Mesh m;
  float hx = size.x * 0.5f, hz = size.y * 0.5f;
  m.AddQuad({-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, Color::white());
  m.MarkChanged();
  return m;
}

Mesh Mesh::RoadRibbon(const std::vector<Vector3>& line, float width, float thickness) {
  Mesh m;
  // A single point has no direction to follow; the result is a marked mesh with no faces and no
  // submeshes.
  if (line.size() < 2) {
    m.MarkChanged();
    return m;
  }
  const std::size_t n = line.size();
  std::vector<Vector3> right(n);
  for (std::size_t i = 0; i < n; ++i) right[i] = RightAt(line, i);
  const float hw = width * 0.5f;
  const Vector3 down{0, -thickness, 0};
  Color w = Color::white();

  m.BeginSubMesh();  // surface
  // Neighbouring segments take their shared edge from the same right[i], so the surface has no
  // gaps at bends.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    Vector3 l0 = line[i] - right[i] * hw, r0 = line[i] + right[i] * hw;
    Vector3 l1 = line[i + 1] - right[i + 1] * hw, r1 = line[i + 1] + right[i + 1] * hw;
    m.AddQuad(l0, l1, r1, r0, w);
  }
  m.BeginSubMesh();  // sides and bottom
  for (std::size_t i = 0; i + 1 < n; ++i) {
    Vector3 l0 = line[i] - right[i] * hw, r0 = line[i] + right[i] * hw;
    Vector3 l1 = line[i + 1] - right[i + 1] * hw, r1 = line[i + 1] + right[i + 1] * hw;
    m.AddQuad(l0 + down, l1 + down, l1, l0, w);
    m.AddQuad(r0, r1, r1 + down, r0 + down, w);
    m.AddQuad(r0 + down, r1 + down, l1 + down, l0 + down, w);
  }
  m.BeginSubMesh();  // dashed centre marking, a hair above the surface
  // This is the half width, laid off to both sides: a road 8 wide gets 0.2 each way, a marking 0.4
  // across.
  const float stripe = std::max(0.08f, width * 0.025f);
  const Vector3 lift{0, 0.02f, 0};
  float along = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // A segment is wholly dash or wholly gap, decided at its midpoint. With 1 m segments the
    // midpoints 0.5, 1.5 and 2.5 are drawn and 3.5, 4.5 and 5.5 left out.
    float seg = Vector3::Distance(line[i], line[i + 1]);
    // Dash 3 m, gap 3 m, measured along the line.
    if (math::Mathf::FloorToInt((along + seg * 0.5f) / 3.0f) % 2 == 0) {
      m.AddQuad(line[i] - right[i] * stripe + lift, line[i + 1] - right[i + 1] * stripe + lift,
                line[i + 1] + right[i + 1] * stripe + lift, line[i] + right[i] * stripe + lift, w);
    }
    along += seg;
  }
  m.MarkChanged();
  return m;
}

Mesh Mesh::Terrain(const std::vector<Vector3>& line, float width, float flatWidth, float drop, int sideSteps,
                   std::uint32_t seed) {
  Mesh m;
  if (line.size() < 2) {
    m.MarkChanged();
    return m;
  }
  sideSteps = std::max(sideSteps, 1);
  const std::size_t n = line.size();
  const int cols = sideSteps * 2 + 1;  // flat middle is one column
  const float hw = width * 0.5f, hf = std::min(flatWidth * 0.5f, hw);
  std::vector<Vector3> grid(n * static_cast<std::size_t>(cols + 1));
  float along = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) along += Vector3::Distance(line[i - 1], line[i]);
    Vector3 r = RightAt(line, i);
    for (int c = 0; c <= cols; ++c) {
      // Columns up to sideSteps run from the left edge to the flat middle, the rest from its other
      // side outward. Width 40, flatWidth 10 and 4 steps give -20, -16.25, -12.5, -8.75, -5, then
      // 5 up to 20.
      float off;  // signed distance from the line
      if (c <= sideSteps) {
        off = -hw + (hw - hf) * static_cast<float>(c) / static_cast<float>(sideSteps);
      } else {
        off = hf + (hw - hf) * static_cast<float>(c - sideSteps - 1) / static_cast<float>(sideSteps);
      }
      // 0 across the flat middle and 1 at the outer edge; with no slope at all the division would
      // be by zero.
      float t = hw > hf ? std::max(0.0f, (std::fabs(off) - hf) / (hw - hf)) : 0.0f;
      // Scaling by t keeps the middle free of bumps. At the edge they reach 0.3 of the drop either
      // way, so a drop of 3 ends between -3.95 and -2.15.
      float bump = (Noise1(along * 0.08f + static_cast<float>(c) * 1.7f, seed) - 0.5f) * drop * 0.6f * t;
      float y = -0.05f - drop * t * t + bump;
      grid[i * static_cast<std::size_t>(cols + 1) + static_cast<std::size_t>(c)] =
          line[i] + r * off + Vector3{0, y, 0};
    }
  }
  // On the inside of a bend tighter than the strip is wide, rows would cross and fold the ground
  // over itself; a point that would step backwards along the line stays where the last row was.
  const auto stride = static_cast<std::size_t>(cols + 1);
  // Rows must be taken in order, since each is compared with the row before as already corrected;
  // a held point thus stays put until the line has moved past it. Only x and z are held, the
  // height stays its own.
  for (std::size_t i = 1; i < n; ++i) {
    Vector3 t = line[std::min(i + 1, n - 1)] - line[i - 1];
    t.y = 0;
    t = t.normalized();
    for (std::size_t c = 0; c < stride; ++c) {
      Vector3& p = grid[i * stride + c];
      const Vector3& prev = grid[(i - 1) * stride + c];
      Vector3 step = p - prev;
      step.y = 0;
      if (Vector3::Dot(step, t) < 0.01f) {
        p.x = prev.x;
        p.z = prev.z;
      }
    }
  }
  m.BeginSubMesh();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (int c = 0; c < cols; ++c) {
      auto at = [&](std::size_t row, int col) {
        return grid[row * static_cast<std::size_t>(cols + 1) + static_cast<std::size_t>(col)];
      };
      // Two separate triangles instead of a quad give each half of a bent cell its own normal; the
      // tint is shared by both.
      Vector3 a = at(i, c), b = at(i + 1, c), cc = at(i + 1, c + 1), d = at(i, c + 1);
      // Slight per-face tint so flat shading reads as facets.
      float tint =
          0.92f + 0.16f * Hash(static_cast<int>(i * 131 + static_cast<std::size_t>(c)), seed ^ 0x9e37u);
      Color col{tint, tint, tint, 1};
      m.AddTriangle(a, b, cc, col);
      m.AddTriangle(a, cc, d, col);
    }
  }
  m.MarkChanged();
  return m;
}

}  // namespace engine
