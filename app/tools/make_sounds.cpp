// `torbakk tools make-sounds [--out DIR]`: synthesises every clip of the game into 16-bit mono
// WAV files. Deterministic: each clip's noise is seeded from its name, so a rerun rewrites the
// same bytes. Loops render their events wrapped around the loop end and crossfade their noise
// beds, so they repeat without a click.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/tools/tool_registry.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/content_dir.h"

namespace app {
namespace {

using engine::SoundSynth;
using Buf = SoundSynth::Buffer;
using W = SoundSynth::Wave;
constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

std::uint32_t Seed(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// ---------------------------------------------------------------- engine

// One cylinder firing: a damped low resonance and a short crack.
Buf Firing(SoundSynth& s, double body = 95, double crack = 310) {
  Buf b = s.Partials(0.07, {body, crack, body * 0.5}, {0.9, 0.35, 0.5}, {0.012, 0.004, 0.02});
  Buf n = s.WhiteNoise(0.07);
  s.LowPass(n, 900);
  s.AttackDecay(n, 0.0005, 0.008);
  s.Mix(b, n, 0, 0.5f);
  return b;
}

// Firings at a rate that follows rate(t); gain(t, k) shapes each firing; misfire(k) skips one.
Buf EngineRun(SoundSynth& s, double seconds, const std::function<double(double)>& rate,
              const std::function<double(double, int)>& gain,
              const std::function<bool(int)>& misfire = nullptr) {
  Buf out = s.Silence(seconds);
  static constexpr double kCylinder[4] = {1.0, 0.82, 0.93, 0.78};  // uneven like a real diesel
  double phase = 0;
  int k = 0;
  const std::size_t n = out.size();  // firings near the end grow `out`; trimmed below
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += rate(t) / kRate;
    if (phase < 1) continue;
    phase -= 1;
    ++k;
    if (misfire && misfire(k)) continue;
    const double g = gain(t, k) * kCylinder[k % 4];
    s.Mix(out, Firing(s, 90 + 8 * (k % 3)), t, static_cast<float>(g));
  }
  out.resize(s.Samples(seconds));
  return out;
}

Buf EngineLoop(SoundSynth& s) {
  // 1 s at 36 firings a second: a whole number of periods of every periodic part. Pitched
  // 0.7..1.6 this spans 25..58 firings a second, idle to a working diesel.
  const double L = 1.0;
  Buf out = s.Silence(L);
  static constexpr double kCylinder[4] = {1.0, 0.82, 0.93, 0.78};
  for (int k = 0; k < 36; ++k) s.MixWrapped(out, Firing(s, 90 + 8 * (k % 3)), k / 36.0, kCylinder[k % 4]);
  // Hum of the block and a mechanical clatter bed, modulated by the firing rhythm.
  Buf hum = s.Tone(L, 36, W::Sine);
  Buf sub = s.Tone(L, 18, W::Triangle);
  s.Mix(out, hum, 0, 0.25f);
  s.Mix(out, sub, 0, 0.15f);
  const std::size_t n = s.Samples(L), fade = s.Samples(0.1), warm = s.Samples(0.1);
  Buf bed(n + fade + warm);
  for (float& x : bed) x = s.Noise();
  s.BandPass(bed, 1400, 0.8);
  Buf clatter = SoundSynth::MakeLoop(bed, warm, n, fade);
  s.Shape(clatter, [](double t) { return 0.5 + 0.5 * std::fabs(std::sin(std::numbers::pi * 36 * t)); });
  s.Mix(out, clatter, 0, 0.12f);
  SoundSynth::Normalize(out, 0.8f);
  return out;
}

Buf EngineStart(SoundSynth& s) {
  // Starter motor cranking ("ruh-ruh-ruh"), the engine catches, revs and settles to idle.
  const double crank = 0.7, total = 1.9;
  Buf out = s.Silence(total);
  Buf starter = s.Tone(
      crank, [](double t) { return 170 + 25 * std::sin(kTau * 7 * t); }, W::Saw);
  s.LowPass(starter, 1400);
  s.Shape(starter, [](double t) { return 0.35 + 0.65 * std::pow(std::fabs(std::sin(kTau * 3.5 * t)), 2); });
  s.Fades(starter, 0.02, 0.05);
  s.Mix(out, starter, 0, 0.45f);
  Buf comp = EngineRun(
      s, crank, [](double) { return 7.0; }, [](double, int) { return 0.35; });
  s.Mix(out, comp, 0);
  Buf run = EngineRun(
      s, total - crank,
      [](double t) {
        if (t < 0.45) return 14 + (60 - 14) * (t / 0.45);
        return 36 + 24 * std::exp(-(t - 0.45) / 0.2);
      },
      [&](double t, int) { return t > total - crank - 0.25 ? (total - crank - t) / 0.25 : 1.0; });
  s.Mix(out, run, crank);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf EngineStop(SoundSynth& s) {
  const double total = 1.4;
  Buf out = EngineRun(
      s, total, [](double t) { return 5 + 31 * std::exp(-t / 0.35); },
      [](double t, int) { return std::max(0.0, 1 - t / 1.15); });
  // The engine settles on its mounts.
  Buf clunk = s.Partials(0.3, {70, 140}, {0.7, 0.3}, {0.06, 0.03});
  s.Mix(out, clunk, 1.05, 0.6f);
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.05);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf EngineNoFuel(SoundSynth& s) {
  // Sputtering: misfires and coughs as the fuel runs out, slowing down to a stall.
  const double total = 1.8;
  Buf out = EngineRun(
      s, total, [](double t) { return 30 - 20 * (t / 1.8); },
      [](double t, int) { return std::max(0.0, 1 - t / 1.7); },
      [&s](int k) { return k > 4 && s.Uniform() < 0.5; });
  for (double at : {0.35, 0.8, 1.25}) {
    Buf cough = s.WhiteNoise(0.14);
    s.LowPass(cough, 700);
    s.AttackDecay(cough, 0.004, 0.035);
    s.Mix(out, cough, at, 0.7f);
  }
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.1);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf Hydraulic(SoundSynth& s, int variant) {
  // Valve click, then the hiss of the hydraulics and a small thunk of the ram.
  const double v = variant;
  Buf out = s.Partials(0.03, {2100 + 200 * v, 3300 + 150 * v}, {0.6, 0.4}, {0.004, 0.003});
  Buf hiss = s.WhiteNoise(0.3);
  s.BandPass(hiss, 4200 + 400 * v, 1.0);
  s.AttackDecay(hiss, 0.006, 0.045 + 0.015 * v);
  s.Mix(out, hiss, 0.005, 0.9f);
  Buf thunk = s.Partials(0.1, {130 + 12 * v}, {1}, {0.02});
  s.Mix(out, thunk, 0.0, 0.5f);
  SoundSynth::Normalize(out, 0.7f);
  return out;
}

// ---------------------------------------------------------------- interface

Buf Click(SoundSynth& s) {
  Buf out = s.Partials(0.06, {1800, 3600}, {0.8, 0.2}, {0.008, 0.004});
  Buf tick = s.WhiteNoise(0.004);
  s.HighPass(tick, 2000);
  s.Mix(out, tick, 0, 0.4f);
  SoundSynth::Normalize(out, 0.7f);
  return out;
}

Buf Bell(SoundSynth& s, double hz, double seconds, double decay) {
  return s.Partials(seconds, {hz, hz * 2.01, hz * 3.02, hz * 4.2}, {0.7, 0.25, 0.12, 0.06},
                    {decay, decay * 0.6, decay * 0.35, decay * 0.2});
}

Buf Coin(SoundSynth& s, double scale) {
  // The classic two-note ding: a short low note, then the long high one.
  const double a = 988 * scale, b = 1319 * scale;
  Buf out = s.Tone(0.06, a, W::Square);
  s.LowPass(out, 5000);
  s.Fades(out, 0.002, 0.01);
  for (float& x : out) x *= 0.35f;
  Buf hi = s.Tone(0.3, b, W::Square);
  s.LowPass(hi, 6000);
  s.AttackDecay(hi, 0.002, 0.09);
  s.Mix(out, hi, 0.06, 0.35f);
  s.Mix(out, Bell(s, b, 0.3, 0.12), 0.06, 0.4f);
  SoundSynth::Normalize(out, 0.7f);
  return out;
}

Buf Brass(SoundSynth& s, double hz, double seconds) {
  Buf b = s.Tone(
      seconds, [hz](double t) { return hz * (1 + 0.006 * std::sin(kTau * 5.5 * t)); }, W::Saw);
  Buf b2 = s.Tone(seconds, hz * 1.003, W::Saw);
  s.Mix(b, b2, 0, 0.6f);
  s.LowPass(b, 2400);
  s.Shape(b, [seconds](double t) {
    const double a = std::min(1.0, t / 0.03);
    const double r = t > seconds - 0.15 ? std::max(0.0, (seconds - t) / 0.15) : 1.0;
    return a * r * (0.8 + 0.2 * std::exp(-t / 0.1));
  });
  return b;
}

Buf UpgradeEngine(SoundSynth& s) {
  // A rev blip under a rising power chord and a bright chime at the top.
  const double total = 1.3;
  Buf out = EngineRun(
      s, 0.9, [](double t) { return t < 0.35 ? 30 + 200 * t : 100 - 60 * (t - 0.35); },
      [](double t, int) { return std::max(0.0, 1 - t / 0.9); });
  Buf chord = Brass(s, Note(-24), 0.9);  // A2
  Buf fifth = Brass(s, Note(-17), 0.9);  // E3
  s.Mix(chord, fifth, 0, 0.8f);
  s.Mix(out, chord, 0.05, 0.25f);
  s.Mix(out, Bell(s, Note(12), 0.6, 0.2), 0.7, 0.5f);   // A5
  s.Mix(out, Bell(s, Note(19), 0.6, 0.2), 0.78, 0.4f);  // E6
  out.resize(s.Samples(total));
  s.Fades(out, 0.005, 0.1);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf UpgradeFuel(SoundSynth& s) {
  // Fuel glugging into the tank (rising bubbles), then a rising three-note chime.
  const double total = 1.2;
  Buf out = s.Silence(total);
  for (int i = 0; i < 7; ++i) {
    const double f0 = 260 + 45 * i;
    Buf bubble = s.Tone(
        0.06, [f0](double t) { return f0 * (1 + 8 * t); }, W::Sine);
    s.AttackDecay(bubble, 0.003, 0.018);
    s.Mix(out, bubble, 0.07 * i, 0.8f);
  }
  int notes[3] = {3, 7, 10};  // C5 E5 G5
  for (int i = 0; i < 3; ++i) s.Mix(out, Bell(s, Note(notes[i]), 0.5, 0.18), 0.55 + 0.1 * i, 0.45f);
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.08);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf UpgradeMoreCoins(SoundSynth& s) {
  Buf out = s.Silence(1.0);
  for (int i = 0; i < 7; ++i) s.Mix(out, Coin(s, std::pow(2.0, i / 12.0 * 2)), 0.09 * i, 0.6f);
  out.resize(s.Samples(1.0));
  s.Fades(out, 0, 0.08);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf LevelCompleted(SoundSynth& s) {
  // Fanfare: a quick G-C-E-G pickup and a held C major chord over a timpani hit.
  const double total = 2.6;
  Buf out = s.Silence(total);
  int pickup[4] = {-2, 3, 7, 10};  // G4 C5 E5 G5
  for (int i = 0; i < 4; ++i) s.Mix(out, Brass(s, Note(pickup[i]), 0.16), 0.14 * i, 0.5f);
  for (int n : {3, 7, 10, 15}) s.Mix(out, Brass(s, Note(n), 1.9), 0.6, 0.3f);
  Buf timp = s.Partials(1.2, {98, 147, 196}, {0.9, 0.4, 0.2}, {0.35, 0.2, 0.12});
  s.Mix(out, timp, 0.6, 0.6f);
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.2);
  SoundSynth::Saturate(out, 1.2f);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf BestRecord(SoundSynth& s) {
  // Sparkling rising arpeggio and a ringing chord with glitter on top.
  const double total = 2.2;
  Buf out = s.Silence(total);
  int arp[5] = {15, 19, 22, 27, 31};  // C6 E6 G6 C7 E7
  for (int i = 0; i < 5; ++i) s.Mix(out, Bell(s, Note(arp[i]), 1.2, 0.35), 0.08 * i, 0.45f);
  for (int n : {3, 7, 10, 15}) s.Mix(out, Bell(s, Note(n), 1.8, 0.6), 0.45, 0.3f);
  for (int i = 0; i < 18; ++i) {
    Buf ping = s.Partials(0.12, {s.Range(3500, 7000)}, {1}, {0.025});
    s.Mix(out, ping, 0.45 + s.Range(0, 1.3), 0.15f);
  }
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.3);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

// ---------------------------------------------------------------- horns

Buf Horn(SoundSynth& s) {
  // Truck air horn: two reedy tones a minor third apart.
  const double total = 1.0;
  Buf out = s.Silence(total);
  for (double hz : {155.0, 185.0, 233.0}) {
    Buf t = s.Tone(
        total, [hz](double x) { return hz * (0.97 + 0.03 * std::min(1.0, x / 0.05)); }, W::Saw);
    s.Mix(out, t, 0, 0.35f);
  }
  s.BandPass(out, 700, 0.6);
  s.Fades(out, 0.03, 0.1);
  SoundSynth::Saturate(out, 2.0f);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf Horn2(SoundSynth& s) {
  // A lighter double honk.
  const double beep = 0.2, gap = 0.09;
  Buf out = s.Silence(2 * beep + gap + 0.05);
  for (int i = 0; i < 2; ++i) {
    Buf b = s.Tone(beep, 350, W::Square);
    Buf c = s.Tone(beep, 440, W::Square);
    s.Mix(b, c, 0, 0.8f);
    s.LowPass(b, 1800);
    s.Fades(b, 0.01, 0.03);
    s.Mix(out, b, i * (beep + gap), 0.5f);
  }
  SoundSynth::Saturate(out, 1.5f);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

// ---------------------------------------------------------------- impacts

Buf Thud(SoundSynth& s, double hz, double tau, double seconds) {
  Buf b = s.Tone(
      seconds, [hz](double t) { return hz * (0.6 + 0.4 * std::exp(-t / 0.05)); }, W::Sine);
  s.AttackDecay(b, 0.002, tau);
  return b;
}

Buf NoiseHit(SoundSynth& s, double seconds, double lowpass, double tau) {
  Buf n = s.WhiteNoise(seconds);
  s.LowPass(n, lowpass);
  s.AttackDecay(n, 0.001, tau);
  return n;
}

Buf Landing(SoundSynth& s, int v) {
  // The truck lands on its suspension: a heavy thud and the chassis rattling.
  Buf out = Thud(s, 70 + 6 * v, 0.09, 0.45);
  s.Mix(out, NoiseHit(s, 0.2, 320, 0.045), 0, 0.6f);
  Buf rattle =
      s.Partials(0.2, {1150.0 + 60 * v, 1730.0 - 40 * v, 2610}, {0.3, 0.25, 0.15}, {0.04, 0.03, 0.02});
  s.Mix(out, rattle, 0.01, 0.35f);
  Buf spring = s.Tone(
      0.3, [](double t) { return 210 + 30 * std::sin(kTau * 12 * t); }, W::Sine);
  s.AttackDecay(spring, 0.01, 0.06);
  s.Mix(out, spring, 0.02, 0.15f);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf BoxCollision(SoundSynth& s, int v) {
  // A wooden crate knocked over: a hollow knock and a tumble.
  Buf out = s.Partials(0.4, {230.0 + 25 * v, 540.0 + 40 * v, 870}, {0.8, 0.5, 0.3}, {0.06, 0.04, 0.025});
  Buf n = s.WhiteNoise(0.2);
  s.BandPass(n, 650, 1.2);
  s.AttackDecay(n, 0.001, 0.04);
  s.Mix(out, n, 0, 0.9f);
  Buf tumble = s.Partials(0.2, {260.0 + 25 * v, 610}, {0.5, 0.3}, {0.04, 0.03});
  s.Mix(out, tumble, 0.13 + 0.03 * v, 0.4f);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf BarrierCollision(SoundSynth& s, int v) {
  // A metal barrier: a ringing clang with inharmonic partials.
  const double f = 1 + 0.05 * v;
  Buf out = s.Partials(0.7, {410 * f, 1090 * f, 1795 * f, 2480 * f, 3310 * f}, {0.8, 0.6, 0.45, 0.3, 0.2},
                       {0.35, 0.25, 0.2, 0.12, 0.08});
  Buf hit = s.WhiteNoise(0.05);
  s.HighPass(hit, 1000);
  s.AttackDecay(hit, 0.0005, 0.01);
  s.Mix(out, hit, 0, 0.8f);
  s.Mix(out, Thud(s, 90, 0.04, 0.2), 0, 0.5f);
  s.Fades(out, 0, 0.05);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf CarCollision(SoundSynth& s, int v) {
  // Crunching sheet metal and a tinkle of glass.
  const double total = 0.9;
  Buf out = NoiseHit(s, total, 2500, 0.12);
  s.Mix(out, Thud(s, 60, 0.08, 0.4), 0, 0.8f);
  Buf metal = s.Partials(0.6, {260.0 + 20 * v, 690, 1240.0 + 50 * v}, {0.5, 0.4, 0.3}, {0.15, 0.1, 0.07});
  s.Mix(out, metal, 0.005, 0.5f);
  for (int i = 0; i < 25; ++i) {
    Buf crackle = NoiseHit(s, 0.02, 4000, 0.003);
    s.Mix(out, crackle, s.Range(0, 0.3), 0.4f);
  }
  for (int i = 0; i < 12; ++i) {
    // One draw per statement: the order of a call's arguments is the compiler's choice.
    const double decay = s.Range(0.015, 0.035);
    const double pitch = s.Range(3000, 7000);
    Buf glass = s.Partials(0.08, {pitch}, {1}, {decay});
    s.Mix(out, glass, s.Range(0.05, 0.5), 0.25f);
  }
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.05);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf CementCollision(SoundSynth& s, int v) {
  // A concrete block: a dull heavy thud and crumbling grit.
  const double total = 0.7;
  Buf out = Thud(s, 52 + 5 * v, 0.12, total);
  s.Mix(out, NoiseHit(s, 0.3, 500, 0.07), 0, 0.8f);
  for (int i = 0; i < 160; ++i) {
    const double at = 0.5 * std::pow(s.Uniform(), 2.0);  // dense at first, trailing off
    Buf grain = s.WhiteNoise(0.006);
    s.BandPass(grain, 1500 + 300 * v, 1.5);
    s.Mix(out, grain, at, static_cast<float>(0.35 * (1 - at / 0.6)));
  }
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.05);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

Buf HayCollision(SoundSynth& s, int v) {
  // A hay bale: a soft thump and dry straw rustling.
  const double total = 0.6;
  Buf out = Thud(s, 90, 0.05, 0.3);
  for (float& x : out) x *= 0.4f;
  Buf rustle = s.WhiteNoise(total);
  s.BandPass(rustle, 3200 + 300 * v, 0.8);
  Buf grains = s.WhiteNoise(total);
  s.OnePoleLowPass(grains, 40);  // slow random flutter of the straw
  for (std::size_t i = 0; i < rustle.size(); ++i) rustle[i] *= 0.3f + 6 * std::fabs(grains[i]);
  s.AttackDecay(rustle, 0.02, 0.15);
  s.Mix(out, rustle, 0, 0.8f);
  out.resize(s.Samples(total));
  s.Fades(out, 0, 0.05);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

// ---------------------------------------------------------------- chickens

// One syllable of a hen: a raspy buzz with the pitch contour f(t), through two formants.
Buf Cluck(SoundSynth& s, double seconds, const std::function<double(double)>& f) {
  Buf src = s.Tone(seconds, f, W::Saw);
  Buf rasp = s.WhiteNoise(seconds);
  s.Mix(src, rasp, 0, 0.25f);
  Buf f1 = src, f2 = src;
  s.BandPass(f1, 1300, 3);
  s.BandPass(f2, 2600, 4);
  s.Mix(f1, f2, 0, 0.7f);
  s.LowPass(src, 900);
  s.Mix(f1, src, 0, 0.3f);
  s.Shape(f1, [seconds](double t) {
    const double a = std::min(1.0, t / 0.006);
    return a * std::max(0.0, 1 - t / seconds) * (1 - 0.4 * t / seconds);
  });
  return f1;
}

Buf Chicken(SoundSynth& s, int v) {
  Buf out;
  auto flat = [](double hz) { return [hz](double) { return hz; }; };
  if (v == 1) {  // "bok, bok, ba-GAWK"
    s.Mix(out, Cluck(s, 0.07, flat(560)), 0.0);
    s.Mix(out, Cluck(s, 0.07, flat(600)), 0.17);
    s.Mix(out, Cluck(s, 0.06, flat(550)), 0.36);
    s.Mix(out, Cluck(s, 0.26, [](double t) { return 700 + 250 * std::sin(std::numbers::pi * t / 0.26); }),
          0.43);
  } else if (v == 2) {  // quick clucking, then a short squawk
    for (int i = 0; i < 4; ++i) s.Mix(out, Cluck(s, 0.05, flat(520 + 30 * (i % 2))), 0.1 * i);
    s.Mix(out, Cluck(s, 0.2, [](double t) { return 850 + 200 * t / 0.2; }), 0.45);
  } else {  // alarmed squawks
    for (int i = 0; i < 2; ++i)
      s.Mix(out,
            Cluck(s, 0.3,
                  [](double t) {
                    return (900 + 300 * std::sin(std::numbers::pi * t / 0.3)) *
                           (1 + 0.03 * std::sin(kTau * 25 * t));
                  }),
            0.38 * i);
  }
  s.Mix(out, s.Silence(0.05), static_cast<double>(out.size()) / kRate);
  SoundSynth::Normalize(out, 0.85f);
  return out;
}

// ---------------------------------------------------------------- loops

// Filtered noise of exactly `seconds`, crossfaded so it repeats without a seam.
Buf Bed(SoundSynth& s, double seconds, const std::function<void(Buf&)>& filter) {
  const std::size_t n = s.Samples(seconds), warm = s.Samples(0.3), fade = s.Samples(0.3);
  Buf b(warm + n + fade);
  for (float& x : b) x = s.Noise();
  filter(b);
  return SoundSynth::MakeLoop(b, warm, n, fade);
}

// A slow periodic swell with `cycles` whole periods in a loop of `seconds`.
std::function<double(double)> Swell(double seconds, double cycles, double depth, double phase = 0) {
  return [=](double t) { return 1 - depth * (0.5 + 0.5 * std::sin(kTau * cycles * t / seconds + phase)); };
}

Buf Bird(SoundSynth& s) {
  Buf out;
  const int notes = 2 + static_cast<int>(s.Uniform() * 3);
  const double base = s.Range(2500, 4200);
  for (int i = 0; i < notes; ++i) {
    const double up = s.Range(-0.3, 0.4);
    Buf n = s.Tone(
        0.09, [=](double t) { return base * (1 + up * t / 0.09) * (1 + 0.05 * std::sin(kTau * 35 * t)); },
        W::Sine);
    s.Fades(n, 0.01, 0.04);
    s.Mix(out, n, 0.12 * i);
  }
  return out;
}

Buf RaptorCry(SoundSynth& s) {
  Buf c = s.Tone(
      0.9, [](double t) { return (2300 - 900 * t / 0.9) * (1 + 0.02 * std::sin(kTau * 7 * t)); },
      W::Triangle);
  s.BandPass(c, 1900, 1.5);
  s.Fades(c, 0.05, 0.3);
  return c;
}

Buf CountrySideLoop(SoundSynth& s) {
  const double L = 8;
  Buf out = Bed(s, L, [&](Buf& b) { s.LowPass(b, 500); });
  s.Shape(out, Swell(L, 1, 0.5));
  Buf leaves = Bed(s, L, [&](Buf& b) { s.BandPass(b, 3000, 0.7); });
  s.Shape(leaves, Swell(L, 2, 0.8, 1.0));
  s.Mix(out, leaves, 0, 0.15f);
  for (int i = 0; i < 9; ++i) {
    const float gain = s.Range(0.08f, 0.2f);
    const double at = s.Range(0, L);
    s.MixWrapped(out, Bird(s), at, gain);
  }
  // A cow far away.
  Buf moo = s.Tone(
      1.3, [](double t) { return 125 - 25 * t / 1.3; }, W::Saw);
  s.BandPass(moo, 520, 1.5);
  s.Fades(moo, 0.25, 0.4);
  s.MixWrapped(out, moo, 5.1, 0.25f);
  SoundSynth::Normalize(out, 0.6f);
  return out;
}

Buf CityLoop(SoundSynth& s) {
  const double L = 8;
  Buf out = Bed(s, L, [&](Buf& b) { s.LowPass(b, 180); });
  Buf mid = Bed(s, L, [&](Buf& b) { s.BandPass(b, 800, 0.5); });
  s.Shape(mid, Swell(L, 2, 0.7));
  s.Mix(out, mid, 0, 0.35f);
  for (double at : {0.7, 3.6, 6.1}) {  // cars passing by
    Buf car = s.WhiteNoise(2.2);
    s.LowPass(car, 1200);
    Buf tone = s.Tone(
        2.2, [](double t) { return 95 - 20 * t / 2.2; }, W::Saw);
    s.LowPass(tone, 400);
    s.Mix(car, tone, 0, 0.5f);
    s.Shape(car, [](double t) { return std::exp(-std::pow((t - 1.1) / 0.45, 2)); });
    s.MixWrapped(out, car, at, 0.5f);
  }
  for (double at : {2.3, 2.6}) {  // a distant beep-beep
    Buf b = s.Tone(0.18, 420, W::Square);
    Buf c = s.Tone(0.18, 525, W::Square);
    s.Mix(b, c, 0, 0.8f);
    s.LowPass(b, 1500);
    s.Fades(b, 0.01, 0.03);
    s.MixWrapped(out, b, at, 0.06f);
  }
  SoundSynth::Normalize(out, 0.6f);
  return out;
}

Buf WinterLoop(SoundSynth& s) {
  // Howling cold wind: resonant band sweeping up and down, gusting.
  const double L = 8;
  Buf out = Bed(s, L, [&](Buf& b) {
    const double warm = 0.3;
    s.SweepBandPass(
        b,
        [=](double t) {
          const double u = t - warm;
          return 420 + 220 * std::sin(kTau * u / L) + 110 * std::sin(kTau * 3 * u / L + 0.7);
        },
        7);
  });
  s.Shape(out, Swell(L, 2, 0.6, 0.3));
  Buf hiss = Bed(s, L, [&](Buf& b) { s.HighPass(b, 2500); });
  s.Shape(hiss, Swell(L, 2, 0.7, 0.3));
  s.Mix(out, hiss, 0, 0.05f);
  Buf body = Bed(s, L, [&](Buf& b) { s.LowPass(b, 900); });
  s.Mix(out, body, 0, 0.25f);
  SoundSynth::Normalize(out, 0.6f);
  return out;
}

Buf DesertLoop(SoundSynth& s) {
  // Hot dry wind, sand hiss in gusts, insects buzzing and a hawk far off.
  const double L = 8;
  Buf out = Bed(s, L, [&](Buf& b) {
    s.HighPass(b, 1500);
    s.LowPass(b, 6000);
  });
  s.Shape(out, [&](double t) { return 0.15 + 0.85 * std::pow(0.5 + 0.5 * std::sin(kTau * 2 * t / L), 2); });
  Buf drone = Bed(s, L, [&](Buf& b) { s.LowPass(b, 150); });
  s.Mix(out, drone, 0, 1.2f);
  for (double at : {1.0, 5.2}) {
    Buf buzz = s.Tone(1.6, 4500, W::Sine);
    s.Shape(buzz, [](double t) { return std::pow(0.5 + 0.5 * std::sin(kTau * 45 * t), 4); });
    s.Fades(buzz, 0.3, 0.4);
    s.MixWrapped(out, buzz, at, 0.06f);
  }
  Buf cry = RaptorCry(s);
  s.MixWrapped(out, cry, 3.2, 0.15f);
  s.MixWrapped(out, cry, 3.55, 0.05f);
  SoundSynth::Normalize(out, 0.6f);
  return out;
}

Buf MountainLoop(SoundSynth& s) {
  // Deep gusts, a whistle over the ridge, an eagle with its echo and far-away cowbells.
  const double L = 8;
  Buf out = Bed(s, L, [&](Buf& b) { s.LowPass(b, 350); });
  s.Shape(out, [&](double t) { return 0.3 + 0.7 * std::pow(0.5 + 0.5 * std::sin(kTau * t / L + 2), 2); });
  Buf whistle = Bed(s, L, [&](Buf& b) { s.BandPass(b, 900, 4); });
  s.Shape(whistle, Swell(L, 1, 0.8, 2));
  s.Mix(out, whistle, 0, 0.3f);
  Buf cry = RaptorCry(s);
  s.MixWrapped(out, cry, 2.0, 0.14f);
  s.MixWrapped(out, cry, 2.5, 0.06f);
  s.MixWrapped(out, cry, 3.0, 0.025f);
  for (double at : {5.0, 5.45, 6.3}) {
    Buf bell = s.Partials(0.8, {620, 1510, 2330}, {0.6, 0.3, 0.2}, {0.2, 0.12, 0.08});
    s.MixWrapped(out, bell, at, 0.05f);
  }
  SoundSynth::Normalize(out, 0.6f);
  return out;
}

Buf SeaLoop(SoundSynth& s) {
  // Two waves rolling in and washing back, surf hiss and gulls.
  const double L = 8;
  auto wave = [L](double delay) {
    return
        [=](double t) { return 0.12 + std::pow(0.5 + 0.5 * std::sin(kTau * 2 * (t - delay) / L - 1.57), 3); };
  };
  Buf out = Bed(s, L, [&](Buf& b) { s.LowPass(b, 900); });
  s.Shape(out, wave(0));
  Buf surf = Bed(s, L, [&](Buf& b) { s.BandPass(b, 3000, 0.6); });
  s.Shape(surf, wave(0.4));
  s.Mix(out, surf, 0, 0.35f);
  for (double at : {1.4, 1.75, 6.0}) {
    Buf gull;
    for (int i = 0; i < 3; ++i) {
      Buf syl = s.Tone(
          0.2, [i](double t) { return (1500 - 60 * i) - 500 * t / 0.2; }, W::Saw);
      s.BandPass(syl, 1600, 2);
      s.Fades(syl, 0.02, 0.08);
      s.Mix(gull, syl, 0.22 * i);
    }
    s.MixWrapped(out, gull, at, 0.1f);
  }
  SoundSynth::Normalize(out, 0.6f);
  return out;
}

Buf FireworksLoop(SoundSynth& s) {
  // Rockets whistle up, burst and crackle; events wrap around the loop end.
  const double L = 6;
  Buf out = Bed(s, L, [&](Buf& b) { s.LowPass(b, 200); });
  for (float& x : out) x *= 0.05f;
  for (double at : {0.3, 1.8, 3.1, 4.6}) {
    Buf whistle = s.Tone(
        0.8, [](double t) { return 1200 + 1600 * t / 0.8; }, W::Sine);
    s.Fades(whistle, 0.05, 0.05);
    s.MixWrapped(out, whistle, at, 0.1f);
    const double bang = at + 0.8;
    Buf boom = NoiseHit(s, 1.0, 800, 0.3);
    s.Mix(boom, Thud(s, 60, 0.2, 0.8), 0, 0.8f);
    s.MixWrapped(out, boom, bang, 0.8f);
    for (int i = 0; i < 40; ++i) {
      Buf crackle = NoiseHit(s, 0.01, 6000, 0.002);
      s.HighPass(crackle, 1500);
      s.MixWrapped(out, crackle, bang + 0.1 + s.Range(0, 0.7), 0.5f);
    }
  }
  SoundSynth::Normalize(out, 0.8f);
  return out;
}

// ---------------------------------------------------------------- table

struct Recipe {
  std::string name;
  std::function<Buf(SoundSynth&)> make;
};

std::vector<Recipe> Recipes() {
  std::vector<Recipe> r = {
      {"engine_loop", EngineLoop},
      {"engine_start", EngineStart},
      {"engine_stop", EngineStop},
      {"engine_no_fuel", EngineNoFuel},
      {"click", Click},
      {"upgrade_engine", UpgradeEngine},
      {"upgrade_fuel", UpgradeFuel},
      {"upgrade_more_coins", UpgradeMoreCoins},
      {"level_completed", LevelCompleted},
      {"best_record", BestRecord},
      {"fireworks_loop", FireworksLoop},
      {"horn", Horn},
      {"horn_2", Horn2},
      {"country_side_loop", CountrySideLoop},
      {"city_loop", CityLoop},
      {"winter_loop", WinterLoop},
      {"desert_loop", DesertLoop},
      {"mountain_loop", MountainLoop},
      {"sea_loop", SeaLoop},
  };
  for (int i = 1; i <= 4; ++i)
    r.push_back({"hydraulic_" + std::to_string(i), [i](SoundSynth& s) { return Hydraulic(s, i); }});
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    r.push_back({"coin_" + n, [i](SoundSynth& s) { return Coin(s, 1 + 0.06 * (i - 1)); }});
    r.push_back({"landing_" + n, [i](SoundSynth& s) { return Landing(s, i); }});
    r.push_back({"box_collision_" + n, [i](SoundSynth& s) { return BoxCollision(s, i); }});
    r.push_back({"barrier_collision_" + n, [i](SoundSynth& s) { return BarrierCollision(s, i); }});
    r.push_back({"car_collision_" + n, [i](SoundSynth& s) { return CarCollision(s, i); }});
    r.push_back({"cement_collision_" + n, [i](SoundSynth& s) { return CementCollision(s, i); }});
    r.push_back({"hay_collision_" + n, [i](SoundSynth& s) { return HayCollision(s, i); }});
    r.push_back({"chicken_" + n, [i](SoundSynth& s) { return Chicken(s, i); }});
  }
  return r;
}

int Run(const std::vector<std::string>& args) {
  std::string out = engine::DefaultContentDir() + "/audio";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--help" || args[i] == "-h") {
      std::printf(
          "usage: torbakk tools make-sounds [--out DIR]\n  writes every game clip as DIR/<name>.wav "
          "(default: content/audio)\n");
      return 0;
    } else {
      std::fprintf(stderr, "make-sounds: unexpected argument '%s' (usage: make-sounds [--out DIR])\n",
                   args[i].c_str());
      return 2;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "make-sounds: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  std::size_t total = 0;
  int count = 0;
  for (const Recipe& r : Recipes()) {
    SoundSynth synth(kRate, Seed(r.name));
    Buf clip = r.make(synth);
    // One-shots start and end at silence: a cut-off edge is heard as a click.
    if (!r.name.ends_with("_loop")) synth.Fades(clip, 0.001, 0.006);
    const auto bytes = engine::AudioClip::ToWav(SoundSynth::ToPcm16(clip), kRate);
    const std::string path = out + "/" + r.name + ".wav";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "make-sounds: cannot write %s\n", path.c_str());
      return 1;
    }
    total += bytes.size();
    ++count;
  }
  std::printf("make-sounds: wrote %d clips (%zu KB) to %s\n", count, total / 1024, out.c_str());
  return 0;
}

const bool kReg = RegisterTool({"make-sounds", "synthesise the game's sound clips into content/audio", Run});

}  // namespace
}  // namespace app
