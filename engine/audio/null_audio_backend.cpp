/*
 * Records sounds in a list of channels without playing them, the index of an entry being the
 * channel number given to the caller.
 */
#include "engine/audio/null_audio_backend.h"

namespace engine {

int NullAudioBackend::Start(const AudioClip& clip, float gain, float pitch, bool loop, float offset) {
  ++started;
  // Takes the lowest free slot: with 0 and 2 busy, the new sound gets 1. Entries are not removed,
  // so numbers already handed out keep their meaning.
  std::size_t i = 0;
  while (i < channels.size() && channels[i].busy) ++i;
  if (i == channels.size()) channels.emplace_back();
  channels[i] = Channel{&clip, gain, pitch, loop, offset, true};
  return static_cast<int>(i);
}

void NullAudioBackend::Stop(int channel) {
  if (channel >= 0 && channel < static_cast<int>(channels.size())) channels[channel].busy = false;
}

void NullAudioBackend::Set(int channel, float gain, float pitch) {
  if (channel < 0 || channel >= static_cast<int>(channels.size())) return;
  channels[channel].gain = gain;
  channels[channel].pitch = pitch;
}

int NullAudioBackend::audibleChannels() const {
  if (listenerPaused || listenerGain <= 0) return 0;
  int n = 0;
  for (auto& c : channels) n += c.busy && c.gain > 0 ? 1 : 0;
  return n;
}

}  // namespace engine
