#pragma once
// The level progress map on the start screen: the pictures the strip builder (the
// levels-progress-create tool) uses to lay out one strip per world. The strips below it do the work.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

class LevelsProgress : public engine::Component {
 public:
  TORBAKK_COMPONENT(LevelsProgress)

  std::vector<std::string> locationsImg;  // by LevelType
  std::vector<std::string> attentionImg;  // by AttentionEnum
  engine::TemplateRef lvlPref;            // the look of one strip
};

}  // namespace game
