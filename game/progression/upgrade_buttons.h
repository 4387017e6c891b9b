#pragma once
// The upgrade shop on the game panel: three upgrade buttons, the one video offer among them and
// the golden frame that grants several levels for one video at certain win counts.
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "game/ads/pm.h"
#include "game/progression/upgrades_enum.h"

namespace game {

class UpgradeButton;

class UpgradeButtons : public engine::Component {
 public:
  TORBAKK_COMPONENT(UpgradeButtons)

  static constexpr const char* kPrefsStartCounter = "golden_frame_start_counter";
  static constexpr const char* kPrefsShowed1 = "golden_frame_1_showed";
  static constexpr const char* kPrefsShowed2 = "golden_frame_2_showed";
  static constexpr const char* kPrefsShowed3 = "golden_frame_3_showed";
  static constexpr const char* kPrefsType1 = "golden_frame_1_type";
  static constexpr const char* kPrefsType2 = "golden_frame_2_type";
  static constexpr int kShowedMark = 5;

  static constexpr const char* kRemoteEnabled = "golden_frame_enabled";
  static constexpr const char* kRemoteFirst = "golden_frame_1";
  static constexpr const char* kRemoteSecond = "golden_frame_2";
  static constexpr const char* kRemoteThird = "golden_frame_3";
  static constexpr const char* kRemoteReward = "golden_frame_reward";
  static constexpr int kFirstDefault = 2;
  static constexpr int kSecondDefault = 5;
  static constexpr int kThirdDefault = 9;
  static constexpr int kRewardDefault = 5;

  static constexpr const char* kEventForCoins = "upgrade_for_coins";
  static constexpr const char* kEventFromVideo = "upgrade_from_video";
  static constexpr const char* kEventFromGoldenFrame = "upgrade_from_golden_frame";

  static constexpr float kChallengeScaleEngineFrame = 0.8f;

  // Kind of the golden frame on offer; NONE when there is none.
  // Class-wide state, reset for every new World.
  struct Shared {
    UpgradesEnum CurrentGoldenFrame = UpgradesEnum::NONE;
  };
  static Shared shared;

  std::vector<engine::Ref<UpgradeButton>> buttons;  // positions 0, 1, 2 bind the video-offer tests
  UpgradesEnum lastUpgraded = UpgradesEnum::NONE;
  std::string currentKey;
  engine::TemplateRef addCoinTextPrefab{"UI/AddCoinText"};
  engine::Ref<engine::GameObject> challangeModeContainer;

  static int GoldenFrameReward();

  void SetButtons();
  void GoldenFrame();
  void Refresh();
  void UpgradeForVideo(VIDEO type, const std::string& key);
  void Hide();
  bool showed() const { return showed_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnVideoWatched(VIDEO type);
  engine::Task ShinesCoro();

  bool showed_ = false;
  engine::Coroutine shines_{};
  engine::Event<VIDEO>::Token videoToken_ = 0;
};
inline UpgradeButtons::Shared UpgradeButtons::shared;

}  // namespace game
