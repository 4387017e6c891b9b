/*
 * Works out and shows the coins for a hit, and lays sparks at the contact point. Pay and Sparks
 * are independent and can be called in either order. KeepSparkles fills a pool in shared that
 * Sparks reuses; without it, or with each kept one busy, Sparks builds a new instance.
 */
#include "game/props/prop_reward.h"

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/math/quaternion.h"
#include "game/progression/trucks_manager.h"
#include "game/progression/upgrades.h"
#include "game/props/destroy_after.h"
#include "game/ui/add_coin_anim.h"
#include "game/ui/ui.h"

namespace game {

PropReward::Shared PropReward::shared;

namespace {
const bool kReset = engine::StaticState::Register(PropReward::shared);
}  // namespace

// The upgrade fraction scales the base from one to three times: 0 gives 25, 0.3 gives 1.6 * 25 =
// 40, and 1 gives 75.
float PropReward::Coins() {
  return Upgrades::RoundTo((2 * Upgrades::MoreCoinsNormalized() + 1) * kBase, kStep);
}

bool PropReward::Pay(const engine::math::Vector3& point) {
  UI* ui = UI::Ins();
  AddCoinAnim* label = ui ? ui->GetAddCoinAnim() : nullptr;
  // Without a label nothing is shown and the totals stay unchanged.
  if (!label) return false;
  const float c = Coins();
  label->Show(c, nullptr, point, 1);
  ++shared.paid;
  shared.coins += c;
  return true;
}

void PropReward::KeepSparkles(const engine::TemplateRef& tmpl) {
  // Emptied before the template is checked, so an invalid template leaves no entries from an
  // earlier call.
  shared.sparkles.clear();
  shared.sparkles.reserve(kKeptSparkles);
  if (!tmpl.valid()) return;
  for (int i = 0; i < kKeptSparkles; ++i) {
    engine::GameObject* s = engine::Instantiate(tmpl);
    if (!s) return;
    double seconds = 0;
    // The delay is saved as the burst's length, then the countdown is disabled; left running, it
    // would destroy the pooled object.
    if (auto* d = s->GetComponent<DestroyAfter>()) {
      seconds = d->time;
      d->SetEnabled(false);  // kept for the next hit instead of removed
    }
    s->SetActive(false);  // before its first frame: no burst yet
    shared.sparkles.push_back(
        {engine::Ref<engine::GameObject>(s), 0, seconds,
         engine::Ref<engine::ParticleSystem>(s->GetComponent<engine::ParticleSystem>())});
  }
}

void PropReward::Sparks(const engine::math::Vector3& point, const engine::math::Vector3& normal,
                        engine::Transform* parent, float scale) {
  TrucksManager* tm = TrucksManager::Ins();
  if (!tm || !tm->sparklePrefab.valid()) return;
  // A zero normal has no direction to look along, so the spark keeps the identity rotation.
  const engine::math::Quaternion rot = normal.sqrMagnitude() > 0
                                           ? engine::math::Quaternion::LookRotation(normal)
                                           : engine::math::Quaternion::identity();
  const double now = engine::Time::time();
  for (Sparkle& k : shared.sparkles) {
    engine::GameObject* s = k.object.get();  // gone when its parent went
    if (!s || now < k.readyAt) continue;
    s->SetActive(false);
    if (engine::ParticleSystem* ps = k.particles.get()) ps->Stop(true);
    // Parent first, then place, so that attaching to the truck cannot shift the position or
    // rotation set here.
    s->transform().SetParent(parent, false);
    s->transform().SetPosition(point);
    s->transform().SetRotation(rot);
    s->transform().SetLocalScale(engine::math::Vector3::one() * scale);
    s->SetActive(true);  // plays the burst as a new instance's first frame would
    // With a 3 s burst, a sparkle laid at 10 s is passed over until 13 s.
    k.readyAt = now + k.seconds;
    return;
  }
  // This extra instance does not join the pool.
  if (engine::GameObject* s = engine::Instantiate(tm->sparklePrefab, point, rot, parent))
    s->transform().SetLocalScale(engine::math::Vector3::one() * scale);
}

}  // namespace game
