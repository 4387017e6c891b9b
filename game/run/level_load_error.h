#pragma once
// A level scene that cannot be loaded stops the game on a message instead of an empty world: a
// full-screen notice above every panel saying which scene is missing and who named it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class LevelLoadError : public engine::Component {
 public:
  TORBAKK_COMPONENT(LevelLoadError)

  static constexpr const char* kObjectName = "Level load error";
  static constexpr int kSortingOrder = 2000;  // above the kit's overlay too

  // Logs the message as an error and shows it on screen (one notice; a second call replaces the text).
  static LevelLoadError* Show(const std::string& message);
  // The notice of the loaded scenes, if any.
  static LevelLoadError* Current();

  const std::string& message() const { return message_; }

  void Awake() override;

 private:
  std::string message_;
  engine::Ref<engine::Text> text_;
};

}  // namespace game
