/*
 * Reads remote parameters with fallbacks and decides when rewarded videos, interstitials and
 * banners may run. The first PM to awake is kept across scene loads, subscribes to the Kordex
 * events and refreshes the banner and cost factor on a timer; later copies skip that setup and
 * destroy themselves in Start. A show call hands a placement to Kordex, whose events come back to
 * the handlers here, which pause or restore audio and tell the game's listeners how a video ended.
 * Shared timers, advanced in Update, pace the interstitials.
 */
#include "game/ads/pm.h"

#include <cctype>
#include <cmath>

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/kit_platform.h"
#include "game/kit/kordex.h"
#include "game/kit/remote_number.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<PM>("PM").Field("toastDelay", &PM::toastDelay);

const bool kReset = engine::StaticState::Register(PM::VideoWatched, PM::VideoWillShow, PM::VideoFail,
                                                  PM::OnBannerState, PM::shared);

// Remote parameter keys read here.
constexpr const char* kEnableRewards = "ENABLE_REWARDS";
constexpr const char* kEnableInterstitials = "ENABLE_INTERESTITIALS";
constexpr const char* kFirstInterval = "interstitial_firts_interval_seconds";
constexpr const char* kFrequency = "interstitial_freq_seconds";
constexpr const char* kEnableBanners = "ENABLE_BANNERS";
// Read on every refresh: a key built from a literal each time would allocate.
const std::string kCostMultiplier = "upgrades_cost_multiplier";

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}
}  // namespace

PM* PM::Ins() { return engine::InstanceOf(ins); }

// ---------------------------------------------------------------- remote parameters

std::optional<float> PM::ParseFloat(const std::string& text) {
  auto v = RemoteNumber::Parse(text);
  // The finite test follows the narrowing to float, because a number that fits a wider type can
  // become infinite there: 1e39 is beyond float's limit of about 3.4e38.
  if (!v || !std::isfinite(static_cast<float>(*v))) return std::nullopt;
  return static_cast<float>(*v);
}

std::optional<int> PM::ParseInt(const std::string& text) { return RemoteNumber::ParseInt(text); }

std::optional<bool> PM::ParseBool(const std::string& text) {
  std::string t = Trim(text);
  // The cast to unsigned char is required, as tolower is undefined for negative char values. With
  // trimming and lowering, " TRUE " reads as true, while "1" or "yes" gives nullopt and so the
  // caller's default.
  for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") return true;
  if (t == "false") return false;
  return std::nullopt;
}

float PM::GetRemoteParameterFloat(const std::string& key, float def) {
  auto v = RemoteNumber::Number(key, FirebaseRemoteConfig::GetValueForKey(key));
  if (!v || !std::isfinite(static_cast<float>(*v))) return def;
  return static_cast<float>(*v);
}

int PM::GetRemoteParameterInt(const std::string& key, int def) {
  if (!FirebaseRemoteConfig::Instance()) return def;
  return RemoteNumber::Int(key, FirebaseRemoteConfig::GetValueForKey(key)).value_or(def);
}

bool PM::GetRemoteParameterBool(const std::string& key) { return GetRemoteParameterBool(key, false); }

bool PM::GetRemoteParameterBool(const std::string& key, bool defau) {
  return ParseBool(FirebaseRemoteConfig::GetValueForKey(key)).value_or(defau);
}

std::string PM::GetRemoteParameterString(const std::string& key, const std::string& def) {
  std::string v = FirebaseRemoteConfig::GetValueForKey(key);
  // Empty text counts as no value, so a remote setting cannot replace a default with an empty
  // string.
  return v.empty() ? def : v;
}

float PM::CostFactor() {
  shared.upgradesCostFactor = GetRemoteParameterFloat(kCostMultiplier, 1);
  return shared.upgradesCostFactor;
}

// ---------------------------------------------------------------- ads

std::string PM::VideoVariants(VIDEO type) {
  switch (type) {
    case VIDEO::ENGINE:
      return "UPGRADE_POWERUP_ENGINE";
    case VIDEO::FUEL:
      return "UPGRADE_POWERUP_FUEL";
    case VIDEO::MORECOINS:
      return "UPGRADE_POWERUP_MORECOINS";
    case VIDEO::GAME_OVER_WIN_COINSx3:
      return "GAME_OVER_WIN_COINSx3";
    case VIDEO::GAME_GAME_OVER_LOSE_COINSx3:
      return "GAME_OVER_LOSE_COINSx3";
    case VIDEO::OPEN_WORLD_UNLOCK_LEVEL:
      return "OPEN_WORLD_UNLOCK_LEVEL";
    case VIDEO::REFILL:
      return "REFILL";
    case VIDEO::GOLDEN_FRAME:
      return "GOLDEN_FRAME";
    // NONE has no case of its own and ends up here.
    default:
      return "GAME";
  }
}

bool PM::TryShowVideo(VIDEO type) {
  // Stored before the ad is requested, because the kit events carry no placement: the handlers
  // pass this value on to VideoWillShow, VideoWatched and VideoFail.
  shared.CurrentVideoVariant = type;
  const std::string placement = VideoVariants(type);
  if (Kordex::IsRewardedReady(placement) && GetRemoteParameterBool(kEnableRewards)) {
    Kordex::ShowRewarded(placement);
    return true;
  }
  engine::Trace::Emit("ad", {{"event", "refused"}, {"ad_type", "rewarded"}, {"placement", placement}});
  const float levelTime = engine::Time::timeSinceLevelLoad();
  // Limits the notice to one per half second of level time. A refusal at 10.0 s shows it and moves
  // toastDelay to 10.5, so a refusal at 10.3 s returns false without a notice and one at 10.6 s
  // shows it again.
  if (toastDelay < levelTime) {
    toastDelay = levelTime + kToastSeconds;
    engine::Trace::Emit("ad", {{"event", "no_video_notice"}, {"placement", placement}});
    if (shared.showNoVideoPopup) shared.showNoVideoPopup();
  }
  return false;
}

bool PM::IsRefillVideo() {
  // The literal must match the text VideoVariants returns for REFILL, so that this answer concerns
  // the same placement TryShowVideo will ask for.
  return Kordex::IsRewardedReady("REFILL") && GetRemoteParameterBool(kEnableRewards);
}

void PM::TryShowInterstitial() {
  engine::Prefs& prefs = world().prefs();
  // Until the first interstitial has been recorded in the prefs, the time since the first PM
  // counts; afterwards the time since the last interstitial or fully watched video does. A missing
  // remote interval reads as 0, which lets the time rule pass at once.
  const bool timeRule = prefs.HasKey(kFirstInterKey)
                            ? shared.InterstitialInterval >= GetRemoteParameterFloat(kFrequency, 0)
                            : shared.InterstitialFirstInterval >= GetRemoteParameterFloat(kFirstInterval, 0);
  if (!timeRule || !GetRemoteParameterBool(kEnableInterstitials)) return;
  // Only the presence of this key is tested above, not its value. Writing it switches later calls
  // to the frequency rule.
  prefs.SetInt(kFirstInterKey, 5);
  shared.InterstitialInterval = 0;
  // Whether an interstitial is loaded is the network's business; the pacing restarts anyway.
  Kordex::ShowInterstitial(kInterstitialPlacement);
}

void PM::TryShowBanner() {
  if (GetRemoteParameterBool(kEnableBanners)) {
    Kordex::ShowBanner();
    // Sent on each call, even if the state is unchanged. Since RefreshPM repeats, listeners must
    // cope with hearing the same value again.
    OnBannerState.Invoke(true);
  } else {
    Kordex::HideBanner();
    OnBannerState.Invoke(false);
  }
}

void PM::RefreshPM() {
  shared.upgradesCostFactor = GetRemoteParameterFloat(kCostMultiplier, 1);
  TryShowBanner();
}

// ---------------------------------------------------------------- kit event handlers

void PM::CaptureAudio() {
  // The earlier flag is saved so that audio already paused before the ad stays paused after it.
  // Each capture needs a restore before the next one; otherwise the saved value would be the pause
  // set here.
  audioListenerState = KitPlatform::AudioPaused();
  KitPlatform::SetAudioPaused(true);
}

void PM::RestoreAudio() { KitPlatform::SetAudioPaused(audioListenerState); }

void PM::PluginManager_VideoDisplayedEvent() {
  CaptureAudio();
  VideoWillShow.Invoke(shared.CurrentVideoVariant);
}

void PM::PluginManager_VideoWillShowEvent() { engine::Log::Debug("PM: video clicked"); }

void PM::PluginManager_VideoWatchedWithSuccessEvent() {
  RestoreAudio();
  VideoWatched.Invoke(shared.CurrentVideoVariant);
  // Set after the event, so VideoWatched listeners still see the previous value during their call.
  shared.isVideoWatched = true;
  TryShowBanner();
  // Only a fully watched video restarts the interstitial pacing; a failed or cancelled one leaves
  // the timer running.
  shared.InterstitialInterval = 0;
}

void PM::PluginManager_FailWhileWathchingVideoEvent() {
  RestoreAudio();
  VideoFail.Invoke(shared.CurrentVideoVariant);
  TryShowBanner();
}

void PM::PluginManager_VideoWatchingCancelledEvent() {
  RestoreAudio();
  VideoFail.Invoke(shared.CurrentVideoVariant);
  TryShowBanner();
}

void PM::InterstitialClick() {}

void PM::InterstitialClose() {
  TryShowBanner();
  RestoreAudio();
}

void PM::InterstitialDisplay() { CaptureAudio(); }

void PM::InterstitialFail() {
  TryShowBanner();
  RestoreAudio();
}

// ---------------------------------------------------------------- lifecycle

void PM::Awake() {
  if (ins.get() && ins.get() != this) return;  // a reload brought a second copy
  engine::DontDestroyOnLoad(&gameObject());
  ins = this;
  engine::Ref<PM> self(this);
  // Wraps a handler so that it reaches the PM through a Ref rather than a raw pointer, and does
  // nothing when the Ref yields null.
  auto on = [self](void (PM::*handler)()) {
    return [self, handler] {
      if (PM* p = self.get()) (p->*handler)();
    };
  };
  // The order of this list is a contract with OnDestroy, which removes each token from its event
  // by index.
  kitTokens_ = {
      Kordex::VideoDisplayEvent.Add(on(&PM::PluginManager_VideoDisplayedEvent)),
      Kordex::VideoClickEvent.Add(on(&PM::PluginManager_VideoWillShowEvent)),
      Kordex::VideoSuccessEvent.Add(on(&PM::PluginManager_VideoWatchedWithSuccessEvent)),
      Kordex::VideoFailEvent.Add(on(&PM::PluginManager_FailWhileWathchingVideoEvent)),
      Kordex::VideoCancelEvent.Add(on(&PM::PluginManager_VideoWatchingCancelledEvent)),
      Kordex::InterstitialClickEvent.Add(on(&PM::InterstitialClick)),
      Kordex::InterstitialCloseEvent.Add(on(&PM::InterstitialClose)),
      Kordex::InterstitialDisplayEvent.Add(on(&PM::InterstitialDisplay)),
      Kordex::InterstitialFailEvent.Add(on(&PM::InterstitialFail)),
  };
  // Clearing earlier timers keeps a single refresh running: first after 1 s, then every 5 s.
  CancelInvoke();
  InvokeRepeating([this] { RefreshPM(); }, kRefreshDelay, kRefreshRate);
}

void PM::Start() {
  // These two calls run for a duplicate as well, before it destroys itself.
  Kordex::StartKordex();
  CostFactor();
  if (ins.get() != this) engine::Destroy(&gameObject());
}

void PM::Update() {
  // Only the kept copy advances the shared timers; a second copy alive in the same frame would
  // count that frame twice.
  if (ins.get() != this) return;
  shared.InterstitialInterval += engine::Time::deltaTime();
  shared.InterstitialFirstInterval += engine::Time::deltaTime();
}

void PM::OnApplicationPause(bool paused) {
  if (!paused) Kordex::StartKordex();
}

void PM::OnDestroy() {
  // A duplicate never subscribed, so it has nothing to remove. The size test keeps the fixed
  // indices below within the vector.
  if (ins.get() != this || kitTokens_.size() != 9) return;
  Kordex::VideoDisplayEvent.Remove(kitTokens_[0]);
  Kordex::VideoClickEvent.Remove(kitTokens_[1]);
  Kordex::VideoSuccessEvent.Remove(kitTokens_[2]);
  Kordex::VideoFailEvent.Remove(kitTokens_[3]);
  Kordex::VideoCancelEvent.Remove(kitTokens_[4]);
  Kordex::InterstitialClickEvent.Remove(kitTokens_[5]);
  Kordex::InterstitialCloseEvent.Remove(kitTokens_[6]);
  Kordex::InterstitialDisplayEvent.Remove(kitTokens_[7]);
  Kordex::InterstitialFailEvent.Remove(kitTokens_[8]);
}

}  // namespace game
