/*
 * Answers lookups from a per-component copy of one process-wide list. SetInstalledApps replaces
 * the list and Initialize copies it, so a list set later is seen only after another Initialize;
 * before the first one every lookup answers false.
 */
#include "game/kit/whitelist_mechanism.h"

#include "engine/core/static_state.h"
#include "engine/log/log.h"

namespace game {
namespace {
std::vector<std::string> gInstalled;
const bool kReset = engine::StaticState::Register(gInstalled);
}  // namespace

void WhitelistMechanism::SetInstalledApps(std::vector<std::string> appIds) { gInstalled = std::move(appIds); }

void WhitelistMechanism::Initialize() {
  installed_ = {gInstalled.begin(), gInstalled.end()};
  initialized_ = true;
  engine::Log::Debug("kit: whitelist knows {} installed apps", installed_.size());
}

bool WhitelistMechanism::AppIsInstalled(const std::string& appId) const {
  return initialized_ && installed_.count(appId) > 0;
}

}  // namespace game
