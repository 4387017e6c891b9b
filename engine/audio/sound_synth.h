#pragma once
// Building blocks for procedurally made sounds: oscillators, noise, envelopes, filters, mixing
// and seamless loops. Everything is deterministic for a given seed.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class SoundSynth {
 public:
  using Buffer = std::vector<float>;
  enum class Wave { Sine, Square, Saw, Triangle };

  SoundSynth(int sampleRate, std::uint32_t seed) : rate_(sampleRate), state_(seed ? seed : 0x9E3779B9u) {}
  int rate() const { return rate_; }
  std::size_t Samples(double seconds) const { return static_cast<std::size_t>(seconds * rate_ + 0.5); }

  // Uniform in [-1, 1] and [0, 1).
  float Noise();
  float Uniform();
  float Range(float a, float b) { return a + (b - a) * Uniform(); }

  Buffer Silence(double seconds) const { return Buffer(Samples(seconds), 0.0f); }
  Buffer WhiteNoise(double seconds);
  // A tone whose frequency follows freq(t) (t in seconds from the start), phase-continuous.
  Buffer Tone(double seconds, const std::function<double(double)>& freq, Wave wave = Wave::Sine) const;
  Buffer Tone(double seconds, double hz, Wave wave = Wave::Sine) const {
    return Tone(
        seconds, [hz](double) { return hz; }, wave);
  }
  // Sum of decaying sine partials (struck objects: metal, wood, bells).
  Buffer Partials(double seconds, const std::vector<double>& hz, const std::vector<double>& gains,
                  const std::vector<double>& decays) const;

  // Multiplies by env(t).
  void Shape(Buffer& b, const std::function<double(double)>& env) const;
  // Linear attack then exponential decay with time constant `tau`.
  void AttackDecay(Buffer& b, double attack, double tau) const;
  // Linear fade in and out at the ends.
  void Fades(Buffer& b, double in, double out) const;

  // Filters (RBJ biquads and a one-pole), applied in place.
  void LowPass(Buffer& b, double hz, double q = 0.707) const;
  void HighPass(Buffer& b, double hz, double q = 0.707) const;
  void BandPass(Buffer& b, double hz, double q) const;
  void OnePoleLowPass(Buffer& b, double hz) const;
  // Band pass whose centre follows hz(t) (wind, formants).
  void SweepBandPass(Buffer& b, const std::function<double(double)>& hz, double q) const;

  // Adds src × gain into dst starting at `at` seconds; grows dst when needed.
  void Mix(Buffer& dst, const Buffer& src, double at, float gain = 1) const;
  // Same, wrapping around the end of dst (events in a loop).
  void MixWrapped(Buffer& dst, const Buffer& src, double at, float gain = 1) const;
  static void Normalize(Buffer& b, float peak);
  static float Peak(const Buffer& b);
  // Soft clip for dense mixes.
  static void Saturate(Buffer& b, float drive);

  // A loop of `loopSamples` from a longer rendering: skips `skip` samples (filter warm-up), then
  // crossfades the `fade` samples after the loop end into its head, so the wrap is continuous.
  static Buffer MakeLoop(const Buffer& b, std::size_t skip, std::size_t loopSamples, std::size_t fade);

  static std::vector<std::int16_t> ToPcm16(const Buffer& b);

 private:
  int rate_;
  std::uint32_t state_;
};

}  // namespace engine
