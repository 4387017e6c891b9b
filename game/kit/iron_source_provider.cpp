/*
 * Simulates an ad network with timers in place of real loading. Settings are read from text,
 * Initialize starts the load clocks, and the availability checks compare elapsed real time with a
 * fill delay. An accepted show call moves the state from Idle to Opening, a following Update puts
 * the ad on screen, and Resolve returns to Idle and raises the closing events. Banners keep their
 * own flags outside that state. Update has to keep running, because banner fills, countdowns and
 * scripted answers advance only there.
 */
#include "game/kit/iron_source_provider.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace game {
namespace {
bool gInteractive = false;
std::optional<std::string> gPendingOutcome;
// Both globals belong to the class, not to a component, so they are registered for the reset that
// comes with a new World.
const bool kReset = engine::StaticState::Register(gInteractive, gPendingOutcome);

std::optional<float> ParseSeconds(const std::string& s) {
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be one number: "2.5" is accepted, while "2s" leaves a character unread and
  // is refused. Writing !(v >= 0) instead of v < 0 also refuses NaN, which from_chars can produce.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v >= 0)) return std::nullopt;
  return v;
}

void TraceAd(const char* event, const char* type, const std::string& placement) {
  nlohmann::json j{{"event", event}, {"ad_type", type}};
  if (!placement.empty()) j["placement"] = placement;
  engine::Trace::Emit("ad", j);
}
}  // namespace

IronSourceProvider::Settings IronSourceProvider::SettingsFrom(const std::map<std::string, std::string>& c) {
  Settings s;
  // Leaves out untouched when the key is absent or its text is bad, so the caller's default
  // stands; only bad text is logged.
  auto seconds = [&](const std::string& key, float& out) {
    auto it = c.find(key);
    if (it == c.end()) return;
    if (auto v = ParseSeconds(it->second))
      out = *v;
    else
      engine::Log::Error("kit configuration {}: expected seconds, got '{}'", key, it->second);
  };
  seconds("IronSource_fill_delay", s.fillDelay);
  seconds("IronSource_banner_fill_delay", s.bannerFillDelay);
  seconds("IronSource_video_seconds", s.videoSeconds);
  seconds("IronSource_interstitial_seconds", s.interstitialSeconds);
  const std::string prefix = "IronSource_fill_delay_";
  // Runs after fillDelay has been read, because each entry starts from it. With a general delay of
  // 3, a "shop" suffix whose value is bad is still stored, as 3. The prefix ends in an underscore,
  // so the general key itself does not match.
  for (auto& [k, v] : c) {
    if (k.rfind(prefix, 0) != 0) continue;
    float d = s.fillDelay;
    seconds(k, d);
    s.placementFillDelay[k.substr(prefix.size())] = d;
  }
  if (auto it = c.find("IronSource_no_fill"); it != c.end()) {
    std::stringstream ss(it->second);
    std::string item;
    while (std::getline(ss, item, ',')) {
      // Trims blanks around each name: in " shop " b is 1 and e is 4, giving 4 characters. An item
      // of blanks alone finds no b and is skipped.
      auto b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
      if (b != std::string::npos) s.noFill.insert(item.substr(b, e - b + 1));
    }
  }
  return s;
}

void IronSourceProvider::SetInteractive(bool interactive) { gInteractive = interactive; }

std::optional<IronSourceProvider::Outcome> IronSourceProvider::ParseOutcome(const std::string& s) {
  if (s == "success") return Outcome::Success;
  if (s == "fail") return Outcome::Fail;
  if (s == "cancel") return Outcome::Cancel;
  return std::nullopt;
}

void IronSourceProvider::SetScriptedOutcome(const std::string& outcome) {
  // Checked before anything is stored, so Update can dereference the parsed pending answer without
  // testing it.
  auto o = ParseOutcome(outcome);
  if (!o) {
    engine::Log::Error("ad answer '{}': expected success, fail or cancel", outcome);
    return;
  }
  IronSourceProvider* p = current_.get();
  // An ad that is still Opening does not count as on screen; its answer is kept as pending. There
  // is one pending slot, so a later answer replaces an earlier one.
  if (p && p->state_ == State::Showing) {
    p->Resolve(*o);
    return;
  }
  gPendingOutcome = outcome;
}

// The component that woke last is the one Current() returns and scripted answers reach.
void IronSourceProvider::Awake() { current_ = this; }

double IronSourceProvider::Now() const { return world().time().realtimeSinceStartup; }

float IronSourceProvider::FillDelay(const std::string& placement) const {
  auto it = settings_.placementFillDelay.find(placement);
  return it == settings_.placementFillDelay.end() ? settings_.fillDelay : it->second;
}

void IronSourceProvider::Initialize(const std::string& appKey, bool autoInterstitialCaching) {
  // Returning here keeps initialized_ false, which makes both availability checks fail and stops
  // Update at its first line.
  if (appKey.empty()) {
    engine::Log::Error("kit: IronSource_id is missing from the kit configuration; the ad network stays off");
    return;
  }
  initialized_ = true;
  autoInterstitialCaching_ = autoInterstitialCaching;
  rewardedLoadStart_ = Now();
  rewardedFillReported_ = false;
  // A negative start means no load is running, so without automatic caching interstitials stay
  // unready until StartCachingInterstitial is called.
  interstitialLoadStart_ = autoInterstitialCaching ? Now() : -1;
  engine::Trace::Emit(
      "kit", {{"step", "ad_network"}, {"consent", consent}, {"auto_interstitials", autoInterstitialCaching}});
}

bool IronSourceProvider::IsVideoAvailable(const std::string& placement) const {
  // Requiring Idle means no ad is offered while another is opening or showing, whatever its type.
  if (!initialized_ || state_ != State::Idle || rewardedLoadStart_ < 0) return false;
  if (settings_.noFill.count(placement)) return false;
  // With a load started at 10 s and a delay of 2 s, the placement is ready from 12 s on.
  return Now() - rewardedLoadStart_ >= FillDelay(placement);
}

bool IronSourceProvider::IsInterstitialReady(const std::string& placement) const {
  if (!initialized_ || state_ != State::Idle || interstitialLoadStart_ < 0) return false;
  if (settings_.noFill.count(placement)) return false;
  return Now() - interstitialLoadStart_ >= FillDelay(placement);
}

void IronSourceProvider::ShowVideo(const std::string& placement) {
  bool ready = IsVideoAvailable(placement);
  engine::Trace::Emit(
      "ad", {{"event", "request"}, {"ad_type", "rewarded"}, {"placement", placement}, {"ready", ready}});
  // A refusal raises the fail event inside this call, before it returns; an accepted request only
  // queues the ad for Update.
  if (!ready) {
    TraceAd("fail", "rewarded", placement);
    VideoFailEvent.Invoke(placement);
    return;
  }
  // The first field, visible, stays false until Display, so nothing is drawn while the state is
  // Opening.
  overlay_ = {false, true, placement, settings_.videoSeconds};
  state_ = State::Opening;
}

void IronSourceProvider::ShowAdWithLocation(const std::string& placement) {
  bool ready = IsInterstitialReady(placement);
  engine::Trace::Emit(
      "ad", {{"event", "request"}, {"ad_type", "interstitial"}, {"placement", placement}, {"ready", ready}});
  if (!ready) {
    TraceAd("fail", "interstitial", placement);
    AdFailEvent.Invoke();
    return;
  }
  overlay_ = {false, false, placement, settings_.interstitialSeconds};
  state_ = State::Opening;
}

void IronSourceProvider::StartCachingInterstitial() {
  // A load that is running or already filled keeps its start time, so repeated calls do not push
  // the fill back.
  if (!initialized_ || interstitialLoadStart_ >= 0) return;
  interstitialLoadStart_ = Now();
}

void IronSourceProvider::Display() {
  state_ = State::Showing;
  shownAt_ = Now();
  overlay_.visible = true;
  // Copied because a display handler may close or answer the ad, which clears overlay_ while the
  // event is still being raised.
  const std::string placement = overlay_.placement;
  if (overlay_.rewarded) {
    TraceAd("display", "rewarded", placement);
    VideoDisplayEvent.Invoke(placement);
  } else {
    TraceAd("display", "interstitial", placement);
    InterstitialDisplayEvent.Invoke(placement);
  }
}

void IronSourceProvider::Resolve(Outcome outcome) {
  if (state_ != State::Showing) return;
  const bool rewarded = overlay_.rewarded;
  const std::string placement = overlay_.placement;
  // State and overlay are cleared, and the reload clock is set, before any event goes out. A
  // handler can therefore request another ad, and nothing after the event overwrites that request.
  state_ = State::Idle;
  overlay_ = {};
  const char* type = rewarded ? "rewarded" : "interstitial";
  if (rewarded) {
    // The next video starts loading as this one goes.
    rewardedLoadStart_ = Now();
    rewardedFillReported_ = false;
    switch (outcome) {
      case Outcome::Success:
        TraceAd("success", type, placement);
        VideoSuccessEvent.Invoke();
        TraceAd("close", type, placement);
        break;
      case Outcome::Cancel:
        TraceAd("cancel", type, placement);
        VideoCaneceledEvent.Invoke();
        break;
      case Outcome::Fail:
        TraceAd("fail", type, placement);
        VideoFailEvent.Invoke(placement);
        break;
    }
    return;
  }
  // Without automatic caching the used interstitial is not replaced until it is asked for again.
  interstitialLoadStart_ = autoInterstitialCaching_ ? Now() : -1;
  // Interstitials have no cancel event: Success and Cancel both end as a normal close.
  if (outcome == Outcome::Fail) {
    TraceAd("fail", type, placement);
    AdFailEvent.Invoke();
  } else {
    TraceAd("close", type, placement);
    EndOfAdEvent.Invoke();
  }
}

void IronSourceProvider::Close() {
  if (state_ != State::Showing || !overlay_.closable()) return;
  // A rewarded video closed with 4 s left is a Cancel and pays nothing. An interstitial is
  // closable only at zero, so closing it gives Success.
  Resolve(overlay_.rewarded && overlay_.remaining > 0 ? Outcome::Cancel : Outcome::Success);
}

void IronSourceProvider::Click() {
  if (state_ != State::Showing) return;
  TraceAd("click", overlay_.rewarded ? "rewarded" : "interstitial", overlay_.placement);
  if (overlay_.rewarded)
    VideoClickEvent.Invoke();
  else
    InterstitialClickedEvent.Invoke();
}

void IronSourceProvider::ShowBanner() {
  engine::Trace::Emit("ad", {{"event", "request"}, {"ad_type", "banner"}, {"cached", isBannerCached}});
  if (!initialized_) return;
  // Records the wish even while nothing is loaded; Update reads it when the load completes and
  // shows the banner then.
  bannerShowed = true;
  if (isBannerCached) {
    // Calling again with the banner already on screen raises no second show event.
    if (!bannerVisible_) {
      bannerVisible_ = true;
      TraceAd("display", "banner", "");
      BannerShowEvent.Invoke();
    }
    return;
  }
  if (!isBannerCaching) {
    isBannerCaching = true;
    bannerLoadStart_ = Now();
  }
}

void IronSourceProvider::hideBanner() {
  // The loaded banner stays cached, so the next ShowBanner displays it at once. A load in progress
  // also continues, but finishes without showing.
  bannerShowed = false;
  if (bannerVisible_) TraceAd("hide", "banner", "");
  bannerVisible_ = false;
}

void IronSourceProvider::Update() {
  if (!initialized_) return;
  const double now = Now();
  // Announced once per load and timed by the general delay; a placement with its own delay can
  // become ready earlier or later than this event.
  if (!rewardedFillReported_ && state_ == State::Idle && rewardedLoadStart_ >= 0 &&
      now - rewardedLoadStart_ >= settings_.fillDelay) {
    rewardedFillReported_ = true;
    TraceAd("fill", "rewarded", "");
    VideoCachedSuccessfulEvent.Invoke();
  }
  if (isBannerCaching && now - bannerLoadStart_ >= settings_.bannerFillDelay) {
    isBannerCaching = false;
    isBannerCached = true;
    if (bannerShowed) {
      bannerVisible_ = true;
      TraceAd("display", "banner", "");
      BannerShowEvent.Invoke();
    }
  }
  // Comes after the fill events, so a video requested by one of their handlers can appear in this
  // same Update. The countdown begins on a later one.
  if (state_ == State::Opening) {
    Display();
    return;
  }
  if (state_ != State::Showing) return;
  const double shown = now - shownAt_;
  overlay_.remaining =
      std::max(0.0f, (overlay_.rewarded ? settings_.videoSeconds : settings_.interstitialSeconds) -
                         static_cast<float>(shown));
  // In interactive mode a pending scripted answer is never consumed here.
  if (gInteractive) {
    // A video that ran to its end pays out; an interstitial waits for its close control.
    if (overlay_.rewarded && overlay_.remaining <= 0) Resolve(Outcome::Success);
    return;
  }
  // The small tolerance lets a difference that rounding left just under 1 s count as reached. The
  // answer does not wait for the countdown, so a 15 s video is also answered after 1 s.
  if (shown + 1e-6 >= kScriptedAnswerSeconds) {
    Outcome o = Outcome::Success;
    if (gPendingOutcome) {
      o = *ParseOutcome(*gPendingOutcome);
      // Cleared before Resolve, so the answer serves one ad and a handler can already store the
      // next.
      gPendingOutcome.reset();
    }
    Resolve(o);
  }
}

}  // namespace game
