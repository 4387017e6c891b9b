/*
 * Passes a component's settings and calls on to the world's Audio subsystem, which is handed the
 * source pointer each time and does the actual playing. Starting a sound fetches the subsystem
 * with Get, while stopping, pausing and the playback queries use Find and fall back to no action,
 * false or zero when there is none. Enabling may start the main clip, disabling stops it, and the
 * destructor withdraws the pointer.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/log/log.h"

namespace engine {

namespace {
const auto kReg = ComponentType<AudioSource>("AudioSource")
                      .Field("clip", &AudioSource::clip)
                      .Field("volume", &AudioSource::volume)
                      .Field("pitch", &AudioSource::pitch)
                      .Field("loop", &AudioSource::loop)
                      .Field("playOnAwake", &AudioSource::playOnAwake)
                      .Field("mute", &AudioSource::mute);
}

const AudioClip* AudioSource::clipData() const {
  if (clip.empty()) return nullptr;
  return world().Get<Audio>().Clip(clip);
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float seconds) {
  if (!isActiveAndEnabled()) {
    Log::Debug("audio: {} cannot play while disabled", gameObject().Path());
    return;
  }
  // A missing clip ends the call before PlayMain, so whatever this source was already playing is
  // left as it was.
  const AudioClip* c = clipData();
  if (!c) return;
  world().Get<Audio>().PlayMain(this, c, seconds);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!isActiveAndEnabled()) return;
  Audio& audio = world().Get<Audio>();
  if (const AudioClip* c = audio.Clip(clipName)) audio.PlayOneShot(this, c, volumeScale);
}

// Teardown paths use Find: a source going away must not create the subsystem.
void AudioSource::Stop() {
  if (auto* a = world().Find<Audio>()) a->Stop(this);
}
void AudioSource::Pause() {
  if (auto* a = world().Find<Audio>()) a->SetPaused(this, true);
}
void AudioSource::UnPause() {
  if (auto* a = world().Find<Audio>()) a->SetPaused(this, false);
}

bool AudioSource::isPlaying() const {
  auto* a = world().Find<Audio>();
  return a && a->IsPlaying(this);
}

float AudioSource::time() const {
  auto* a = world().Find<Audio>();
  return a ? static_cast<float>(a->MainTime(this)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  if (auto* a = world().Find<Audio>()) a->SetMainTime(this, seconds);
}

// The clip is read from disk with the scene, not by the frame that first plays it.
void AudioSource::Awake() { clipData(); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// A component can outlive its world, hence CurrentOrNull. Forget tells the subsystem about this
// source while the pointer is still good to compare.
AudioSource::~AudioSource() {
  if (World* w = World::CurrentOrNull())
    if (auto* a = w->Find<Audio>()) a->Forget(this);
}

}  // namespace engine
