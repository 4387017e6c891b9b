/*
 * Makes sounds as float buffers that the caller passes from step to step: generators return a new
 * buffer, envelopes and filters rework one in place, mixing adds one into another, and ToPcm16
 * converts the result. Times are in seconds and become sample counts through rate_. The random
 * draws are what advances state_, so for a given seed the order of those calls decides the
 * outcome.
 */
#include "engine/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr double kTau = 2 * std::numbers::pi;

// A second-order filter with its coefficients already divided by a0, plus the last two inputs and
// outputs. The defaults let the signal through unchanged.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float Run(float x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};

enum class Kind { Low, High, Band };

void Design(Biquad& f, Kind kind, double hz, double q, int rate, bool keepState) {
  // The frequency is held between 10 Hz and 45% of the rate, so 30000 Hz at a rate of 44100
  // becomes 19845. Past half the rate sin(w) turns negative and the filter would blow up.
  const double w = kTau * std::clamp(hz, 10.0, rate * 0.45) / rate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
  double b0, b1, b2;
  const double a0 = 1 + alpha;
  switch (kind) {
    case Kind::Low:
      b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
      break;
    case Kind::High:
      b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
      break;
    default:
      // This form has a gain of 1 at the centre whatever q is; q sets the width alone.
      b0 = alpha, b1 = 0, b2 = -alpha;
      break;
  }
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha) / a0;
  if (!keepState) f.x1 = f.x2 = f.y1 = f.y2 = 0;
}

void RunFilter(SoundSynth::Buffer& b, Kind kind, double hz, double q, int rate) {
  Biquad f;
  Design(f, kind, hz, q, rate, false);
  for (float& s : b) s = f.Run(s);
}
}  // namespace

float SoundSynth::Uniform() {
  // xorshift32: tiny, fast and the same everywhere
  state_ ^= state_ << 13;
  // A state of zero would stay zero through all three steps, which is why the constructor replaces
  // a zero seed.
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The upper 24 bits fit a float exactly, and the largest result is 16777215 / 16777216, so 1 is
  // not reached.
  return static_cast<float>(state_ >> 8) / 16777216.0f;
}
float SoundSynth::Noise() { return Uniform() * 2 - 1; }

SoundSynth::Buffer SoundSynth::WhiteNoise(double seconds) {
  Buffer b(Samples(seconds));
  for (float& s : b) s = Noise();
  return b;
}

SoundSynth::Buffer SoundSynth::Tone(double seconds, const std::function<double(double)>& freq,
                                    Wave wave) const {
  Buffer b(Samples(seconds));
  double phase = 0;  // cycles
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / rate_;
    const double p = phase - std::floor(phase);
    double v = 0;
    switch (wave) {
      case Wave::Sine:
        v = std::sin(kTau * p);
        break;
      case Wave::Square:
        v = p < 0.5 ? 1 : -1;
        break;
      case Wave::Saw:
        v = 2 * p - 1;
        break;
      case Wave::Triangle:
        // Rises from -1 to 1 over the first half cycle and falls back over the second; p = 0.25
        // and p = 0.75 both give 0.
        v = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        break;
    }
    b[i] = static_cast<float>(v);
    // Adding up the cycles, instead of taking freq(t) * t, keeps the wave unbroken while the
    // frequency moves. At 441 Hz and a rate of 44100 each sample adds 0.01 cycle.
    phase += freq(t) / rate_;
  }
  return b;
}

SoundSynth::Buffer SoundSynth::Partials(double seconds, const std::vector<double>& hz,
                                        const std::vector<double>& gains,
                                        const std::vector<double>& decays) const {
  Buffer b(Samples(seconds), 0.0f);
  // gains and decays are indexed by hz and need at least as many entries. A decay is the time in
  // seconds for a partial to fall to about 37%, and must not be zero.
  for (std::size_t k = 0; k < hz.size(); ++k)
    for (std::size_t i = 0; i < b.size(); ++i) {
      const double t = static_cast<double>(i) / rate_;
      b[i] += static_cast<float>(gains[k] * std::exp(-t / decays[k]) * std::sin(kTau * hz[k] * t));
    }
  return b;
}

void SoundSynth::Shape(Buffer& b, const std::function<double(double)>& env) const {
  for (std::size_t i = 0; i < b.size(); ++i) b[i] *= static_cast<float>(env(static_cast<double>(i) / rate_));
}

void SoundSynth::AttackDecay(Buffer& b, double attack, double tau) const {
  // With an attack of 0 the first branch is not taken, so nothing is divided by zero.
  Shape(b, [=](double t) { return t < attack ? t / attack : std::exp(-(t - attack) / tau); });
}

void SoundSynth::Fades(Buffer& b, double in, double out) const {
  const double len = static_cast<double>(b.size()) / rate_;
  Shape(b, [=](double t) {
    double g = 1;
    if (in > 0 && t < in) g = t / in;
    // Where the two fades overlap the lower gain wins: with both at 1 second in a 1 second buffer,
    // t = 0.25 gives 0.25.
    if (out > 0 && t > len - out) g = std::min(g, (len - t) / out);
    return std::max(g, 0.0);
  });
}

void SoundSynth::LowPass(Buffer& b, double hz, double q) const { RunFilter(b, Kind::Low, hz, q, rate_); }
void SoundSynth::HighPass(Buffer& b, double hz, double q) const { RunFilter(b, Kind::High, hz, q, rate_); }
void SoundSynth::BandPass(Buffer& b, double hz, double q) const { RunFilter(b, Kind::Band, hz, q, rate_); }

void SoundSynth::OnePoleLowPass(Buffer& b, double hz) const {
  // The share of the remaining gap that y closes per sample. It lies between 0 and 1 for a
  // positive hz, so y does not overshoot.
  const double a = 1 - std::exp(-kTau * hz / rate_);
  double y = 0;
  for (float& s : b) s = static_cast<float>(y += a * (s - y));
}

void SoundSynth::SweepBandPass(Buffer& b, const std::function<double(double)>& hz, double q) const {
  Biquad f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Redesigning once per 32 samples, about 0.7 ms at 44100, saves a sine and cosine per sample.
    // The history is kept, as clearing it would click at each step.
    if (i % 32 == 0) Design(f, Kind::Band, hz(static_cast<double>(i) / rate_), q, rate_, true);
    b[i] = f.Run(b[i]);
  }
}

void SoundSynth::Mix(Buffer& dst, const Buffer& src, double at, float gain) const {
  const std::size_t start = Samples(std::max(at, 0.0));
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

void SoundSynth::MixWrapped(Buffer& dst, const Buffer& src, double at, float gain) const {
  if (dst.empty()) return;
  const std::size_t start = Samples(std::max(at, 0.0));
  // With 100 samples in dst and a start of 90, the samples of src from 10 on land at 0 onwards.
  for (std::size_t i = 0; i < src.size(); ++i) dst[(start + i) % dst.size()] += src[i] * gain;
}

float SoundSynth::Peak(const Buffer& b) {
  float p = 0;
  for (float s : b) p = std::max(p, std::fabs(s));
  return p;
}

void SoundSynth::Normalize(Buffer& b, float peak) {
  const float p = Peak(b);
  // A silent or empty buffer has no peak to divide by and stays as it is.
  if (p <= 0) return;
  for (float& s : b) s *= peak / p;
}

void SoundSynth::Saturate(Buffer& b, float drive) {
  // Dividing by this maps an input of 1 back to 1. drive must not be 0.
  const float norm = std::tanh(drive);
  for (float& s : b) s = std::tanh(s * drive) / norm;
}

SoundSynth::Buffer SoundSynth::MakeLoop(const Buffer& b, std::size_t skip, std::size_t loopSamples,
                                        std::size_t fade) {
  // b should hold skip + loopSamples + fade samples. A shorter one leaves zeros at the end of the
  // loop or cuts the crossfade short.
  Buffer out(loopSamples, 0.0f);
  for (std::size_t i = 0; i < loopSamples && skip + i < b.size(); ++i) out[i] = b[skip + i];
  fade = std::min(fade, loopSamples);
  for (std::size_t i = 0; i < fade; ++i) {
    const std::size_t tail = skip + loopSamples + i;
    if (tail >= b.size()) break;
    // Linear crossfade (keeps periodic parts at full level): the head starts as the
    // continuation of the loop's last sample.
    const double w = static_cast<double>(i) / fade;
    out[i] = static_cast<float>(out[i] * w + b[tail] * (1 - w));
  }
  return out;
}

std::vector<std::int16_t> SoundSynth::ToPcm16(const Buffer& b) {
  std::vector<std::int16_t> o(b.size());
  // Clamping first keeps loud samples from overflowing 16 bits; -1 becomes -32767.
  for (std::size_t i = 0; i < b.size(); ++i)
    o[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
  return o;
}

}  // namespace engine
