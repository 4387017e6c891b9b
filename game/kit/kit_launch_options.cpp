/*
 * Hands the launch options to the kit classes that keep them as class-wide settings.
 */
#include "game/kit/kit_launch_options.h"

#include "game/kit/consent_manager.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/whitelist_mechanism.h"

namespace game {

void KitLaunchOptions::Apply() const {
  FirebaseRemoteConfig::SetSource(remoteConfig);
  // Overrides go in one by one, in the order they were given.
  for (const auto& [key, value] : remote) FirebaseRemoteConfig::SetOverride(key, value);
  ConsentManager::SetHeadlessAnswer(consentAnswer);
  IronSourceProvider::SetInteractive(interactiveAds);
  WhitelistMechanism::SetInstalledApps(installedApps);
}

}  // namespace game
