#pragma once
// One-shot haptic feedback. A new request cancels one that is still running.
namespace engine {

class Vibration {
 public:
  static constexpr int kMinAmplitude = 1;
  static constexpr int kMaxAmplitude = 255;
  virtual ~Vibration() = default;
  // amplitude 1..255 (clamped); durationMs <= 0 does nothing.
  virtual void Vibrate(int durationMs, int amplitude) = 0;
  virtual void Cancel() = 0;
  virtual bool hasAmplitudeControl() const { return true; }
};

}  // namespace engine
