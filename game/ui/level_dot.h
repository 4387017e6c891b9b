#pragma once
// One level on a world strip. Bars 0 and 2 carry a warning sign, bar 1 is the plain bar.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

class LevelBar;

class LevelDot : public engine::Component {
 public:
  TORBAKK_COMPONENT(LevelDot)

  std::vector<engine::Ref<LevelBar>> bars;
  engine::Ref<engine::Text> number;  // optional: the level's number on the marker

  void SetNumber(int n);

  void Green();
  void Orange();
  void Grey();

 private:
  void Mark(bool green, bool orange);
};

}  // namespace game
