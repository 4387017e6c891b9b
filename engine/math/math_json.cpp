/*
 * Converts the math types to and from JSON through the to_json and from_json overloads that
 * nlohmann::json finds by argument-dependent lookup. Array readers pass through Numbers and
 * Number, which raise errors through Fail. Values are gathered in locals and assigned last, so a
 * bad number leaves the target unchanged.
 */
#include "engine/math/math_json.h"

#include <algorithm>
#include <string>

namespace engine::math {

using nlohmann::json;

namespace {

[[noreturn]] void Fail(const json& j, const std::string& expected) {
  std::string got = j.dump();
  // Quotes at most 60 bytes (57 plus the dots), so a large value cannot swamp the message.
  if (got.size() > 60) got = got.substr(0, 57) + "...";
  throw json::type_error::create(302, "expected " + expected + ", got " + got, &j);
}

float Number(const json& j, const char* expected) {
  if (!j.is_number()) Fail(j, expected);
  return j.get<float>();
}

// Reads an array of exactly n numbers (or between min and max when they differ). `expected` is
// a literal: a scene reads thousands of vectors, and a string built per read would allocate.
void Numbers(const json& j, float* out, size_t min, size_t max, const char* expected) {
  // Must precede the loop, since out has room for only max values. With fewer than max, the
  // remaining entries keep what the caller put there.
  if (!j.is_array() || j.size() < min || j.size() > max) Fail(j, expected);
  for (size_t i = 0; i < j.size(); ++i) out[i] = Number(j[i], expected);
}

}  // namespace

void to_json(json& j, const Vector2& v) { j = json::array({v.x, v.y}); }

void from_json(const json& j, Vector2& v) {
  float f[2];
  Numbers(j, f, 2, 2, "a 2D vector [x, y]");
  v = {f[0], f[1]};
}

void to_json(json& j, const Vector3& v) { j = json::array({v.x, v.y, v.z}); }

void from_json(const json& j, Vector3& v) {
  float f[3];
  Numbers(j, f, 3, 3, "a vector [x, y, z]");
  v = {f[0], f[1], f[2]};
}

void to_json(json& j, const Quaternion& q) { j = json::array({q.x, q.y, q.z, q.w}); }

void from_json(const json& j, Quaternion& q) {
  float f[4];
  Numbers(j, f, 4, 4, "a quaternion [x, y, z, w]");
  q = {f[0], f[1], f[2], f[3]};
}

void to_json(json& j, const Color& c) { j = json::array({c.r, c.g, c.b, c.a}); }

void from_json(const json& j, Color& c) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // FromHex sets c to white before it fails, so here, unlike in the array form, the target has
    // changed when the exception leaves.
    if (!Color::FromHex(s.c_str(), c))
      throw json::other_error::create(
          501, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"", &j);
    return;
  }
  // The preset alpha of 1 makes [r, g, b] opaque.
  float f[4] = {1, 1, 1, 1};
  Numbers(j, f, 3, 4, "a colour [r, g, b, a], [r, g, b] or \"#RRGGBB\"");
  c = {f[0], f[1], f[2], f[3]};
}

void to_json(json& j, const Keyframe& k) { j = json::array({k.time, k.value, k.inTangent, k.outTangent}); }

void from_json(const json& j, Keyframe& k) {
  const char* expected = "a key [time, value, in, out] or {\"time\", \"value\", \"in\", \"out\"}";
  if (j.is_object()) {
    // Needed before the lookups below: operator[] on a const json is undefined for a missing key.
    if (!j.contains("time") || !j.contains("value")) Fail(j, expected);
    Keyframe r;
    r.time = Number(j["time"], expected);
    r.value = Number(j["value"], expected);
    if (j.contains("in")) r.inTangent = Number(j["in"], expected);
    if (j.contains("out")) r.outTangent = Number(j["out"], expected);
    k = r;
    return;
  }
  // Omitted tangents stay 0, so [1, 5] is a flat key at time 1 with value 5.
  float f[4] = {0, 0, 0, 0};
  Numbers(j, f, 2, 4, expected);
  k = {f[0], f[1], f[2], f[3]};
}

void to_json(json& j, const AnimationCurve& c) { j = json{{"keys", c.keys}}; }

void from_json(const json& j, AnimationCurve& c) {
  if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array()) Fail(j, "a curve {\"keys\": [...]}");
  std::vector<Keyframe> keys;
  keys.reserve(j["keys"].size());
  for (const json& k : j["keys"]) keys.push_back(k.get<Keyframe>());
  c = AnimationCurve(std::move(keys));
}

}  // namespace engine::math
