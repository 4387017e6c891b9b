#pragma once
// Answers whether another app is installed. On this platform the list comes from a setting
// (none by default).
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class WhitelistMechanism : public engine::Component {
 public:
  TORBAKK_COMPONENT(WhitelistMechanism)
  static void SetInstalledApps(std::vector<std::string> appIds);
  void Initialize();
  bool AppIsInstalled(const std::string& appId) const;

 private:
  std::set<std::string> installed_;
  bool initialized_ = false;
};

}  // namespace game
