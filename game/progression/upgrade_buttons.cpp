/*
 * Chooses what the upgrade shop offers for a video and hands out the levels once the video has
 * been watched. SetButtons clears the old offer, lets GoldenFrame raise a special one at certain
 * win counts, and otherwise marks at most one button the player cannot afford. A golden-frame
 * request leaves its button key in currentKey, and OnVideoWatched uses it to find the button
 * before choosing offers again. The offer itself lives in class-wide state, which the
 * cross-promotion code also reads.
 */
#include "game/progression/upgrade_buttons.h"

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/store/prefs.h"
#include "game/ads/crosspromo_controller.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/ui/upgrade_button.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<UpgradeButtons>("UpgradeButtons")
                      .Field("buttons", &UpgradeButtons::buttons)
                      .Field("addCoinTextPrefab", &UpgradeButtons::addCoinTextPrefab)
                      .Field("challangeModeContainer", &UpgradeButtons::challangeModeContainer);

const bool kReset = engine::StaticState::Register(UpgradeButtons::shared);

engine::Prefs& Store() { return engine::World::Current().prefs(); }

constexpr float kShineGap = 0.5f;    // s between two buttons' shines
constexpr float kShineRound = 1.0f;  // s after the last button

}  // namespace

int UpgradeButtons::GoldenFrameReward() { return PM::GetRemoteParameterInt(kRemoteReward, kRewardDefault); }

void UpgradeButtons::Awake() {
  currentKey.clear();
  // The handler captures this, so the token is kept for OnDestroy to unsubscribe before the
  // component goes away.
  videoToken_ = PM::VideoWatched.Add([this](VIDEO type) { OnVideoWatched(type); });
  shared.CurrentGoldenFrame = UpgradesEnum::NONE;
  CrosspromoController::shared.goldenFrameIsMoreCoins = [] {
    return shared.CurrentGoldenFrame == UpgradesEnum::MORECOINS;
  };
}

void UpgradeButtons::OnDestroy() { PM::VideoWatched.Remove(videoToken_); }

void UpgradeButtons::OnEnable() {
  showed_ = true;
  gameObject().SetActive(true);
  SetButtons();
  // A loop still running from an earlier enable is stopped first; two loops would make the buttons
  // shine twice per round.
  if (shines_) StopCoroutine(shines_);
  shines_ = StartCoroutine(ShinesCoro());
}

// Leaves showed_ alone, since only Hide clears it: a video that ends while the object is disabled
// some other way still grants its levels.
void UpgradeButtons::OnDisable() { shines_ = {}; }

void UpgradeButtons::Hide() {
  showed_ = false;
  gameObject().SetActive(false);
}

void UpgradeButtons::GoldenFrame() {
  engine::Prefs& store = Store();
  const int wins = GameManager::WinningsCounter();
  // The first call fixes the starting win count, even with the feature switched off remotely. With
  // a start of 4 and the default offsets, frames come at 6, 9 and 13 wins.
  if (!store.HasKey(kPrefsStartCounter)) store.SetInt(kPrefsStartCounter, wins);

  if (PM::GetRemoteParameterBool(kRemoteEnabled, true)) {
    const int start = store.GetInt(kPrefsStartCounter, wins);
    if (wins == engine::math::Mathf::AddSaturated(start,
                                                  PM::GetRemoteParameterInt(kRemoteFirst, kFirstDefault)) &&
        store.GetInt(kPrefsShowed1, 0) == 0) {
      // The mark stops a second call at the same win count from drawing again, for instance the
      // SetButtons after the reward video.
      store.SetInt(kPrefsShowed1, kShowedMark);
      // 0 and 1 are the values of ENGINE and FUEL. The draw is stored because the second frame
      // offers the other of the two.
      const int kind = engine::Random::value() < 0.5f ? 0 : 1;
      store.SetInt(kPrefsType1, kind);
      shared.CurrentGoldenFrame = static_cast<UpgradesEnum>(kind);
    } else if (wins == engine::math::Mathf::AddSaturated(
                           start, PM::GetRemoteParameterInt(kRemoteSecond, kSecondDefault)) &&
               store.GetInt(kPrefsShowed2, 0) == 0) {
      store.SetInt(kPrefsShowed2, kShowedMark);
      const int kind = store.GetInt(kPrefsType1, 0) == 0 ? 1 : 0;
      store.SetInt(kPrefsType2, kind);
      shared.CurrentGoldenFrame = static_cast<UpgradesEnum>(kind);
    } else if (wins == engine::math::Mathf::AddSaturated(
                           start, PM::GetRemoteParameterInt(kRemoteThird, kThirdDefault)) &&
               store.GetInt(kPrefsShowed3, 0) == 0) {
      store.SetInt(kPrefsShowed3, kShowedMark);
      shared.CurrentGoldenFrame = UpgradesEnum::MORECOINS;
    }
  }

  if (challangeModeContainer) {
    const float s = shared.CurrentGoldenFrame == UpgradesEnum::ENGINE ? kChallengeScaleEngineFrame : 1.0f;
    challangeModeContainer->transform().SetLocalScale({s, s, s});
  }
}

void UpgradeButtons::SetButtons() {
  for (auto& b : buttons)
    if (b) b->byVideo = false;
  GoldenFrame();

  Upgrades* up = Upgrades::Ins();
  if (shared.CurrentGoldenFrame == UpgradesEnum::NONE && up) {
    const float coins = Upgrades::Coins();
    const int a = engine::Random::Range(0, 1000);
    // Six consecutive values visit each button position twice from a random start: 7 gives 1, 2,
    // 0, 1, 2, 0. The first that passes wins, and when none does there is no video offer.
    for (int i = a; i <= a + 5; ++i) {
      const int p = i % 3;
      bool pass = false;
      if (p == 0) pass = up->FuelCost() > coins && lastUpgraded != UpgradesEnum::ENGINE;
      if (p == 1) pass = up->EngineCost() > coins && lastUpgraded != UpgradesEnum::FUEL;
      if (p == 2) pass = up->CoinsMultiplierCost() > coins && lastUpgraded != UpgradesEnum::MORECOINS;
      if (!pass) continue;
      if (p < static_cast<int>(buttons.size()) && buttons[p]) buttons[p]->byVideo = true;
      break;
    }
  }
  Refresh();
}

void UpgradeButtons::Refresh() {
  for (auto& b : buttons)
    if (b) b->RefreshButton();
}

void UpgradeButtons::UpgradeForVideo(VIDEO type, const std::string& key) {
  currentKey = key;
  if (PM* pm = PM::Ins()) pm->TryShowVideo(type);
}

void UpgradeButtons::OnVideoWatched(VIDEO type) {
  if (!showed_) return;
  if (type == VIDEO::GOLDEN_FRAME) {
    for (auto& b : buttons) {
      if (!b || b->key != currentKey) continue;
      // Cleared before the grant, so code run by UpgradePowerUp already sees no golden frame on
      // offer.
      shared.CurrentGoldenFrame = UpgradesEnum::NONE;
      b->UpgradePowerUp(true, GoldenFrameReward(), true);
      break;
    }
  } else {
    for (auto& b : buttons) {
      if (!b || b->type != type) continue;
      b->UpgradePowerUp(true, 1, false);
      break;
    }
  }
  SetButtons();
}

engine::Task UpgradeButtons::ShinesCoro() {
  for (;;) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      UpgradeButton* b = buttons[i].get();
      if (!b || b->inactive) continue;
      b->PlayShine();
      co_await engine::WaitForSeconds{kShineGap};
    }
    // This wait also keeps the loop suspending when every button is missing or inactive; without
    // it the coroutine would spin forever. Three active buttons make a round of 3 * 0.5 + 1 = 2.5
    // s.
    co_await engine::WaitForSeconds{kShineRound};
  }
}

}  // namespace game
