#pragma once
// Turns ad network happenings into analytics events: displays, fills, failures, display-count
// milestones and the once-only phone-screen event.
#include <set>
#include <string>

namespace game {

enum class AdType { interstitial = 0, rewarded = 1, banner = 2 };
const char* AdTypeName(AdType t);

class AnalyticsTracker {
 public:
  AnalyticsTracker();

  std::set<int> trackedNumbers;

  void TrackDisplay(AdType adType, const std::string& placement);
  void TrackFill(AdType adType);
  void TrackAdFail(AdType adType, const std::string& placement);
  void TrackNoTablet();
  // From the screen's size and density; a screen that cannot be measured counts as a phone.
  static bool _IsTablet();
  static double DiagonalInches(int width, int height, float xdpi, float ydpi);

  static constexpr const char* kDisplayedAdsCountKey = "kdx_displayed_ads_count";
  static std::string NoTabletKey();
};

}  // namespace game
