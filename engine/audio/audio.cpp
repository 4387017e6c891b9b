/*
 * Keeps a list of voices whose positions are advanced by elapsed time, and mirrors them onto
 * backend channels that can be dropped and recreated at any moment. A play request adds or resets
 * a voice, Advance moves it, wraps or finishes it, and StartChannel rebuilds its channel from the
 * stored time. That is why pausing, seeking and changing devices all amount to stopping a channel
 * and starting another. Voices point at their AudioSource and at clips owned by the bank, so a
 * source must be forgotten before it is destroyed.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/openal_audio_backend.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// Letters, digits, '_' and '-', optionally in '/'-separated folders; never "..".
bool PlainClipName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::size_t segStart = 0;
  // Runs one past the end so that the last segment is closed like one followed by '/'. An empty
  // segment fails, so "a//b" is rejected.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (i == segStart) return false;
      segStart = i + 1;
      continue;
    }
    const char c = name[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  }
  return true;
}

}  // namespace

Audio::Audio(World& world) : world_(world), backend_(std::make_unique<NullAudioBackend>()) {
  voices_.reserve(64);
}

Audio::~Audio() {
  // Channels are stopped while the backend that issued them still exists.
  for (auto& v : voices_) StopChannel(v);
  backend_.reset();  // before the clips its buffers were made from
}

bool Audio::OpenDevice() {
  std::string why;
  auto al = OpenALAudioBackend::Open(&why);
  if (!al) {
    Log::Warn("audio: no output device ({}); running silent", why);
    return false;
  }
  Log::Info("audio: output device '{}'", al->deviceName());
  UseBackend(std::move(al));
  return true;
}

void Audio::UseBackend(std::unique_ptr<AudioBackend> backend) {
  // Channel numbers mean something only to the backend that returned them, so they are given back
  // before it is replaced. The new one then gets clips and listener state before any voice starts,
  // and each voice resumes at its stored time.
  for (auto& v : voices_) StopChannel(v);
  backend_ = std::move(backend);
  UploadClips();
  SyncListener();
  for (auto& v : voices_)
    if (v.delay <= 0) StartChannel(v);
}

// Failures are stored as null entries, so a bad name or file is reported once and not retried on
// later calls.
const AudioClip* Audio::Clip(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second.get();
  if (!PlainClipName(name)) {
    Log::Error("audio: '{}' is not a clip name (letters, digits, '_', '-' and '/' folders)", name);
    clips_[name] = nullptr;
    return nullptr;
  }
  const std::string path = world_.contentDir() + "/audio/" + name + ".wav";
  std::string why;
  auto clip = AudioClip::LoadFile(name, path, &why);
  if (!clip) Log::Error("audio: cannot load clip {}: {}", path, why);
  // Once the output has what it needs, the samples would only be a second copy.
  if (clip && backend_->Upload(*clip)) clip->ReleaseSamples();
  const AudioClip* p = clip.get();
  clips_[name] = std::move(clip);
  return p;
}

void Audio::UploadClips() {
  for (auto& [name, clip] : clips_) {
    if (!clip) continue;
    std::string why;
    if (!clip->Reload(&why)) {
      Log::Warn("audio: clip '{}' stays silent: {}", name, why);
      continue;
    }
    // Clips without a path keep their samples, since Reload could not read them back for another
    // device.
    if (!clip->path.empty() && backend_->Upload(*clip)) clip->ReleaseSamples();
  }
}

const AudioClip* Audio::AddClip(std::unique_ptr<AudioClip> clip) {
  const AudioClip* p = clip.get();
  const std::string name = clip->name;
  clips_[name] = std::move(clip);
  return p;
}

void Audio::SetListenerPaused(bool paused) {
  listenerPaused_ = paused;
  SyncListener();
}

void Audio::SetListenerVolume(float volume) {
  listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
  SyncListener();
}

// Two independent pause flags are combined here, so the application returning to the foreground
// does not undo a listener pause.
void Audio::SyncListener() { backend_->SetListener(listenerVolume_, listenerPaused_ || appPaused_); }

void Audio::OnApplicationPause(bool paused) {
  appPaused_ = paused;
  SyncListener();
}

// A source has at most one main voice, which PlayMain reuses, and any number of one-shots. The
// pointer is valid only until voices_ grows or is erased from.
Audio::Voice* Audio::MainVoice(const AudioSource* owner) {
  for (auto& v : voices_)
    if (v.owner == owner && !v.oneShot) return &v;
  return nullptr;
}
const Audio::Voice* Audio::MainVoice(const AudioSource* owner) const {
  for (auto& v : voices_)
    if (v.owner == owner && !v.oneShot) return &v;
  return nullptr;
}

// Only the source volume is clamped, not the one-shot scale: volume 0.5 with scale 3 gives 1.5.
float Audio::GainOf(const Voice& v) const {
  if (v.owner->mute || v.paused) return 0;
  return std::clamp(v.owner->volume, 0.0f, 1.0f) * v.scale;
}
float Audio::PitchOf(const Voice& v) const { return std::max(v.owner->pitch, 0.0f); }

// Stops first, so a voice never holds two channels. The result may be -1 when no channel is free;
// the voice then runs on silently by time.
void Audio::StartChannel(Voice& v) {
  StopChannel(v);
  if (v.paused) return;
  const bool loop = !v.oneShot && v.owner->loop;
  v.channel = backend_->Start(*v.clip, GainOf(v), PitchOf(v), loop, static_cast<float>(v.time));
}

void Audio::StopChannel(Voice& v) {
  if (v.channel >= 0) backend_->Stop(v.channel);
  v.channel = -1;
}

void Audio::PlayMain(AudioSource* owner, const AudioClip* clip, double delay) {
  Voice* v = MainVoice(owner);
  if (!v) {
    voices_.push_back(Voice{});
    v = &voices_.back();
  }
  // The channel must be released before the assignment overwrites its number. Position, delay and
  // paused state all start afresh.
  StopChannel(*v);
  *v = Voice{owner, clip, 1, false, false, std::max(delay, 0.0), 0, -1};
  if (v->delay <= 0) StartChannel(*v);
}

void Audio::PlayOneShot(AudioSource* owner, const AudioClip* clip, float volumeScale) {
  voices_.push_back(Voice{owner, clip, std::max(volumeScale, 0.0f), true, false, 0, 0, -1});
  StartChannel(voices_.back());
}

void Audio::Stop(AudioSource* owner) {
  for (auto& v : voices_)
    if (v.owner == owner) StopChannel(v);
  std::erase_if(voices_, [&](const Voice& v) { return v.owner == owner; });
}

void Audio::Forget(AudioSource* owner) { Stop(owner); }

// Applies to one-shots as well. A paused voice gives up its channel but keeps its time and
// remaining delay, from which it later continues.
void Audio::SetPaused(AudioSource* owner, bool paused) {
  for (auto& v : voices_) {
    if (v.owner != owner || v.paused == paused) continue;
    v.paused = paused;
    if (paused)
      StopChannel(v);
    else if (v.delay <= 0)
      StartChannel(v);
  }
}

bool Audio::IsPlaying(const AudioSource* owner) const {
  // A voice still waiting out its delay counts as playing, and so does a one-shot.
  for (auto& v : voices_)
    if (v.owner == owner && !v.paused) return true;
  return false;
}

double Audio::MainTime(const AudioSource* owner) const {
  const Voice* v = MainVoice(owner);
  return v ? v->time : 0.0;
}

void Audio::SetMainTime(AudioSource* owner, double t) {
  Voice* v = MainVoice(owner);
  if (!v) return;
  v->time = std::clamp(t, 0.0, v->clip->length());
  // Restarting the channel is how a seek reaches the backend; a delayed voice picks up the new
  // time when it starts.
  if (v->delay <= 0) StartChannel(*v);
}

void Audio::OnCompleteLoads() { Advance(world_.time().unscaledDeltaTime); }

void Audio::Advance(double dt) {
  if (backend_->Poll(dt)) {
    UploadClips();  // the new device has none of the old one's buffers
    for (auto& v : voices_) {
      v.channel = -1;  // the old channels went with the old device
      if (v.delay <= 0) StartChannel(v);
    }
  }
  // Checked after the poll, so a reopened device is noticed even while everything is paused.
  if (listenerPaused_ || appPaused_) return;
  for (auto& v : voices_) {
    if (v.paused) continue;
    const double pitch = PitchOf(v);
    double run = dt;
    if (v.delay > 0) {
      v.delay -= dt;
      if (v.delay > 0) continue;
      // The part of the step left after the delay is played: 0.010 s of delay and a 0.016 s step
      // leave 0.006 s.
      run = -v.delay;
      v.delay = 0;
      StartChannel(v);
    }
    v.time += run * pitch;
    const double len = v.clip->length();
    if (v.time >= len) {
      if (!v.oneShot && v.owner->loop && len > 0) {
        // Keeps the overshoot so loops do not drift: 2.01 s in a 2 s clip becomes 0.01 s. The len
        // > 0 test above keeps fmod from dividing by zero.
        v.time = std::fmod(v.time, len);
      } else {
        StopChannel(v);
        // Erasing here would invalidate the loop, so the voice is only marked.
        v.owner = nullptr;  // finished; swept below
        continue;
      }
    }
    if (v.channel >= 0) backend_->Set(v.channel, GainOf(v), static_cast<float>(pitch));
  }
  std::erase_if(voices_, [](const Voice& v) { return v.owner == nullptr; });
}

}  // namespace engine
