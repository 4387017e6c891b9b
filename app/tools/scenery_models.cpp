/*
 * Models the roadside scenery in code, from trees and buildings to animals and the finish arch.
 * SceneryModels runs one shape function after another on a single shared ModelBuilder, and after
 * each call One takes the finished meshes out, which also empties the builder for the next shape.
 * Shapes are built around the origin with y up and the ground at y = 0. The v argument picks a
 * variant's size, colours or extra parts, and nothing is random, so each run gives the same
 * models.
 */
#include <cmath>
#include <memory>

#include "app/tools/model_builder.h"
#include "app/tools/model_set.h"

namespace app {

using engine::math::Quaternion;
using Vec = ModelBuilder::Vec;
using Col = ModelBuilder::Col;

namespace {

// Goes from a at t = 0 to b at t = 1. The result is opaque whatever alpha the inputs have.
Col Mix(const Col& a, const Col& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Take fills far while the main node is being made, so the check for a far node has to come after
// it. Models without details get the main node alone.
NamedModel One(const std::string& path, ModelBuilder& b) {
  NamedModel m{path, {}};
  engine::Mesh far;
  m.model.nodes.push_back({"main", {}, std::make_shared<engine::Mesh>(b.Take(&far))});
  if (!far.indices.empty())
    m.model.nodes.push_back({engine::Model::kFarNode, {}, std::make_shared<engine::Mesh>(std::move(far))});
  return m;
}

void BroadLeaf(ModelBuilder& b, int v) {
  const float h = 2.6f + static_cast<float>(v) * 0.7f;
  b.Taper({0, h / 2, 0}, {0.45f, h, 0.45f}, {0.28f, 0.28f}, Rgb(0x6B4A2B));
  const Col leaf = v == 1 ? Rgb(0x4E8F2E) : v == 2 ? Rgb(0x3C7A2A) : Rgb(0x5D9A36);
  // The crown's centre is 1.1 above the trunk's top but its radius is 1.6, so it swallows the top
  // 0.5 of the trunk and no gap shows.
  b.Blob({0, h + 1.1f, 0}, {1.9f, 1.6f, 1.9f}, 9, 6, leaf, 0.14f, 11 + static_cast<std::uint32_t>(v));
  b.Blob({0.9f, h + 0.5f, 0.4f}, {1.1f, 0.9f, 1.1f}, 8, 5, Mix(leaf, Rgb(0x2D5E1E), 0.3f), 0.12f, 5);
  if (v != 1)
    b.Blob({-0.8f, h + 0.7f, -0.5f}, {1.0f, 0.9f, 1.0f}, 8, 5, Mix(leaf, Rgb(0x8CC04A), 0.25f), 0.12f, 9);
}

void Pine(ModelBuilder& b, int v, bool snow) {
  const float h = 5.0f + static_cast<float>(v) * 1.3f;
  b.Cylinder({0, 0.6f, 0}, 1, 0.22f, 1.2f, 7, Rgb(0x5A3D26), Rgb(0x5A3D26));
  const Col needles = v == 1 ? Rgb(0x1F5A3A) : Rgb(0x24643F);
  for (int i = 0; i < 4; ++i) {
    // The four cones shrink and climb: for v = 0 they have radii of about 1.9, 1.57, 1.24 and 0.9
    // and start at y = 1, 1.7, 2.4 and 3.1. Each is 2.3 tall, so they overlap.
    float t = static_cast<float>(i) / 4;
    float r = 1.9f * (1 - t * 0.7f), y = 1.0f + t * (h - 2.2f);
    b.Cone({0, y, 0}, r, 2.3f, 8, needles);
    // At 0.85 up, the green cone has narrowed to about 0.63 r. The snow starts there at 0.66 r and
    // ends 0.05 above the green tip, so it lies outside the needles all the way.
    if (snow) b.Cone({0, y + 0.85f, 0}, r * 0.66f, 1.5f, 8, Rgb(0xF4F7FB));
  }
}

void Building(ModelBuilder& b, int v) {
  static const unsigned kWalls[] = {0xB9A58F, 0x8E9AA8, 0xC98E6A, 0x9C8C7A};
  // Variants 0 to 3 are 8, 11, 8 and 11 wide with 4, 6, 8 and 10 floors, so they stand 12, 18, 24
  // and 30 high below the roof slab.
  const float w = 8 + static_cast<float>(v % 2) * 3, d = 8, floors = 4 + static_cast<float>(v) * 2;
  const float fh = 3.0f, h = floors * fh;
  const Col wall = Rgb(kWalls[v % 4]);
  b.Box({0, h / 2, 0}, {w, h, d}, wall);
  b.Box({0, h + 0.25f, 0}, {w + 0.4f, 0.5f, d + 0.4f}, Mix(wall, Rgb(0x303236), 0.5f));
  // Windows, some lit, on every face; a shop front on the ground floor. Details: beyond the fog
  // only the walls' outline shows.
  b.SetDetail(true);
  for (int f = 1; f < static_cast<int>(floors); ++f)
    for (int side = 0; side < 4; ++side) {
      const float len = (side % 2) ? d : w;
      // Windows are spread evenly, at least 2.2 apart: a wall 8 long gets 3, each in a 2.67 wide
      // bay, with centres at u = -2.67, 0 and 2.67.
      const int n = static_cast<int>(len / 2.2f);
      for (int i = 0; i < n; ++i) {
        float u = -len / 2 + (len / static_cast<float>(n)) * (static_cast<float>(i) + 0.5f);
        float y = static_cast<float>(f) * fh + 1.4f;
        // A fixed pattern stands in for chance. On floor 1 of the front of variant 0 the sums are
        // 7, 10 and 13, so only the middle window is lit.
        bool lit = ((f * 7 + i * 3 + side + v) % 5) == 0;
        Col glass = lit ? Rgb(0xF6D27A) : Rgb(0x2B3E55);
        // One quad a window, just off the wall: a street of them stays cheap to draw.
        Vec c = side == 0   ? Vec{u, y, d / 2 + 0.02f}
                : side == 1 ? Vec{w / 2 + 0.02f, y, u}
                : side == 2 ? Vec{u, y, -d / 2 - 0.02f}
                            : Vec{-w / 2 - 0.02f, y, u};
        Vec along = (side % 2) ? Vec{0, 0, 0.6f} : Vec{0.6f, 0, 0};
        Vec up{0, 0.75f, 0};
        // The inside point is on the building's axis at window height, so each pane faces straight
        // out from its own wall.
        b.Quad(c - along - up, c + along - up, c + along + up, c - along + up, glass, {0, y, 0});
      }
    }
  b.Box({0, 1.3f, d / 2 + 0.03f}, {w * 0.8f, 2.2f, 0.06f}, Rgb(0x3A556E));
  b.SetDetail(false);
  // The awning reaches 0.8 out from the wall and so changes the outline, which is why detail is
  // switched off before it.
  b.Box({0, 2.7f, d / 2 + 0.4f}, {w * 0.85f, 0.12f, 0.8f}, v % 2 ? Rgb(0xB8362C) : Rgb(0x2F7A4B));
  if (v == 2) b.Box({w * 0.25f, h + 1.2f, 0}, {2.0f, 1.6f, 2.0f}, Rgb(0x6A6E75));  // a roof plant room
}

// The pole stands at the origin and the arm reaches towards -z, so whoever places the model has to
// turn it to suit the road.
void StreetLight(ModelBuilder& b, const Col& pole) {
  b.Cylinder({0, 3.5f, 0}, 1, 0.09f, 7, 8, pole, pole);
  b.Box({0, 7.0f, -0.8f}, {0.12f, 0.12f, 1.7f}, pole);
  b.Box({0, 6.9f, -1.55f}, {0.35f, 0.14f, 0.6f}, Rgb(0x2A2C30));
  b.Box({0, 6.82f, -1.55f}, {0.28f, 0.03f, 0.5f}, Rgb(0xFFF1BF));
  b.Box({0, 0.15f, 0}, {0.4f, 0.3f, 0.4f}, pole);
}

void Barrier(ModelBuilder& b) {
  // Concrete road barrier with red and white bands.
  b.ExtrudeX({{-0.35f, 0}, {0.35f, 0}, {0.12f, 0.3f}, {0.08f, 0.8f}, {-0.08f, 0.8f}, {-0.12f, 0.3f}}, -1.5f,
             1.5f, Rgb(0xC8C6C0), Rgb(0xB0AEA8));
  b.SetDetail(true);  // the bands barely stand out of the profile
  // At y = 0.6 the profile is about 0.096 deep either side of its middle and the bands 0.1. A
  // thicker profile would hide them.
  for (float x : {-1.0f, 0.0f, 1.0f}) b.Box({x, 0.6f, 0}, {0.45f, 0.18f, 0.2f}, Rgb(0xC8261E));
  b.SetDetail(false);
}

void GuardRail(ModelBuilder& b) {
  for (float x : {-1.8f, 0.0f, 1.8f}) b.Box({x, 0.4f, 0}, {0.12f, 0.8f, 0.12f}, Rgb(0x7A7E85));
  b.Box({0, 0.65f, 0.08f}, {4.0f, 0.3f, 0.05f}, Rgb(0xB9BEC6));
  for (float x : {-1.8f, 1.8f}) b.Box({x, 0.95f, 0}, {0.1f, 0.1f, 0.1f}, Rgb(0xF2A516));
}

void Sign(ModelBuilder& b, int v) {
  for (float x : {-1.6f, 1.6f}) b.Box({x, 2.2f, 0}, {0.14f, 4.4f, 0.14f}, Rgb(0x8A8E95));
  b.Box({0, 4.3f, 0}, {3.8f, 1.6f, 0.08f}, v ? Rgb(0x2456B8) : Rgb(0x1E7A45));
  // The front faces step outwards, with the backing at z = 0.04, this panel at 0.06 and the
  // markings at 0.08, so none of them share a plane.
  b.Box({0, 4.3f, 0.05f}, {3.5f, 1.35f, 0.02f}, v ? Rgb(0x2E63C8) : Rgb(0x238A4F));
  // Arrow and the white lines of a place name.
  b.Box({-0.9f, 4.6f, 0.07f}, {1.4f, 0.16f, 0.02f}, Rgb(0xF4F4F4));
  b.Box({-0.6f, 4.2f, 0.07f}, {2.0f, 0.16f, 0.02f}, Rgb(0xF4F4F4));
  b.Box({1.2f, 4.1f, 0.07f}, {0.16f, 0.7f, 0.02f}, Rgb(0xF4F4F4));
  b.Box({1.2f, 4.5f, 0.07f}, {0.5f, 0.16f, 0.02f}, Rgb(0xF4F4F4));
}

void Barn(ModelBuilder& b, int v) {
  const Col red = v ? Rgb(0x9E3A26) : Rgb(0xB8452E), white = Rgb(0xF1ECE0);
  b.Box({0, 1.8f, 0}, {6, 3.6f, 8}, red);
  // The profile is in z and y, so the ridge runs along x. The caps are the gable ends and take the
  // wall colour, while the sides are the roof slopes.
  b.ExtrudeX({{-4.2f, 3.6f}, {4.2f, 3.6f}, {0, 6.0f}}, -3.3f, 3.3f, Rgb(0x4A4A50), red);
  b.Box({0, 1.4f, 4.02f}, {2.4f, 2.8f, 0.04f}, Mix(red, Rgb(0x000000), 0.3f));
  b.Box({0, 1.4f, 4.04f}, {2.6f, 0.15f, 0.04f}, white);
  b.Box({0, 2.8f, 4.04f}, {2.6f, 0.15f, 0.04f}, white);
  // Only variant 0 has the silo. Its cone is 0.05 wider than the cylinder, which leaves a small
  // eave.
  if (v == 0) {
    b.Cylinder({4.5f, 3.5f, 2}, 1, 1.3f, 7, 12, Rgb(0xC9CED6), Rgb(0xC9CED6));
    b.Cone({4.5f, 7.0f, 2}, 1.35f, 1.0f, 12, Rgb(0x8E9399));
  }
}

void Fence(ModelBuilder& b) {
  const Col wood = Rgb(0xA27D52);
  for (float x : {-2.0f, 0.0f, 2.0f}) b.Box({x, 0.55f, 0}, {0.14f, 1.1f, 0.14f}, wood);
  for (float y : {0.45f, 0.85f}) b.Box({0, y, 0}, {4.2f, 0.12f, 0.05f}, wood);
}

void Haystack(ModelBuilder& b) {
  b.Cylinder({0, 0.75f, 0}, 0, 0.75f, 1.2f, 12, Rgb(0xD9B552), Rgb(0xC9A040));
  b.Cylinder({1.3f, 0.75f, 0.3f}, 0, 0.75f, 1.2f, 12, Rgb(0xD4AE4A), Rgb(0xC29A3A));
  // The lower bales rest on the ground, their centres one radius up. This one lies midway between
  // them and sinks 0.25 into their tops, so it doesn't seem to float.
  b.Cylinder({0.65f, 2.0f, 0.15f}, 0, 0.75f, 1.2f, 12, Rgb(0xDDBB5A), Rgb(0xC9A040));
}

void Rock(ModelBuilder& b, int v, const Col& c, bool snow) {
  const float s = 1.0f + static_cast<float>(v) * 0.6f;
  // The centre is half a radius up, which buries the bottom of the rock and hides its underside.
  // The seed changes with v, so the variants differ in shape as well as size.
  b.Blob({0, s * 0.5f, 0}, {s * 1.4f, s, s * 1.1f}, 7, 5, c, 0.25f, 3 + static_cast<std::uint32_t>(v));
  b.Blob({s * 1.0f, s * 0.3f, s * 0.5f}, {s * 0.7f, s * 0.6f, s * 0.6f}, 6, 4, Mix(c, Rgb(0x000000), 0.15f),
         0.25f, 8);
  // The snow's top is at 1.6 s and the rock's at 1.5 s. Both scale with s, so the cap fits every
  // size.
  if (snow) b.Blob({0, s * 1.35f, 0}, {s * 1.0f, s * 0.25f, s * 0.8f}, 7, 3, Rgb(0xF4F7FB), 0.15f, 4);
}

void Cliff(ModelBuilder& b, int v) {
  const Col rock = v ? Rgb(0x7A6F64) : Rgb(0x8A7E70);
  for (int i = 0; i < 5; ++i) {
    // The remainder gives uneven heights without chance: 8, 13, 11, 9 and 14 for v = 0. Columns
    // stand 3 apart but are 3.6 wide at the foot, so they merge below and split towards the top.
    float x = -6 + static_cast<float>(i) * 3, h = 8 + static_cast<float>((i * 5 + v * 3) % 7);
    b.Taper({x, h / 2, static_cast<float>(i % 2)}, {3.6f, h, 4.0f}, {2.2f, 2.6f},
            Mix(rock, Rgb(0x5A5048), (i % 3) * 0.2f));
  }
  b.Blob({0, 12, 0}, {8, 2.0f, 3}, 8, 3, Rgb(0x4F6B36), 0.2f, 2);
}

void Cabin(ModelBuilder& b) {
  const Col log = Rgb(0x7A5232);
  b.Box({0, 1.4f, 0}, {5, 2.8f, 4}, log);
  for (int i = 0; i < 6; ++i)
    b.Box({0, 0.25f + 0.45f * static_cast<float>(i), 2.02f}, {5.05f, 0.05f, 0.05f}, Rgb(0x5C3B22));
  b.ExtrudeX({{-2.6f, 2.8f}, {2.6f, 2.8f}, {0, 4.6f}}, -2.8f, 2.8f, Rgb(0xF4F7FB), log);
  // The window and door reach z = 2.05, just in front of the log lines at 2.045, so the lines
  // don't cut across them.
  b.Box({1.2f, 1.4f, 2.03f}, {1.0f, 0.9f, 0.04f}, Rgb(0xF6D27A));
  b.Box({-1.2f, 1.0f, 2.03f}, {0.9f, 2.0f, 0.04f}, Rgb(0x4A2F1C));
  // The chimney starts at y = 3.8, slightly below the roof's lowest point under it, about 3.84, so
  // no gap opens on the slope.
  b.Box({1.5f, 4.6f, -0.8f}, {0.6f, 1.6f, 0.6f}, Rgb(0x6A5A52));
}

void Cactus(ModelBuilder& b, int v) {
  const Col g = v == 1 ? Rgb(0x5C8A3A) : Rgb(0x4E7D34);
  const float h = 3 + static_cast<float>(v);
  b.Cylinder({0, h / 2, 0}, 1, 0.35f, h, 8, g, g);
  b.Blob({0, h, 0}, {0.35f, 0.3f, 0.35f}, 8, 3, g);
  for (float s : {-1.0f, 1.0f}) {
    // Variant 2 has an arm on the -x side only.
    if (v == 2 && s > 0) continue;
    float y = h * (s < 0 ? 0.45f : 0.6f);
    // The arm starts 0.25 from the axis, inside the trunk's radius of 0.35, and the upright part
    // starts 0.05 below the arm's centre line, so the joints stay closed.
    b.Cylinder({s * 0.6f, y, 0}, 0, 0.22f, 0.7f, 7, g, g);
    b.Cylinder({s * 0.9f, y + 0.6f, 0}, 1, 0.22f, 1.3f, 7, g, g);
    b.Blob({s * 0.9f, y + 1.25f, 0}, {0.22f, 0.2f, 0.22f}, 7, 3, g);
  }
  if (v == 1) b.Blob({0.1f, h + 0.3f, 0}, {0.15f, 0.12f, 0.15f}, 6, 3, Rgb(0xE8506A));
}

void Dune(ModelBuilder& b, int v) {
  // The centre is at ground level, so only the upper half of the ellipsoid shows as a dune.
  b.Blob({0, 0, 0}, {9 + static_cast<float>(v) * 3, 2.5f + static_cast<float>(v), 6}, 12, 6, Rgb(0xE0BC7E),
         0.05f, 17);
}

void DryBush(ModelBuilder& b) {
  b.Blob({0, 0.5f, 0}, {0.9f, 0.6f, 0.9f}, 7, 4, Rgb(0x9A8A4A), 0.3f, 21);
  b.Blob({0.6f, 0.35f, 0.3f}, {0.5f, 0.4f, 0.5f}, 6, 3, Rgb(0x8A7A3E), 0.3f, 22);
}

void Palm(ModelBuilder& b, int v) {
  const float h = 5 + static_cast<float>(v);
  const float lean = 0.25f + 0.1f * static_cast<float>(v);
  for (int i = 0; i < 7; ++i) {
    float t = static_cast<float>(i) / 7;
    // The sideways shift grows with t squared, so the trunk rises almost straight and then bends.
    // Its seven upright slices are each 0.02 longer than their spacing, which makes them overlap.
    b.Cylinder({lean * t * t * h, (t + 0.5f / 7) * h, 0}, 1, 0.22f - t * 0.06f, h / 7 + 0.02f, 7,
               (i % 2) ? Rgb(0x8A6A44) : Rgb(0x7A5C3A), Rgb(0x7A5C3A));
  }
  const Vec top{lean * h, h, 0};
  for (int i = 0; i < 7; ++i) {
    float a = 360.0f * static_cast<float>(i) / 7 + static_cast<float>(v) * 20;
    // Each leaf is modelled from z = 0 to 3, so it turns about its root. The tilt is applied first
    // and then the turn about y, which spreads seven equally tilted leaves about 51 degrees apart.
    b.SetPlacement(Quaternion::Euler(0, a, 0) * Quaternion::Euler(-25, 0, 0), top);
    b.Taper({0, -0.3f, 1.5f}, {0.9f, 0.06f, 3.0f}, {0.3f, 2.8f}, i % 2 ? Rgb(0x3F8A34) : Rgb(0x4E9A3A));
  }
  // top is already a model position. With the last leaf's placement still on, the blobs below
  // would be turned and moved a second time.
  b.ResetPlacement();
  for (int i = 0; i < 3; ++i)
    b.Blob(top + Vec{0.2f * std::cos(static_cast<float>(i) * 2.1f), -0.3f,
                     0.2f * std::sin(static_cast<float>(i) * 2.1f)},
           {0.18f, 0.2f, 0.18f}, 6, 3, Rgb(0x6A4A2A));
}

void Pier(ModelBuilder& b) {
  const Col wood = Rgb(0x8E6A44);
  b.Box({0, 1.2f, 0}, {3, 0.2f, 12}, wood);
  for (int i = 0; i < 12; ++i)
    b.Box({0, 1.31f, -5.5f + static_cast<float>(i)}, {3, 0.02f, 0.06f}, Rgb(0x6E5034));
  // The piles run from y = -1.5 to 1.5, so they go on below the origin's level and pass through
  // the deck.
  for (float z : {-5.5f, -2.0f, 2.0f, 5.5f})
    for (float x : {-1.4f, 1.4f}) b.Cylinder({x, 0, z}, 1, 0.15f, 3.0f, 7, Rgb(0x5E4630), Rgb(0x5E4630));
  for (float x : {-1.45f, 1.45f}) b.Box({x, 1.8f, 0}, {0.08f, 0.08f, 12}, wood);
}

void Boat(ModelBuilder& b, int v) {
  const Col hull = v ? Rgb(0x2456B8) : Rgb(0xF2F2EE), stripe = v ? Rgb(0xF2F2EE) : Rgb(0xC8261E);
  b.ExtrudeX({{-2.5f, 0.2f}, {2.0f, 0.2f}, {3.2f, 1.2f}, {-2.6f, 1.2f}}, -1.1f, 1.1f, hull, hull);
  // At 2.25 wide the stripe sticks out 0.025 on each side of the 2.2 wide hull, enough to show.
  b.Box({0, 1.1f, 0.2f}, {2.25f, 0.14f, 5.0f}, stripe);
  b.Box({0, 1.22f, 0}, {2.0f, 0.05f, 5.2f}, Rgb(0xB08A5A));
  // Variant 1 is a sailing boat with a mast and a thin triangular sail; variant 0 has a cabin and
  // a windscreen.
  if (v) {
    b.Cylinder({0, 3.6f, 0.5f}, 1, 0.07f, 4.8f, 6, Rgb(0xDDDDDD), Rgb(0xDDDDDD));
    b.ExtrudeX({{-1.6f, 1.6f}, {0.4f, 1.6f}, {0.4f, 5.6f}}, -0.02f, 0.02f, Rgb(0xF6F4EC), Rgb(0xF6F4EC));
  } else {
    b.Box({0, 1.9f, -0.8f}, {1.6f, 1.3f, 1.8f}, Rgb(0xE8E6E0));
    b.Box({0, 2.1f, 0.13f}, {1.4f, 0.5f, 0.04f}, Rgb(0x2B3E55));
  }
}

void FinishArch(ModelBuilder& b) {
  // Two striped towers and a banner that says FINISH in block letters (5x5 cells).
  for (float s : {-1.0f, 1.0f}) {
    for (int i = 0; i < 8; ++i)
      b.Box({s * 6.0f, 0.5f + static_cast<float>(i), 0}, {0.9f, 1.0f, 0.9f},
            (i % 2) ? Rgb(0xF4F4F4) : Rgb(0xC8261E));
    b.Blob({s * 6.0f, 8.3f, 0}, {0.5f, 0.5f, 0.5f}, 8, 4, Rgb(0xF2C230));
  }
  b.Box({0, 7.2f, 0}, {12.8f, 1.8f, 0.3f}, Rgb(0x1C1D21));
  for (int i = 0; i < 16; ++i)
    b.Box({-6.0f + 0.8f * static_cast<float>(i), 8.15f, 0}, {0.4f, 0.1f, 0.32f},
          (i % 2) ? Rgb(0xF4F4F4) : Rgb(0x1C1D21));
  static const char* kLetters[] = {"#####|#....|####.|#....|#....", "#####|..#..|..#..|..#..|#####",
                                   "#...#|##..#|#.#.#|#..##|#...#", "#####|..#..|..#..|..#..|#####",
                                   ".####|#....|.###.|....#|####.", "#...#|#...#|#####|#...#|#...#"};
  // Six letters of five cells and five gaps come to 7.8 + 2 = 9.8, which fits the 12.8 wide
  // banner.
  const float cell = 0.26f, gap = 0.4f, width = 6 * 5 * cell + 5 * gap;
  b.SetDetail(true);  // the letters, on the banner's faces
  for (int l = 0; l < 6; ++l) {
    const std::string rows = kLetters[l];
    // A row takes six characters, its five cells and a bar, hence r * 6 + c. The first cell of F
    // is centred 4.77 from the middle, at x = -4.77 on the -z face and at +4.77 on the other, so
    // neither side reads mirrored.
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c)
        if (rows[static_cast<std::size_t>(r * 6 + c)] == '#')
          // Each face reads left to right for someone in front of it: the road's side at -z first.
          for (float z : {-0.17f, 0.17f})
            b.Box({(z < 0 ? -1.0f : 1.0f) * (width / 2 - (static_cast<float>(l) * (5 * cell + gap) +
                                                          (static_cast<float>(c) + 0.5f) * cell)),
                   7.72f - (static_cast<float>(r) + 0.5f) * cell, z},
                  {cell, cell, 0.04f}, Rgb(0xF2C230));
  }
  b.SetDetail(false);
}

void Coop(ModelBuilder& b) {
  b.Box({0, 0.9f, 0}, {2.0f, 1.2f, 1.6f}, Rgb(0xC9A36A));
  b.ExtrudeX({{-1.0f, 1.5f}, {1.0f, 1.5f}, {0, 2.2f}}, -1.2f, 1.2f, Rgb(0xA8412E), Rgb(0xC9A36A));
  for (float x : {-0.8f, 0.8f})
    for (float z : {-0.6f, 0.6f}) b.Box({x, 0.15f, z}, {0.12f, 0.3f, 0.12f}, Rgb(0x6B4B2E));
  b.Box({0.3f, 0.8f, 0.81f}, {0.4f, 0.5f, 0.02f}, Rgb(0x2A1E14));
  // The ramp is built around the origin so that it tilts about its own centre before it is moved
  // to the door.
  b.SetPlacement(Quaternion::Euler(35, 0, 0), {0.3f, 0.35f, 1.2f});
  b.Box({0, 0, 0}, {0.4f, 0.04f, 0.8f}, Rgb(0x8A6A44));
  b.ResetPlacement();
}

void Chicken(ModelBuilder& b) {
  b.Blob({0, 0.3f, 0}, {0.18f, 0.16f, 0.24f}, 7, 4, Rgb(0xF4F1E6));
  b.Blob({0, 0.5f, 0.16f}, {0.09f, 0.1f, 0.09f}, 6, 3, Rgb(0xF4F1E6));
  b.Box({0, 0.6f, 0.16f}, {0.03f, 0.06f, 0.08f}, Rgb(0xD0231B));
  b.Box({0, 0.5f, 0.26f}, {0.04f, 0.03f, 0.06f}, Rgb(0xF2A516));
  for (float x : {-0.06f, 0.06f}) b.Box({x, 0.08f, 0}, {0.02f, 0.16f, 0.02f}, Rgb(0xF2A516));
}

void Cow(ModelBuilder& b) {
  const Col white = Rgb(0xF1EEE8), black = Rgb(0x1E1E20);
  b.Box({0, 1.1f, 0}, {0.9f, 0.8f, 1.8f}, white);
  // The patches start right at the body's side, x = 0.45, and stand out by 0.02.
  b.Box({0.46f, 1.2f, 0.2f}, {0.02f, 0.5f, 0.6f}, black);
  b.Box({-0.46f, 1.0f, -0.4f}, {0.02f, 0.4f, 0.5f}, black);
  b.Box({0, 1.35f, 1.1f}, {0.5f, 0.5f, 0.6f}, white);
  b.Box({0, 1.2f, 1.42f}, {0.4f, 0.25f, 0.06f}, Rgb(0xE0A0A0));
  for (float x : {-0.3f, 0.3f})
    for (float z : {-0.7f, 0.7f}) b.Box({x, 0.35f, z}, {0.18f, 0.7f, 0.18f}, white);
}

}  // namespace

// Bits above the lowest 24 are ignored and alpha is always 1.
Col Rgb(unsigned hex) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f, 1};
}

std::vector<NamedModel> SceneryModels() {
  std::vector<NamedModel> out;
  ModelBuilder b;
  // Each shape call must be followed by its own add, which empties the shared builder; otherwise
  // two shapes would end up in one model. The comma keeps the pair together and in order within a
  // loop's single statement.
  auto add = [&](const std::string& path) { out.push_back(One("scenery/" + path + ".glb", b)); };
  for (int v = 0; v < 3; ++v) BroadLeaf(b, v), add("countryside/tree_" + std::to_string(v));
  for (int v = 0; v < 2; ++v) Barn(b, v), add("countryside/barn_" + std::to_string(v));
  Fence(b), add("countryside/fence");
  Haystack(b), add("countryside/haystack");
  Coop(b), add("countryside/coop");
  Chicken(b), add("countryside/chicken");
  Cow(b), add("countryside/cow");
  // The four variants match the four wall colours in Building.
  for (int v = 0; v < 4; ++v) Building(b, v), add("city/building_" + std::to_string(v));
  StreetLight(b, Rgb(0x3A3D42)), add("city/street_light");
  Barrier(b), add("city/barrier");
  for (int v = 0; v < 3; ++v) Pine(b, v, true), add("winter/pine_" + std::to_string(v));
  for (int v = 0; v < 2; ++v) Rock(b, v, Rgb(0x7D838C), true), add("winter/rock_" + std::to_string(v));
  Cabin(b), add("winter/cabin");
  for (int v = 0; v < 3; ++v) Rock(b, v, Rgb(0x8A7E70), false), add("mountain/boulder_" + std::to_string(v));
  for (int v = 0; v < 2; ++v) Cliff(b, v), add("mountain/cliff_" + std::to_string(v));
  for (int v = 0; v < 2; ++v) Pine(b, v, false), add("mountain/pine_" + std::to_string(v));
  for (int v = 0; v < 3; ++v) Cactus(b, v), add("desert/cactus_" + std::to_string(v));
  for (int v = 0; v < 2; ++v) Dune(b, v), add("desert/dune_" + std::to_string(v));
  for (int v = 0; v < 2; ++v) Rock(b, v, Rgb(0xB0734A), false), add("desert/rock_" + std::to_string(v));
  DryBush(b), add("desert/dry_bush");
  for (int v = 0; v < 3; ++v) Palm(b, v), add("sea/palm_" + std::to_string(v));
  Pier(b), add("sea/pier");
  for (int v = 0; v < 2; ++v) Boat(b, v), add("sea/boat_" + std::to_string(v));
  GuardRail(b), add("highway/guard_rail");
  for (int v = 0; v < 2; ++v) Sign(b, v), add("highway/sign_" + std::to_string(v));
  StreetLight(b, Rgb(0x8A8E95)), add("highway/lamp_post");
  Barrier(b), add("highway/barrier");
  FinishArch(b), add("finish_arch");
  return out;
}

}  // namespace app
