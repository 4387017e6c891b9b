/*
 * Plays clips through a pool of OpenAL sources, a channel number being an index into both sources_
 * and busy_. OpenDevice fills the pool, and CloseDevice empties it together with the clip buffers,
 * so a null context_ means running silent and the channel calls then do nothing. Poll closes a
 * lost device and later tries to open one again; it returns true after a reopen, when the channels
 * and buffers from before are gone. The listener's gain and pause outlive the device.
 */
#include "engine/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/log/log.h"

namespace engine {

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(std::string* error) {
  // make_unique cannot reach the private constructor.
  std::unique_ptr<OpenALAudioBackend> b(new OpenALAudioBackend());
  if (!b->OpenDevice(error)) return nullptr;
  return b;
}

OpenALAudioBackend::~OpenALAudioBackend() { CloseDevice(); }

namespace {
// The sound libraries print their own diagnostics while they probe for a device (a dozen lines
// on a machine without one); the game says it once in its log instead.
class QuietStderr {
 public:
  // Redirects the descriptor itself, which also catches text that bypasses the stdio stream. It
  // holds for the whole process, other threads included, until the destructor runs. The flush lets
  // text already buffered out before the switch.
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    // Text buffered during the probe has to go to /dev/null before the real stderr is back.
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

bool OpenALAudioBackend::OpenDevice(std::string* error) {
  QuietStderr quiet;
  device_ = alcOpenDevice(nullptr);
  if (!device_) {
    if (error) *error = "alcOpenDevice found no output device";
    return false;
  }
  context_ = alcCreateContext(device_, nullptr);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    if (error) *error = "alcCreateContext failed";
    CloseDevice();
    return false;
  }
  const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  deviceName_ = n ? n : "";
  sources_.assign(kChannels, 0);
  // Clears an older error so that the check below speaks for alGenSources alone.
  alGetError();
  alGenSources(kChannels, sources_.data());
  if (alGetError() != AL_NO_ERROR) {
    if (error) *error = "alGenSources failed";
    // A failed alGenSources creates no sources, so the zeros are dropped before CloseDevice would
    // try to delete them.
    sources_.clear();
    CloseDevice();
    return false;
  }
  busy_.assign(kChannels, false);
  for (ALuint s : sources_) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // 2D: no attenuation
  alListenerf(AL_GAIN, listenerGain_);
  return true;
}

void OpenALAudioBackend::CloseDevice() {
  if (context_) {
    // Deleting needs the context current, and sources go first because OpenAL refuses to delete a
    // buffer that is still attached to one. The context is then released before it is destroyed,
    // and the device is closed last.
    alcMakeContextCurrent(context_);
    if (!sources_.empty()) {
      alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
      alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    }
    for (auto& [clip, buf] : buffers_) alDeleteBuffers(1, &buf);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
  context_ = nullptr;
  device_ = nullptr;
  sources_.clear();
  busy_.clear();
  buffers_.clear();
}

bool OpenALAudioBackend::DeviceConnected() const {
  if (!device_) return false;
  // Without this extension a loss cannot be noticed, so the device counts as connected.
  if (!alcIsExtensionPresent(device_, "ALC_EXT_disconnect")) return true;
  ALCint connected = 1;
  alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
  return connected != 0;
}

// Uploads a clip on first use and keeps the buffer until the device closes. The key is the clip's
// address, so a clip has to stay where it is for that long.
unsigned OpenALAudioBackend::BufferFor(const AudioClip& clip) {
  auto it = buffers_.find(&clip);
  if (it != buffers_.end()) return it->second;
  if (clip.samples.empty()) return 0;  // released: the subsystem reads it again for a new device
  ALuint buf = 0;
  alGetError();
  alGenBuffers(1, &buf);
  alBufferData(buf, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
               static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    Log::Warn("audio: could not upload clip '{}'", clip.name);
    alDeleteBuffers(1, &buf);
    return 0;
  }
  buffers_[&clip] = buf;
  return buf;
}

int OpenALAudioBackend::Start(const AudioClip& clip, float gain, float pitch, bool loop, float offset) {
  if (!context_ || clip.frames() == 0) return -1;
  auto free = std::find(busy_.begin(), busy_.end(), false);
  if (free == busy_.end()) {
    Log::Debug("audio: all {} channels busy, '{}' stays silent", kChannels, clip.name);
    return -1;
  }
  const int ch = static_cast<int>(free - busy_.begin());
  // busy_ is set only at the end, so a failed upload leaves the channel free.
  const ALuint buf = BufferFor(clip);
  if (!buf) return -1;
  const ALuint s = sources_[ch];
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buf));
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // OpenAL rejects a negative gain or a pitch that is not positive and keeps the old value, which
  // here would be that of the source's previous sound.
  alSourcef(s, AL_GAIN, std::max(gain, 0.0f));
  alSourcef(s, AL_PITCH, std::max(pitch, 0.01f));
  alSourcef(s, AL_SEC_OFFSET, std::clamp(offset, 0.0f, static_cast<float>(clip.length())));
  if (paused_)
    alSourcePause(s);  // queued for the resume
  else
    alSourcePlay(s);
  busy_[ch] = true;
  return ch;
}

// A channel stays taken until this is called, even after its clip has run out, since nothing in
// this class frees it at the end of a sound.
void OpenALAudioBackend::Stop(int channel) {
  if (!context_ || channel < 0 || channel >= static_cast<int>(sources_.size())) return;
  alSourceStop(sources_[channel]);
  alSourcei(sources_[channel], AL_BUFFER, 0);
  busy_[channel] = false;
}

void OpenALAudioBackend::Set(int channel, float gain, float pitch) {
  if (!context_ || channel < 0 || channel >= static_cast<int>(sources_.size())) return;
  alSourcef(sources_[channel], AL_GAIN, std::max(gain, 0.0f));
  alSourcef(sources_[channel], AL_PITCH, std::max(pitch, 0.01f));
}

void OpenALAudioBackend::SetListener(float gain, bool paused) {
  // Stored even without a device, so that OpenDevice and Start find the current values after a
  // reopen.
  listenerGain_ = gain;
  const bool changed = paused != paused_;
  paused_ = paused;
  if (!context_) return;
  alListenerf(AL_GAIN, std::max(gain, 0.0f));
  if (!changed) return;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    if (!busy_[i]) continue;
    ALint state = 0;
    alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING)
      alSourcePause(sources_[i]);
    else if (!paused && (state == AL_PAUSED || state == AL_INITIAL))
      alSourcePlay(sources_[i]);  // resumes from the paused position; a finished one stays done
  }
}

bool OpenALAudioBackend::Poll(double realDt) {
  // One timer serves both states: the wait for the next connection check while open, and for the
  // next attempt while closed. It restarts when a loss is noticed, so the first reopen is tried 2
  // seconds after that.
  sinceCheck_ += realDt;
  if (context_) {
    if (sinceCheck_ < kConnectionCheckSeconds) return false;
    sinceCheck_ = 0;
    if (DeviceConnected()) return false;
    Log::Warn("audio: output device '{}' disconnected; running silent until it can be reopened", deviceName_);
    lostLogged_ = false;
    CloseDevice();
    return false;
  }
  if (sinceCheck_ < kReopenRetrySeconds) return false;
  sinceCheck_ = 0;
  std::string why;
  if (!OpenDevice(&why)) {
    // Logged once per outage; the flag is cleared when the next loss is noticed.
    if (!lostLogged_) Log::Debug("audio: reopening the device failed: {}", why);
    lostLogged_ = true;
    return false;
  }
  Log::Info("audio: reopened output device '{}'", deviceName_);
  return true;
}

}  // namespace engine
