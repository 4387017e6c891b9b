#pragma once
// The start screen's way into the challenge mode: greyed with a padlock and a count of the levels
// still to play until the mode opens, then the button that opens the world list.
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"

namespace engine {
class Text;
}

namespace game {

class ChallengeButtonUI : public engine::Component {
 public:
  TORBAKK_COMPONENT(ChallengeButtonUI)

  static constexpr const char* kPanelChooseWorld = "choose world panel";
  static constexpr float kRefreshSeconds = 1;
  static constexpr float kLockedTextDim = 0.7f;

  engine::Ref<engine::Text> levelsToText;
  engine::Ref<engine::GameObject> padlock;
  engine::Ref<engine::GameObject> textLocked;
  engine::Ref<engine::GameObject> textUnlocked;
  engine::Ref<engine::GameObject> car1Icon;  // shown while the challenge truck is still to earn
  bool isButtonAnim = false;

  // "N levels to": the levels still to play in normal mode before the mode opens.
  static std::string LevelsToText();
  static long long LevelsToGo();
  void Refresh();
  void ChallangeButton();
  void ButtonAnim();

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Texts have no grey material: a locked button draws them in a dimmed grey of their own colour.
  void GreyTexts(bool locked);
  std::vector<std::pair<engine::Ref<engine::Text>, engine::math::Color>> textColours_;
  // The count the text shows: the text is built again only when it changes.
  long long shownLevels_ = 0;
  bool shown_ = false;
};

}  // namespace game
