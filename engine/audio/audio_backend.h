#pragma once
// Sound output. The Audio subsystem keeps the play state of every voice by time (so the null
// backend and a device agree on isPlaying); a backend only renders what it is told.
#include "engine/audio/audio_clip.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Starts a clip at `offset` seconds on a free channel; -1 when none is free or no device.
  virtual int Start(const AudioClip& clip, float gain, float pitch, bool loop, float offset) = 0;
  // Takes what it needs to play `clip` later; true when it then plays the clip without the clip's
  // samples (it keeps a copy of its own, or renders nothing).
  virtual bool Upload(const AudioClip& /*clip*/) { return false; }
  virtual void Stop(int channel) = 0;
  virtual void Set(int channel, float gain, float pitch) = 0;
  // Master gain and the global pause (listener pause or application in the background).
  virtual void SetListener(float gain, bool paused) = 0;
  // Called once a frame. True when the device was reopened: every channel is gone and the
  // subsystem starts its voices again.
  virtual bool Poll(double /*realDt*/) { return false; }
};

}  // namespace engine
