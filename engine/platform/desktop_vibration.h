#pragma once
// Rumble of the first connected gamepad (SDL); nothing when there is none or SDL's game
// controller subsystem is not running.
#include "engine/platform/vibration.h"

struct _SDL_GameController;

namespace engine {

class DesktopVibration : public Vibration {
 public:
  DesktopVibration() = default;
  ~DesktopVibration() override;
  DesktopVibration(const DesktopVibration&) = delete;
  DesktopVibration& operator=(const DesktopVibration&) = delete;

  void Vibrate(int durationMs, int amplitude) override;
  void Cancel() override;
  // Motor strength 0..65535 for an amplitude: gamepad motors do not turn below about a fifth
  // of their range, so amplitude 1 starts there.
  static int MotorStrength(int amplitude);

 private:
  _SDL_GameController* Pad();
  _SDL_GameController* opened_ = nullptr;  // one we opened ourselves and must close
};

}  // namespace engine
