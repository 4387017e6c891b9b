#pragma once
// What the command line tells the kit, applied in one call once the World exists (a new World
// resets the kit's class-wide settings).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

struct KitLaunchOptions {
  std::string remoteConfig;                                 // file or http(s) URL; empty: defaults only
  std::vector<std::pair<std::string, std::string>> remote;  // KEY=VALUE overrides
  std::optional<bool> consentAnswer;  // headless runs answer the notice; the window asks the player
  bool interactiveAds = false;        // the window player: ads wait for their countdown and close control
  std::vector<std::string> installedApps;

  void Apply() const;
};

}  // namespace game
