/*
 * Shows two explanation pages in turn and holds the vehicle while they are open. Show() opens page
 * one; NextButton() looks at which page is active and either turns to page two or starts
 * ClosePage2(), whose last tween calls Hide(). Presses count only once real time has passed delay,
 * which Show() and each page turn move forward.
 */
#include "game/ui/tutorial_panel.h"

#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_actions.h"
#include "game/vehicle/vehicle.h"

namespace game {
namespace {

const auto kReg = engine::ComponentType<TutorialPanel>("TutorialPanel")
                      .Field("key", &Panel::key)
                      .Field("popup", &Panel::popup)
                      .Field("panel1", &TutorialPanel::panel1)
                      .Field("panel2", &TutorialPanel::panel2)
                      .Field("delay", &TutorialPanel::delay);

const bool kActions = engine::UIActions::Method("TutorialPanel.NextButton", &TutorialPanel::NextButton);

const bool kReset = engine::StaticState::Register(TutorialPanel::shared);

void ScaleIn(engine::GameObject& page, float duration) {
  engine::Transform* t = &page.transform();
  // An earlier tween on the page is stopped first, or it would go on writing the scale reset
  // below.
  engine::Tween::Kill(t);
  t->SetLocalScale({0, 0, 0});
  engine::TweenScale(t, 1, duration).SetEase(engine::Ease::OutQuart);
}

}  // namespace

void TutorialPanel::Show() {
  gameObject().SetActive(true);
  if (panel1) {
    panel1->SetActive(true);
    ScaleIn(*panel1, kPageIn);
  }
  if (panel2) panel2->SetActive(false);
  // Opened at 12.0 s, the panel ignores presses until after 12.3 s, so the press that opened it
  // can't also turn the page.
  delay = engine::Time::realtimeSinceStartup() + kShowGuard;
  if (Vehicle* v = Vehicle::Ins()) v->PauseVehicle(true);
  shared.isTutorialShowed = true;
  Panel::Show();
}

void TutorialPanel::NextButton() {
  if (!(delay < engine::Time::realtimeSinceStartup())) return;
  if (panel1 && panel1->activeSelf()) {
    // The callback runs after this method has returned, so it keeps its own reference and checks
    // that the page still exists.
    engine::Ref<engine::GameObject> page = panel1;
    engine::Tween::Kill(&panel1->transform());
    engine::TweenScale(&panel1->transform(), 0, kPageOut).OnComplete([page] {
      if (page) page->SetActive(false);
    });
    if (panel2) {
      panel2->SetActive(true);
      ScaleIn(*panel2, kPageIn);
    }
    delay = engine::Time::realtimeSinceStartup() + kPageGuard;
    // The run restarts from where the truck waits, not from the level's start.
    if (Vehicle* v = Vehicle::Ins()) v->startPosition = v->transform().position();
  } else if (panel2 && panel2->activeSelf()) {
    StartCoroutine(ClosePage2());
  }
}

engine::Task TutorialPanel::ClosePage2() {
  co_await engine::WaitForSeconds{kCloseDelay};
  // Checked again after the wait, since the page may have gone in the meantime.
  if (!panel2) co_return;
  engine::Ref<TutorialPanel> self(this);
  engine::Tween::Kill(&panel2->transform());
  engine::TweenScale(&panel2->transform(), 0, kPageOut).SetEase(engine::Ease::OutQuart).OnComplete([self] {
    TutorialPanel* p = self.get();
    // The panel can be destroyed while the tween runs; then there is nothing left to hide.
    if (!p) return;
    p->Hide();
    if (Vehicle* v = Vehicle::Ins()) v->pauseVehicle = false;
  });
}

void TutorialPanel::Hide() {
  // HidePanels reaches this panel too; only an open panel froze the truck.
  if (isShowed)
    if (Vehicle* v = Vehicle::Ins()) v->PauseVehicle(false);
  gameObject().SetActive(false);
  shared.isTutorialShowed = false;
  // Comes last because the check above needs isShowed as it was before closing.
  Panel::Hide();
}

void TutorialPanel::HideInstant() {
  gameObject().SetActive(false);
  shared.isTutorialShowed = false;
  Panel::HideInstant();
}

}  // namespace game
