#pragma once
// What a prop hit pays and shows: coins through a floating label, sparks from the garage's
// template. Shared by the props and the bison.
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/math/vector3.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

struct PropReward {
  static constexpr float kBase = 25;       // coins without the coin upgrade
  static constexpr float kStep = 5;        // rewards are multiples of this
  static constexpr int kKeptSparkles = 8;  // made with the scene; a flurry of hits takes a few

  // Whole-process counts for the headless runner's summary.
  // A sparkle made with the scene and laid again by each hit once its burst is over.
  struct Sparkle {
    engine::Ref<engine::GameObject> object;
    double readyAt = 0;                             // s of game time
    double seconds = 0;                             // how long a burst shows: the template's removal time
    engine::Ref<engine::ParticleSystem> particles;  // found once, not on every hit
  };
  struct Shared {
    int paid = 0;     // rewards shown
    float coins = 0;  // their coins
    std::vector<Sparkle> sparkles;
  };
  static Shared shared;

  // 25 coins at coin level 0, rising to 75 at the top of the coin upgrade.
  static float Coins();
  // Pays Coins() through a free floating label at `point`; false when no label was free.
  static bool Pay(const engine::math::Vector3& point);
  // Makes the sparkles hits lay, so a hit builds no objects; they are removed with the scene.
  static void KeepSparkles(const engine::TemplateRef& tmpl);
  // A spark at `point` facing along `normal`, under `parent` (the truck), scaled uniformly.
  static void Sparks(const engine::math::Vector3& point, const engine::math::Vector3& normal,
                     engine::Transform* parent, float scale);
};

}  // namespace game
