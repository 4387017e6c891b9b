/*
 * Lights an upgrade's dots and pays for the rows a level rise completes. SetProgress redraws the
 * dots each time, but starts SetProgressCoro only for a new level. The coroutine shows the label,
 * hands the sum to UI::CoinAnim for the wallet credit, and refreshes the shop after the flight
 * delay.
 */
#include "game/ui/update_progress.h"

#include <algorithm>
#include <string>

#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "game/progression/upgrade_buttons.h"
#include "game/ui/add_coin_text.h"
#include "game/ui/game_panel.h"
#include "game/ui/ui.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<UpdateProgress>("UpdateProgress")
                      .Field("progressDots", &UpdateProgress::progressDots)
                      .Field("coinTarget", &UpdateProgress::coinTarget)
                      .Field("addCoinTextPrefab", &UpdateProgress::addCoinTextPrefab);
}  // namespace

void UpdateProgress::SetProgress(int coins, int p, engine::GameObject* shop, bool isNewLevel, int gained) {
  system = shop;
  ShowDots(p);
  if (isNewLevel) StartCoroutine(SetProgressCoro(coins, p, gained));
}

// Counts the row ends passed by comparing whole rows before and after: with 3 dots, rising by 5 to
// level 7 gives 7/3 - 2/3 = 2 rows.
int UpdateProgress::RowsCompleted(int level, int gained, int dots) {
  if (dots <= 0 || level <= 0 || gained <= 0) return 0;
  const int from = std::max(0, level - gained);
  return level / dots - from / dots;
}

// The remainder is what lights up: with 5 dots, level 7 lights 2. Level 5 lights none, which is
// why full is needed to show a row just completed.
void UpdateProgress::ShowDots(int p) {
  const int n = static_cast<int>(progressDots.size());
  const int lit = n > 0 ? p % n : 0;
  for (int i = 0; i < n; ++i)
    if (progressDots[i]) progressDots[i]->gameObject().SetActive(i < lit || full);
}

void UpdateProgress::Refresh() {
  // The shop calls SetProgress again with the upgrade's level.
  if (UpgradeButtons* shop = system ? system->GetComponent<UpgradeButtons>() : nullptr) shop->Refresh();
}

engine::Task UpdateProgress::SetProgressCoro(int coins, int level, int gained) {
  if (level <= 0) co_return;
  const int n = static_cast<int>(progressDots.size());
  if (const int rows = RowsCompleted(level, gained, n); rows > 0) {
    coins *= rows;
    full = true;
    ShowDots(level);
    engine::Transform* parent = transform().parent();
    engine::GameObject* label = engine::Instantiate(addCoinTextPrefab, parent);
    if (AddCoinText* text = label ? label->GetComponent<AddCoinText>() : nullptr) {
      text->Show("+" + std::to_string(coins), true, kBonusLabelFrom, kBonusLabelTo, kBonusLabelSeconds);
    } else {
      engine::Log::Error("UpdateProgress: the label template '{}' has no AddCoinText",
                         addCoinTextPrefab.path);
    }
    if (UI* ui = UI::Ins()) {
      GamePanel* panel = GamePanel::Instance();
      // The flight runs on the UI and can outlive this component, so its callback holds a Ref and
      // tests it.
      engine::Ref<UpdateProgress> self(this);
      ui->CoinAnim(
          static_cast<float>(coins), kFlightDelay, label, coinTarget.get(),
          panel ? &panel->gameObject() : nullptr,
          [self] {
            if (self) self->Refresh();
          },
          kFlightCoins);
    }
  }
  co_await engine::WaitForSeconds{kFlightDelay};
  Refresh();
  // Cleared after the refresh, so dots redrawn during it stay lit; the next ShowDots gives the
  // real count.
  full = false;
}

}  // namespace game
