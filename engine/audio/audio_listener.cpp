#include "engine/audio/audio_listener.h"

#include "engine/audio/audio.h"

namespace engine {

namespace {
const auto kReg = ComponentType<AudioListener>("AudioListener");
}

// The state lives in the world's Audio subsystem, so each new World starts unpaused.
bool AudioListener::pause() { return World::Current().Get<Audio>().listenerPaused(); }
void AudioListener::SetPause(bool paused) { World::Current().Get<Audio>().SetListenerPaused(paused); }
float AudioListener::volume() { return World::Current().Get<Audio>().listenerVolume(); }
void AudioListener::SetVolume(float volume) { World::Current().Get<Audio>().SetListenerVolume(volume); }

}  // namespace engine
