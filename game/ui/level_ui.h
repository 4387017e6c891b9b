#pragma once
// One challenge level's tile in a world's list: its number, the time to beat, a line saying where
// the player stands, a trophy once beaten, a padlock while closed, and a difficulty mark. Closed
// tiles open at once for a rewarded video.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "game/ads/pm.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class LevelUI : public engine::Component {
 public:
  TORBAKK_COMPONENT(LevelUI)

  // Store key, followed by the level's id: 5 once the level was opened by a video.
  static constexpr const char* kPrefsOpenWorldLevel = "Open_World_Challenge_Mode_Lvl_";
  static constexpr int kFlagSet = 5;
  static constexpr const char* kEventUnlockedVideo = "a_world_level_unlocked_video";
  static constexpr const char* kParamId = "id";

  engine::math::Color blue{0.3f, 0.7f, 1, 1};
  engine::math::Color orange{1, 0.6f, 0.1f, 1};
  engine::Ref<engine::Image> blueBackground;
  engine::Ref<engine::Image> orangeBackground;
  engine::Ref<engine::Text> numberText;
  engine::Ref<engine::Text> time;
  engine::Ref<engine::Text> informationText;
  engine::Ref<engine::GameObject> trophy;
  engine::Ref<engine::GameObject> padlock;
  std::vector<engine::Ref<engine::GameObject>> diffucult;  // harder marks further up

  int numberID = 0;  // from 1 within the world
  int lvl = 0;       // level index to play
  int id = 0;        // the level's identifier
  bool allowClick = false;
  bool isUnlocked = false;

  struct Shared {
    int OpenWorldLvIDlToUnlock = -1;  // the level waiting for its unlock video
  };
  static Shared shared;

  static bool OpenedByVideo(int id);
  // Which difficulty mark a level index gets among `marks`, over a catalogue of `levelsAmount`.
  static int MarkIndex(int lvl, int levelsAmount, int marks);

  void Set(bool best, int number, float timeSec, const std::string& text, bool allowClick, int lvl, int id);
  void Button();
  void ButtonAnim();

  void OnDestroy() override;

 private:
  void OnVideoWatched(VIDEO video);
  int videoToken_ = 0;
};

// Defined after the class: its defaults need the complete type.
inline LevelUI::Shared LevelUI::shared{};

}  // namespace game
