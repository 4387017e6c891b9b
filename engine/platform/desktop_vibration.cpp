#include "engine/platform/desktop_vibration.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {

DesktopVibration::~DesktopVibration() {
  if (opened_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(opened_);
}

int DesktopVibration::MotorStrength(int amplitude) {
  if (amplitude <= 0) return 0;
  const int a = std::clamp(amplitude, kMinAmplitude, kMaxAmplitude);
  return 13107 + (65535 - 13107) * (a - 1) / (kMaxAmplitude - 1);
}

SDL_GameController* DesktopVibration::Pad() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
  if (opened_ && SDL_GameControllerGetAttached(opened_)) return opened_;
  if (opened_) {
    SDL_GameControllerClose(opened_);
    opened_ = nullptr;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Reuse the handle the input backend holds; open our own only when nobody has.
    if (SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
      return c;
    opened_ = SDL_GameControllerOpen(i);
    if (opened_) return opened_;
  }
  return nullptr;
}

void DesktopVibration::Vibrate(int durationMs, int amplitude) {
  if (durationMs <= 0) return;
  SDL_GameController* pad = Pad();
  if (!pad) return;
  const auto s = static_cast<Uint16>(MotorStrength(amplitude));
  // A new rumble replaces the running one, which is the cancel we want.
  SDL_GameControllerRumble(pad, s, s, static_cast<Uint32>(durationMs));
}

void DesktopVibration::Cancel() {
  if (SDL_GameController* pad = Pad()) SDL_GameControllerRumble(pad, 0, 0, 0);
}

}  // namespace engine
