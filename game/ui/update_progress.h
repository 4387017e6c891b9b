#pragma once
// The row of progress dots on an upgrade button. Each completed row pays a coin bonus with a
// floating label and a flight of coins into the wallet counter.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"

namespace engine {
class Image;
}

namespace game {

class UpdateProgress : public engine::Component {
 public:
  TORBAKK_COMPONENT(UpdateProgress)

  static constexpr float kBonusLabelFrom = 20;
  static constexpr float kBonusLabelTo = 230;
  static constexpr float kBonusLabelSeconds = 2;
  static constexpr float kFlightDelay = 0.5f;
  static constexpr int kFlightCoins = 15;

  std::vector<engine::Ref<engine::Image>> progressDots;
  engine::Ref<engine::GameObject> coinTarget;  // the wallet counter
  // The owning shop's object (it carries UpgradeButtons).
  engine::Ref<engine::GameObject> system;
  bool full = false;  // the whole row lit while a bonus is paid
  // Same template as the shop's addCoinTextPrefab.
  engine::TemplateRef addCoinTextPrefab{"UI/AddCoinText"};

  // `p` is the upgrade's level; `isNewLevel` right after it rose by `gained` levels, with the shop's
  // bonus in `coins`. Every row the rise completed pays, also one it passed (a grant of several).
  void SetProgress(int coins, int p, engine::GameObject* system, bool isNewLevel, int gained = 1);
  engine::Task SetProgressCoro(int coins, int level, int gained = 1);
  // Rows of `dots` completed by rising from `level` - `gained` to `level`.
  static int RowsCompleted(int level, int gained, int dots);

 private:
  void ShowDots(int p);
  void Refresh();
};

}  // namespace game
