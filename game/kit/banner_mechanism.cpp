/*
 * Fills the banner slot by turns with the house banner and the ad network's, and swaps it when the
 * refresh time runs out. ShowBanner reads both settings from the remote configuration at each
 * showing, so changed values count from the next one. Update compares the real clock with the time
 * of the last showing and goes through ReloadBanners, which hides and shows again. PassISInstance
 * has to hand over a provider before network banners can appear.
 */
#include "game/kit/banner_mechanism.h"

#include <charconv>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/kit/consent_manager.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/kit_platform.h"
#include "game/kit/plovo_plugin.h"
#include "game/kit/remote_number.h"

namespace game {
namespace {
constexpr float kDefaultRefreshSeconds = 30;

}  // namespace

void BannerMechanism::Awake() { instance_ = this; }

void BannerMechanism::Initialize(const std::string& appId) {
  if (appId.empty())
    engine::Log::Error("kit: appId is missing from the kit configuration; house ads have no app");
  // The advertising id as known now; the platform answers at once here. Without a player's
  // advertising consent (a tool run is no player) no identifier is created or handed on: the
  // plugin gets empty ones.
  const ConsentManager* cm = ConsentManager::Instance();
  const bool consent = cm && cm->HasConsent(ConsentType::advertisements) && !cm->answeredForRun();
  PlovoPlugin::getInstance().downloadQueue(appId, consent ? KitPlatform::AdvertisingId() : "",
                                           consent ? KitPlatform::DeviceId() : "");
}

void BannerMechanism::PassISInstance(IronSourceProvider* provider) { ironsourceProvider = provider; }

void BannerMechanism::ShowBanner() {
  // Both sources are cleared first, because the next banner may come from the other one.
  HideBanner();

  std::string refresh = FirebaseRemoteConfig::GetValueForKey("BannerRefreshTime");
  if (refresh.empty()) {
    refreshTimer = kDefaultRefreshSeconds;
  } else {
    // Text that does not parse leaves the earlier refreshTimer; at the first showing that is 0,
    // which becomes 30 below.
    if (auto v = RemoteNumber::Number("BannerRefreshTime", refresh))
      refreshTimer = static_cast<float>(*v);
    else
      engine::Log::Warn("plovo banner time refresh parse error");
  }
  if (refreshTimer == 0) refreshTimer = kDefaultRefreshSeconds;
  timerRunning = true;
  timer = engine::Time::realtimeSinceStartup();

  std::string iv = FirebaseRemoteConfig::GetValueForKey("PlovoBannerInterval");
  if (iv.empty()) {
    interval = 0;
  } else if (auto v = RemoteNumber::Int("PlovoBannerInterval", iv)) {
    interval = *v;
  } else {
    engine::Log::Warn("plovo banner config parse error");
    interval = 0;
  }

  // With interval 3 the showings counted 0, 3 and 6 are house banners, so the first one is too.
  // The >= 1 test must come first, since a remainder by zero is undefined.
  if (interval >= 1 && count % interval == 0) {
    PlovoPlugin::getInstance().showBanner();
    ++count;
    return;
  }
  // Without a provider nothing is shown and count stays as it is.
  if (IronSourceProvider* p = ironsourceProvider.get()) {
    p->ShowBanner();
    ++count;
  }
}

void BannerMechanism::HideBanner() {
  timerRunning = false;
  PlovoPlugin::getInstance().hideBanner();
  IronSourceProvider* p = ironsourceProvider.get();
  if (!p) return;
  if (p->isBannerCaching)
    p->bannerShowed = false;
  else if (p->isBannerCached)
    p->hideBanner();
}

void BannerMechanism::ReloadBanners() {
  // At 0 no house banner takes turns, so the banner on screen is left alone.
  if (interval == 0) return;
  HideBanner();
  ShowBanner();
}

void BannerMechanism::Update() {
  if (timerRunning && engine::Time::realtimeSinceStartup() - timer > refreshTimer) ReloadBanners();
}

}  // namespace game
