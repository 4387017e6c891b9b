#include "game/props/prop_reward.h"

#include "engine/content/resources.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/progression/trucks_manager.h"
#include "game/progression/upgrades.h"
#include "game/ui/add_coin_anim.h"
#include "game/ui/ui.h"

namespace game {

PropReward::Shared PropReward::shared;

namespace {
const bool kReset = engine::StaticState::Register(PropReward::shared);
}  // namespace

float PropReward::Coins() {
  return Upgrades::RoundTo((2 * Upgrades::MoreCoinsNormalized() + 1) * kBase, kStep);
}

bool PropReward::Pay(const engine::math::Vector3& point) {
  UI* ui = UI::Ins();
  AddCoinAnim* label = ui ? ui->GetAddCoinAnim() : nullptr;
  if (!label) return false;
  const float c = Coins();
  label->Show(c, nullptr, point, 1);
  ++shared.paid;
  shared.coins += c;
  return true;
}

void PropReward::Sparks(const engine::math::Vector3& point, const engine::math::Vector3& normal,
                        engine::Transform* parent, float scale) {
  TrucksManager* tm = TrucksManager::Ins();
  if (!tm || !tm->sparklePrefab.valid()) return;
  const engine::math::Quaternion rot = normal.sqrMagnitude() > 0
                                           ? engine::math::Quaternion::LookRotation(normal)
                                           : engine::math::Quaternion::identity();
  if (engine::GameObject* s = engine::Instantiate(tm->sparklePrefab, point, rot, parent))
    s->transform().SetLocalScale(engine::math::Vector3::one() * scale);
}

}  // namespace game
