/*
 * Fills the run's progress bar each frame from the vehicle's progress and writes the labels at its
 * two ends. Start calls SetSize, which sets the labels and puts the end dot out; Update then
 * drives SetFill, which lights the dot once the fill reaches 1. Nothing in SetFill puts the dot
 * out again, so a fresh run needs SetSize.
 */
#include "game/ui/progress_bar.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/level.h"
#include "game/run/tutorial.h"
#include "game/vehicle/rear_wheel_drive.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<ProgressBar>("ProgressBar")
                      .Field("bar", &ProgressBar::bar)
                      .Field("dot2", &ProgressBar::dot2)
                      .Field("levelsDots", &ProgressBar::levelsDots);
}  // namespace

void ProgressBar::Awake() { ins_ = this; }

void ProgressBar::Start() { SetSize(); }

void ProgressBar::SetFill(float p) {
  if (!bar) return;
  bar->SetFillAmount(p);
  if (p >= 1 && dot2) dot2->gameObject().SetActive(true);
}

std::pair<std::string, std::string> ProgressBar::EndLabels() {
  // The tutorial is tested first, so its labels win over the empty ones of the open world
  // challenge.
  if (Tutorial::IsTutorial()) {
    const TutorialSteps step = Tutorial::CurrStep();
    if (step == TutorialSteps::FirstDrive || step == TutorialSteps::SecondDrive) return {"t1", "t2"};
    return {"t2", "t3"};
  }
  if (GameManager::OpenWorldChallenge()) return {"", ""};
  const long long level = Upgrades::Level();  // wide: a stored level may be the largest int
  // Stored levels count from 0: level 0 gives "1" and "2".
  return {std::to_string(level + 1), std::to_string(level + 2)};
}

void ProgressBar::SetSize() {
  const auto [first, second] = EndLabels();
  if (levelsDots.size() > 0 && levelsDots[0]) levelsDots[0]->SetText(first);
  if (levelsDots.size() > 1 && levelsDots[1]) levelsDots[1]->SetText(second);
  if (dot2) dot2->gameObject().SetActive(false);
}

void ProgressBar::Update() {
  if (GameManager::shared.GameWin) {
    // A win shows a full bar wherever the vehicle stopped.
    SetFill(1);
    return;
  }
  Level* level = Level::Ins();
  // The test on endP also guards the division. Progress 150 with endP 600 fills 0.25.
  if (level && level->endP > 0) SetFill(RearWheelDrive::shared.progress / level->endP);
}

}  // namespace game
