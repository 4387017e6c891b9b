#include "game/kit/analytics_tracker.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/device_info.h"
#include "engine/platform/platform.h"
#include "game/kit/firebase_binding.h"

namespace game {
namespace {
constexpr const char* kNoTabletEvent = "no_tablet";
constexpr double kTabletInches = 7.0;
}  // namespace

const char* AdTypeName(AdType t) {
  switch (t) {
    case AdType::interstitial:
      return "interstitial";
    case AdType::rewarded:
      return "rewarded";
    default:
      return "banner";
  }
}

AnalyticsTracker::AnalyticsTracker() : trackedNumbers{5, 10, 25, 50, 75, 100, 200} {}

std::string AnalyticsTracker::NoTabletKey() { return std::string("event_") + kNoTabletEvent + "_tracked"; }

void AnalyticsTracker::TrackDisplay(AdType adType, const std::string& placement) {
  if (adType == AdType::banner) return;
  FirebaseBinding::SendEvent("ad",
                             {{"ad_type", std::string(AdTypeName(adType))}, {"ad_location", placement}});
  if (adType == AdType::rewarded) FirebaseBinding::SendEvent("ad_video", {{"ad_location", placement}});
  // The count exists for its milestone events: without analytics consent it is neither kept nor used
  // up, so a player who accepts later still gets the milestones counted from then.
  if (!engine::Analytics::consent()) return;
  engine::Prefs& p = engine::World::Current().prefs();
  int count = p.GetInt(kDisplayedAdsCountKey, 0) + 1;
  p.SetInt(kDisplayedAdsCountKey, count);
  if (trackedNumbers.count(count)) FirebaseBinding::SendEvent("ads_" + std::to_string(count));
}

void AnalyticsTracker::TrackFill(AdType adType) {
  if (adType == AdType::banner) return;
  FirebaseBinding::SendEvent("ad_fill", {{"ad_type", std::string(AdTypeName(adType))}});
}

void AnalyticsTracker::TrackAdFail(AdType adType, const std::string& placement) {
  if (adType == AdType::banner) return;
  FirebaseBinding::SendEvent("ad_fail",
                             {{"ad_type", std::string(AdTypeName(adType))}, {"ad_location", placement}});
}

double AnalyticsTracker::DiagonalInches(int width, int height, float xdpi, float ydpi) {
  // Quotients in single precision, the rest in double, as the native metrics give them.
  float h = static_cast<float>(height) / ydpi;
  float w = static_cast<float>(width) / xdpi;
  return std::sqrt(static_cast<double>(h) * h + static_cast<double>(w) * w);
}

bool AnalyticsTracker::_IsTablet() {
  if (!engine::World::CurrentOrNull()) return false;
  // The platform reports one density for both directions.
  const engine::DeviceInfo& d = engine::Platform::Current().device();
  const float dpi = d.dpi();
  if (!(dpi > 0) || d.screenWidth() <= 0 || d.screenHeight() <= 0) return false;
  return DiagonalInches(d.screenWidth(), d.screenHeight(), dpi, dpi) >= kTabletInches;
}

void AnalyticsTracker::TrackNoTablet() {
  // A once-only flag is not spent on an event that would be withheld.
  if (!engine::Analytics::consent() || _IsTablet()) return;
  engine::Prefs& p = engine::World::Current().prefs();
  if (p.GetInt(NoTabletKey(), 0) != 0) return;
  p.SetInt(NoTabletKey(), 1);
  FirebaseBinding::SendEvent(kNoTabletEvent);
}

}  // namespace game
