#pragma once
// The ad mediation network as a local simulation: rewarded videos, interstitials and banners
// that fill after a configurable delay, per placement, and are shown as overlays that the window
// draws (full screen with a countdown and a close control; the banner at the bottom edge).
// Without a window, an ad on screen is answered by the script (default: success after 1 s).
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace game {

// A full-screen ad as the window draws it.
struct AdOverlay {
  bool visible = false;
  bool rewarded = false;  // rewarded video (closing early cancels) or interstitial
  std::string placement;
  float remaining = 0;  // s of countdown left
  bool closable() const { return visible && (rewarded || remaining <= 0); }
};

class IronSourceProvider : public engine::Component {
 public:
  TORBAKK_COMPONENT(IronSourceProvider)

  // Simulation settings, from the kit configuration ("IronSource_*" keys).
  struct Settings {
    float fillDelay = 2;        // s from a load start until a video or interstitial is ready
    float bannerFillDelay = 1;  // s
    float videoSeconds = 15;    // countdown of a rewarded video in the window
    float interstitialSeconds = 5;
    std::map<std::string, float> placementFillDelay;  // per placement, instead of fillDelay
    std::set<std::string> noFill;                     // placements that never have an ad
  };
  static Settings SettingsFrom(const std::map<std::string, std::string>& configuration);

  // The window player answers ads through the overlay; elsewhere the script does.
  static void SetInteractive(bool interactive);
  // "success", "fail" or "cancel": answers the ad on screen now, or the next one 1 s after it
  // appears. Anything else is logged and ignored.
  static void SetScriptedOutcome(const std::string& outcome);
  static IronSourceProvider* Current() { return current_.get(); }
  static constexpr float kScriptedAnswerSeconds = 1;

  bool consent = false;
  // Banner state the banner rotation reads.
  bool isBannerCaching = false;  // a banner is loading
  bool isBannerCached = false;   // a banner is loaded
  bool bannerShowed = false;     // the loaded banner is to be shown

  void Configure(Settings settings) { settings_ = std::move(settings); }
  // A missing app key leaves the network off: nothing fills, every show fails.
  void Initialize(const std::string& appKey, bool autoInterstitialCaching);
  bool initialized() const { return initialized_; }

  bool IsVideoAvailable(const std::string& placement) const;
  bool IsInterstitialReady(const std::string& placement) const;
  void ShowVideo(const std::string& placement);
  void ShowAdWithLocation(const std::string& placement);
  void StartCachingInterstitial();
  void ShowBanner();
  void hideBanner();

  // Overlay model and its controls.
  const AdOverlay& overlay() const { return overlay_; }
  bool bannerVisible() const { return bannerVisible_; }
  void Close();
  void Click();

  // Events in the order a real network raises them.
  engine::Event<> EndOfAdEvent;  // interstitial closed
  engine::Event<const std::string&> InterstitialDisplayEvent;
  engine::Event<> InterstitialClickedEvent;
  engine::Event<> AdFailEvent;                 // interstitial failed to show
  engine::Event<> VideoCachedSuccessfulEvent;  // a rewarded video loaded
  engine::Event<> VideoCaneceledEvent;         // closed before the end
  engine::Event<> VideoClickEvent;
  engine::Event<> VideoSuccessEvent;  // watched to the end: reward
  engine::Event<const std::string&> VideoFailEvent;
  engine::Event<const std::string&> VideoDisplayEvent;
  engine::Event<> BannerShowEvent;

  void Awake() override;
  void Update() override;

 private:
  enum class Outcome { Success, Fail, Cancel };
  enum class State { Idle, Opening, Showing };
  static std::optional<Outcome> ParseOutcome(const std::string& s);
  float FillDelay(const std::string& placement) const;
  double Now() const;
  void Display();
  void Resolve(Outcome outcome);

  static inline engine::Ref<IronSourceProvider> current_;
  Settings settings_;
  bool initialized_ = false;
  bool autoInterstitialCaching_ = true;
  double rewardedLoadStart_ = -1;  // real s; <0: not loading
  bool rewardedFillReported_ = false;
  double interstitialLoadStart_ = -1;
  double bannerLoadStart_ = -1;
  bool bannerVisible_ = false;
  State state_ = State::Idle;
  double shownAt_ = 0;
  AdOverlay overlay_;
};

}  // namespace game
