/*
 * Rejects road headings outside the allowed range by throwing.
 */
#include "app/tools/road_heading_guard.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace app {

void CheckRoadHeading(float headingDeg, const std::string& where) {
  // A NaN heading fails this comparison as well, so it throws too.
  if (std::fabs(headingDeg) <= kMaxRoadHeading + 1e-3f) return;  // float sums of a curve's steps
  char buf[160];
  std::snprintf(buf, sizeof buf,
                ": the road would head %.0f degrees from +z; it must stay within %.0f either side",
                headingDeg, kMaxRoadHeading);
  throw std::invalid_argument(where + buf);
}

}  // namespace app
