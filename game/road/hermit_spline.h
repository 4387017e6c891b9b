#pragma once
// The road's centre line: a uniform Catmull-Rom curve through ordered control points, sampled
// through an equal-distance table so that progress t in [0, 1] is proportional to distance.
// Beyond its ends the road continues in a straight line.
#include <vector>

#include "engine/math/vector3.h"
#include "game/road/uniform_spline.h"

namespace game {

// A point of the curve and its progress.
struct Point {
  engine::math::Vector3 point;
  float progress = 0;

  Point() = default;
  Point(const engine::math::Vector3& p, float t) : point(p), progress(t) {}
};

class HermitSpline {
 public:
  // Control points as stored: the given ones with the first and the last repeated.
  std::vector<engine::math::Vector3> points;
  float length = 0;
  float precision = 1000;
  float minY = -20;
  UniformSpline uniformSpline;
  // Progress per unit of length.
  float delta = 0;

  HermitSpline() = default;
  // Fewer than two points leave the spline empty (it must not be sampled). Two points get a copy
  // of the second appended to the caller's list.
  explicit HermitSpline(std::vector<engine::math::Vector3>& points, float precision = 1000);
  explicit HermitSpline(const std::vector<engine::math::Vector3>& points, float precision = 1000);

  // The table keeps a pointer to its curve, so copies re-point it.
  HermitSpline(const HermitSpline& o);
  HermitSpline(HermitSpline&& o) noexcept;
  HermitSpline& operator=(const HermitSpline& o);
  HermitSpline& operator=(HermitSpline&& o) noexcept;

  // Equal-distance point at progress t; straight extensions beyond [0, 1].
  engine::math::Vector3 GetPoint(float t, float step = 0.001f) const;
  engine::math::Vector3 GetForward(float t, float step = 0.001f) const;
  engine::math::Vector3 GetBackward(float t) const;

  // Nearest sample over [-2, 2], one per 1 / precision units of length (used at level start).
  float FindProgress(const engine::math::Vector3& worldPoint, float precision = 1) const;
  // Nearest sample from `progress` forward over `dist` units of length; on the ground plane unless
  // eachDimension. A negative window gives 0.
  float FindProgress(const engine::math::Vector3& worldPoint, float progress, float dist,
                     bool eachDimension = false, float precision = 1) const;

  // Catmull-Rom point at curve parameter t (not equal-distance).
  engine::math::Vector3 GetNonUniformPoint(float t) const;
  float GetLength(float step = 0.001f) const;
  static engine::math::Vector3 Interpolate(const engine::math::Vector3& a, const engine::math::Vector3& b,
                                           const engine::math::Vector3& c, const engine::math::Vector3& d,
                                           float u);

  int ControlPointCount() const { return static_cast<int>(points.size()); }
  engine::math::Vector3 FirstPoint() const { return points.front(); }
  engine::math::Vector3 LastPoint() const { return points.back(); }
  engine::math::Vector3 GetControlPoint(int index) const {
    return points.at(static_cast<std::size_t>(index));
  }
  engine::math::Vector3 GetPointBy(float distance) const;
  float FollowDistance(float p, float distance) const { return p + delta * distance; }
  std::vector<engine::math::Vector3> GetPoints(float p, float delta, int counter) const;

 private:
  engine::math::Vector3 Hermite(float t) const;
};

}  // namespace game
