/*
 * Turns the distances listed in a level description into trigger objects on the road, one per
 * entry and in list order. The first bad entry throws, so the caller gets the full list or
 * nothing.
 */
#include "app/tools/tutorial_zone_placer.h"

#include <stdexcept>
#include <string>

#include "app/tools/road_sampler.h"

namespace app {

using nlohmann::json;

json PlaceTutorialTriggers(const json& d, const GeneratedRoad& road, float width) {
  json out = json::array();
  // A missing key is allowed and gives an empty array; a key of another type throws.
  if (!d.contains("tutorialTriggers")) return out;
  const json& list = d["tutorialTriggers"];
  if (!list.is_array())
    throw std::invalid_argument("\"tutorialTriggers\" must be an array of distances in m");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "tutorialTriggers[" + std::to_string(i) + "]";
    if (!list[i].is_number()) throw std::invalid_argument(where + " must be a number (m along the road)");
    const float at = list[i].get<float>();
    if (at < 0 || at > road.length) throw std::invalid_argument(where + " lies beyond the road");
    const RoadSample p = SampleRoad(road, at);
    // With the box centred on the object, 3 m up, the 8 m tall trigger reaches from 1 m below the
    // road to 7 m above. It overhangs each edge by 3 m.
    out.push_back({{"name", "tutorial trigger " + std::to_string(i)},
                   {"transform",
                    {{"position", json::array({p.point.x, p.point.y + 3, p.point.z})},
                     {"rotation", json::array({0, p.heading, 0})}}},
                   {"components", json::array({{{"type", "BoxCollider"},
                                                {"isTrigger", true},
                                                {"size", json::array({width + 6, 8, 3})}},
                                               {{"type", "TutorialTrigger"}}})}});
  }
  return out;
}

}  // namespace app
