#pragma once
// Optional object of level scenes that groups their Level objects and makes its own scene active
// before the first frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/run/level.h"

namespace game {

class LevelsContainer : public engine::Component {
 public:
  TORBAKK_COMPONENT(LevelsContainer)

  std::string sceneName;
  std::vector<engine::Ref<Level>> levels;  // filled by LoadLevels()

  static LevelsContainer* Ins() { return engine::InstanceOf(ins_); }

  // Authoring: collects the Level objects under this one, inactive ones included.
  void LoadLevels();

  void Awake() override;
  void Start() override;

 private:
  static inline engine::Ref<LevelsContainer> ins_;
};

}  // namespace game
