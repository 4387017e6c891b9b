#pragma once
// The game reads the truck's pitch sign from its forward's z, so a road must head within ±90° of
// +z everywhere. The generator refuses a description that turns it further.
#include <string>

namespace app {

constexpr float kMaxRoadHeading = 90;  // degrees either side of +z

// Throws std::invalid_argument naming `where` (the feature) when the heading leaves the range.
void CheckRoadHeading(float headingDeg, const std::string& where);

}  // namespace app
