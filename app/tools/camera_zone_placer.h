#pragma once
// Camera zones for a generated level: where the road turns, climbs or descends steeply, jumps or
// crosses a bridge, a CameraTrigger re-aims the follow camera with one of its presets (turned with
// the road), and once the feature is behind the truck a second one puts the camera back behind it.
#include <nlohmann/json.hpp>

#include "app/tools/level_generator.h"

namespace app {

constexpr float kSteepSlope = 0.12f;  // rise per metre of a hill that counts as steep
constexpr float kMinCurveAngle = 20;  // degrees of a curve that gets a zone
constexpr float kZoneLead = 10;       // m before a feature where its zone starts

// The trigger objects ("camera zone N"), in road order.
nlohmann::json PlaceCameraZones(const GeneratedRoad& road, float width);

}  // namespace app
