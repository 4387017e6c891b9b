/*
 * Runs the refill offer during a run: slides the box in, counts down, and either hides it at the
 * end or fills the tank after a watched video. RefillButton asks PM for the video, whose result
 * comes back through the two PM events subscribed in Awake. Update holds the countdown and freezes
 * the vehicle while a video or a popup is up. Hide undoes the freeze, so both the timeout and the
 * refill leave through it.
 */
#include "game/ui/refill_panel.h"

#include <cmath>
#include <string>

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/ads/pm.h"
#include "game/audio/audio_manager.h"
#include "game/audio/vibration.h"
#include "game/kit/kordex.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/level_analytics.h"
#include "game/run/levels_manager.h"
#include "game/ui/game_over_panel.h"
#include "game/ui/popup.h"
#include "game/ui/ui.h"
#include "game/vehicle/vehicle.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<RefillPanel>("RefillPanel")
                      .Field("container", &RefillPanel::container)
                      .Field("timer", &RefillPanel::timer);

const bool kActions = engine::UIActions::Method("RefillPanel.RefillButton", &RefillPanel::RefillButton);

const bool kReset = engine::StaticState::Register(RefillPanel::EventRefill);

}  // namespace

float RefillPanel::RefillThreshold() {
  return PM::GetRemoteParameterFloat(kRemoteRefillThreshold, kRefillThresholdDefault);
}

void RefillPanel::CallRefillEvent() { EventRefill.Invoke(); }

RefillPanel* RefillPanel::OfUI() {
  UI* ui = UI::Ins();
  engine::GameObject* offer = ui ? ui->refillPanel.get() : nullptr;
  return offer ? offer->GetComponent<RefillPanel>() : nullptr;
}

void RefillPanel::Awake() {
  engine::Ref<RefillPanel> self(this);
  // The callback holds a checked reference instead of the bare pointer, so an event raised after
  // this panel is gone does nothing.
  watchedToken_ = PM::VideoWatched.Add([self](VIDEO v) {
    if (RefillPanel* p = self.get()) p->PM_VideoWatched(v);
  });
  failToken_ = PM::VideoFail.Add([self](VIDEO v) {
    if (RefillPanel* p = self.get()) p->PM_VideoFail(v);
  });
}

void RefillPanel::OnDestroy() {
  if (watchedToken_) PM::VideoWatched.Remove(watchedToken_);
  if (failToken_) PM::VideoFail.Remove(failToken_);
  // Zero stands for no subscription, as the tests above read it.
  watchedToken_ = failToken_ = 0;
}

// The run's end hides the offer even when it never showed; taking the resting place before the
// first slide-out keeps the box from drifting off by one slide each time.
void RefillPanel::TakeRestingX() {
  // Runs once. A later call could catch the box in mid-slide and take that place for its resting
  // one.
  if (init || !container) return;
  xInit = container->transform().localPosition().x;
  init = true;
}

void RefillPanel::ShowTime() {
  if (!timer) return;
  // Whole seconds left, rounded up; the last frame shows 0, never -0.
  const int shown = static_cast<int>(std::ceil(time));
  timer->SetText(std::to_string(shown < 0 ? 0 : shown));
}

void RefillPanel::Show() {
  TakeRestingX();
  gameObject().SetActive(true);
  if (container) {
    // The box may rest inactive in the scene until the first offer.
    container->SetActive(true);
    engine::Transform& t = container->transform();
    engine::Tween::Kill(&t);
    engine::math::Vector3 p = t.localPosition();
    // Starts 400 units to the right of rest; with xInit 50 the box slides from 450 to 50.
    p.x = xInit + kSlide;
    t.SetLocalPosition(p);
    engine::TweenLocalMoveX(&t, xInit, kSlideDuration).SetEase(engine::Ease::OutBack);
  }
  time = kCountdown;
  ShowTime();
  showed = true;
  blockTimer = false;
}

void RefillPanel::Hide() {
  TakeRestingX();
  engine::Ref<engine::GameObject> self(&gameObject());
  if (container) {
    engine::TweenLocalMoveX(&container->transform(), xInit + kSlide, kSlideDuration)
        .SetEase(engine::Ease::OutQuart)
        .OnComplete([self] {
          // Switched off after the slide-out, so that the box stays visible while it moves.
          if (engine::GameObject* g = self.get()) g->SetActive(false);
        });
  } else {
    gameObject().SetActive(false);
  }
  showed = false;
  // Update stops at once when showed is false, so the freeze has to be lifted here.
  if (Vehicle* v = Vehicle::Ins()) v->PauseVehicle(false);
  blockTimer = false;
  GameManager::SetFlag(GameManager::shared.GameRefill, false);
  video = false;
}

void RefillPanel::RefillButton() {
  if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::click);
  // Set before the request, because PM_VideoWatched ignores a video this offer did not ask for.
  video = true;
  PM* pm = PM::Ins();
  // If no video starts, or there is no PM, this stays false and the countdown goes on.
  blockTimer = pm && pm->TryShowVideo(VIDEO::REFILL);
}

void RefillPanel::Refill() {
  video = false;
  GameManager::SetFlag(GameManager::shared.GameRefill, false);
  // With a full tank of 100, a gauge at -5 becomes 80 and one at 30 becomes 110; the sum is not
  // capped at the full tank.
  if (Upgrades* u = Upgrades::Ins())
    Upgrades::SetCurrentFuel(RefillPanel::RefilledFuel(Upgrades::CurrentFuel(), u->FuelMax()));
  Vibration::PlaySlightVibe();
  if (AudioManager* am = AudioManager::Ins()) am->Sound(AudioManager::Sounds::horn2, 0.6f);
  placement = GameOverPanel::shared.isShowedGameOver ? kEventRefillGameOver : kEventRefillGame;
  // Clears showed, so a second watched report for the same video cannot refill again.
  Hide();
  const int level = Upgrades::Level();
  Kordex::SendEvent(placement, LevelAnalytics::Params(level));
  // Raised last, when the fuel is set and the vehicle released, so listeners see the finished
  // state.
  EventRefill.Invoke();
}

void RefillPanel::PM_VideoFail(VIDEO type) {
  // Lets the countdown resume from where it stopped; the time left is not reset.
  if (type == VIDEO::REFILL && showed) blockTimer = false;
}

void RefillPanel::PM_VideoWatched(VIDEO type) {
  // Videos of other types, and reports that arrive after the offer has closed, do not refill.
  if (type == VIDEO::REFILL && video && showed) Refill();
}

void RefillPanel::Update() {
  if (!showed) return;
  if (!blockTimer && !Popup::shared.isShowed) {
    // The step that takes time below zero still draws 0; the offer hides on the next unblocked
    // frame.
    if (time >= 0) {
      time -= engine::Time::deltaTime();
      ShowTime();
    } else {
      Hide();
    }
  }
  // Hide may have run just above and has already cleared the flag and released the vehicle.
  if (!showed) return;
  // Worked out anew each frame, so closing the popup or a failed video lifts the freeze without a
  // call of its own.
  GameManager::SetFlag(GameManager::shared.GameRefill, blockTimer || Popup::shared.isShowed);
  // The truck keeps the velocity it had, to restore when the pause ends.
  if (Vehicle* v = Vehicle::Ins()) v->PauseVehicle(GameManager::shared.GameRefill);
}

}  // namespace game
