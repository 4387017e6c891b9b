/*
 * Turns the "traffic" and "props" entries of a level description into scene objects appended to
 * the caller's array. AddRoadsideLife passes each entry to Traffic or Props, which check its
 * values, sample the road for positions and build JSON nodes with the small helpers. Child
 * positions are relative to their parent: a traffic node is not rotated, while a prop group is
 * turned with the road. Bad input throws, so the array may already hold earlier entries by then.
 * Confetti is attached last, to objects named "Finish" that are already in the array.
 */
#include "app/tools/level_gen_traffic.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"

namespace app {

using engine::math::Quaternion;
using engine::math::Vector3;
using nlohmann::json;

namespace {

// Twice this is also the shortest path accepted, which guarantees at least three waypoints.
constexpr float kPathStep = 15;        // m between the waypoints of a traffic path
constexpr float kTriggerDepth = 3;     // m along the road
constexpr float kReleaseAhead = 30;    // m: frozen props wake up when the truck is this close
constexpr float kBisonSide = 22;       // m left of the road where the bison waits
constexpr float kBisonGround = -1.2f;  // m, the ground there below the road

json V(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

// The position is in the parent's frame and yaw is in degrees. A zero yaw leaves the rotation key
// out.
json Node(const std::string& name, const Vector3& pos, float yaw = 0) {
  json o{{"name", name}, {"transform", {{"position", V(pos)}}}};
  if (yaw != 0) o["transform"]["rotation"] = V({0, yaw, 0});
  return o;
}

// A missing key gives the default, but a present key of the wrong type throws. The text in where
// becomes the start of the message, so the user can find the entry.
float Number(const json& j, const char* key, float def, const std::string& where) {
  if (!j.contains(key)) return def;
  if (!j[key].is_number()) throw std::invalid_argument(where + ": \"" + key + "\" must be a number");
  return j[key].get<float>();
}

// Strict like Number: 0 and 1 are not taken as booleans.
bool Flag(const json& j, const char* key, bool def, const std::string& where) {
  if (!j.contains(key)) return def;
  if (!j[key].is_boolean()) throw std::invalid_argument(where + ": \"" + key + "\" must be true or false");
  return j[key].get<bool>();
}

// Gives the direction to the right of a road with this heading, so a positive lane lies right of
// the centre line and a negative one left.
Vector3 Right(float heading) { return Quaternion::Euler(0, heading, 0) * Vector3::right(); }

// A trigger volume across the road at `pos`, turned by `yaw` in its parent's frame.
json Gate(const std::string& name, const Vector3& pos, float yaw, float width, const char* component) {
  // The box reaches 3 m past the road on both sides: a width of 8 gives 14 m. Callers put its
  // centre 2 m above the road, so its 6 m of height run from 1 m below the surface to 5 m above.
  json g = Node(name, pos, yaw);
  g["components"] =
      json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", V({width + 6, 6, kTriggerDepth})}},
                   {{"type", component}}});
  return g;
}

// Builds one spawner node with its waypoints and optional gates as children. The path follows
// either the road itself or a straight line under a bridge.
json Traffic(const json& t, int index, const GeneratedRoad& road, float width, float finishAt) {
  const std::string where = "traffic " + std::to_string(index);
  if (!t.is_object()) throw std::invalid_argument(where + ": must be an object");
  std::vector<Vector3> points;
  const float lane = Number(t, "lane", 0, where);
  if (t.contains("bridge")) {
    const int b = static_cast<int>(Number(t, "bridge", 0, where));
    if (b < 0 || b >= static_cast<int>(road.bridges.size()))
      throw std::invalid_argument(where + ": no bridge " + std::to_string(b));
    const auto& br = road.bridges[static_cast<std::size_t>(b)];
    const Vector3 mid = (br.start + br.end) * 0.5f;
    const Vector3 along = (br.end - br.start).normalized();
    // The horizontal perpendicular of the bridge: a bridge along +z gives +x.
    const Vector3 across{along.z, 0, -along.x};
    // Drops from the middle of the deck by the bridge's height to the level of the road below.
    const Vector3 foot{mid.x, mid.y - br.height, mid.z};
    // Makes 21 points 8 m apart, from 80 m on one side to 80 m on the other. The lane offset runs
    // along the bridge, which is sideways for the traffic below.
    for (int k = -10; k <= 10; ++k)
      points.push_back(foot + across * (8.0f * static_cast<float>(k)) + along * lane);
  } else {
    const float from = Number(t, "from", 40, where);
    const float to = Number(t, "to", finishAt, where);
    if (from < 0 || to > road.length || to - from < 2 * kPathStep)
      throw std::invalid_argument(where + ": \"from\" and \"to\" must lie on the road, at least 30 m apart");
    // The small tolerance keeps rounding from losing the last point, and min stops it from passing
    // the end. From 60 to 600 gives 37 points; from 60 to 100 gives 60, 75 and 90.
    for (float s = from; s <= to + 0.01f; s += kPathStep) {
      const RoadSample at = SampleRoad(road, std::min(s, to));
      points.push_back(at.point + Right(at.heading) * lane);
    }
  }
  // Waypoint order is the driving direction, so reversing the points is enough to turn the traffic
  // round.
  if (Flag(t, "oncoming", false, where)) std::reverse(points.begin(), points.end());
  // The middle waypoint becomes the node's origin. Both branches above yield at least three
  // points, so the index is valid.
  const Vector3 centre = points[points.size() / 2];

  // The parent is found by its name path, so this string must match the names given to the two
  // nodes below.
  json spawner{{"type", "Traffic"}, {"wayPointsParent", "traffic " + std::to_string(index) + "/waypoints"}};
  spawner["automaticllyStart"] = Flag(t, "auto", false, where);
  // Giving a distance is itself the switch for starting by distance.
  if (t.contains("distance")) {
    spawner["startFromDistance"] = true;
    spawner["startingDistance"] = Number(t, "distance", 100, where);
  }
  // Optional settings are copied only when present, so otherwise the component's own defaults
  // apply. The keys must stay spelled as they are here.
  if (t.contains("initCars")) spawner["initAmoutOfVehicles"] = Number(t, "initCars", 5, where);
  for (const char* k : {"maxVehicles"})
    if (t.contains(k)) spawner[k] = static_cast<int>(Number(t, k, 5, where));
  for (const char* k : {"minP", "maxP", "minSpawnInterval", "maxSpawnInterval", "mass", "torque", "maxSpeed",
                        "randSpeed", "sniffness"})
    if (t.contains(k)) spawner[k] = Number(t, k, 0, where);
  for (const char* k : {"randInitCars", "onlyInit", "noInit"})
    if (t.contains(k)) spawner[k] = Flag(t, k, false, where);

  json waypoints = Node("waypoints", {});
  waypoints["children"] = json::array();
  // Subtracting the centre is enough to make the points local, because the parent node has no
  // rotation.
  for (std::size_t i = 0; i < points.size(); ++i)
    waypoints["children"].push_back(Node(std::to_string(i), points[i] - centre));
  json obj = Node("traffic " + std::to_string(index), centre);
  obj["components"] = json::array({spawner});
  obj["children"] = json::array({waypoints});
  // The gates are the spawner's children, so they find it.
  for (auto [key, component] : {std::pair{"start", "TrafficStart"}, std::pair{"end", "TrafficEnd"}}) {
    if (!t.contains(key)) continue;
    const float s = Number(t, key, 0, where);
    if (s < 0 || s > road.length) throw std::invalid_argument(where + ": \"" + key + "\" is off the road");
    // For the same reason the road's heading can be used unchanged as the gate's yaw.
    const RoadSample at = SampleRoad(road, s);
    obj["children"].push_back(Gate(key, at.point + Vector3::up() * 2 - centre, at.heading, width, component));
  }
  return obj;
}

// A gate on the road kReleaseAhead before the group, in the group's frame: on a hill the road
// there is higher or lower than at the group.
json Release(const GeneratedRoad& road, float at, const RoadSample& group, float width) {
  // Near the start of the road the gate is clamped to 0, so a group at 20 m gets its gate only 20
  // m ahead.
  const RoadSample gate = SampleRoad(road, std::max(0.0f, at - kReleaseAhead));
  // Undoes the group's rotation as well as its position. On a straight, level road a group at 200
  // m gets its gate at (0, 2, -30).
  const Vector3 local = Quaternion::Inverse(Quaternion::Euler(0, group.heading, 0)) *
                        (gate.point + Vector3::up() * 2 - group.point);
  return Gate("release", local, gate.heading - group.heading, width, "ActionRigidTrigger");
}

// Places a template by name; its contents are not copied into the scene.
json Instance(const std::string& name, const char* tmpl, const Vector3& pos, float yaw = 0) {
  json o = Node(name, pos, yaw);
  o["template"] = tmpl;
  return o;
}

// Builds one group whose origin lies on the centre line and turns with the road. Inside it, x is
// metres to the right and z metres ahead, so the layouts below need no road geometry.
json Props(const json& p, int index, const GeneratedRoad& road, float width) {
  const std::string where = "props " + std::to_string(index);
  if (!p.is_object() || !p.contains("type") || !p["type"].is_string())
    throw std::invalid_argument(where + ": needs a \"type\"");
  const std::string type = p["type"];
  // The default of -1 makes a missing "at" fail the range check below.
  const float at = Number(p, "at", -1, where);
  if (at < 0 || at > road.length) throw std::invalid_argument(where + ": \"at\" must lie on the road");
  const RoadSample s = SampleRoad(road, at);
  json group = Node("props " + std::to_string(index) + " " + type, s.point, s.heading);
  // A reference into the group, so what is pushed here ends up in the returned object.
  json& kids = group["children"] = json::array();
  const int count = static_cast<int>(Number(p, "count", 3, where));
  // Applies to every type, including those that place a single object and don't use the count.
  if (count < 1 || count > 30) throw std::invalid_argument(where + ": \"count\" must be 1 to 30");
  if (type == "barriers") {
    const float side = Number(p, "side", 0, where);
    // Centres the row on side: three barriers stand at -2.4, 0 and 2.4 m from it.
    for (int i = 0; i < count; ++i)
      kids.push_back(
          Instance("barrier " + std::to_string(i), "Props/Barrier",
                   {side + (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * 2.4f, 0, 0}));
    kids.push_back(Release(road, at, s, width));
  } else if (type == "boxes") {
    const float side = Number(p, "side", 0, where);
    int left = count, row = 0;
    // Finds the smallest bottom row whose full triangle holds the count. Six boxes give rows of 3,
    // 2, 1; four give 3 and 1.
    int perRow = 1;
    while (perRow * (perRow + 1) / 2 < count) ++perRow;
    for (; left > 0 && perRow > 0; ++row, --perRow) {
      const int n = std::min(left, perRow);
      for (int j = 0; j < n; ++j) {
        // Because left shrinks only after a row is done, numbering runs on: with six boxes the
        // second row holds boxes 3 and 4. Centring each row puts those two at -0.725 and 0.725,
        // above the gaps of the row below.
        json box = Instance("box " + std::to_string(count - left + j), "Props/Box",
                            {side + (static_cast<float>(j) - static_cast<float>(n - 1) / 2) * 1.45f,
                             1.42f * static_cast<float>(row), 0});
        box["components"] = json::array({{{"type", "ActionRigidbody"}}});
        kids.push_back(box);
      }
      left -= n;
    }
    kids.push_back(Release(road, at, s, width));
  } else if (type == "hay") {
    // By default the bales stand 1 m inside the right edge, at 3 m for a width of 8. They get no
    // release gate.
    const float side = Number(p, "side", width / 2 - 1, where);
    for (int i = 0; i < count; ++i)
      kids.push_back(
          Instance("bale " + std::to_string(i), "Props/HayBale", {side, 0, 2.0f * static_cast<float>(i)}));
  } else if (type == "coop" || type == "coopBurst") {
    // For a width of 8 the default is 6.5 m, and anything closer than 5 m to the centre line on
    // either side is refused.
    const float side = Number(p, "side", width / 2 + 2.5f, where);
    if (std::fabs(side) < width / 2 + 1)
      throw std::invalid_argument(where + ": a coop stands beside the road (\"side\")");
    // Its yard (the trigger) reaches onto the road from the coop's side.
    kids.push_back(Instance("coop", type == "coop" ? "Props/CoopSquawk" : "Props/CoopBurst", {side, 0, 0},
                            side > 0 ? 0.0f : 180.0f));
  } else if (type == "bison") {
    // The position is fixed to the left of the road, and the yaw of 90 turns it square to the
    // road's direction.
    kids.push_back(Instance("bison crossing", "Props/BisonCrossing", {-kBisonSide, kBisonGround, 0}, 90));
  } else {
    throw std::invalid_argument(where + ": unknown type (barriers, boxes, hay, coop, coopBurst, bison)");
  }
  return group;
}

}  // namespace

// The defaults for width and runout apply when the description leaves them out. A traffic path
// without a "to" ends at the finish, which lies runout metres before the end of the road.
void AddRoadsideLife(const json& d, const GeneratedRoad& road, json& objects) {
  const float width = Number(d, "width", 8, "description");
  const float runout = Number(d, "runout", 60, "description");
  const float finishAt = road.length - runout;
  if (d.contains("traffic")) {
    if (!d["traffic"].is_array()) throw std::invalid_argument("\"traffic\" must be an array");
    int i = 0;
    for (const json& t : d["traffic"]) objects.push_back(Traffic(t, i++, road, width, finishAt));
  }
  if (d.contains("props")) {
    if (!d["props"].is_array()) throw std::invalid_argument("\"props\" must be an array");
    int i = 0;
    for (const json& p : d["props"]) objects.push_back(Props(p, i++, road, width));
  }
  // Confetti rains on the truck after a win; the finish finds it below itself.
  for (json& o : objects) {
    if (o.value("name", "") != "Finish") continue;
    // A finish without children gets an empty array first; existing children are kept.
    if (!o.contains("children")) o["children"] = json::array();
    o["children"].push_back({{"name", "confetti"}, {"template", "Props/Confetti"}});
  }
}

}  // namespace app
