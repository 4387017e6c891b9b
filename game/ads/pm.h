#pragma once
// The game's single entry point to ads and remote parameters: typed remote readers with in-code
// defaults, rewarded videos per game placement, interstitial pacing, the banner switch, and the
// audio pause while a full-screen ad is on screen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace game {

enum class VIDEO {
  ENGINE = 0,
  FUEL = 1,
  MORECOINS = 2,
  GAME_OVER_WIN_COINSx3 = 3,
  GAME_GAME_OVER_LOSE_COINSx3 = 4,
  OPEN_WORLD_UNLOCK_LEVEL = 5,
  REFILL = 6,
  GOLDEN_FRAME = 7,
  NONE = 8,
};

class PM : public engine::Component {
 public:
  TORBAKK_COMPONENT(PM)

  static PM* Ins();

  // --- class-wide state ---
  // Class-wide state, reset for every new World.
  struct Shared {
    VIDEO CurrentVideoVariant = VIDEO::NONE;
    bool isVideoWatched = false;
    bool GamaplayBanner = false;
    float InterstitialFirstInterval = 0;  // game s since the first PM was created
    float InterstitialInterval = 0;       // game s since the last interstitial or full video
    float upgradesCostFactor = 1;
    std::function<void()> showNoVideoPopup;
  };
  static Shared shared;
  static inline engine::Event<VIDEO> VideoWatched;
  static inline engine::Event<VIDEO> VideoWillShow;
  static inline engine::Event<VIDEO> VideoFail;
  static inline engine::Event<bool> OnBannerState;

  // The no-video notice: the UI root points this at its ShowNoVideoAddPopup, which keeps the ads
  // manager free of the panel classes (and testable without them).

  // --- instance state ---
  bool audioListenerState = false;  // the global audio pause flag when the current full-screen ad appeared
  float toastDelay = 0;             // level s before which no further no-video notice is shown

  // --- remote parameters (read afresh on every call) ---
  static float GetRemoteParameterFloat(const std::string& key, float def);
  static int GetRemoteParameterInt(const std::string& key, int def);
  static bool GetRemoteParameterBool(const std::string& key);
  static bool GetRemoteParameterBool(const std::string& key, bool defau);
  static std::string GetRemoteParameterString(const std::string& key, const std::string& def);
  static float CostFactor();

  // Parsers with the game's rules; nullopt when the text does not parse.
  static std::optional<float> ParseFloat(const std::string& text);
  static std::optional<int> ParseInt(const std::string& text);
  static std::optional<bool> ParseBool(const std::string& text);

  // --- ads ---
  static std::string VideoVariants(VIDEO type);
  bool TryShowVideo(VIDEO type);
  static bool IsRefillVideo();
  void TryShowInterstitial();
  void TryShowBanner();
  void RefreshPM();

  // --- kit event handlers ---
  void PluginManager_VideoDisplayedEvent();
  void PluginManager_VideoWillShowEvent();
  void PluginManager_VideoWatchedWithSuccessEvent();
  void PluginManager_FailWhileWathchingVideoEvent();
  void PluginManager_VideoWatchingCancelledEvent();
  void InterstitialClick();
  void InterstitialClose();
  void InterstitialDisplay();
  void InterstitialFail();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  static constexpr const char* kFirstInterKey = "FirstInter_AD_Used";
  static constexpr const char* kInterstitialPlacement = "INTERSTITIAL_GAME_OVER";
  static constexpr float kToastSeconds = 0.5f;
  static constexpr float kRefreshDelay = 1;
  static constexpr float kRefreshRate = 5;

 private:
  void CaptureAudio();
  void RestoreAudio();

  static inline engine::Ref<PM> ins;
  std::vector<int> kitTokens_;
};
inline PM::Shared PM::shared;

}  // namespace game
