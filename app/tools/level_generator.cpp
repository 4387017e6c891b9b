/*
 * Builds a level scene as JSON in two passes: first the feature list is walked into a centre line,
 * then scene objects are derived from that line. BuildRoad drives a Walker whose position and
 * heading carry over from one feature to the next, so the order of features shapes everything
 * after them. GenerateLevelScene reads the finished road for the ground, bridges, hazards and
 * finish, then hands it to the placers for scenery, camera zones, tutorial triggers and roadside
 * life. Waypoints come last, because CreateWaypointsFromModularRoads edits the assembled scene and
 * finds the road by its object names. Bad descriptions surface as std::invalid_argument, while the
 * waypoint step itself reports failure through its return value and an error string.
 */
#include "app/tools/level_generator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

#include "app/tools/camera_zone_placer.h"
#include "app/tools/level_gen_traffic.h"
#include "app/tools/road_heading_guard.h"
#include "app/tools/tutorial_zone_placer.h"
#include "app/tools/world_scenery.h"
#include "engine/math/math_json.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "game/run/level.h"

namespace app {

using engine::math::Color;
using engine::math::Quaternion;
using engine::math::Vector3;
using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265358979f;
// An upper bound, not a fixed spacing: Walk shortens the step so that a whole number of steps fits
// the feature.
constexpr float kStep = 4;  // m between centre-line points

// The table in Look fills this by position, so reordering or inserting a field here means changing
// every row there. The abyss colour serves both the chasm floors and the water plane.
struct WorldLook {
  Color ground, roadSurface, roadSide, marking, decorA, decorB, abyss;
  int audio;
  bool water;
};

const WorldLook& Look(const std::string& world) {
  // Static, so the reference handed out stays valid for the rest of the program.
  static const std::map<std::string, WorldLook> looks{
      {"countryside",
       {{0.38f, 0.62f, 0.27f},
        {0.32f, 0.32f, 0.34f},
        {0.50f, 0.42f, 0.32f},
        {0.96f, 0.93f, 0.80f},
        {0.20f, 0.45f, 0.18f},
        {0.45f, 0.30f, 0.18f},
        {0.10f, 0.08f, 0.06f},
        0,
        false}},
      {"city",
       {{0.50f, 0.53f, 0.50f},
        {0.22f, 0.22f, 0.24f},
        {0.60f, 0.60f, 0.62f},
        {0.98f, 0.85f, 0.20f},
        {0.70f, 0.66f, 0.60f},
        {0.45f, 0.52f, 0.62f},
        {0.08f, 0.08f, 0.10f},
        1,
        false}},
      {"winter",
       {{0.92f, 0.94f, 0.98f},
        {0.36f, 0.37f, 0.42f},
        {0.75f, 0.78f, 0.85f},
        {0.95f, 0.95f, 1.00f},
        {0.16f, 0.36f, 0.28f},
        {0.85f, 0.88f, 0.95f},
        {0.10f, 0.12f, 0.18f},
        2,
        false}},
      {"mountain",
       {{0.50f, 0.47f, 0.42f},
        {0.30f, 0.29f, 0.29f},
        {0.45f, 0.40f, 0.36f},
        {0.95f, 0.92f, 0.80f},
        {0.38f, 0.36f, 0.33f},
        {0.22f, 0.40f, 0.22f},
        {0.55f, 0.12f, 0.04f},
        4,
        false}},
      {"desert",
       {{0.86f, 0.72f, 0.46f},
        {0.36f, 0.33f, 0.30f},
        {0.72f, 0.58f, 0.38f},
        {0.98f, 0.95f, 0.85f},
        {0.35f, 0.55f, 0.25f},
        {0.75f, 0.52f, 0.32f},
        {0.25f, 0.15f, 0.08f},
        3,
        false}},
      {"sea",
       {{0.88f, 0.80f, 0.58f},
        {0.33f, 0.33f, 0.36f},
        {0.70f, 0.62f, 0.48f},
        {0.98f, 0.98f, 0.98f},
        {0.25f, 0.55f, 0.25f},
        {0.95f, 0.95f, 0.92f},
        {0.10f, 0.30f, 0.55f},
        5,
        true}},
      {"highway",
       {{0.45f, 0.58f, 0.32f},
        {0.20f, 0.20f, 0.22f},
        {0.62f, 0.62f, 0.64f},
        {0.98f, 0.98f, 0.98f},
        {0.22f, 0.42f, 0.20f},
        {0.65f, 0.65f, 0.68f},
        {0.08f, 0.08f, 0.10f},
        1,
        false}},
  };
  auto it = looks.find(world);
  if (it == looks.end()) throw std::invalid_argument("unknown world '" + world + "'");
  return it->second;
}

json Col(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

// A missing key gives def, or an error when required is set, in which case def is never used. A
// key that is present must hold a number even when it is optional, so an explicit null is rejected
// rather than treated as absent.
float Num(const json& f, const char* key, float def, const std::string& where, bool required = false) {
  if (!f.contains(key)) {
    if (required) throw std::invalid_argument(where + ": missing \"" + key + "\"");
    return def;
  }
  if (!f[key].is_number()) throw std::invalid_argument(where + ": \"" + key + "\" must be a number");
  return f[key].get<float>();
}

// Heading 0 points along +z and 90 along +x. The atan2(x, z) calls further down are the inverse of
// this, so the argument order has to stay the same in both.
Vector3 Dir(float headingDeg) {
  float h = headingDeg * kPi / 180;
  return {std::sin(h), 0, std::cos(h)};
}

// Road builder state.
struct Walker {
  GeneratedRoad road;
  // Holds the piece still being built. It starts with the origin as its first point, which is why
  // BuildRoad pushes one heading before any walking is done.
  std::vector<Vector3> piece{Vector3{0, 0, 0}};
  Vector3 pos{0, 0, 0};
  float heading = 0;

  // Keeps road.headings in step with the points: each point appended to a piece adds exactly one
  // heading, across all pieces in order.
  void Add(const Vector3& p) {
    piece.push_back(p);
    road.headings.push_back(heading);
  }
  // Walks `length` metres; height(s) gives y at s in [0,1] relative to the start; turn in degrees.
  template <typename F>
  void Walk(float length, F height, float turn = 0) {
    // At least one step is taken even for length 0, so the division below is defined and the
    // height change still happens. A length of 50 gives 13 steps of about 3.85 m.
    int n = std::max(1, static_cast<int>(std::ceil(length / kStep)));
    // Heights are relative to the start of the walk, so the base is saved before pos.y begins to
    // change.
    float y0 = pos.y;
    float ds = length / static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
      float s = static_cast<float>(i) / static_cast<float>(n);
      // The turn is spread evenly and applied before each step, so the walk ends on exactly the
      // full angle. For 120 m and 35 degrees that is 30 steps of about 1.17 degrees each.
      heading += turn / static_cast<float>(n);
      Vector3 d = Dir(heading);
      // ds is laid out horizontally and the height is added on top, so lengths in a description
      // are ground distances and a hill does not shorten its feature's reach.
      pos = {pos.x + d.x * ds, y0 + height(s), pos.z + d.z * ds};
      Add(pos);
    }
    road.length += length;
  }
  // Closes the current piece at the lip and opens a new one at the landing point, in a straight
  // line along the current heading. A positive landingDrop puts the landing below the lip; depth 0
  // marks a gap without a falling zone.
  void Gap(float length, float landingDrop, float depth) {
    // Gap i therefore lies between pieces i and i + 1. BuildRoad pushes the last piece itself, so
    // there is always one more piece than there are gaps.
    road.pieces.push_back(piece);
    Vector3 from = pos;
    Vector3 d = Dir(heading);
    pos = {pos.x + d.x * length, pos.y - landingDrop, pos.z + d.z * length};
    road.gaps.push_back({from, pos, depth});
    road.length += length;
    piece = {pos};
    // The landing point bypasses Add, so its heading is recorded here to keep the two lists
    // aligned.
    road.headings.push_back(heading);
  }
};

}  // namespace

GeneratedRoad BuildRoad(const json& d) {
  if (!d.is_object()) throw std::invalid_argument("a level description must be a JSON object");
  if (!d.contains("features") || !d["features"].is_array() || d["features"].empty())
    throw std::invalid_argument("\"features\" must be a non-empty array");
  Walker w;
  // The heading of the origin point that Walker starts with.
  w.road.headings.push_back(0);
  int index = 0;
  for (const json& f : d["features"]) {
    std::string where = "feature " + std::to_string(index++);
    if (!f.is_object() || !f.contains("type") || !f["type"].is_string())
      throw std::invalid_argument(where + ": needs a \"type\"");
    std::string type = f["type"];
    where += " (" + type + ")";
    const float spanFrom = w.road.length;
    if (type == "flat") {
      w.Walk(Num(f, "length", 0, where, true), [](float) { return 0.0f; });
    } else if (type == "hill") {
      float h = Num(f, "height", 0, where, true);
      // Half a cosine wave: flat at both ends, so hills join their neighbours without a kink. With
      // height 14 it gives 0 at the start, 7 halfway and 14 at the end. The crest below uses a
      // full wave, peaking halfway and returning to 0.
      w.Walk(Num(f, "length", 0, where, true), [h](float s) { return h * (1 - std::cos(kPi * s)) / 2; });
    } else if (type == "crest") {
      float h = Num(f, "height", 0, where, true);
      w.Walk(Num(f, "length", 0, where, true), [h](float s) { return h * (1 - std::cos(2 * kPi * s)) / 2; });
    } else if (type == "curve") {
      w.Walk(
          Num(f, "length", 0, where, true), [](float) { return 0.0f; }, Num(f, "angle", 0, where, true));
    } else if (type == "jump" || type == "chasm") {
      float ramp = Num(f, "ramp", 24, where), h = Num(f, "height", 2.5f, where);
      float gap = Num(f, "gap", 0, where, true);
      float drop = Num(f, "drop", type == "jump" ? 1.5f : 0.5f, where);
      float depth = type == "chasm" ? Num(f, "depth", 40, where) : 0;
      // A kicker: the slope steepens toward the lip.
      w.road.kickers.push_back(w.pos);
      // The slope at the lip is 2 * h / ramp, about 0.21 for the default 2.5 m over 24 m. The
      // curve starts level, so the ramp joins the road smoothly.
      w.Walk(ramp, [h](float s) { return h * s * s; });
      w.Gap(gap, drop, depth);
      // Landing: ease back down to the height before the kicker.
      float back = -(h - drop);
      // With the jump defaults the lip is at 2.5 m and the landing at 1.0 m, so back is -1.0 and
      // the road returns to its starting height. The minimum of 24 m keeps the landing slope
      // gentle even after a short ramp.
      w.Walk(std::max(24.0f, ramp), [back](float s) { return back * (1 - std::cos(kPi * s)) / 2; });
    } else if (type == "bridge") {
      float len = Num(f, "length", 0, where, true), h = Num(f, "height", 7, where),
            ramp = Num(f, "ramp", 40, where);
      // The limit also keeps the pillars valid, since their box is 1.6 m shorter than the bridge
      // height.
      if (h < 4)
        throw std::invalid_argument(where + ": \"height\" must leave room for the road below (4 m or more)");
      w.Walk(ramp, [h](float s) { return h * (1 - std::cos(kPi * s)) / 2; });
      Vector3 start = w.pos;
      w.Walk(len, [](float) { return 0.0f; });
      // Only the level deck is recorded, with both ends at deck height; the ramps on either side
      // belong to the span but not to the bridge.
      w.road.bridges.push_back({start, w.pos, h});
      w.Walk(ramp, [h](float s) { return -h * (1 - std::cos(kPi * s)) / 2; });
    } else {
      throw std::invalid_argument(where + ": unknown type (flat, hill, crest, curve, jump, chasm, bridge)");
    }
    // The heading moves steadily from one value to another within a feature, so its end value is
    // enough to check.
    CheckRoadHeading(w.heading, where);
    // Only keys written in the feature are recorded. A jump that relies on the default height of
    // 2.5 gets a span height of 0.
    w.road.spans.push_back({type, spanFrom, w.road.length, f.value("angle", 0.0f), f.value("height", 0.0f),
                            f.value("length", 0.0f)});
    if (w.road.length > 20000) throw std::invalid_argument(where + ": the road is longer than 20 km");
  }
  // The runout is walked after the loop, so it gets no span and is not counted by the 20 km check.
  float runout = Num(d, "runout", 60, "description");
  w.Walk(runout, [](float) { return 0.0f; });
  w.road.pieces.push_back(w.piece);
  return w.road;
}

namespace {

// Point and heading at a distance along the pieces (gaps are straight lines).
struct Sample {
  Vector3 point;
  float heading;
};
// Walks the points of all pieces joined into one list, so a gap becomes the segment from lip to
// landing. With points 4 m apart on level road, distance 10 falls in the third segment with t =
// 0.5. A negative distance extrapolates behind the start, and one past the end gives the last
// point. The road needs at least two points.
Sample At(const GeneratedRoad& road, float distance) {
  std::vector<Vector3> all;
  for (auto& p : road.pieces) all.insert(all.end(), p.begin(), p.end());
  float acc = 0;
  for (std::size_t i = 1; i < all.size(); ++i) {
    float seg = Vector3::Distance(all[i - 1], all[i]);
    // A zero-length feature leaves two identical points; skipping such a segment avoids a division
    // by zero and a meaningless heading.
    if (acc + seg >= distance && seg > 0) {
      float t = (distance - acc) / seg;
      Vector3 d = all[i] - all[i - 1];
      float heading = std::atan2(d.x, d.z) * 180 / kPi;
      return {Vector3::LerpUnclamped(all[i - 1], all[i], t), heading};
    }
    acc += seg;
  }
  Vector3 d = all.back() - all[all.size() - 2];
  return {all.back(), std::atan2(d.x, d.z) * 180 / kPi};
}

// Leaves out an identity rotation or scale. Readers must supply the same defaults, as
// CreateWaypointsFromModularRoads does when it resolves a path.
json Obj(const std::string& name, const Vector3& pos = {}, const Vector3& rot = {},
         const Vector3& scale = {1, 1, 1}) {
  json o{{"name", name}, {"transform", {{"position", Vec(pos)}}}};
  if (rot != Vector3{}) o["transform"]["rotation"] = Vec(rot);
  if (scale != Vector3{1, 1, 1}) o["transform"]["scale"] = Vec(scale);
  return o;
}

// size is read according to kind: all three values for Box and Plane, x as radius and y as height
// for Cylinder, x as radius for Sphere. kind is compared with its capital letter, while the mesh
// name is written in lower case.
json Shape(const std::string& name, const char* kind, const Vector3& pos, const Vector3& size, const Color& c,
           const Vector3& rot = {}) {
  json o = Obj(name, pos, rot);
  o["layer"] = "Decor";
  std::string lower(kind);
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  json mf{{"type", "MeshFilter"}, {"mesh", lower}};
  if (std::string(kind) == "Box" || std::string(kind) == "Plane") mf["size"] = Vec(size);
  if (std::string(kind) == "Cylinder") {
    mf["radius"] = size.x;
    mf["height"] = size.y;
  }
  if (std::string(kind) == "Sphere") mf["radius"] = size.x;
  o["components"] = json::array({mf, {{"type", "MeshRenderer"}, {"materials", json::array({Col(c)})}}});
  return o;
}

}  // namespace

json GenerateLevelScene(const json& d) {
  GeneratedRoad road = BuildRoad(d);
  const std::string name = d.value("name", std::string("Level"));
  const std::string world = d.value("world", std::string("countryside"));
  const WorldLook& look = Look(world);
  const float width = Num(d, "width", 8, "description");
  // BuildRoad reads the same key with its own default of 60. The two must agree, or the finish
  // would be measured back from a different runout than the one that was built.
  const float runout = Num(d, "runout", 60, "description");
  // Drawn from in call order: the terrain strip takes the first number and each abyss strip the
  // next. Adding a draw earlier would change the ground of existing levels that keep their seed.
  std::mt19937 rng(static_cast<std::uint32_t>(Num(d, "seed", 1, "description")));
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };

  json objects = json::array();

  // Level and its settings.
  json settings = d.value("settings", json::object());
  // These entries are paths, so they must match the names "Road" and "piece N" given to the
  // objects below.
  json level{{"type", "Level"}, {"modularRoads", json::array()}};
  for (std::size_t i = 0; i < road.pieces.size(); ++i)
    level["modularRoads"].push_back("Road/piece " + std::to_string(i));
  level["audio"] = look.audio;
  // Runs after the world's audio has been set, so a value in the settings overrides it.
  for (const char* k : {"moreFuel", "audio", "cameraDistance", "shadowDistance", "onlyDown", "tutorialSteps"})
    if (settings.contains(k)) level[k] = settings[k];
  objects.push_back({{"name", "Level"}, {"components", json::array({level})}});

  // Road pieces.
  json roadRoot = Obj("Road");
  roadRoot["children"] = json::array();
  // The lowest road point sets the water level, so the water stays 2.5 m below the road even where
  // it dips. Trenches and lower roads are not included.
  float minY = 1e9f;
  for (std::size_t i = 0; i < road.pieces.size(); ++i) {
    json pts = json::array();
    for (auto& p : road.pieces[i]) {
      pts.push_back(Vec(p));
      minY = std::min(minY, p.y);
    }
    json piece = Obj("piece " + std::to_string(i));
    piece["layer"] = "Road";
    piece["components"] = json::array(
        {{{"type", "RoadPiece"},
          {"points", pts},
          {"width", width},
          {"colors", json::array({Col(look.roadSurface), Col(look.roadSide), Col(look.marking)})}}});
    roadRoot["children"].push_back(piece);
  }
  objects.push_back(roadRoot);

  // Ground under and beside each piece, and under each gap.
  json ground = Obj("Ground");
  ground["children"] = json::array();
  const float drop = look.water ? 9.0f : 6.0f;
  auto strip = [&](const std::string& n, const std::vector<Vector3>& line, const Color& c, const char* layer,
                   float flat, float dropBy) {
    json pts = json::array();
    // The line follows the road's own points, so without this 0.3 m the ground and the road
    // surface would coincide.
    for (auto& p : line) pts.push_back(Vec(p + Vector3{0, -0.3f, 0}));
    json s = Obj(n);
    s["layer"] = layer;
    s["components"] = json::array({{{"type", "TerrainStrip"},
                                    {"points", pts},
                                    {"width", 160},
                                    {"flatWidth", flat},
                                    {"drop", dropBy},
                                    {"seed", static_cast<int>(uni(1, 1000))},
                                    {"color", Col(c)}}});
    return s;
  };
  // One strip along the whole road; under a gap the ground drops into a trench. The ground and a
  // stub of road also run on behind the start, where the camera looks from.
  std::vector<Vector3> line;
  {
    const auto& first = road.pieces.front();
    // Points away from the second road point, so the lead-in continues the first segment backwards
    // with its heading and slope.
    Vector3 back = (first[0] - first[1]).normalized();
    // Counts down so the points run from 80 m behind the start towards it, in the same direction
    // as the road points appended later. The road stub does the same over 48 m and then adds the
    // start itself to close the join.
    for (int i = 20; i >= 1; --i) line.push_back(first[0] + back * (4.0f * static_cast<float>(i)));
    json pts = json::array();
    for (int i = 12; i >= 1; --i) pts.push_back(Vec(first[0] + back * (4.0f * static_cast<float>(i))));
    pts.push_back(Vec(first[0]));
    json lead = Obj("Road lead-in");
    lead["layer"] = "Road";
    lead["components"] = json::array(
        {{{"type", "RoadPiece"},
          {"points", pts},
          {"width", width},
          {"colors", json::array({Col(look.roadSurface), Col(look.roadSide), Col(look.marking)})}}});
    objects.push_back(lead);
  }
  for (std::size_t i = 0; i < road.pieces.size(); ++i) {
    line.insert(line.end(), road.pieces[i].begin(), road.pieces[i].end());
    if (i < road.gaps.size()) {
      const auto& g = road.gaps[i];
      float depth = g.depth > 0 ? g.depth : 5.0f;
      float len = Vector3::Distance(g.from, g.to);
      // Starting half a metre from the lip and stopping about as far from the landing makes the
      // trench walls steep without the line doubling back. A 12 m gap with a 1.5 m drop is about
      // 12.09 m long and gets six points, from 0.5 to 10.5.
      for (float t = 0.5f; t < len - 0.49f; t += 2.0f) {
        Vector3 p = Vector3::LerpUnclamped(g.from, g.to, t / len);
        line.push_back(p + Vector3{0, -depth, 0});
      }
    }
  }
  // Under a deck the ground stays down at the deck's foot, leaving room for the road below.
  for (auto& p : line) {
    for (auto& b : road.bridges) {
      Vector3 ab = b.end - b.start;
      float len2 = ab.sqrMagnitude();
      // A bridge of length 0 has no direction to project onto, and the division by len2 would
      // fail.
      if (len2 <= 0) continue;
      float t = Vector3::Dot(p - b.start, ab) / len2;
      Vector3 closest = b.start + ab * std::clamp(t, 0.0f, 1.0f);
      float along = t < 0 ? -t * std::sqrt(len2) : (t > 1 ? (t - 1) * std::sqrt(len2) : 0);
      if (Vector3::Distance({p.x, 0, p.z}, {closest.x, 0, closest.z}) > 1 || along > 16) continue;
      float sink = b.height * (1 - along / 16);
      p.y = std::min(p.y, std::max(b.start.y, b.end.y) - sink);
    }
  }
  ground["children"].push_back(strip("terrain", line, look.ground, "Default", width + 6, drop));
  // The lower road across each bridge, with the deck's pillars.
  for (std::size_t i = 0; i < road.bridges.size(); ++i) {
    const auto& b = road.bridges[i];
    Vector3 mid = (b.start + b.end) * 0.5f;
    Vector3 along = (b.end - b.start).normalized();
    // The deck's direction turned by a quarter in the horizontal plane, so the lower road crosses
    // at a right angle.
    Vector3 across{along.z, 0, -along.x};
    // The strip lowers the ground line by another 0.3 m, so the lower road lies just above it.
    float footY = mid.y - b.height;
    json pts = json::array();
    // 21 points, 8 m apart, reach 80 m to each side, matching the 160 m width of the terrain
    // strip.
    for (int k = -10; k <= 10; ++k)
      pts.push_back(Vec(Vector3{mid.x, footY, mid.z} + across * (8.0f * static_cast<float>(k))));
    json lower = Obj("lower road " + std::to_string(i));
    lower["layer"] = "Road";
    lower["components"] = json::array(
        {{{"type", "RoadPiece"},
          {"points", pts},
          {"width", width},
          {"colors", json::array({Col(look.roadSurface), Col(look.roadSide), Col(look.marking)})}}});
    objects.push_back(lower);
    float yaw = std::atan2(along.x, along.z) * 180 / kPi;
    // The yaw makes the children's local x run across the deck and local z along it, so pillars
    // and rails need no rotation of their own.
    json deck = Obj("bridge " + std::to_string(i), mid, {0, yaw, 0});
    deck["children"] = json::array();
    for (float side : {-1.0f, 1.0f}) {
      for (float at : {-0.35f, 0.35f}) {
        float len = Vector3::Distance(b.start, b.end);
        // For height 7 the box is 5.4 m tall and centred 4.3 m below the deck, so it runs from the
        // lower road at -7 up to -1.6.
        deck["children"].push_back(Shape("pillar", "Box",
                                         {side * (width / 2 - 0.5f), -b.height / 2 - 0.8f, at * len},
                                         {0.8f, b.height - 1.6f, 0.8f}, look.roadSide));
      }
      deck["children"].push_back(Shape("rail", "Box", {side * (width / 2 + 0.1f), 0.6f, 0},
                                       {0.2f, 0.6f, Vector3::Distance(b.start, b.end) + 6}, look.marking));
    }
    objects.push_back(deck);
  }
  // Kickers: the truck is kept level in the air over the gap that follows.
  for (std::size_t i = 0; i < road.kickers.size(); ++i) {
    // The box is 6 m tall and centred 2 m above the kicker's foot, so it covers from 1 m below the
    // road to 5 m above it.
    json t = Obj("vehicle trigger " + std::to_string(i), road.kickers[i] + Vector3{0, 2, 0});
    t["components"] =
        json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec({width + 4, 6, 4})}},
                     {{"type", "VehicleTrigger"}, {"flatt", true}}});
    objects.push_back(t);
  }
  for (std::size_t i = 0; i < road.gaps.size(); ++i) {
    const auto& g = road.gaps[i];
    if (g.depth <= 0) continue;
    Vector3 dir = (g.to - g.from).normalized();
    std::vector<Vector3> floor{g.from - dir * 2, g.from, g.to, g.to + dir * 2};
    // The floor is level, measured from the take-off side. At depth 40 it is 39.2 m down, above
    // the trench in the terrain strip, so the abyss colour is what shows.
    for (auto& p : floor) p.y = g.from.y - g.depth + 0.8f;
    ground["children"].push_back(strip("abyss " + std::to_string(i), floor, look.abyss, "EndGame", 40, 1.0f));
    {
      // The falling zone: entering it loses the run a second later.
      Vector3 mid = (g.from + g.to) * 0.5f + Vector3{0, -g.depth * 0.5f, 0};
      float len = Vector3::Distance(g.from, g.to);
      float yaw = std::atan2(dir.x, dir.z) * 180 / kPi;
      json z = Obj("falling zone " + std::to_string(i), mid, {0, yaw, 0});
      z["components"] = json::array(
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec({width * 6, g.depth * 0.8f, len})}},
           {{"type", "DeadTrigger"}}});
      objects.push_back(z);
    }
  }
  // push_back copies, so the ground may be added only once the terrain and all abyss strips are
  // among its children.
  objects.push_back(ground);
  if (look.water) {
    // Centred halfway along the road and 1000 m longer than it, the plane reaches 500 m past each
    // end in z. The collider is 1 m thick and shifted down by half of that, which puts its top at
    // the water surface.
    json water = Obj("Water", {0, minY - 2.5f, road.length * 0.5f});
    water["layer"] = "EndGame";
    water["components"] = json::array(
        {{{"type", "MeshFilter"}, {"mesh", "plane"}, {"size", Vec({3000, 1, road.length + 1000})}},
         {{"type", "MeshRenderer"}, {"materials", json::array({Col(look.abyss)})}},
         {{"type", "BoxCollider"},
          {"size", Vec({3000, 1, road.length + 1000})},
          {"center", Vec({0, -0.5f, 0})}}});
    objects.push_back(water);
  }

  // Finish across the road, a target to roll out to, and the arch.
  Sample fin = At(road, road.length - runout);
  // If the road ends sooner than 30 m past the finish, At gives its last point.
  Sample tgt = At(road, road.length - runout + 30);
  Quaternion rot = Quaternion::Euler(0, fin.heading, 0);
  // The target is a child of the rotated finish, so the world offset has to be turned back first.
  // At heading 90 an offset of (30, 0, 0) becomes (0, 0, 30).
  Vector3 targetLocal = Quaternion::Inverse(rot) * (tgt.point - fin.point);
  json finish = Obj("Finish", fin.point, {0, fin.heading, 0});
  // The target and flag are found by path, so these strings depend on the object names "Finish",
  // "target" and "flag".
  finish["components"] =
      json::array({{{"type", "BoxCollider"},
                    {"isTrigger", true},
                    {"size", Vec({width + 6, 8, 2})},
                    {"center", Vec({0, 4, 0})}},
                   {{"type", "Finish"}, {"target", "Finish/target"}, {"endFlag", "Finish/flag"}}});
  json flag = Obj("flag");
  {
    // The arch model is 12 m between its towers; it is stretched to clear the road.
    const float k = (width + 3) / 12;
    json arch = Obj("arch", {}, {}, {k, 1, 1});
    arch["components"] =
        json::array({{{"type", "MeshFilter"}, {"model", "scenery/finish_arch.glb"}},
                     {{"type", "MeshRenderer"}, {"materials", json::array({Col({1, 1, 1})})}}});
    flag["children"] = json::array({arch});
  }
  json fireworks = json::array({flag, Obj("target", targetLocal)});
  for (float side : {-1.0f, 1.0f}) {
    // Inactive until the win; the finish switches every particle system under it on.
    json fw = Obj(side < 0 ? "fireworks L" : "fireworks R", {side * (width / 2 + 1), 6.5f, 0}, {-90, 0, 0});
    fw["active"] = false;
    fw["components"] =
        json::array({{{"type", "ParticleSystem"},
                      {"rateOverTime", 110},
                      {"bursts", json::array({{{"time", 0}, {"count", 80}}, {{"time", 0.8}, {"count", 60}}})},
                      {"duration", 1.6},
                      {"startLifetime", 2.2},
                      {"startSpeed", 15},
                      {"startSize", 0.7},
                      {"startColor", Col({1, 0.85f, 0.2f})},
                      {"colorOverLifetimeFrom", Col({1, 0.4f, 0.2f})},
                      {"colorOverLifetimeTo", Col({0.3f, 0.6f, 1, 0})},
                      {"gravityModifier", 0.6},
                      {"maxParticles", 600},
                      {"looping", true},
                      {"playOnAwake", true},
                      {"shapeAngle", 32}}});
    fireworks.push_back(fw);
  }
  // Confetti in four colours drifting down from the banner.
  const Color confetti[] = {{0.95f, 0.25f, 0.2f}, {1, 0.85f, 0.15f}, {0.2f, 0.55f, 1}, {0.3f, 0.85f, 0.35f}};
  for (int i = 0; i < 4; ++i) {
    json c = Obj("confetti " + std::to_string(i), {0, 8.5f, 0}, {-60, 0, 0});
    c["active"] = false;
    // 70 particles a second living 3.5 s make about 245 at once, below the limit of 300. Raising
    // the rate or lifetime without the limit would thin out the stream.
    c["components"] = json::array({{{"type", "ParticleSystem"},
                                    {"rateOverTime", 70},
                                    {"startLifetime", 3.5},
                                    {"startSpeed", 4},
                                    {"startSize", 0.3},
                                    {"startColor", Col(confetti[i])},
                                    {"gravityModifier", 0.12},
                                    {"maxParticles", 300},
                                    {"looping", true},
                                    {"playOnAwake", true},
                                    {"shapeAngle", 60},
                                    {"shapeBox", Vec({width + 3, 0.4f, 0.6f})}}});
    fireworks.push_back(c);
  }
  finish["children"] = fireworks;
  objects.push_back(finish);

  // The world's sky and light, its scenery beside the road and its weather.
  objects.push_back(WorldEnvironment(world));
  // Filled by position. The drop, water level and seed repeat the values used for the ground and
  // water above, so scenery is placed against the same terrain.
  SceneryPlacement place{world,       width,
                         drop,        look.water,
                         minY - 2.5f, static_cast<std::uint32_t>(Num(d, "seed", 1, "description"))};
  for (json& o : WorldScenery(road, place)) objects.push_back(std::move(o));
  for (json& zone : PlaceCameraZones(road, width)) objects.push_back(std::move(zone));
  for (json& trigger : PlaceTutorialTriggers(d, road, width)) objects.push_back(std::move(trigger));
  AddRoadsideLife(d, road, objects);

  json scene{{"objects", objects}};
  // Works on the finished scene rather than on objects, which was already copied into it. Only the
  // first piece is sampled, so a road with gaps gets waypoints up to its first lip.
  if (d.value("waypoints", false)) {
    std::string err;
    if (!CreateWaypointsFromModularRoads(scene, err)) throw std::invalid_argument(err);
  }
  return scene;
}

// All the checks come before the first edit, so a false return leaves the scene as it was. An
// existing waypoints parent is replaced, which makes repeated runs harmless.
bool CreateWaypointsFromModularRoads(json& scene, std::string& error) {
  if (!scene.contains("objects") || !scene["objects"].is_array()) {
    error = "not a scene (no \"objects\" array)";
    return false;
  }
  json* levelObj = nullptr;
  json* levelComp = nullptr;
  for (auto& o : scene["objects"]) {
    // value returns a copy of the components, so this pass can only remember the object. The loop
    // below searches again through the scene itself to get a pointer that can be written through.
    // With several Level objects at the root, the last one is used.
    for (auto& c : o.value("components", json::array())) {
      if (c.value("type", "") == "Level") levelObj = &o;
    }
  }
  if (!levelObj) {
    error = "the scene has no Level object at its root";
    return false;
  }
  for (auto& c : (*levelObj)["components"])
    if (c.value("type", "") == "Level") levelComp = &c;
  if (!levelComp->contains("modularRoads") || (*levelComp)["modularRoads"].empty()) {
    error = "the Level has no modularRoads";
    return false;
  }
  // Resolve the first piece by path.
  std::string path = (*levelComp)["modularRoads"][0];
  const json* node = nullptr;
  engine::math::Matrix4x4 m = engine::math::Matrix4x4::identity();
  std::size_t start = 0;
  const json* list = &scene["objects"];
  // Descends one name per round. For "Road/piece 0" the first round looks among the root objects
  // and the second among Road's children. The last sibling with a matching name wins, and a
  // missing name ends the loop with node null.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    node = nullptr;
    for (auto& o : *list)
      if (o.value("name", "") == part) node = &o;
    if (!node) break;
    json t = node->value("transform", json::object());
    Vector3 p = t.contains("position") ? t["position"].get<Vector3>() : Vector3{};
    Vector3 r = t.contains("rotation") ? t["rotation"].get<Vector3>() : Vector3{};
    Vector3 s = t.contains("scale") ? t["scale"].get<Vector3>() : Vector3{1, 1, 1};
    // Parent on the left, child on the right, so the product takes the piece's local points to
    // world space. For generated roads it is the identity, but a piece or parent moved in the
    // scene still gets its waypoints in the right place.
    m = m * engine::math::Matrix4x4::TRS(p, Quaternion::Euler(r), s);
    if (slash == std::string::npos) break;
    // Static because list keeps its address into the next round.
    static const json empty = json::array();
    list = node->contains("children") ? &(*node)["children"] : &empty;
    start = slash + 1;
  }
  if (!node) {
    error = "no object at the road piece path '" + path + "'";
    return false;
  }
  std::vector<Vector3> points;
  for (auto& c : node->value("components", json::array()))
    if (c.value("type", "") == "RoadPiece")
      for (auto& p : c["points"]) points.push_back(m.MultiplyPoint3x4(p.get<Vector3>()));
  if (points.size() < 2) {
    error = "the road piece '" + path + "' has fewer than two points";
    return false;
  }
  auto samples = game::Level::SampleWaypoints(points);
  json parent{{"name", game::Level::kWaypointsParentName}, {"children", json::array()}};
  for (std::size_t i = 0; i < samples.size(); ++i)
    parent["children"].push_back(
        {{"name", std::to_string(i)}, {"transform", {{"position", Vec(samples[i])}}}});
  // Creates a null value when the key is missing, hence the array check. Adding a key leaves the
  // object's other values where they are, so levelComp stays valid for the assignment at the end.
  json& children = (*levelObj)["children"];
  if (!children.is_array()) children = json::array();
  // erase returns the element after the removed one, so the iterator advances only when nothing is
  // removed.
  for (auto it = children.begin(); it != children.end();)
    it = it->value("name", "") == game::Level::kWaypointsParentName ? children.erase(it) : it + 1;
  children.push_back(parent);
  (*levelComp)["wayPointsParent"] =
      (*levelObj)["name"].get<std::string>() + "/" + game::Level::kWaypointsParentName;
  return true;
}

}  // namespace app
