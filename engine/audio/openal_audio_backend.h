#pragma once
// Output through OpenAL Soft: a fixed pool of sources, one buffer per clip, and a watchdog that
// reopens the device when it disconnects (headphones pulled, USB device gone).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

// OpenAL's own tags for its opaque handles (alc.h typedefs them to ALCdevice/ALCcontext).
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace engine {

class OpenALAudioBackend : public AudioBackend {
 public:
  static constexpr int kChannels = 32;
  static constexpr double kConnectionCheckSeconds = 1.0;
  static constexpr double kReopenRetrySeconds = 2.0;

  // Null when no device opens; `error` says why.
  static std::unique_ptr<OpenALAudioBackend> Open(std::string* error);
  ~OpenALAudioBackend() override;
  OpenALAudioBackend(const OpenALAudioBackend&) = delete;
  OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

  const char* name() const override { return "openal"; }
  int Start(const AudioClip& clip, float gain, float pitch, bool loop, float offset) override;
  bool Upload(const AudioClip& clip) override { return context_ && BufferFor(clip) != 0; }
  void Stop(int channel) override;
  void Set(int channel, float gain, float pitch) override;
  void SetListener(float gain, bool paused) override;
  bool Poll(double realDt) override;

  bool connected() const { return context_ != nullptr; }
  const std::string& deviceName() const { return deviceName_; }

 private:
  OpenALAudioBackend() = default;
  bool OpenDevice(std::string* error);
  void CloseDevice();
  bool DeviceConnected() const;
  unsigned BufferFor(const AudioClip& clip);

  ALCdevice_struct* device_ = nullptr;
  ALCcontext_struct* context_ = nullptr;
  std::string deviceName_;
  std::vector<unsigned> sources_;
  std::vector<bool> busy_;
  std::map<const AudioClip*, unsigned> buffers_;
  float listenerGain_ = 1;
  bool paused_ = false;
  double sinceCheck_ = 0;
  bool lostLogged_ = false;
};

}  // namespace engine
