#pragma once
// Low-poly, flat-shaded geometry for the shipped models: boxes, prisms, cylinders, cones and
// lumpy spheres with one colour per face. Every face's normal points away from the shape's
// centre, so shapes can be written without minding the winding. An optional rotation and offset
// place each shape.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/render/mesh.h"

namespace app {

class ModelBuilder {
 public:
  using Vec = engine::math::Vector3;
  using Col = engine::math::Color;

  // Shapes added from now on are turned by `rotation` about the origin, then moved by `offset`.
  void SetPlacement(const engine::math::Quaternion& rotation, const Vec& offset);
  void ResetPlacement();

  void Box(const Vec& centre, const Vec& size, const Col& c);
  // A box narrower at the top: `top` is the top face's size in x and z.
  void Taper(const Vec& centre, const Vec& size, const engine::math::Vector2& top, const Col& c);
  // A convex profile in the (z, y) plane extruded along x from x0 to x1 (cab shapes, roofs).
  void ExtrudeX(const std::vector<engine::math::Vector2>& zy, float x0, float x1, const Col& side,
                const Col& caps);
  // axis 0: x, 1: y, 2: z.
  void Cylinder(const Vec& centre, int axis, float radius, float length, int segments, const Col& side,
                const Col& caps);
  void Cone(const Vec& base, float radius, float height, int segments, const Col& c);
  // A faceted ellipsoid; `jitter` > 0 makes it lumpy (rocks, bushes) from `seed`.
  void Blob(const Vec& centre, const Vec& radii, int segments, int rings, const Col& c, float jitter = 0,
            std::uint32_t seed = 1);
  void Quad(const Vec& a, const Vec& b, const Vec& c, const Vec& d, const Col& col, const Vec& inside);
  void Triangle(const Vec& a, const Vec& b, const Vec& c, const Col& col, const Vec& inside);

  // Shapes added while on are details (windows, trim) that only show up close: the far variant
  // leaves them out. They must lie within the outline of the rest, which is all that shows of a
  // model beyond the fog.
  void SetDetail(bool on) { detail_ = on; }

  // The model, and into `far` (when given) its far variant: the model without its details, or
  // an empty mesh when it has none.
  engine::Mesh Take(engine::Mesh* far = nullptr);

 private:
  void Add(engine::Mesh& m, const Vec& a, const Vec& b, const Vec& c, const Vec& n, const Col& col);
  Vec Place(const Vec& p) const;
  engine::Mesh mesh_, far_;
  bool detail_ = false, hasDetail_ = false;
  engine::math::Quaternion rotation_ = engine::math::Quaternion::identity();
  Vec offset_{};
};

}  // namespace app
