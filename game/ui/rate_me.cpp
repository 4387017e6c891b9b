/*
 * Decides when to ask for a store rating, shows the dialog and records the answer. TryShowRateMe
 * checks the rules in ShouldShow, hides the other panels and starts the delayed opening; the
 * buttons then write to the prefs and step back through PanelManager. The prefs carry the state
 * between sessions, while the win count at the last "Later" lives for this process alone. The
 * close pref overrides the other rules once it is set.
 */
#include "game/ui/rate_me.h"

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_actions.h"
#include "game/ads/pm.h"
#include "game/audio/audio_manager.h"
#include "game/kit/kordex.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/ui/panel_manager.h"

namespace game {

// Starts at -1 so that any win count passes the reminder test until "Later" is pressed.
struct RateMe::Shared {
  int winsAtLater = -1;  // the win count when "Later" was pressed in this process
};
RateMe::Shared RateMe::shared;

// The shared state is private to RateMe; this friend gives the registration below access to it.
struct RateMeStatics {
  static bool Register() { return engine::StaticState::Register(RateMe::shared); }
};

namespace {

const bool kReset = RateMeStatics::Register();

const auto kReg = engine::ComponentType<RateMe>("RateMe")
                      .Field("key", &Panel::key)
                      .Field("popup", &Panel::popup)
                      .Field("container", &RateMe::container);

const bool kActions = engine::UIActions::Method("RateMe.RateMeButton", &RateMe::RateMeButton) &&
                      engine::UIActions::Method("RateMe.Later", &RateMe::Later) &&
                      engine::UIActions::Method("RateMe.Close", &RateMe::Close);

engine::Prefs& Store() { return engine::World::Current().prefs(); }

void Click() {
  if (AudioManager* a = AudioManager::Ins()) a->Sound(AudioManager::Sounds::click);
}

}  // namespace

bool RateMe::ShouldShow() {
  engine::Prefs& p = Store();
  if (p.GetInt(kPrefsClose, 0) != 0) return false;
  const bool won = GameManager::shared.LastGameWon;
  const int level = Upgrades::Level();
  // The first offer needs a won last run, the remote level threshold and a panel that has not been
  // shown before.
  const bool first = p.GetInt(kPrefsShowed, 0) == 0 && won &&
                     level >= PM::GetRemoteParameterInt(kRemoteShowAfterWinnings, kDefaultShowAfterWinnings);
  if (!first) {
    const int wins = GameManager::WinningsCounter();
    // The reminder needs "Later" to be pending and a new win since it was pressed: after "Later"
    // at 14 wins, it waits for the 15th.
    const bool reminder = p.GetInt(kPrefsShowLater, 0) == kSet && won && level >= kReminderLevel &&
                          wins >= kReminderWinnings && wins > shared.winsAtLater;
    if (!reminder) return false;
  }
  // Compared as text, character by character, as the remote value has always been written.
  const std::string till = PM::GetRemoteParameterString(kRemoteShowTillVersion, kDefaultShowTillVersion);
  // Text order differs from number order: "1.10.0" counts as below "1.9.0", because '1' sorts
  // before '9'. With the default "0.0.0", version "1.0.0" gets no offer.
  return engine::Application::version() <= till;
}

bool RateMe::TryShowRateMe() {
  if (!ShouldShow()) return false;
  // Comes before the delayed opening; afterwards it would hide this panel too.
  PanelManager::HidePanels();
  if (PanelManager* pm = PanelManager::Ins()) pm->StartCoroutine(pm->ShowCoro(kPanelName, kShowDelay));
  return true;
}

std::string RateMe::StoreUrl() {
  std::string package = Kordex::GetAppId();
  if (package.empty()) package = kFallbackPackage;
  return kStorePage + package;
}

void RateMe::Show() {
  gameObject().SetActive(true);
  if (container) {
    engine::Transform* t = &container->transform();
    engine::Tween::Kill(t);
    container->SetActive(true);
    t->SetLocalScale({0, 0, 0});
    engine::TweenScale(t, 1, kScaleDuration).SetEase(engine::Ease::OutQuart);
  }
  engine::Prefs& p = Store();
  // The pref goes from 0 to kSet on "Later" and to kReminderUsed when the reminder opens.
  // ShouldShow accepts kSet alone, so the reminder is spent by being shown, whatever the answer.
  if (p.GetInt(kPrefsShowLater, 0) == kSet) p.SetInt(kPrefsShowLater, kReminderUsed);
  p.SetInt(kPrefsShowed, kSet);
  Panel::Show();
}

void RateMe::ScaleOut(float duration) {
  engine::Ref<engine::GameObject> self(&gameObject());
  if (!container) {
    gameObject().SetActive(false);
    return;
  }
  engine::Transform* t = &container->transform();
  engine::Tween::Kill(t);
  // The instant path sets the scale itself and leaves no tween behind that could touch the object
  // later.
  if (duration <= 0) {
    t->SetLocalScale({0, 0, 0});
    gameObject().SetActive(false);
    return;
  }
  engine::TweenScale(t, 0, duration).SetEase(engine::Ease::OutQuart).OnComplete([self] {
    // The object may be destroyed before the shrink ends, so the reference is checked first.
    if (self) self->SetActive(false);
  });
}

void RateMe::Hide() {
  // HidePanels hides every panel; only a shown one animates out.
  if (isShowed) ScaleOut(kScaleDuration);
  Panel::Hide();
}

void RateMe::HideInstant() {
  ScaleOut(0);
  Panel::HideInstant();
}

void RateMe::RateMeButton() {
  Click();
  // The panel stays open here; the return from the store reaches OnApplicationPause, which records
  // the answer and closes it.
  const std::string url = StoreUrl();
  if (!engine::Platform::Current().urlOpener().Open(url))
    engine::Log::Warn("rate me: could not open {}", url);
}

void RateMe::Later() {
  Click();
  engine::Prefs& p = Store();
  // Writes only over 0, so pressing "Later" on the reminder cannot arm another one.
  if (p.GetInt(kPrefsShowLater, 0) == 0) p.SetInt(kPrefsShowLater, kSet);
  // Recorded before the step back, since the panel shown next may ask ShouldShow again.
  shared.winsAtLater = GameManager::WinningsCounter();
  PanelManager::PreviusState();
}

void RateMe::Close() {
  Store().SetInt(kPrefsClose, kSet);
  Click();
  PanelManager::PreviusState();
}

// Coming back with the panel still open means the player went to the store: never ask again.
void RateMe::OnApplicationPause(bool paused) {
  // Ignores the pause itself and acts on the resume, and then only if this panel is the one
  // showing.
  if (paused || !gameObject().activeInHierarchy() || !isShowed) return;
  Store().SetInt(kPrefsClose, kSet);
  Click();
  PanelManager::PreviusState();
}

}  // namespace game
