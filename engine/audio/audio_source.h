#pragma once
// Plays a named clip from content/audio/. 2D only: no distance attenuation.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
 public:
  TORBAKK_COMPONENT(AudioSource)

  std::string clip;  // clip name, e.g. "engine_loop"
  float volume = 1;
  float pitch = 1;  // playback speed; a clip lasts length / pitch
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;

  void Play();
  void PlayDelayed(float seconds);  // real seconds
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  // Playing or waiting for a delayed start; false once a non-looping clip has run its length.
  bool isPlaying() const;
  // Position in the clip in seconds.
  float time() const;
  void SetTime(float seconds);
  // The loaded clip, or null when it has no name or failed to load.
  const AudioClip* clipData() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~AudioSource() override;
};

}  // namespace engine
