/*
 * Evaluates a curve through timed keys with cubic Hermite pieces, holding the end values outside
 * the key range. Evaluate uses a binary search, so keys must stay sorted by time; the constructor
 * and AddKey see to that, and code that edits keys directly must do the same.
 */
#include "engine/math/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

namespace {

bool TimeLess(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {
  std::stable_sort(keys.begin(), keys.end(), TimeLess);
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  // NaN has to stop here: it compares false with every key, so the search below would return
  // end().
  if (std::isnan(t) || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;

  // First key strictly after t; its predecessor is at or before t, so the interval is non-empty.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float time, const Keyframe& k) { return time < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  // A non-finite tangent makes a step: the earlier value holds until the next key.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

  float dt = k1.time - k0.time;
  float s = (t - k0.time) / dt;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. Keys (0,
  // 0) and (2, 10) with slopes 5 give 5 at t = 1.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void AnimationCurve::AddKey(Keyframe key) {
  // A key with an existing time goes after the ones already there.
  keys.insert(std::upper_bound(keys.begin(), keys.end(), key, TimeLess), key);
}

void AnimationCurve::SmoothTangents() {
  // The first and last keys keep their tangents, and fewer than three keys change nothing.
  for (size_t i = 1; i + 1 < keys.size(); ++i) {
    float dt = keys[i + 1].time - keys[i - 1].time;
    float slope = dt > 0 ? (keys[i + 1].value - keys[i - 1].value) / dt : 0.0f;
    keys[i].inTangent = slope;
    keys[i].outTangent = slope;
  }
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Equal times would divide by zero below, so one key holds the start value.
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart}});
  float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve(
      {Keyframe{timeStart, valueStart, slope, slope}, Keyframe{timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return Linear(timeStart, value, timeEnd, value);
}

}  // namespace engine::math
