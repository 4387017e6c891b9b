#pragma once
// Silent output for tests, headless runs and machines without a sound device. Keeps what a
// device would be playing so tests can look at it.
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  struct Channel {
    const AudioClip* clip = nullptr;
    float gain = 0, pitch = 1;
    bool loop = false;
    float offset = 0;
    bool busy = false;
  };

  // Room for the channels a scene sounds at once, so a sound started mid-run does not grow the list.
  static constexpr std::size_t kChannelsKept = 64;
  NullAudioBackend() { channels.reserve(kChannelsKept); }

  const char* name() const override { return "null"; }
  int Start(const AudioClip& clip, float gain, float pitch, bool loop, float offset) override;
  bool Upload(const AudioClip& /*clip*/) override { return true; }  // plays by length alone
  void Stop(int channel) override;
  void Set(int channel, float gain, float pitch) override;
  void SetListener(float gain, bool paused) override {
    listenerGain = gain;
    listenerPaused = paused;
  }

  // Channels now sounding (busy and not globally paused) - what a listener would hear.
  int audibleChannels() const;
  std::vector<Channel> channels;
  float listenerGain = 1;
  bool listenerPaused = false;
  int started = 0;  // every Start, for tests
};

}  // namespace engine
