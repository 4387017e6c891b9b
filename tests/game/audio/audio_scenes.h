#pragma once
// The sound objects of the main scene, as the scene file writes them: the manager with its single
// sources, loops and collections, and the truck's engine sources.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace audiotest {

using nlohmann::json;

inline json Source(const std::string& name, const std::string& clip, bool loop = false, float volume = 1) {
  return {{"name", name},
          {"components", json::array({{{"type", "AudioSource"},
                                       {"clip", clip},
                                       {"loop", loop},
                                       {"volume", volume},
                                       {"playOnAwake", false}}})}};
}

// A container object with one source per clip.
inline json Collection(const std::string& name, const std::vector<std::string>& clips) {
  json children = json::array();
  for (const std::string& c : clips) children.push_back(Source(c, c));
  return {{"name", name}, {"children", children}};
}

inline std::vector<std::string> Numbered(const std::string& stem, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(stem + std::to_string(i));
  return out;
}

inline json AudioManagerObject() {
  const std::string root = "AudioManager";
  json mgr = {{"type", "AudioManager"}};
  json children = json::array();
  const std::vector<std::pair<std::string, std::string>> singles{{"click", "click"},
                                                                 {"upgradeEngine", "upgrade_engine"},
                                                                 {"upgradeFuel", "upgrade_fuel"},
                                                                 {"upgradeMorecoins", "upgrade_more_coins"},
                                                                 {"truckLvlCompleted", "level_completed"},
                                                                 {"bestRercord", "best_record"},
                                                                 {"horn", "horn"},
                                                                 {"horn2", "horn_2"}};
  for (auto& [field, clip] : singles) {
    children.push_back(Source(field, clip));
    mgr[field] = root + "/" + field;
  }
  const std::vector<std::pair<std::string, std::string>> loops{{"countrySideLoop", "country_side_loop"},
                                                               {"cityLoop", "city_loop"},
                                                               {"winterLoop", "winter_loop"},
                                                               {"desertLoop", "desert_loop"},
                                                               {"mountainLoop", "mountain_loop"},
                                                               {"seaLoop", "sea_loop"},
                                                               {"fireWorksLoop", "fireworks_loop"}};
  for (auto& [field, clip] : loops) {
    children.push_back(Source(field, clip, true, 0.5f));
    mgr[field] = root + "/" + field;
  }
  const std::vector<std::pair<std::string, std::string>> collections{
      {"boxCollisionContainer", "box_collision_"}, {"barrierCollisionContainer", "barrier_collision_"},
      {"carCollisionContainer", "car_collision_"}, {"cementCollisionContainer", "cement_collision_"},
      {"hayCollisionContainer", "hay_collision_"}, {"coinsParent", "coin_"},
      {"chickensContainer", "chicken_"},           {"landingContainer", "landing_"}};
  for (auto& [field, stem] : collections) {
    children.push_back(Collection(field, Numbered(stem, 3)));
    mgr[field] = root + "/" + field;
  }
  return {{"name", root}, {"components", json::array({mgr})}, {"children", children}};
}

inline json AudioCarObject() {
  const std::string root = "AudioCar";
  json car = {{"type", "AudioCar"}, {"basePitch", 0.7}, {"pitchInterval", 0.85}, {"volumeFactor1", 1}};
  json children = json::array();
  const std::vector<std::pair<std::string, std::string>> sources{
      {"engine", "engine_loop"},       {"noFuelEngine", "engine_no_fuel"},
      {"startEngine", "engine_start"}, {"stopEngine", "engine_stop"},
      {"hyd1", "hydraulic_1"},         {"hyd2", "hydraulic_2"},
      {"hyd3", "hydraulic_3"},         {"hyd4", "hydraulic_4"}};
  for (auto& [field, clip] : sources) {
    children.push_back(Source(field, clip, field == "engine", field == "engine" ? 0.5f : 1.0f));
    car[field] = root + "/" + field;
  }
  return {{"name", root}, {"components", json::array({car})}, {"children", children}};
}

}  // namespace audiotest
