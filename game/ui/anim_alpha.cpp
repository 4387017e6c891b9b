/*
 * Drives a CanvasGroup's alpha to show or hide an interface element. Each entry point removes the
 * fade in progress before setting its own, and the object's active flag goes on before a fade in
 * and off after a fade out.
 */
#include "game/ui/anim_alpha.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"

namespace game {
namespace {
const auto kReg = engine::ComponentType<AnimAlpha>("AnimAlpha").Field("duration", &AnimAlpha::duration);
}  // namespace

engine::CanvasGroup* AnimAlpha::Group() {
  auto* g = GetComponent<engine::CanvasGroup>();
  if (!g) engine::Log::Error("AnimAlpha on '{}' needs a CanvasGroup on the same object", gameObject().Path());
  return g;
}

void AnimAlpha::Show() {
  gameObject().SetActive(true);
  auto* g = Group();
  if (!g) return;
  engine::Tween::Kill(g);
  // Starts from the current alpha, so showing a half-hidden element continues from there instead
  // of flashing.
  engine::TweenFade(g, 1, duration);
}

void AnimAlpha::Hide() {
  auto* g = Group();
  if (!g) return;
  engine::Tween::Kill(g);
  // The completion runs later, when the object may already be destroyed; the Ref lets it check
  // first.
  engine::Ref<engine::GameObject> self(&gameObject());
  engine::TweenFade(g, 0, duration).OnComplete([self] {
    if (self) self->SetActive(false);
  });
}

void AnimAlpha::HideInstant() {
  if (auto* g = Group()) {
    engine::Tween::Kill(g);
    g->SetAlpha(0);
  }
  // Reached even without a CanvasGroup, so the element is hidden in either case.
  gameObject().SetActive(false);
}

}  // namespace game
