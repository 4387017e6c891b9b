#pragma once
// The request to rate the game in the store, offered on the start screen after enough wins. Once
// answered with rate or close it never comes back; "later" allows one reminder.
#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/ui/panel.h"

namespace game {

class RateMe : public Panel {
 public:
  TORBAKK_COMPONENT(RateMe)

  static constexpr const char* kPanelName = "rate me";
  static constexpr const char* kPrefsShowed = "RATE_ME_SHOWED";
  static constexpr const char* kPrefsShowLater = "RATE_ME_SHOW_LATER";
  static constexpr const char* kPrefsClose = "RATE_ME_CLOSE";
  static constexpr const char* kRemoteShowAfterWinnings = "rate_me_show_after_winnings_number";
  static constexpr const char* kRemoteShowTillVersion = "rate_me_android_show_till_version";
  static constexpr int kDefaultShowAfterWinnings = 6;
  static constexpr const char* kDefaultShowTillVersion = "0.0.0";
  static constexpr int kReminderLevel = 12;
  static constexpr int kReminderWinnings = 12;
  static constexpr int kSet = 5;
  static constexpr int kReminderUsed = 1000;
  static constexpr float kScaleDuration = 0.15f;  // s
  static constexpr float kShowDelay = 0.1f;       // s
  static constexpr const char* kStorePage = "market://details?id=";
  static constexpr const char* kFallbackPackage = "com.torbakk.truck";

  engine::Ref<engine::GameObject> container;  // the dialog's box, animated by scale

  // Decides whether to offer now and, if so, hides the other panels and opens this one.
  static bool TryShowRateMe();
  // The offer rules alone, without opening anything.
  static bool ShouldShow();
  // The store page of the game's own package.
  static std::string StoreUrl();

  void Show() override;
  void Hide() override;
  void HideInstant() override;

  void RateMeButton();
  void Later();
  void Close();

  void OnApplicationPause(bool paused) override;

 private:
  void ScaleOut(float duration);
  // "Later" waits for a run won after it; the back step's game panel must not offer it again.
  struct Shared;
  static Shared shared;
  friend struct RateMeStatics;
};

}  // namespace game
