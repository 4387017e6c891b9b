#include "game/audio/vibration.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"

namespace game {

bool Vibration::VibrationOn() { return engine::World::Current().prefs().GetInt(kPrefsVibrationState, 5) > 0; }

void Vibration::SetVibrationOn(bool value) {
  engine::World::Current().prefs().SetInt(kPrefsVibrationState, value ? 5 : 0);
}

void Vibration::PlaySlightVibe() { Play(kSlightMs); }

void Vibration::PlaySlightLongVibe() { Play(kSlightLongMs); }

void Vibration::Play(int durationMs) {
  if (!VibrationOn()) return;
  engine::Vibration& v = engine::Platform::Current().vibration();
  v.Cancel();
  // The lowest strength where it can be chosen; a plain on/off motor just runs for the time.
  v.Vibrate(durationMs,
            v.hasAmplitudeControl() ? engine::Vibration::kMinAmplitude : engine::Vibration::kMaxAmplitude);
}

}  // namespace game
