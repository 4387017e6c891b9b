#pragma once
// The ear of the scene. The class-wide pause silences every source at once (sound setting off)
// and resumes them where they were; volume is the master gain.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace engine {

class AudioListener : public Component {
 public:
  TORBAKK_COMPONENT(AudioListener)

  static bool pause();
  static void SetPause(bool paused);
  static float volume();
  static void SetVolume(float volume);
};

}  // namespace engine
