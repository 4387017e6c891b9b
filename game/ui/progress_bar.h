#pragma once
// The run's progress along the road, with the level numbers at both ends.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class ProgressBar : public engine::Component {
 public:
  TORBAKK_COMPONENT(ProgressBar)

  engine::Ref<engine::Image> bar;
  engine::Ref<engine::Image> dot2;                    // the end dot, lit when the run is complete
  std::vector<engine::Ref<engine::Text>> levelsDots;  // start and end numbers

  static ProgressBar* Ins() { return engine::InstanceOf(ins_); }

  void SetFill(float p);
  void SetSize();
  // The two end labels for the current level, tutorial step and mode.
  static std::pair<std::string, std::string> EndLabels();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  static inline engine::Ref<ProgressBar> ins_;
};

}  // namespace game
