#pragma once
// Haptic feedback in the game's two strengths, behind the player's vibration setting. A new
// request cuts short one that is still running, so quick taps never queue up.
#include "engine/store/pref_slot.h"

namespace game {

class Vibration {
 public:
  static constexpr const char* kPrefsVibrationState = "Traffic_VibrationState";
  static constexpr int kSlightMs = 20;
  static constexpr int kSlightLongMs = 50;

  // On when the stored value is above 0; written as 5 or 0.
  static bool VibrationOn();
  static void SetVibrationOn(bool value);

  // Impacts, refills, the quality button.
  static void PlaySlightVibe();
  // Upgrades, screen buttons, a won run, the game over panel.
  static void PlaySlightLongVibe();

  // Class-wide state, reset for every new World.
  struct Shared {
    engine::PrefSlot<int> state{kPrefsVibrationState};  // read on every impact
  };
  static Shared shared;

 private:
  static void Play(int durationMs);
};
inline Vibration::Shared Vibration::shared;

}  // namespace game
