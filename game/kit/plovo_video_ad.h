#pragma once
// The cross-promotion video tile on the game panel. Its video is ready once the house-ad queue
// has been fetched; while shown, the tile is drawn inside the container the game gives it.
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

class PlovoVideoAd : public engine::Component {
 public:
  TORBAKK_COMPONENT(PlovoVideoAd)

  // Creates the tile under the kit's object (once).
  static void Initialize();
  static PlovoVideoAd* Instance() { return instance_.get(); }

  float downloadSeconds = 1;                  // real s until the tile's video is ready
  engine::Ref<engine::GameObject> container;  // the tile's container on the game panel, if any

  bool IsVideoReady() const;
  void ShowPlovoVideoAd(float y);
  void HidePlovoVideoAd();
  bool shown() const { return shown_; }
  float y() const { return y_; }

  void Awake() override;

 private:
  // The drawn tile inside `in`, made on first showing there.
  engine::GameObject* Tile(engine::GameObject& in);

  static inline engine::Ref<PlovoVideoAd> instance_;
  engine::Ref<engine::GameObject> tile_;
  double createdAt_ = 0;
  bool shown_ = false;
  float y_ = 0;
};

}  // namespace game
