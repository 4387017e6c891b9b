#pragma once

namespace game {

// The guided runs in order; End also means the tutorial never started.
enum class TutorialSteps {
  FirstDrive = 0,
  BuyFuel = 1,
  SecondDrive = 2,
  TwoMountains = 3,
  End = 4,
};

}  // namespace game
