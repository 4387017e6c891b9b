#pragma once
// The strip of level dots of one world on the start screen. Only the strip that covers the
// current level survives; its dots show done, current and ahead.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
}

namespace game {

class LevelDot;

class ProgressLevel : public engine::Component {
 public:
  TORBAKK_COMPONENT(ProgressLevel)

  // Parts of the strip's look, found by name under the strip when not set.
  static constexpr const char* kDotsName = "Dots";
  static constexpr const char* kStartCityName = "StartCity";
  static constexpr const char* kEndCityName = "EndCity";
  static constexpr const char* kWorldNameName = "Name";  // label under each world picture
  static constexpr float kDotSpacing = 150;              // canvas units between dot centres

  int minLevel = 0;
  int maxLevel = 0;
  std::vector<engine::Ref<LevelDot>> dots;
  engine::TemplateRef dotPref{"UI/LevelDot"};
  engine::Ref<engine::Image> startCity;
  engine::Ref<engine::Image> endCity;
  engine::Ref<engine::GameObject> par;

  // Builds the dots; `att` holds one sign sprite per level, empty for none.
  void Create(const std::string& start, const std::string& end, int num, int s1, int e,
              const std::vector<std::string>& att);
  // Keeps this strip only if it covers the current level, and colours its dots.
  void Initialize();

  // The strip builder's data, turned into dots when the strip is created.
  struct Layout {
    std::string start, end;
    int levelsCount = 0;
    int first = 0;
    int last = 0;
    std::vector<std::string> signs;
  };
  Layout layout;
  bool hasLayout = false;

  void Awake() override;

 private:
  void FindParts();
  // The world a location picture stands for, as the world list names it ("" when unknown).
  std::string WorldName(const std::string& picture) const;
};

}  // namespace game
