#pragma once
// One world's tile in the challenge world list: its picture and name, how many of its times are
// beaten, and a trophy once all are. A press opens the world's level list.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/run/level_type.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class WorldUI : public engine::Component {
 public:
  TORBAKK_COMPONENT(WorldUI)

  LevelType levelType = LevelType::none;
  engine::Ref<engine::Text> progressText;
  engine::Ref<engine::GameObject> allUnlocked;
  engine::Ref<engine::GameObject> noAllUnlocked;
  engine::Ref<engine::GameObject> trophy;
  engine::Ref<engine::Image> picture;  // the world's location picture
  engine::Ref<engine::Text> nameText;  // the world's name
  bool isButtonAnim = false;

  // The location picture of a world in the sprite atlas.
  static const char* LocationSprite(LevelType type);
  void SetLevelType(LevelType type);
  void Refresh();

  void GOBUtton();
  void ButtonAnim();

  void OnEnable() override;
};

}  // namespace game
