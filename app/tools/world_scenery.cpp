/*
 * Generates the JSON objects that dress a level for its world: sky and fog settings, roadside
 * props, random filler and weather particles. Two tables keyed by world name hold the settings,
 * and an unknown name throws. WorldScenery walks the road at even steps, proposes a place beside
 * it, and drops the place if it is too near a road or gap or on the wrong side of the waterline.
 * Dropped places are not tried again, so the number of objects varies with the road. The random
 * choices come from one seeded generator, so their order matters.
 */
#include "app/tools/world_scenery.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"

namespace app {

using engine::math::Color;
using engine::math::Vector3;
using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265358979f;
// The ground slope divides by this less half of (road width + 6), so the road must stay narrower
// than 154 m.
constexpr float kStripHalfWidth = 80;  // the ground strip is 160 m wide

json V(const Vector3& v) { return json::array({v.x, v.y, v.z}); }
json C(float r, float g, float b, float a = 1) { return json::array({r, g, b, a}); }

// Weights are relative to the set's total and needn't add up to 1. The near and far offsets run to
// the edge of the footprint, as the scaled radius is added on top. A kind is used either on water
// or on land, not both.
struct Kind {
  const char* model;
  int variants;  // model_0 .. model_{n-1}; 0: the name as it is
  float weight;
  float radius;     // footprint kept clear of the road
  float near, far;  // offset from the road's edge, m
  float minScale, maxScale;
  bool onWater = false;
  bool facesRoad = false;
};

struct Row {  // props at a fixed offset along both edges
  const char* model;
  float spacing, offset;
  float yaw;  // 90: the model's x axis runs along the road and its -z side faces it
};

// The filler list must not be empty, because the random pick falls back to its last entry. perSlot
// counts the attempts on each side of the road, so a slot makes twice as many.
struct WorldScenerySet {
  std::vector<Kind> filler;
  std::vector<Row> rows;
  float step;  // m between filler slots along the road
  int perSlot;
};

const WorldScenerySet& SetFor(const std::string& world) {
  // Entries follow the field order of Kind. The first tree has 3 variants, weight 6, radius 2.5,
  // an offset of 6 to 70 m and a scale of 0.8 to 1.3. The weights here total 9.8, so about 61% of
  // picks are trees.
  static const std::map<std::string, WorldScenerySet> sets{
      {"countryside",
       {{{"countryside/tree", 3, 6, 2.5f, 6, 70, 0.8f, 1.3f},
         {"countryside/barn", 2, 0.5f, 7, 18, 60, 1, 1.1f, false, true},
         {"countryside/haystack", 0, 1.2f, 2, 8, 50, 0.9f, 1.2f},
         {"countryside/coop", 0, 0.5f, 2, 8, 30, 1, 1, false, true},
         {"countryside/cow", 0, 0.8f, 1.5f, 9, 40, 1, 1.1f},
         {"countryside/chicken", 0, 0.8f, 0.5f, 4, 20, 1, 1.3f}},
        {{"countryside/fence", 4.3f, 2.2f, 90}},
        14,
        3}},
      {"city",
       {{{"city/building", 4, 8, 7, 10, 30, 0.9f, 1.2f, false, true},
         {"city/building", 4, 3, 7, 32, 70, 1.0f, 1.5f, false, true}},
        {{"city/street_light", 24, 1.6f, 90}, {"city/barrier", 31, 0.9f, 90}},
        16,
        1}},
      {"winter",
       {{{"winter/pine", 3, 7, 2.2f, 6, 70, 0.8f, 1.3f},
         {"winter/rock", 2, 1.5f, 2.5f, 6, 60, 0.8f, 1.3f},
         {"winter/cabin", 0, 0.4f, 4, 14, 50, 1, 1, false, true}},
        {},
        12,
        3}},
      {"mountain",
       {{{"mountain/boulder", 3, 3, 3, 5, 60, 0.8f, 1.4f},
         {"mountain/cliff", 2, 1.2f, 8, 25, 70, 0.9f, 1.3f, false, true},
         {"mountain/pine", 2, 3, 2, 7, 70, 0.8f, 1.2f}},
        {{"highway/guard_rail", 4.1f, 1.2f, 90}},
        14,
        3}},
      {"desert",
       {{{"desert/cactus", 3, 5, 1.2f, 5, 60, 0.8f, 1.3f},
         {"desert/dune", 2, 1.5f, 10, 25, 75, 0.9f, 1.4f},
         {"desert/rock", 2, 2, 2.5f, 6, 60, 0.8f, 1.4f},
         {"desert/dry_bush", 0, 3, 1, 4, 50, 0.8f, 1.3f}},
        {},
        13,
        3}},
      {"sea",
       {{{"sea/palm", 3, 6, 2, 4, 40, 0.8f, 1.2f},
         {"sea/boat", 2, 1.2f, 4, 20, 75, 1, 1.2f, true},
         {"sea/pier", 0, 0.5f, 7, 16, 45, 1, 1, true, true}},
        {},
        14,
        3}},
      {"highway",
       {{{"countryside/tree", 3, 4, 2.5f, 10, 70, 0.8f, 1.2f},
         {"highway/sign", 2, 0.5f, 2.5f, 4, 6, 1, 1, false, true},
         {"mountain/pine", 2, 2, 2, 12, 70, 0.8f, 1.2f}},
        {{"highway/guard_rail", 4.1f, 1.0f, 90}, {"highway/lamp_post", 36, 2.2f, 90}},
        15,
        2}},
  };
  auto it = sets.find(world);
  // A new world needs an entry here and in WorldEnvironment's table, since each throws on its own.
  if (it == sets.end()) throw std::invalid_argument("unknown world '" + world + "'");
  return it->second;
}

// A model object in the Decor layer.
json ModelObject(const std::string& name, const std::string& model, const Vector3& at, float yaw,
                 float scale) {
  json o{{"name", name}, {"layer", "Decor"}};
  o["transform"] = {{"position", V(at)}, {"rotation", V({0, yaw, 0})}, {"scale", V({scale, scale, scale})}};
  o["components"] = json::array({{{"type", "MeshFilter"}, {"model", "scenery/" + model + ".glb"}},
                                 {{"type", "MeshRenderer"}, {"materials", json::array({C(1, 1, 1)})}}});
  return o;
}

// Horizontal distance from p to the segment ab, and how far along it (0..1) the nearest point is.
float SegmentDistance(const Vector3& a, const Vector3& b, const Vector3& p, float& t) {
  Vector3 ab{b.x - a.x, 0, b.z - a.z};
  float len2 = ab.sqrMagnitude();
  // A segment of no length would divide by zero, so t stays 0 and the distance is to a. Clamping
  // makes points beyond an end measure to that end.
  t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2, 0.0f, 1.0f) : 0;
  return std::hypot(a.x + ab.x * t - p.x, a.z + ab.z * t - p.z);
}

// The road as line segments to keep clear: every piece, plus the lower roads under bridges.
struct Clearance {
  std::vector<std::pair<Vector3, Vector3>> segments;
  std::vector<std::pair<Vector3, Vector3>> gaps;

  // Horizontal distance to the nearest segment, and the height of the road there.
  float Nearest(const Vector3& p, float& roadY) const {
    // With no segments the result is 1e9 at height 0, which passes as far from any road.
    float best = 1e9f, t = 0;
    roadY = 0;
    for (const auto& [a, b] : segments) {
      float d = SegmentDistance(a, b, p, t);
      if (d < best) {
        best = d;
        // t still belongs to the segment just measured, so the height has to be worked out here,
        // before the next call overwrites it.
        roadY = a.y + (b.y - a.y) * t;
      }
    }
    return best;
  }
  bool NearGap(const Vector3& p, float margin) const {
    float t = 0;
    for (const auto& [a, b] : gaps)
      if (SegmentDistance(a, b, p, t) < margin) return true;
    return false;
  }
};

Clearance MakeClearance(const GeneratedRoad& road) {
  Clearance c;
  for (const auto& piece : road.pieces)
    for (std::size_t i = 1; i < piece.size(); ++i) c.segments.push_back({piece[i - 1], piece[i]});
  // The road under a bridge is modelled as a straight line through the bridge's middle, b.height
  // lower and at right angles to it. A bridge along +z gives across = (1, 0, 0), so the line runs
  // 80 m each way along x.
  for (const auto& b : road.bridges) {
    Vector3 mid = (b.start + b.end) * 0.5f;
    Vector3 along = (b.end - b.start).normalized();
    Vector3 across{along.z, 0, -along.x};
    Vector3 foot{mid.x, mid.y - b.height, mid.z};
    c.segments.push_back({foot - across * 80.0f, foot + across * 80.0f});
  }
  for (const auto& g : road.gaps) c.gaps.push_back({g.from, g.to});
  return c;
}

struct Frame {  // a point along the road and its heading
  Vector3 point;
  float heading;
};

// Frames come at half a step and then at every full step, with the distance carried on across
// segments and pieces. With step 4 and segments of 3 m and 5 m, they fall at 2 m, in the first,
// and at 6 m, (6 - 3) / 5 = 0.6 into the second. The step must be positive, or the inner loop
// wouldn't end.
std::vector<Frame> Walk(const GeneratedRoad& road, float step) {
  std::vector<Frame> out;
  float acc = 0, next = step * 0.5f;
  for (const auto& piece : road.pieces)
    for (std::size_t i = 1; i < piece.size(); ++i) {
      const Vector3 a = piece[i - 1], b = piece[i];
      const float seg = Vector3::Distance(a, b);
      // Repeated points have no direction and would divide by zero below.
      if (seg <= 0) continue;
      // Heading 0 points along +z and 90 along +x.
      const float heading = std::atan2(b.x - a.x, b.z - a.z) * 180 / kPi;
      for (; next <= acc + seg; next += step)
        out.push_back({Vector3::LerpUnclamped(a, b, (next - acc) / seg), heading});
      acc += seg;
    }
  return out;
}

json Weather(const std::string& world) {
  auto emitter = [](const char* name, Vector3 offset, Vector3 rotation, json ps) {
    json o{{"name", name}, {"transform", {{"rotation", V(rotation)}}}};
    // The type is set here, so the callers list only the particle settings.
    ps["type"] = "ParticleSystem";
    o["components"] = json::array({{{"type", "CameraFollower"}, {"offset", V(offset)}}, ps});
    return o;
  };
  json list = json::array();
  // maxParticles has to cover rate times lifetime, or emission would be held back: 520 * 6 = 3120
  // of 3200.
  if (world == "winter")
    // Rotated to fall: the box's local z is the world's vertical.
    list.push_back(emitter("snowfall", {0, 7, 18}, {90, 0, 0},
                           {{"rateOverTime", 520},
                            {"startLifetime", 6},
                            {"startSpeed", 2.4},
                            {"startSize", 0.32},
                            {"startColor", C(1, 1, 1, 1)},
                            {"colorOverLifetimeFrom", C(1, 1, 1, 1)},
                            {"colorOverLifetimeTo", C(1, 1, 1, 0.7f)},
                            {"maxParticles", 3200},
                            {"shapeAngle", 14},
                            {"shapeBox", V({50, 44, 26})},
                            {"nearFadeDistance", 6}}));
  // Here 30 * 9 = 270 particles fit in 300.
  if (world == "desert")
    list.push_back(emitter("sand haze", {0, 1.5f, 18}, {0, 90, 0},
                           {{"rateOverTime", 30},
                            {"startLifetime", 9},
                            {"startSpeed", 2.2},
                            {"startSize", 7},
                            {"startColor", C(0.93f, 0.8f, 0.58f, 0.16f)},
                            {"colorOverLifetimeFrom", C(1, 1, 1, 0)},
                            {"colorOverLifetimeTo", C(1, 1, 1, 0)},
                            {"maxParticles", 300},
                            {"shapeAngle", 10},
                            {"shapeBox", V({90, 4, 90})}}));
  if (world == "sea")
    list.push_back(emitter("sea spray", {0, -6, 20}, {-80, 0, 0},
                           {{"rateOverTime", 40},
                            {"startLifetime", 2.5},
                            {"startSpeed", 3},
                            {"startSize", 1.4},
                            {"startColor", C(1, 1, 1, 0.35f)},
                            {"colorOverLifetimeFrom", C(1, 1, 1, 1)},
                            {"colorOverLifetimeTo", C(1, 1, 1, 0)},
                            {"gravityModifier", 0.3},
                            {"maxParticles", 200},
                            {"shapeAngle", 25},
                            {"shapeBox", V({120, 1, 90})}}));
  return list;
}

}  // namespace

json WorldEnvironment(const std::string& world) {
  // The table fills these fields by position, so reordering them would shift the values of every
  // world.
  struct Env {
    Color top, horizon, fog, ambient, tint, cloud, far;
    float fogStart, fogEnd, clouds, sun, farHeight;
    const char* style;
    bool night;
  };
  // After the seven colours come fog start and end, cloud cover, sun size, horizon height, style
  // and night. Tints may go above 1, as in desert and winter.
  static const std::map<std::string, Env> envs{
      {"countryside",
       {{0.29f, 0.56f, 0.88f},
        {0.80f, 0.90f, 0.96f},
        {0.80f, 0.89f, 0.94f},
        {0.45f, 0.48f, 0.55f},
        {1.0f, 0.96f, 0.88f},
        {1, 1, 1},
        {0.47f, 0.62f, 0.50f},
        70,
        420,
        0.42f,
        1,
        0.05f,
        "hills",
        false}},
      {"city",
       {{0.06f, 0.08f, 0.22f},
        {0.55f, 0.36f, 0.42f},
        {0.30f, 0.26f, 0.38f},
        {0.36f, 0.37f, 0.50f},
        {1.0f, 0.72f, 0.52f},
        {0.42f, 0.36f, 0.50f},
        {0.10f, 0.11f, 0.19f},
        50,
        330,
        0.2f,
        0.7f,
        0.13f,
        "skyline",
        true}},
      {"winter",
       {{0.50f, 0.66f, 0.84f},
        {0.90f, 0.93f, 0.97f},
        {0.87f, 0.91f, 0.95f},
        {0.58f, 0.62f, 0.70f},
        {0.95f, 0.97f, 1.03f},
        {0.93f, 0.94f, 0.97f},
        {0.66f, 0.73f, 0.82f},
        40,
        280,
        0.65f,
        0.6f,
        0.11f,
        "mountains",
        false}},
      {"mountain",
       {{0.22f, 0.48f, 0.84f},
        {0.76f, 0.85f, 0.93f},
        {0.74f, 0.82f, 0.89f},
        {0.45f, 0.47f, 0.53f},
        {1.0f, 0.97f, 0.9f},
        {1, 1, 1},
        {0.45f, 0.52f, 0.62f},
        80,
        460,
        0.3f,
        1,
        0.17f,
        "mountains",
        false}},
      {"desert",
       {{0.33f, 0.58f, 0.85f},
        {0.96f, 0.87f, 0.68f},
        {0.92f, 0.82f, 0.62f},
        {0.56f, 0.50f, 0.44f},
        {1.08f, 0.98f, 0.82f},
        {1, 0.97f, 0.92f},
        {0.84f, 0.68f, 0.46f},
        55,
        340,
        0.08f,
        1.3f,
        0.045f,
        "dunes",
        false}},
      {"sea",
       {{0.20f, 0.55f, 0.90f},
        {0.82f, 0.93f, 0.97f},
        {0.80f, 0.91f, 0.95f},
        {0.48f, 0.52f, 0.58f},
        {1.0f, 0.98f, 0.92f},
        {1, 1, 1},
        {0.42f, 0.58f, 0.55f},
        80,
        460,
        0.3f,
        1,
        0.025f,
        "hills",
        false}},
      {"highway",
       {{0.30f, 0.52f, 0.82f},
        {0.82f, 0.88f, 0.93f},
        {0.80f, 0.86f, 0.91f},
        {0.46f, 0.48f, 0.54f},
        {1.0f, 0.98f, 0.95f},
        {1, 1, 1},
        {0.33f, 0.46f, 0.36f},
        70,
        420,
        0.48f,
        1,
        0.04f,
        "forest",
        false}},
  };
  auto it = envs.find(world);
  if (it == envs.end()) throw std::invalid_argument("unknown world '" + world + "'");
  const Env& e = it->second;
  auto col = [](const Color& c) { return json::array({c.r, c.g, c.b, 1.0f}); };
  // Two settings have similar names: e.horizon colours the sky at the horizon, while e.far,
  // e.style and e.farHeight describe the shapes standing on it.
  json env{{"type", "RenderEnvironment"},
           {"skyTopColor", col(e.top)},
           {"skyHorizonColor", col(e.horizon)},
           {"fog", true},
           {"fogColor", col(e.fog)},
           {"fogStartDistance", e.fogStart},
           {"fogEndDistance", e.fogEnd},
           {"ambientLight", col(e.ambient)},
           {"lightTint", col(e.tint)},
           {"clouds", e.clouds},
           {"cloudColor", col(e.cloud)},
           {"sunSize", e.sun},
           {"horizon", e.style},
           {"horizonColor", col(e.far)},
           {"horizonHeight", e.farHeight},
           {"night", e.night}};
  return {{"name", "Environment"}, {"components", json::array({env})}};
}

json WorldScenery(const GeneratedRoad& road, const SceneryPlacement& place) {
  const WorldScenerySet& set = SetFor(place.world);
  // The same seed, road and settings give the same layout with the same standard library; the
  // distribution's results may differ between libraries. Adding, removing or moving a random draw
  // changes what follows it.
  std::mt19937 rng(place.seed * 2654435761u + 17);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const Clearance clear = MakeClearance(road);
  const float halfRoad = place.roadWidth / 2;
  const float flatHalf = (place.roadWidth + 6) / 2;

  // Ground height beside the road, as the terrain strip shapes it (its small bumps aside).
  auto groundAt = [&](const Vector3& p, float& lateral) {
    float roadY = 0;
    lateral = clear.Nearest(p, roadY);
    // The ground is level up to flatHalf and then falls with the square of t, to the full drop at
    // 80 m. With a 10 m road and a drop of 8, a point 44 m out has t = 36 / 72 = 0.5 and lies 2 m
    // down, plus the fixed 0.45.
    float t = std::clamp((lateral - flatHalf) / (kStripHalfWidth - flatHalf), 0.0f, 1.0f);
    return roadY - 0.3f - place.drop * t * t - 0.15f;
  };

  json props{{"name", "props"}, {"children", json::array()}};
  // The density component sits on this node alone, so the row props are outside its group.
  json filler{{"name", "filler"},
              {"components", json::array({{{"type", "SceneryDensity"}}})},
              {"children", json::array()}};
  // Shared by props and filler, so no number is used twice.
  int count = 0;

  for (const Row& row : set.rows)
    for (const Frame& f : Walk(road, row.spacing)) {
      for (float side : {-1.0f, 1.0f}) {
        Vector3 right = engine::math::Quaternion::Euler(0, f.heading, 0) * Vector3::right();
        Vector3 at = f.point + right * (side * (halfRoad + row.offset));
        if (clear.NearGap(at, halfRoad + 6)) continue;
        float lateral = 0;
        float y = groundAt(at, lateral);
        // On a straight road the distance is halfRoad + row.offset; the 0.5 allows for bends.
        if (lateral < halfRoad + row.offset - 0.5f) continue;  // another stretch of road is closer
        if (place.water && y < place.waterLevel + 0.3f) continue;
        // Where a lower road is nearest, y follows that one. The maximum keeps the prop level with
        // the ground at the edge of its own stretch.
        at.y = std::max(y, f.point.y - 0.45f);
        // The half turn on the -1 side makes the same face of the model look at the road from both
        // edges.
        float yaw = f.heading + (side < 0 ? 180.0f : 0.0f) + row.yaw;
        props["children"].push_back(ModelObject("prop " + std::to_string(count++), row.model, at, yaw, 1));
      }
    }

  float total = 0;
  for (const Kind& k : set.filler) total += k.weight;
  for (const Frame& f : Walk(road, set.step)) {
    for (int n = 0; n < set.perSlot * 2; ++n) {
      const float side = (n % 2) ? 1.0f : -1.0f;
      float pick = uni(0, total);
      // The default covers a pick that rounding carries past the last weight. In countryside a
      // pick of 6.9 passes tree (6) with 0.9 left and barn (0.5) with 0.4 left, and lands on
      // haystack (1.2).
      const Kind* kind = &set.filler.back();
      for (const Kind& k : set.filler) {
        if (pick < k.weight) {
          kind = &k;
          break;
        }
        pick -= k.weight;
      }
      const float scale = uni(kind->minScale, kind->maxScale);
      // A city building with radius 7, scale 1.2 and the smallest offset of 10 has its centre 18.4
      // m from the road's edge, so 10 m stay clear.
      const float offset = halfRoad + uni(kind->near, kind->far) + kind->radius * scale;
      Vector3 right = engine::math::Quaternion::Euler(0, f.heading, 0) * Vector3::right();
      Vector3 along = engine::math::Quaternion::Euler(0, f.heading, 0) * Vector3::forward();
      // Shifting by up to half a step each way lets neighbouring slots meet without bare strips
      // between them.
      Vector3 at = f.point + right * (side * offset) + along * uni(-set.step / 2, set.step / 2);
      if (clear.NearGap(at, halfRoad + 10 + kind->radius)) continue;
      float lateral = 0;
      float y = groundAt(at, lateral);
      if (lateral < halfRoad + 1.5f + kind->radius * scale) continue;  // never on any road
      // Ground less than 0.3 above the water counts as wet. Land kinds are dropped there, and
      // water kinds are dropped on dry ground.
      const bool wet = place.water && y < place.waterLevel + 0.3f;
      if (wet != kind->onWater) continue;
      // Water kinds sit on the surface, not on the ground beneath it.
      at.y = wet ? place.waterLevel : y;
      // Kinds that face the road turn their +z side to it, give or take 8 degrees.
      float yaw = kind->facesRoad ? f.heading + (side < 0 ? 90.0f : -90.0f) + uni(-8, 8) : uni(0, 360);
      std::string model = kind->model;
      if (kind->variants > 0)
        model += "_" + std::to_string(static_cast<int>(uni(0, static_cast<float>(kind->variants) - 0.001f)));
      filler["children"].push_back(ModelObject("scenery " + std::to_string(count++), model, at, yaw, scale));
    }
  }

  json root{{"name", "Scenery"}, {"children", json::array({props, filler})}};
  json out = json::array({root});
  // Weather emitters are separate top-level objects after Scenery, since they follow the camera;
  // most worlds have none.
  for (json& w : Weather(place.world)) out.push_back(std::move(w));
  return out;
}

}  // namespace app
