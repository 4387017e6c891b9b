#include "app/tools/camera_zone_placer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/tools/road_sampler.h"
#include "engine/math/quaternion.h"
#include "game/camera/camera_trigger.h"

namespace app {

using engine::math::Quaternion;
using engine::math::Vector3;
using nlohmann::json;

namespace {

const Vector3 kBehind{0, 0.5f, -1};  // the follow camera's own direction for a road heading +z

// Which preset of the trigger a feature asks for; nullptr for none.
const Vector3* PresetFor(const GeneratedRoad::Span& s, const game::CameraTrigger& presets) {
  if (s.type == "curve" && std::fabs(s.angle) >= kMinCurveAngle)
    // From the outside of the bend the camera looks across the truck at the road ahead.
    return s.angle > 0 ? &presets.toFwdRight : &presets.toFwdLeft;
  if (s.type == "hill" && s.length > 0 && std::fabs(s.height) / s.length >= kSteepSlope)
    return s.height > 0 ? &presets.to60Left : &presets.toForward5Left;
  if (s.type == "jump" || s.type == "chasm") return &presets.toLeft;  // the flight seen from the side
  if (s.type == "bridge") return &presets.to60Right;
  return nullptr;
}

json Zone(int index, const GeneratedRoad& road, float distance, const Vector3& preset, float width,
          const char* why) {
  const RoadSample p = SampleRoad(road, distance);
  // Presets are for a road heading +z; turn them with the road here.
  const Vector3 direction = Quaternion::Euler(0, p.heading, 0) * preset;
  const Vector3 euler = game::CameraTrigger::PresetRotation(direction).eulerAngles();
  const float side = width + 6;  // a cube, so the volume spans the road whatever way it faces
  return {
      {"name", "camera zone " + std::to_string(index) + " (" + why + ")"},
      {"transform",
       {{"position", json::array({p.point.x, p.point.y + side / 2 - 1, p.point.z})},
        {"rotation", json::array({euler.x, euler.y, euler.z})}}},
      {"components",
       json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", json::array({side, side, side})}},
                    {{"type", "CameraTrigger"}, {"newCameraMethod", true}}})}};
}

}  // namespace

json PlaceCameraZones(const GeneratedRoad& road, float width) {
  json zones = json::array();
  const game::CameraTrigger presets;
  int index = 0;
  float busyUntil = -1e9f;  // end of the last zoned feature, where the camera goes back behind
  for (std::size_t i = 0; i < road.spans.size(); ++i) {
    const auto& s = road.spans[i];
    const Vector3* preset = PresetFor(s, presets);
    if (!preset) {
      // The camera returns behind the truck once a zoned feature is passed.
      if (busyUntil > -1e8f && s.to - s.from > 2 * kZoneLead) {
        zones.push_back(Zone(index++, road, busyUntil + kZoneLead, kBehind, width, "behind"));
        busyUntil = -1e9f;
      }
      continue;
    }
    zones.push_back(Zone(index++, road, std::max(0.0f, s.from - kZoneLead), *preset, width, s.type.c_str()));
    busyUntil = s.to;
  }
  if (busyUntil > -1e8f && busyUntil + kZoneLead < road.length)
    zones.push_back(Zone(index++, road, busyUntil + kZoneLead, kBehind, width, "behind"));
  return zones;
}

}  // namespace app
