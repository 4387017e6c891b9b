#pragma once
#include <vector>

namespace engine::math {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

// Piecewise cubic Hermite curve through keys sorted by time.
class AnimationCurve {
 public:
  std::vector<Keyframe> keys;

  AnimationCurve() = default;
  // Keys are sorted by time (stable, so keys at equal times keep their order).
  explicit AnimationCurve(std::vector<Keyframe> k);

  // Clamped to the end values outside the keys; one key is constant; no keys gives 0.
  // An infinite tangent on either side of a segment holds the left value (a step).
  float Evaluate(float t) const;
  // Inserted after any keys at the same time, keeping the order by time.
  void AddKey(Keyframe key);
  void AddKey(float time, float value) { AddKey(Keyframe{time, value}); }
  // Inner keys get the Catmull-Rom slope through their neighbours; end keys are left as they are.
  void SmoothTangents();

  int length() const { return static_cast<int>(keys.size()); }

  // A straight line; a single key when the times are equal.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
};

}  // namespace engine::math
