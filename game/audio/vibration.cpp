#include "game/audio/vibration.h"

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"

namespace game {

namespace {
const bool kReset = engine::StaticState::Register(Vibration::shared);
}  // namespace

bool Vibration::VibrationOn() { return shared.state.Get(engine::World::Current().prefs(), 5) > 0; }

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
