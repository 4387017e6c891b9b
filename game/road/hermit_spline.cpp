/*
 * Builds a smooth curve through control points and answers position, direction and
 * nearest-progress queries along it. Construction pads the points, builds the uniformSpline table
 * from them, then derives length and delta, and leaves a copy in SplineCache for later builds from
 * the same points. Most queries go through GetPoint and the table, while Hermite and
 * GetNonUniformPoint work in the raw curve parameter. The table points back at its curve, so each
 * copy or move has to set that pointer again.
 */
#include "game/road/hermit_spline.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "game/road/spline_cache.h"

namespace game {

using engine::math::Vector3;

HermitSpline::HermitSpline(std::vector<Vector3>& given, float prec) {
  if (given.size() < 2) return;
  // Done before the cache lookup, so lookup and stored points agree: {A, B} becomes {A, B, B} and
  // is stored as {A, A, B, B, B}.
  if (given.size() == 2) given.push_back(given[1]);
  if (const HermitSpline* built = SplineCache::Find(given, prec)) {
    *this = *built;
    return;
  }
  // The minimum starts at -20, so points at height 5 leave it there and only one below -20, such
  // as -35, lowers it.
  for (const Vector3& p : given) minY = std::min(minY, p.y);
  precision = prec;
  points.reserve(given.size() + 2);
  // Each segment needs a neighbour on both sides; repeating the ends lets the curve run from the
  // first given point to the last.
  points.push_back(given.front());
  points.insert(points.end(), given.begin(), given.end());
  points.push_back(given.back());
  // The table reads this curve, so points must be complete by now.
  uniformSpline = UniformSpline(*this, precision);
  length = GetLength(1.0f / precision);
  delta = 1.0f / length;
  SplineCache::Keep(*this);
}

// Building from a copy keeps the caller's list unchanged even when a third point is appended.
HermitSpline::HermitSpline(const std::vector<Vector3>& given, float prec) {
  std::vector<Vector3> copy = given;
  *this = HermitSpline(copy, prec);
}

HermitSpline::HermitSpline(const HermitSpline& o)
    : points(o.points),
      length(o.length),
      precision(o.precision),
      minY(o.minY),
      uniformSpline(o.uniformSpline),
      delta(o.delta) {
  uniformSpline.spline = this;
}

HermitSpline::HermitSpline(HermitSpline&& o) noexcept
    : points(std::move(o.points)),
      length(o.length),
      precision(o.precision),
      minY(o.minY),
      uniformSpline(std::move(o.uniformSpline)),
      delta(o.delta) {
  uniformSpline.spline = this;
}

HermitSpline& HermitSpline::operator=(const HermitSpline& o) {
  if (this != &o) {
    // Copying into a temporary first leaves this spline untouched if an allocation throws; the
    // move that follows cannot throw.
    HermitSpline copy(o);
    *this = std::move(copy);
  }
  return *this;
}

HermitSpline& HermitSpline::operator=(HermitSpline&& o) noexcept {
  points = std::move(o.points);
  length = o.length;
  precision = o.precision;
  minY = o.minY;
  uniformSpline = std::move(o.uniformSpline);
  uniformSpline.spline = this;
  delta = o.delta;
  return *this;
}

// Gives b at u = 0 and c at u = 1; a and d only shape the tangents, which is what joins
// neighbouring segments smoothly.
Vector3 HermitSpline::Interpolate(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                                  float u) {
  const float u2 = u * u;
  const float u3 = u2 * u;
  return ((-a + 3.0f * b - 3.0f * c + d) * u3 + (2.0f * a - 5.0f * b + 4.0f * c - d) * u2 + (-a + c) * u +
          2.0f * b) *
         0.5f;
}

Vector3 HermitSpline::Hermite(float t) const {
  const int m = static_cast<int>(points.size());
  // There are m - 3 segments. With six stored points, t = 0.5 gives s = 1.5, so segment 1 is taken
  // halfway, between points 2 and 3. At t = 1 the clamp keeps segment 2 with u = 1, which is the
  // last given point.
  const float s = static_cast<float>(m - 3) * t;
  // Below 0 and above 1 the first and last segments' cubics carry on.
  const int i = std::clamp(static_cast<int>(std::floor(s)), 0, m - 4);
  auto at = [&](int k) -> const Vector3& {
    k %= m;
    if (k < 0) k += m;
    return points[static_cast<std::size_t>(k)];
  };
  return Interpolate(at(i), at(i + 1), at(i + 2), at(i + 3), s - static_cast<float>(i));
}

Vector3 HermitSpline::GetNonUniformPoint(float t) const {
  if (points.size() > 3) return Hermite(t);
  engine::Log::Error("not enough points");
  return Vector3::zero();
}

float HermitSpline::GetLength(float step) const {
  float len = 0;
  Vector3 prev = GetNonUniformPoint(0);
  for (float t = step; t < 1.0f; t += step) {
    Vector3 p = GetNonUniformPoint(t);
    len += Vector3::Distance(prev, p);
    prev = p;
  }
  return len;
}

Vector3 HermitSpline::GetPoint(float t, float step) const {
  if (t > 1.0f) {
    const Vector3 end = uniformSpline.GetPoint(1.0f);
    const Vector3 dir = (end - uniformSpline.GetPoint(1.0f - step)) / step;
    // dir is change per unit of progress, so t = 1.02 lands 0.02 * dir past the end.
    return end + dir * (t - 1.0f);
  }
  if (t < 0.0f) {
    const Vector3 start = uniformSpline.GetPoint(0.0f);
    const Vector3 dir = (start - uniformSpline.GetPoint(step)) / step;
    return start + dir * std::fabs(t);
  }
  return uniformSpline.GetPoint(t);
}

Vector3 HermitSpline::GetForward(float t, float step) const {
  Vector3 a, b;
  // Near the start both samples shift forward but stay 2 * step apart: t = 0.0004 uses 0.0004 and
  // 0.0024.
  if (t - step < 0.0f) {
    a = GetPoint(t);
    b = GetPoint(t + 2.0f * step);
  } else {
    a = GetPoint(t - step);
    b = GetPoint(t + step);
  }
  return (b - a).normalized();
}

Vector3 HermitSpline::GetBackward(float t) const { return -GetForward(t, 0.001f); }

float HermitSpline::FindProgress(const Vector3& worldPoint, float prec) const {
  const float n = 2.0f * length * prec;
  // Written as a negation so that NaN is caught along with zero length.
  if (!(n > 0.0f)) return 0;
  const float scale = 2.0f / n;
  float best = 0;
  float bestDist = INFINITY;
  // With length 100 and prec 1, n is 200 and scale 0.01, so k walks t from -2 to 2 in steps of one
  // unit of length.
  for (float k = -n; k <= n; k += 1.0f) {
    const float t = scale * k;
    const float d = (GetPoint(t) - worldPoint).sqrMagnitude();
    if (d < bestDist) {
      bestDist = d;
      best = t;
    }
  }
  return best;
}

float HermitSpline::FindProgress(const Vector3& worldPoint, float progress, float dist, bool eachDimension,
                                 float prec) const {
  // For length 100, dist 30 covers 0.3 of progress in steps of 0.01. The search only goes forward,
  // so a point behind progress is matched to a sample at or ahead of it.
  const float window = delta * dist;
  if (window < 0.0f) return 0;
  const float step = delta / prec;
  Vector3 target = worldPoint;
  if (!eachDimension) target.y = 0;
  float best = progress;
  float bestDist = INFINITY;
  for (float offset = 0; offset <= window; offset += step) {
    const float t = progress + offset;
    Vector3 p = GetPoint(t);
    if (!eachDimension) p.y = 0;
    const float d = (p - target).sqrMagnitude();
    // The strict comparison keeps the earliest of equally near samples.
    if (d < bestDist) {
      bestDist = d;
      best = t;
    }
    if (!(step > 0.0f)) break;  // an empty spline would never advance
  }
  return best;
}

// Asks the table directly, so the straight extensions of GetPoint are not applied here.
Vector3 HermitSpline::GetPointBy(float distance) const { return uniformSpline.GetPoint(distance / length); }

std::vector<Vector3> HermitSpline::GetPoints(float p, float d, int counter) const {
  std::vector<Vector3> out;
  // A negative counter is raised to 0 first, since the cast would turn it into a huge size; the
  // result is then empty.
  out.reserve(static_cast<std::size_t>(std::max(0, counter)));
  for (int i = 0; i < counter; ++i) out.push_back(GetPoint(p + static_cast<float>(i) * d));
  return out;
}

}  // namespace game
