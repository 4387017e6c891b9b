/*
 * Builds a level as JSON and drives a truck on it frame by frame. A test registers the result of
 * RoadLevel as a scene, names that scene to RegisterGame and calls Load, whose pointers Teleport
 * and HopTo then use. Begin comes after Load, because it needs the GameManager that the "Game"
 * scene brings.
 */
#include "tests/game/vehicle/vehicle_fixture.h"

#include <cmath>

#include "engine/content/resources.h"
#include "engine/math/mathf.h"

namespace vehicletest {

json RoadLevel(float flat, float slopeDeg, float slopeLength, float tail, json extra,
               const std::string& roadLayer) {
  // Centre line every 10 m; the road is a thick box strip per segment so rays and wheels find it.
  std::vector<Vector3> pts;
  const float a = slopeDeg * engine::math::Mathf::Deg2Rad;
  Vector3 p{0, 0, 0};
  auto walk = [&](float len, float ang) {
    // Whole steps only: a length of 45 gives 4 steps, so 40 m.
    const int n = static_cast<int>(len / 10);
    for (int i = 0; i < n; ++i) {
      pts.push_back(p);
      p += Vector3{0, std::sin(ang), std::cos(ang)} * 10;
    }
  };
  // Slopes ease in and out over 10 m steps so the bumpers clear the kinks.
  walk(flat, 0);
  // A 20 degree slope climbs through 5, 10 and 15 degrees first; easing adds 60 m of road beyond
  // slopeLength.
  if (slopeLength > 0)
    for (float f : {0.25f, 0.5f, 0.75f}) walk(10, a * f);
  walk(slopeLength, a);
  if (slopeLength > 0)
    for (float f : {0.75f, 0.5f, 0.25f}) walk(10, a * f);
  walk(tail, 0);
  // Closes the last segment: 400 m flat makes 41 points and 40 slabs.
  pts.push_back(p);

  json waypoints = json::array();
  json road = json::array();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    waypoints.push_back(
        {{"name", std::to_string(i)}, {"transform", {{"position", {pts[i].x, pts[i].y, pts[i].z}}}}});
    if (i + 1 == pts.size()) break;
    const Vector3 mid = (pts[i] + pts[i + 1]) * 0.5f;
    const Vector3 d = pts[i + 1] - pts[i];
    // Negated because a negative turn about x lifts the nose, so uphill needs one.
    const float pitch = -std::atan2(d.y, d.z) * engine::math::Mathf::Rad2Deg;
    // Each slab reaches a little past its ends and sits with its top on the centre line.
    const Vector3 down = Vector3{0, std::cos(std::atan2(d.y, d.z)), -std::sin(std::atan2(d.y, d.z))} * -0.5f;
    // Half the 1 m thickness, along the slab's own normal rather than straight down, keeps the top
    // on the line on slopes too.
    const Vector3 c = mid + down;
    road.push_back({{"name", "slab " + std::to_string(i)},
                    {"layer", roadLayer},
                    {"transform", {{"position", {c.x, c.y, c.z}}, {"rotation", {pitch, 0, 0}}}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {14, 1, d.magnitude() + 0.6f}}}}}});
  }
  const Vector3 end = pts.back();
  json objects = {
      {{"name", "Level"}, {"components", {{{"type", "Level"}, {"wayPointsParent", "waypoints parent"}}}}},
      {{"name", "waypoints parent"}, {"children", waypoints}},
      {{"name", "Road"}, {"children", road}},
      {{"name", "Finish"},
       {"transform", {{"position", {end.x, end.y + 2, end.z - 60}}}},
       {"components",
        {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {14, 8, 2}}}, {{"type", "Finish"}}}},
       {"children", {{{"name", "target"}, {"transform", {{"position", {0, -2, 30}}}}}}}},
  };
  // Indexed by position, so Finish must stay fourth and its component second; extras go in after
  // this.
  objects[3]["components"][1]["target"] = "Finish/target";
  for (auto& o : extra) objects.push_back(o);
  return {{"objects", objects}};
}

Drive Load(engine::World& w, const std::string& truck) {
  engine::SceneManager::LoadScene("Game", engine::LoadSceneMode::Single);
  w.Step(1.0 / 60);
  Drive d;
  d.truck = engine::Instantiate(engine::TemplateRef{"Trucks/" + truck});
  w.Step(1.0 / 60);
  w.Step(1.0 / 60);
  // Without a truck the other pointers stay null too, so tests can check vehicle alone.
  if (!d.truck) return d;
  d.vehicle = d.truck->GetComponent<game::Vehicle>();
  d.drive = d.truck->GetComponent<game::RearWheelDrive>();
  d.body = d.truck->GetComponent<engine::Rigidbody>();
  return d;
}

void Begin() {
  if (game::GameManager* gm = game::GameManager::Ins()) gm->BeginGameplay();
}

void Teleport(const Drive& d, const Vector3& delta) {
  d.truck->transform().SetPosition(d.truck->transform().position() + delta);
}

void HopTo(engine::World& w, const Drive& d, float z) {
  for (;;) {
    const float left = z - d.truck->transform().position().z;
    const float hop = left > 10 ? 10 : (left < -10 ? -10 : left);
    Teleport(d, {0, 0, hop});
    w.Step(1.0 / 60);
    // Exact comparison works because the last hop is a copy of left: 25 m goes 10, 10, 5. The
    // distance is measured anew each frame, which takes in any movement during the step.
    if (hop == left) return;
  }
}

void Hold(engine::World& w, bool held) { w.input().SetSourceHeld(kFinger, held); }

}  // namespace vehicletest
