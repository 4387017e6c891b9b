#pragma once
// A short-lived interface label ("+150", "LEVEL UP") that pops in, slides, shrinks and removes itself.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class AddCoinText : public engine::Component {
 public:
  TORBAKK_COMPONENT(AddCoinText)

  engine::Ref<engine::Text> text;
  engine::Ref<engine::Image> coinImage;
  float dur = 1;  // s of showing

  void Show(const std::string& str, bool coin, float startY, float endY, float dur);
  engine::Task ShowCoro();

  void OnDisable() override;

 private:
  bool gone_ = false;
};

}  // namespace game
