#pragma once
#include <algorithm>
// The mid-run refill offer: a box slides in with a 7 s countdown and a button that plays the
// refill video. While the video or the no-video popup is up the countdown stops and the run is
// frozen. Also carries the event every refill raises, so the truck and the camera can reset.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

enum class VIDEO;

class RefillPanel : public engine::Component {
 public:
  TORBAKK_COMPONENT(RefillPanel)

  // Analytics.
  static constexpr const char* kEventRefillGame = "a_refill_game";
  static constexpr const char* kEventRefillGameOver = "a_refill_game_over";

  // Remote parameter: share of the road past which a refill is offered.
  static constexpr const char* kRemoteRefillThreshold = "refill_threshold";
  static constexpr float kRefillThresholdDefault = 0.7f;
  static float RefillThreshold();

  static constexpr float kCountdown = 7;         // s
  static constexpr float kSlide = 400;           // canvas units to the right of the resting place
  static constexpr float kSlideDuration = 0.2f;  // s
  static constexpr float kRefillShare = 0.8f;    // of a full tank
  // The tank after a refill: 80 % of a full tank on top of what is left. Holding the throttle
  // with an empty tank drives the gauge below zero; a refill starts from empty, not from that
  // debt, so the video the player watched always buys the fuel it promises.
  static float RefilledFuel(float current, float fuelMax) {
    return std::max(current, 0.0f) + kRefillShare * fuelMax;
  }

  engine::Ref<engine::GameObject> container;  // the sliding box
  engine::Ref<engine::Text> timer;            // the countdown

  float time = 0;  // s left
  bool showed = false;
  bool video = false;       // the player asked for the video from this offer
  bool blockTimer = false;  // a video is on screen
  std::string placement;    // event name of the last refill
  bool init = false;
  float xInit = 0;  // the container's resting local x

  // Raised after every refill, mid-run or from the game over panel.
  static inline engine::Event<> EventRefill;
  static void CallRefillEvent();
  // The offer the UI root holds; null without a UI root or an offer.
  static RefillPanel* OfUI();

  void Show();
  void Hide();
  void RefillButton();
  void Refill();

  void PM_VideoWatched(VIDEO type);
  void PM_VideoFail(VIDEO type);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TakeRestingX();
  void ShowTime();

  int watchedToken_ = 0;
  int failToken_ = 0;
};

}  // namespace game
