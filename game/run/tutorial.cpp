/*
 * Tracks the tutorial step in the preferences and answers whether the tutorial is running.
 * shared.end remembers that it is over, so IsTutorial stops reading the step.
 */
#include "game/run/tutorial.h"

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/progression/upgrades.h"

namespace game {

struct TutorialStatics {
  static bool Register() { return engine::StaticState::Register(Tutorial::shared); }
};

namespace {
const bool kReset = TutorialStatics::Register();
}  // namespace

TutorialSteps Tutorial::CurrStep() {
  const int def = static_cast<int>(TutorialSteps::End);
  // A missing key reads as End, so a save without a step counts as having no tutorial to play.
  const int v = shared.step.Get(engine::World::Current().prefs(), def);
  if (v < static_cast<int>(TutorialSteps::FirstDrive) || v > def) {
    engine::Log::Error("Tutorial: stored step {} under \"{}\" is not a step (0..4); reading it as End", v,
                       kPrefsTutorialSteps);
    return TutorialSteps::End;
  }
  return static_cast<TutorialSteps>(v);
}

void Tutorial::SetCurrStep(TutorialSteps step) {
  engine::World::Current().prefs().SetInt(kPrefsTutorialSteps, static_cast<int>(step));
}

bool Tutorial::StartOnFirstLaunch() {
  engine::Prefs& prefs = engine::World::Current().prefs();
  // A save from before the tutorial existed has progress but no step: it keeps playing levels.
  if (prefs.HasKey(kPrefsTutorialSteps) || prefs.HasKey(Upgrades::kPrefsLevel) ||
      prefs.HasKey(Upgrades::kPrefsCoins))
    return false;
  SetCurrStep(TutorialSteps::FirstDrive);
  // Without this, an end remembered by an earlier IsTutorial call would hide the step just stored.
  shared.end = false;
  return true;
}

bool Tutorial::IsTutorial() {
  // Once set, this answer holds even if SetCurrStep stores an earlier step; StartOnFirstLaunch or
  // a state reset clears it.
  if (shared.end) return false;
  const bool running = CurrStep() != TutorialSteps::End;
  if (!running) shared.end = true;
  return running;
}

}  // namespace game
