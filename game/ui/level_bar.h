#pragma once
// One bar of a level dot: an optional warning sign and the completed/current markers.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
}

namespace game {

class LevelBar : public engine::Component {
 public:
  TORBAKK_COMPONENT(LevelBar)

  engine::Ref<engine::Image> icon;         // warning sign
  engine::Ref<engine::GameObject> green;   // level completed
  engine::Ref<engine::GameObject> orange;  // current level
};

}  // namespace game
