/*
 * Builds truck, trailer and wheel models from simple shapes and returns them with their file
 * paths; it writes no files itself. The shape functions add geometry around a local origin to a
 * ModelBuilder, and AddPart turns what has gathered there into a mesh on a named node. One builder
 * serves many parts in turn, so a shape has to be taken by AddPart before the next part is begun.
 * Forward is +z, up is +y, and wheels turn about x. Nodes without a mesh mark places such as wheel
 * positions and hitches.
 */
#include <cmath>
#include <memory>

#include "app/tools/model_builder.h"
#include "app/tools/model_set.h"

namespace app {

using engine::math::Vector2;
using Vec = ModelBuilder::Vec;
using Col = ModelBuilder::Col;

namespace {

constexpr float kPi = 3.14159265f;

struct Paint {
  Col body, trim, accent;
};

const Col kGlass = Rgb(0x23364A), kChrome = Rgb(0xC9CED6), kDark = Rgb(0x1C1D21), kRubber = Rgb(0x151517),
          kHead = Rgb(0xFFF6D2), kTail = Rgb(0xD0231B), kAmber = Rgb(0xF2A516), kGrey = Rgb(0x54585F);

// Callers go on to the next part with the same builder, so they count on Take leaving it empty.
// The far mesh gets its own node at the same place, but only when it has indices.
void AddPart(engine::Model& m, const std::string& name, const Vec& at, ModelBuilder& b) {
  engine::Mesh far;
  m.nodes.push_back({name, at, std::make_shared<engine::Mesh>(b.Take(&far))});
  if (!far.indices.empty())
    m.nodes.push_back(
        {engine::Model::FarVariantOf(name), at, std::make_shared<engine::Mesh>(std::move(far))});
}
void AddMarker(engine::Model& m, const std::string& name, const Vec& at) {
  m.nodes.push_back({name, at, nullptr});
}

// Cab centred on its node, 1.9 wide, 1.3 high, 1.6 long, facing +z.
void Cab(ModelBuilder& b, const Paint& p, bool sleeper, bool roofLights) {
  const float hx = 0.95f;
  // The outline is in (z, y) pairs, stretched along x. Its edge from (0.8, 0.08) to (0.6, 0.62) is
  // the slope the windscreen follows.
  b.ExtrudeX({{-0.8f, -0.65f}, {0.8f, -0.65f}, {0.8f, 0.08f}, {0.6f, 0.62f}, {-0.8f, 0.65f}}, -hx, hx, p.body,
             p.body);
  // Windscreen on the sloped front, split by a pillar.
  for (float s : {-1.0f, 1.0f}) {
    const float x0 = s * 0.04f, x1 = s * 0.82f;
    // The glass stands about 1 cm off the slope: at y 0.14 the body is at z 0.778 and the glass at
    // 0.79. Faces in the same plane would flicker.
    b.Quad({x0, 0.14f, 0.79f}, {x1, 0.14f, 0.79f}, {x1, 0.56f, 0.63f}, {x0, 0.56f, 0.63f}, kGlass, {0, 0, 0});
  }
  // Side windows and door lines.
  for (float s : {-1.0f, 1.0f}) {
    const float x = s * (hx + 0.005f);
    b.Quad({x, 0.12f, -0.05f}, {x, 0.12f, 0.62f}, {x, 0.5f, 0.5f}, {x, 0.5f, -0.05f}, kGlass, {0, 0, 0});
    b.Quad({x, -0.55f, -0.12f}, {x, -0.55f, -0.09f}, {x, 0.52f, -0.09f}, {x, 0.52f, -0.12f}, p.trim,
           {0, 0, 0});
    // Mirror on an arm.
    b.Box({s * 1.03f, 0.2f, 0.66f}, {0.16f, 0.04f, 0.04f}, kDark);
    b.Box({s * 1.12f, 0.22f, 0.66f}, {0.06f, 0.34f, 0.14f}, kDark);
    b.Box({s * 1.12f, 0.22f, 0.59f}, {0.05f, 0.3f, 0.01f}, kChrome);
    // Step below the door.
    b.Box({s * 0.9f, -0.62f, 0.25f}, {0.22f, 0.06f, 0.5f}, kGrey);
    // Headlight and indicator.
    b.Box({s * 0.7f, -0.33f, 0.81f}, {0.32f, 0.16f, 0.03f}, kHead);
    b.Box({s * 0.88f, -0.33f, 0.81f}, {0.08f, 0.16f, 0.03f}, kAmber);
  }
  // Grille with chrome bars, and the maker's badge.
  b.Box({0, -0.25f, 0.81f}, {0.9f, 0.5f, 0.03f}, kDark);
  for (int i = 0; i < 4; ++i)
    b.Box({0, -0.44f + 0.12f * static_cast<float>(i), 0.825f}, {0.86f, 0.035f, 0.02f}, kChrome);
  b.Box({0, 0.0f, 0.83f}, {0.22f, 0.08f, 0.02f}, p.accent);
  // Accent stripe along the sides.
  for (float s : {-1.0f, 1.0f})
    b.Quad({s * (hx + 0.006f), -0.2f, -0.8f}, {s * (hx + 0.006f), -0.2f, 0.8f},
           {s * (hx + 0.006f), -0.1f, 0.8f}, {s * (hx + 0.006f), -0.1f, -0.8f}, p.accent, {0, 0, 0});
  if (sleeper) b.Taper({0, 0.8f, -0.25f}, {1.8f, 0.3f, 1.1f}, {1.6f, 0.7f}, p.body);
  if (roofLights)
    for (int i = 0; i < 4; ++i)
      b.Box({-0.45f + 0.3f * static_cast<float>(i), 0.69f, 0.45f}, {0.14f, 0.08f, 0.08f}, kAmber);
  // Exhaust stacks behind the cab.
  for (float s : {-1.0f, 1.0f}) {
    // The pipe ends at y 1.15, inside the dark cap centred at 1.16. TruckBase's exhaust marker
    // repeats the cap's position, so move both together.
    b.Cylinder({s * 0.82f, 0.35f, -0.88f}, 1, 0.07f, 1.6f, 10, kChrome, kDark);
    b.Cylinder({s * 0.82f, 1.16f, -0.88f}, 1, 0.08f, 0.06f, 10, kDark, kDark);
  }
}

// Chassis centred on its node: 1.8 wide, 0.3 high, 4.8 long; wheels at z = front and rear.
void Chassis(ModelBuilder& b, const Paint& p, float front, const std::vector<float>& axles) {
  for (float s : {-1.0f, 1.0f}) b.Box({s * 0.55f, 0, 0}, {0.18f, 0.3f, 4.8f}, kDark);
  for (float z : {-2.0f, -0.6f, 0.8f, 2.0f}) b.Box({0, 0, z}, {1.1f, 0.12f, 0.12f}, kDark);
  // Bumper with number plate and fog lights.
  b.Box({0, -0.05f, 2.5f}, {2.0f, 0.25f, 0.2f}, p.trim);
  b.Box({0, -0.05f, 2.61f}, {0.5f, 0.12f, 0.01f}, Rgb(0xF3F0E2));
  for (float s : {-1.0f, 1.0f}) b.Box({s * 0.72f, -0.07f, 2.61f}, {0.16f, 0.08f, 0.02f}, kHead);
  // Fuel tank and battery box between the axles.
  b.Cylinder({-0.82f, -0.12f, 0.1f}, 2, 0.24f, 1.0f, 12, kChrome, kGrey);
  b.Box({0.82f, -0.1f, 0.1f}, {0.35f, 0.4f, 0.7f}, kDark);
  // Mudguards over the wheels.
  for (float z : axles)
    for (float s : {-1.0f, 1.0f}) {
      const float gz = z - 0.0f;
      // The exact float comparison holds because front is copied from the same axle list.
      b.Box({s * 0.95f, 0.22f, gz}, {0.42f, 0.05f, 1.15f}, z == front ? p.body : kDark);
      b.Box({s * 0.95f, 0.06f, gz - 0.6f}, {0.42f, 0.3f, 0.04f}, kDark);
    }
  // Rear lights and bar.
  b.Box({0, -0.1f, -2.42f}, {1.9f, 0.14f, 0.08f}, kDark);
  for (float s : {-1.0f, 1.0f}) {
    b.Box({s * 0.72f, 0.0f, -2.45f}, {0.3f, 0.12f, 0.04f}, kTail);
    b.Box({s * 0.9f, 0.0f, -2.45f}, {0.08f, 0.12f, 0.04f}, kAmber);
  }
}

void BoxBody(ModelBuilder& b, const Vec& size, const Col& c, const Col& stripe) {
  b.Box({0, 0, 0}, size, c);
  // The extra 0.01 lifts the stripe off the side wall so that the two don't share a plane.
  const float hx = size.x / 2 + 0.01f, hy = size.y / 2, hz = size.z / 2;
  for (float s : {-1.0f, 1.0f}) {
    b.Quad({s * hx, -0.2f, -hz}, {s * hx, -0.2f, hz}, {s * hx, 0.15f, hz}, {s * hx, 0.15f, -hz}, stripe,
           {0, 0, 0});
    for (int i = 0; i <= 6; ++i) {
      // Seven ribs, the end ones centred 0.05 inside the corners. A length of 2.7 puts them from z
      // -1.3 to 1.3, about 0.43 apart.
      float z = -hz + 0.05f + (size.z - 0.1f) * static_cast<float>(i) / 6;
      b.Box({s * hx, 0, z}, {0.03f, size.y, 0.06f}, Col{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1});
    }
  }
  // Rear doors with hinges and handles.
  b.Box({0, 0, -hz - 0.01f}, {0.03f, size.y * 0.96f, 0.02f}, kGrey);
  for (float s : {-1.0f, 1.0f}) b.Box({s * 0.15f, -0.1f, -hz - 0.02f}, {0.05f, 0.5f, 0.02f}, kChrome);
  b.Box({0, hy + 0.02f, 0}, {size.x * 0.98f, 0.04f, size.z * 0.98f},
        Col{c.r * 0.9f, c.g * 0.9f, c.b * 0.9f, 1});
}

// The load stands on the floor of the given box, at -size.y / 2. For a height of 1.5 that is
// -0.75, the top of the board the callers add at -0.8.
void Crates(ModelBuilder& b, const Vec& size, std::uint32_t seed) {
  // Stacked wooden crates strapped down.
  const int n = std::max(2, static_cast<int>(size.z / 0.95f));
  const float step = size.z / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    float z = -size.z / 2 + step * (static_cast<float>(i) + 0.5f);
    // Seed 1 with two crates makes both tall, as neither 1 nor 2 divides by 3. Seed 2 with three
    // crates makes the middle one low, as 2 + 1 = 3.
    float h = size.y * (((seed + static_cast<std::uint32_t>(i)) % 3 == 0) ? 0.7f : 0.95f);
    Col wood = (i % 2) ? Rgb(0xB07A43) : Rgb(0x9A6634);
    b.Box({0, -size.y / 2 + h / 2, z}, {size.x * 0.92f, h, step * 0.92f}, wood);
    for (float s : {-1.0f, 1.0f})
      b.Box({s * size.x * 0.462f, -size.y / 2 + h / 2, z}, {0.02f, h * 0.9f, step * 0.7f}, Rgb(0x7C5029));
  }
  // The straps are wider and taller than the crates with their side slats, so they show on the
  // outside.
  for (float z : {-size.z / 4, size.z / 4})
    b.Box({0, 0, z}, {size.x * 0.95f, size.y * 1.01f, 0.06f}, Rgb(0xE0A020));
}

void Tank(ModelBuilder& b, float length, float radius, const Col& c, const Col& band) {
  b.Cylinder({0, 0, 0}, 2, radius, length, 18, c, Col{c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, 1});
  // The hoops' radius is 0.02 more than the shell's, or they would be hidden in it.
  for (float z : {-length * 0.35f, 0.0f, length * 0.35f})
    b.Cylinder({0, 0, z}, 2, radius + 0.02f, 0.08f, 18, band, band);
  b.Box({0, 0, length * 0.5f + 0.01f}, {radius * 1.2f, radius * 0.2f, 0.02f}, band);
  // Walkway and hatches on top.
  b.Box({0, radius + 0.02f, 0}, {0.4f, 0.04f, length * 0.9f}, kGrey);
  for (float z : {-length * 0.25f, length * 0.25f})
    b.Cylinder({0, radius + 0.07f, z}, 1, 0.16f, 0.1f, 10, kChrome, kChrome);
}

void Tipper(ModelBuilder& b, const Vec& size, const Col& c) {
  // The tub has no top, so the gravel, centred 0.1 below the rim, can rise above the walls.
  const float hx = size.x / 2, hy = size.y / 2, hz = size.z / 2, t = 0.06f;
  b.Box({0, -hy + t / 2, 0}, {size.x, t, size.z}, c);
  for (float s : {-1.0f, 1.0f}) {
    b.Box({s * (hx - t / 2), 0, 0}, {t, size.y, size.z}, c);
    for (int i = 0; i < 4; ++i)
      b.Box({s * (hx + 0.01f), 0, -hz + size.z * (static_cast<float>(i) + 0.5f) / 4}, {0.03f, size.y, 0.08f},
            Col{c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, 1});
  }
  b.Box({0, 0, hz - t / 2}, {size.x, size.y, t}, c);
  b.Box({0, 0, -hz + t / 2}, {size.x, size.y * 0.9f, t}, Col{c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, 1});
  // A heap of gravel.
  b.Blob({0, hy - 0.1f, 0}, {hx * 0.9f, 0.35f, hz * 0.85f}, 10, 5, Rgb(0x8C8275), 0.12f, 7);
}

// The trailer's bed (on its node, 1.8 x 0.3 x 4 with mudguards) and its drawbar.
void TrailerBed(engine::Model& m, ModelBuilder& b, const std::vector<float>& axles, const Col& c) {
  // Bed and drawbar are separate nodes, so the bed is taken before the drawbar's first box goes
  // in. The builder must be empty on entry; it is ready for the load on return.
  b.Box({0, 0, 0}, {1.8f, 0.3f, 4.0f}, c);
  for (float s : {-1.0f, 1.0f}) b.Box({s * 0.91f, 0.05f, 0}, {0.04f, 0.12f, 4.0f}, kChrome);
  for (float z : axles)
    for (float s : {-1.0f, 1.0f}) b.Box({s * 0.9f, -0.05f, z}, {0.42f, 0.05f, 1.15f}, kDark);
  for (float s : {-1.0f, 1.0f}) b.Box({s * 0.72f, -0.05f, -2.02f}, {0.26f, 0.1f, 0.04f}, kTail);
  AddPart(m, "bed", {0, 1.2f, 0}, b);
  // The bar runs from z 1.75, under the bed, to 2.4 + 0.65 = 3.05, where its eye and the hitch
  // marker sit.
  b.Box({0, 0, 0}, {0.15f, 0.15f, 1.3f}, kDark);
  b.Cylinder({0, 0, 0.65f}, 1, 0.1f, 0.08f, 10, kChrome, kChrome);
  AddPart(m, "drawbar", {0, 0.9f, 2.4f}, b);
  AddMarker(m, "hitch", {0, 0.9f, 3.05f});
}

void Wheel(ModelBuilder& b, float r, float w, const Col& rim, const Col& nuts) {
  const int n = 20;
  // The bare tyre stops at 0.93 r and the tread blocks bring it out to about r. For r = 0.5 the
  // blocks span 0.46 to 0.505.
  b.Cylinder({0, 0, 0}, 0, r * 0.93f, w, n, kRubber, Rgb(0x232326));
  // Tread blocks, offset in pairs so turning shows at any speed. They, the nuts, vents and the
  // spoke are details: too small for a shadow map's texels.
  b.SetDetail(true);
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / n;
    float off = (i % 2) ? w * 0.22f : -w * 0.22f;
    b.SetPlacement(engine::math::Quaternion::AngleAxis(a * 180 / kPi, {1, 0, 0}), {});
    b.Box({off, 0, r * 0.965f}, {w * 0.5f, 0.07f, r * 0.09f}, kRubber);
  }
  // A placement stays in force for later shapes, so it must be cleared before the rim and hub.
  b.ResetPlacement();
  b.SetDetail(false);
  // Parts on the wheel's face end at different depths beyond w / 2: rim 0.01, vents 0.018, spoke
  // 0.0225, hub 0.03, nuts 0.035. Keep them distinct, or overlapping faces will flicker.
  b.Cylinder({0, 0, 0}, 0, r * 0.62f, w + 0.02f, 16, rim, rim);
  b.Cylinder({0, 0, 0}, 0, r * 0.2f, w + 0.06f, 10, kChrome, Rgb(0x9AA0A8));
  b.SetDetail(true);
  // Wheel nuts and dark vents on both faces: the rim's rotation is plain to see.
  for (int i = 0; i < 6; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / 6;
    float y = std::cos(a), z = std::sin(a);
    for (float s : {-1.0f, 1.0f}) {
      b.Box({s * (w / 2 + 0.02f), y * r * 0.3f, z * r * 0.3f}, {0.03f, 0.05f, 0.05f}, nuts);
      b.SetPlacement(engine::math::Quaternion::AngleAxis(a * 180 / kPi + 30, {1, 0, 0}), {});
      b.Box({s * (w / 2 + 0.012f), 0, r * 0.46f}, {0.012f, r * 0.16f, r * 0.1f}, kDark);
      b.ResetPlacement();
    }
  }
  // One painted spoke marks a turn of the wheel.
  for (float s : {-1.0f, 1.0f})
    b.Box({s * (w / 2 + 0.015f), r * 0.4f, 0}, {0.015f, r * 0.3f, r * 0.07f}, Rgb(0xD43A2A));
  b.SetDetail(false);
}

NamedModel WheelModel(const std::string& path, float r, float w, const Col& rim) {
  NamedModel out{path, {}};
  ModelBuilder b;
  Wheel(b, r, w, rim, kDark);
  AddPart(out.model, "wheel", {}, b);
  return out;
}

// The axles are z positions from front to rear. The list can't be empty, because TruckBase reads
// its first entry, and wheel markers are made for three axles at most.
struct TruckSpec {
  std::string name;
  Paint paint;
  bool sleeper, roofLights;
  float y;  // chassis height
  std::vector<float> axles;
};

// Chassis, cab and markers common to every truck.
engine::Model TruckBase(const TruckSpec& t) {
  engine::Model m;
  ModelBuilder b;
  Chassis(b, t.paint, t.axles.front(), t.axles);
  AddPart(m, "chassis", {0, t.y, t.name == "truck1000" ? 0.15f : 0.0f}, b);
  Cab(b, t.paint, t.sleeper, t.roofLights);
  // Half the cab's height is 0.65 and half the chassis's 0.15, so a distance of 0.8 sets the cab
  // right on top.
  AddPart(m, "cab", {0, t.y + 0.8f, 1.6f}, b);
  static const char* kWheels[] = {"wheel_FL", "wheel_FR", "wheel_RL", "wheel_RR", "wheel_RL2", "wheel_RR2"};
  // i / 2 picks the axle and an odd i the +x side: i = 3 is the second axle at x 0.95. The limit
  // of 6 stops a longer axle list from running past the names.
  for (std::size_t i = 0; i < t.axles.size() * 2 && i < 6; ++i)
    AddMarker(m, kWheels[i], {(i % 2) ? 0.95f : -0.95f, t.y - 0.35f, t.axles[i / 2]});
  // These markers repeat places in the cab's geometry, so they must move with it. The headlights
  // are at -0.33 + 0.8 = 0.47 above the chassis height, and the exhaust at 1.16 + 0.8 = 1.96 up
  // and 1.6 - 0.88 = 0.72 forward.
  AddMarker(m, "light_L", {-0.7f, t.y + 0.47f, 2.42f});
  AddMarker(m, "light_R", {0.7f, t.y + 0.47f, 2.42f});
  AddMarker(m, "exhaust", {0.82f, t.y + 1.96f, 0.72f});
  AddMarker(m, "hitch", {0, t.y - 0.1f, -2.45f});
  return m;
}

}  // namespace

std::vector<NamedModel> TruckModels() {
  std::vector<NamedModel> out;
  // Shared by the blocks below for bodies, loads and trailers. Each block ends its shapes with
  // AddPart, so the next starts afresh; TruckBase has a builder of its own.
  ModelBuilder b;

  // The box truck.
  {
    TruckSpec t{"truck0", {Rgb(0xC8261E), Rgb(0x8E9399), Rgb(0xF4F1E6)}, false, false, 1.0f, {1.5f, -1.5f}};
    engine::Model m = TruckBase(t);
    BoxBody(b, {1.9f, 1.6f, 2.7f}, Rgb(0xEDE7D9), Rgb(0xC8261E));
    // A 2.7 long box centred at -0.75 has its front at z 0.6, just clear of the exhaust stacks
    // behind the cab.
    AddPart(m, "box", {0, 1.75f, -0.75f}, b);
    out.push_back({"trucks/truck0.glb", std::move(m)});
  }
  // The flatbed with crates (a short and a long load).
  {
    TruckSpec t{"truck1", {Rgb(0x2456B8), Rgb(0x8E9399), Rgb(0xF2C230)}, true, false, 1.0f, {1.5f, -1.5f}};
    engine::Model m = TruckBase(t);
    b.Box({0, -0.8f, 0}, {1.95f, 0.1f, 2.7f}, Rgb(0x6B4B2E));
    Crates(b, {1.9f, 1.5f, 2.7f}, 1);
    AddPart(m, "cargo short", {0, 1.8f, -0.75f}, b);
    b.Box({0, -0.8f, 0}, {1.95f, 0.1f, 3.7f}, Rgb(0x6B4B2E));
    Crates(b, {1.9f, 1.5f, 3.7f}, 2);
    // Moved back so that the front stays at z 0.6 like the short load's: -1.25 + 1.85 = -0.75 +
    // 1.35. The extra metre goes to the rear.
    AddPart(m, "cargo long", {0, 1.8f, -1.25f}, b);
    out.push_back({"trucks/truck1.glb", std::move(m)});
  }
  // The tanker tractor and its tank trailers.
  {
    TruckSpec t{"truck2", {Rgb(0x1E8A45), Rgb(0x3A3D42), Rgb(0xF4F1E6)}, true, true, 1.0f, {1.5f, -1.5f}};
    out.push_back({"trucks/truck2.glb", TruckBase(t)});
    for (int k = 1; k <= 2; ++k) {
      NamedModel tr{k == 1 ? "trucks/truck2_trailer.glb" : "trucks/truck2_trailer2.glb", {}};
      TrailerBed(tr.model, b, k == 1 ? std::vector<float>{-1.0f} : std::vector<float>{1.3f, -1.2f},
                 Rgb(0x3A3D42));
      Tank(b, k == 1 ? 3.0f : 3.2f, 0.62f, Rgb(0xD9DCE0), Rgb(0x1E8A45));
      AddPart(tr.model, "crate", {0, 1.95f, k == 1 ? -0.4f : 0.0f}, b);
      out.push_back(std::move(tr));
    }
  }
  // The tipper and its tipping trailer (short and long body).
  {
    TruckSpec t{"truck3", {Rgb(0xF0A81A), Rgb(0x3A3D42), Rgb(0x202226)}, false, true, 1.0f, {1.5f, -1.5f}};
    out.push_back({"trucks/truck3.glb", TruckBase(t)});
    NamedModel tr{"trucks/truck3_trailer.glb", {}};
    TrailerBed(tr.model, b, {-1.0f}, Rgb(0x3A3D42));
    Tipper(b, {1.6f, 1.0f, 2.4f}, Rgb(0xD9731C));
    AddPart(tr.model, "load short", {0, 1.85f, -0.5f}, b);
    Tipper(b, {1.7f, 1.1f, 3.8f}, Rgb(0xB8362C));
    // Both bodies rest on the bed's top at 1.2 + 0.15 = 1.35: the short one at 1.85 - 0.5, this
    // one at 1.9 - 0.55.
    AddPart(tr.model, "load long", {0, 1.9f, 0}, b);
    out.push_back(std::move(tr));
  }
  // The challenge truck: black and gold on big wheels, with fuel tankers.
  {
    TruckSpec t{"truck1000",         {Rgb(0x1A1A1E), Rgb(0xC9A227), Rgb(0xE8C33A)}, true, true, 1.05f,
                {1.5f, -1.2f, -2.5f}};
    engine::Model m = TruckBase(t);
    // Being 0.01 wider than the cab on each side, the band shows on its flanks.
    b.Box({0, 0, 0}, {1.92f, 0.12f, 1.0f}, Rgb(0xE8C33A));
    AddPart(m, "stripe", {0, 1.6f, 1.71f}, b);
    out.push_back({"trucks/truck1000.glb", std::move(m)});
    for (int k = 1; k <= 2; ++k) {
      NamedModel tr{k == 1 ? "trucks/truck1000_trailer.glb" : "trucks/truck1000_trailer2.glb", {}};
      TrailerBed(tr.model, b, k == 1 ? std::vector<float>{-1.0f} : std::vector<float>{1.3f, -1.2f},
                 Rgb(0x1A1A1E));
      Tank(b, 3.4f, 0.64f, Rgb(0xB9BEC6), Rgb(0xE8C33A));
      AddPart(tr.model, "tank", {0, 2.0f, k == 1 ? -0.3f : 0.0f}, b);
      out.push_back(std::move(tr));
    }
  }
  // Wheels are models of their own because the trucks hold only markers for them.
  out.push_back(WheelModel("trucks/wheel.glb", 0.5f, 0.36f, Rgb(0xBFC4CC)));
  out.push_back(WheelModel("trucks/wheel_big.glb", 0.55f, 0.42f, Rgb(0xE0B53A)));
  return out;
}

}  // namespace app
