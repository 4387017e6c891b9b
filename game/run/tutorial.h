#pragma once
// The tutorial's current step lives in the store; IsTutorial latches off for the process once the
// stored step has been seen as End, so a step stored later does not restart it.
#include "engine/store/pref_slot.h"
#include "game/run/tutorial_steps.h"

namespace game {

class Tutorial {
 public:
  static constexpr const char* kPrefsTutorialSteps = "TutorialSteps";

  // A stored value outside the enumeration (or of another type) reads as End.
  static TutorialSteps CurrStep();
  static void SetCurrStep(TutorialSteps step);
  static bool IsTutorial();
  // A first launch (no stored step and no stored progress) stores FirstDrive, so the tutorial runs;
  // the end latch is cleared, since managers created earlier may already have asked. Returns
  // whether it started the tutorial.
  static bool StartOnFirstLaunch();

 private:
  // Class-wide state, reset for every new World.
  struct Shared {
    bool end = false;
    engine::PrefSlot<int> step{kPrefsTutorialSteps};  // read every frame while driving
  };
  static Shared shared;
  friend struct TutorialStatics;
};
inline Tutorial::Shared Tutorial::shared;

}  // namespace game
