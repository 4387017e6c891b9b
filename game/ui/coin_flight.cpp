/*
 * Chains a coin's life out of tween callbacks: the end of the move starts the shrink, and the end
 * of the shrink destroys the object. No state is kept between calls, so several coins can fly at
 * once.
 */
#include "game/ui/coin_flight.h"

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace game {

engine::GameObject* CoinFlight::Fly(const engine::TemplateRef& coin, engine::Transform* parent,
                                    const engine::math::Vector3& from, const engine::math::Vector3& to,
                                    std::function<void()> onArrive) {
  engine::GameObject* made = engine::Instantiate(coin, parent);
  if (!made) return nullptr;
  engine::Transform& t = made->transform();
  t.SetPosition(from + engine::Random::insideUnitSphere() * kSpreadStart +
                engine::math::Vector3::up() * kLift);
  // The callbacks run after this function returns, so they test a Ref; the coin may be destroyed
  // in flight by then.
  engine::Ref<engine::GameObject> flying(made);
  engine::TweenMove(&t, to + engine::Random::insideUnitSphere() * kSpreadEnd, kFlightSeconds)
      .OnComplete([flying, onArrive = std::move(onArrive)] {
        // A coin lost on the way skips onArrive too.
        if (!flying) return;
        // Shrunk coins are of no further use; the reload would take them anyway.
        engine::TweenScale(&flying->transform(), 0.0f, kShrinkSeconds).OnComplete([flying] {
          if (flying) engine::Destroy(flying.get());
        });
        if (onArrive) onArrive();
      });
  return made;
}

}  // namespace game
