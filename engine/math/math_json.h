#pragma once
// JSON forms of the math types, as scenes and templates write them:
//   Vector2 [x, y], Vector3 [x, y, z], Quaternion [x, y, z, w],
//   Color [r, g, b, a] or [r, g, b] or "#RRGGBB" / "#RRGGBBAA",
//   Keyframe [time, value, in, out] (in/out optional) or {"time", "value", "in", "out"},
//   AnimationCurve {"keys": [...]}.
// from_json throws nlohmann::json::type_error (wrong shape) or other_error (bad value) with a
// message saying what was expected; the caller adds the file and field.
#include <nlohmann/json.hpp>

#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine::math {

void to_json(nlohmann::json& j, const Vector2& v);
void from_json(const nlohmann::json& j, Vector2& v);
void to_json(nlohmann::json& j, const Vector3& v);
void from_json(const nlohmann::json& j, Vector3& v);
void to_json(nlohmann::json& j, const Quaternion& q);
void from_json(const nlohmann::json& j, Quaternion& q);
void to_json(nlohmann::json& j, const Color& c);
void from_json(const nlohmann::json& j, Color& c);
void to_json(nlohmann::json& j, const Keyframe& k);
void from_json(const nlohmann::json& j, Keyframe& k);
void to_json(nlohmann::json& j, const AnimationCurve& c);
void from_json(const nlohmann::json& j, AnimationCurve& c);

}  // namespace engine::math
