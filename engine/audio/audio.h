#pragma once
// The audio subsystem: the clip bank, the voices of every AudioSource, the listener state and
// the output backend. Voices keep their play state by time (real time, frozen while the
// listener or the application is paused), so isPlaying is the same with or without a device.
// Starts with the null backend; the window player calls OpenDevice().
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"

namespace engine {

class AudioSource;

class Audio : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::Audio;
  explicit Audio(World& world);
  ~Audio() override;

  // Switches to OpenAL Soft; when no device opens, logs one line and stays on the null backend.
  bool OpenDevice();
  void UseBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  // The clip content/audio/<name>.wav, loaded once; null (with one error line) when it is
  // missing, malformed or the name is not a plain clip name.
  const AudioClip* Clip(const std::string& name);
  // Puts a clip into the bank under its name (tests, generated sounds).
  const AudioClip* AddClip(std::unique_ptr<AudioClip> clip);

  bool listenerPaused() const { return listenerPaused_; }
  void SetListenerPaused(bool paused);
  float listenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);

  // --- used by AudioSource ---
  void PlayMain(AudioSource* owner, const AudioClip* clip, double delay);
  void PlayOneShot(AudioSource* owner, const AudioClip* clip, float volumeScale);
  void Stop(AudioSource* owner);
  void SetPaused(AudioSource* owner, bool paused);
  bool IsPlaying(const AudioSource* owner) const;
  double MainTime(const AudioSource* owner) const;
  void SetMainTime(AudioSource* owner, double t);
  void Forget(AudioSource* owner);
  std::size_t voiceCount() const { return voices_.size(); }

  // Voices advance right after the frame clock.
  void OnCompleteLoads() override;
  void OnApplicationPause(bool paused) override;

 private:
  struct Voice {
    AudioSource* owner = nullptr;
    const AudioClip* clip = nullptr;
    float scale = 1;  // one-shot volume
    bool oneShot = false;
    bool paused = false;  // AudioSource::Pause
    double delay = 0;
    double time = 0;
    int channel = -1;
  };
  Voice* MainVoice(const AudioSource* owner);
  const Voice* MainVoice(const AudioSource* owner) const;
  void StartChannel(Voice& v);
  void StopChannel(Voice& v);
  void Advance(double dt);
  void SyncListener();
  // Hands every clip to the backend, reading released ones again first (a new device).
  void UploadClips();
  float GainOf(const Voice& v) const;
  float PitchOf(const Voice& v) const;

  World& world_;
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;  // null entry: failed to load
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  bool listenerPaused_ = false;
  float listenerVolume_ = 1;
  bool appPaused_ = false;
};

}  // namespace engine
