// Props hit by the truck: the coins they pay, their sounds and sparks, and the charging bison.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/fake_vibration.h"
#include "game/audio/audio_manager.h"
#include "game/progression/upgrades.h"
#include "game/props/bizon_war.h"
#include "game/props/collision_audio.h"
#include "game/props/prop_reward.h"
#include "game/traffic/controlled_vehicle.h"
#include "tests/game/props/props_scene.h"

namespace {

using game::AudioManager;
using game::CollisionAudio;
using game::CollisionType;
using game::PropReward;
using game::Upgrades;
using namespace propstest;

using SourceList = std::vector<engine::Ref<engine::AudioSource>>;

// Counts the sources of one list that are sounding at this moment.
int Playing(const SourceList& list) {
  int n = 0;
  for (auto& s : list) n += s->isPlaying() ? 1 : 0;
  return n;
}

// Looks only below the truck's collider, hidden objects included, so a spark laid without a parent
// is not found here. The pointers are borrowed from the scene.
std::vector<engine::Transform*> Sparks() {
  std::vector<engine::Transform*> r;
  for (engine::Transform* t : TruckCollider()->gameObject().GetComponentsInChildren<engine::Transform>(true))
    if (t->gameObject().name == "Sparkle") r.push_back(t);
  return r;
}

// The raw value is 25 + 50 * min(level / 300, 1), rounded down to a multiple of 5: level 100 gives
// 41.67 and pays 40, level 299 gives 74.83 and pays 70.
TEST(PropReward, RisesFrom25To75WithTheCoinUpgradeInStepsOf5) {
  engine::World w;
  const std::pair<int, float> cases[] = {{0, 25}, {150, 50}, {100, 40}, {299, 70}, {300, 75}, {450, 75}};
  for (auto [level, coins] : cases) {
    Upgrades::SetCoinsMultiplierLevel(level);
    EXPECT_FLOAT_EQ(PropReward::Coins(), coins) << level;
  }
}

// The sound is a pointer to a member of AudioManager, so the table can be written before any world
// or manager exists; each row applies it to its own manager.
struct HitCase {
  const char* name;
  CollisionType type;
  int coinLevel;
  float speed;
  bool withPoint;
  float coins;                      // paid
  SourceList AudioManager::*sound;  // null: silent
  float sparkMin, sparkMax;         // 0: no spark
};

TEST(CollisionAudio, AHitPaysSoundsAndSparksByWhatThePropIsMadeOf) {
  // Barrier and box share one sound list and differ in spark size, while hay pays and sounds
  // without a spark. The last two rows show what stops a hit altogether: too little speed, or no
  // contact point at any speed.
  const HitCase cases[] = {
      {"barrier", CollisionType::Barrier, 0, 5, true, 25, &AudioManager::barrierCollisionList, 0.5f, 0.8f},
      {"box", CollisionType::Box, 150, 5, true, 50, &AudioManager::barrierCollisionList, 0.4f, 0.6f},
      {"hay", CollisionType::Hay, 300, 5, true, 75, &AudioManager::hayCollisionList, 0, 0},
      {"parked car", CollisionType::Car, 400, 8, true, 75, &AudioManager::carCollisionList, 0.5f, 0.8f},
      {"graze at 2", CollisionType::Box, 0, 2, true, 0, nullptr, 0, 0},
      {"no contact point", CollisionType::Car, 0, 8, false, 0, nullptr, 0, 0},
  };
  for (const HitCase& c : cases) {
    // A new world resets LevelCoins, so each row's payment is counted from 0.
    engine::World w;
    LoadProps(w);
    Upgrades::SetCoinsMultiplierLevel(c.coinLevel);
    auto* prop = engine::GameObject::Create("prop");
    prop->AddComponent<CollisionAudio>()->type = c.type;
    // The handler is called directly with a made-up collision, so no physics step is needed.
    prop->GetComponent<CollisionAudio>()->OnCollisionEnter(Hit(c.speed, c.withPoint));
    EXPECT_FLOAT_EQ(Upgrades::shared.LevelCoins, c.coins) << c.name;
    AudioManager& am = *AudioManager::Ins();
    // Each list is compared with the expected one. A null sound equals none of them, so all three
    // must then be silent.
    for (SourceList AudioManager::*list : {&AudioManager::barrierCollisionList,
                                           &AudioManager::hayCollisionList, &AudioManager::carCollisionList})
      EXPECT_EQ(Playing(am.*list), list == c.sound ? 1 : 0) << c.name;
    auto sparks = Sparks();
    ASSERT_EQ(sparks.size(), c.sparkMax > 0 ? 1u : 0u) << c.name;
    if (!sparks.empty()) {
      const float s = sparks[0]->localScale().x;
      EXPECT_GE(s, c.sparkMin) << c.name;
      EXPECT_LE(s, c.sparkMax) << c.name;
      EXPECT_NEAR(sparks[0]->position().z, 4.5f, 1e-4f) << "at the first contact point";
    }
  }
}

TEST(CollisionAudio, EveryHitPaysAgainAndOnlyTheTruckCounts) {
  engine::World w;
  LoadProps(w);
  auto* prop = engine::GameObject::Create("prop");
  auto* ca = prop->AddComponent<CollisionAudio>();
  ca->type = CollisionType::Barrier;
  // The three hits come with no step in between, so a waiting time between payments would show as
  // less than 3 * 25 = 75.
  for (int i = 0; i < 3; ++i) ca->OnCollisionEnter(Hit(5));
  EXPECT_FLOAT_EQ(Upgrades::shared.LevelCoins, 75);
  auto* other = engine::GameObject::Create("rock");
  auto* rock = other->AddComponent<engine::BoxCollider>();
  ca->OnCollisionEnter(Hit(5, true, rock));
  EXPECT_FLOAT_EQ(Upgrades::shared.LevelCoins, 75);
  // The rock's hit must not be counted as a payment either.
  EXPECT_EQ(PropReward::shared.paid, 3);
}

// Pushes its body toward +z every step, as a charging animal leans on what it hit.
struct Push : engine::Component {
  void FixedUpdate() override { GetComponent<engine::Rigidbody>()->AddForce({0, 0, 4000}); }
};

TEST(BizonWar, PaysEveryHalfSecondAndVibratesEverySecondWhilePushing) {
  engine::World w;
  LoadProps(w);
  auto* bison = engine::GameObject::Create("bison");
  bison->transform().SetPosition({0, 1, 2});
  bison->AddComponent<engine::BoxCollider>()->size = {1.4f, 1.4f, 2.8f};
  auto* body = bison->AddComponent<engine::Rigidbody>();
  body->mass = 500;
  // Without gravity the bison stays at its height and meets the truck by the push alone.
  body->useGravity = false;
  auto* cv = bison->AddComponent<game::ControlledVehicle>();
  auto* war = bison->AddComponent<game::BizonWar>();
  bison->AddComponent<Push>();
  auto& vib = *engine::Platform::Current().fakeVibration();
  // Vibrations are compared with this starting count, so any earlier ones do not matter.
  const std::uint64_t vib0 = vib.count();
  // Bounds the approach to 200 steps of 0.02 s, 4 s in all, so a bison that misses fails the check
  // below instead of looping on.
  int steps = 0;
  while (!war->blocked() && steps++ < 200) w.Step(0.02);
  ASSERT_TRUE(war->blocked()) << "never touched the truck";
  EXPECT_EQ(PropReward::shared.paid, 1) << "pays on the step the push begins";
  EXPECT_EQ(vib.count() - vib0, 1u);
  // With the step of first contact this makes 110 steps. Payments fall at 0, 0.5, 1, 1.5 and 2 s,
  // which is 5, and vibrations at 0, 1 and 2 s, which is 3.
  for (int i = 0; i < 109; ++i) w.Step(0.02);  // 2.2 s of contact in all
  EXPECT_EQ(PropReward::shared.paid, 5);
  EXPECT_EQ(vib.count() - vib0, 3u);
  // Five payments of 25, the amount without a coin upgrade.
  EXPECT_FLOAT_EQ(Upgrades::shared.LevelCoins, 125);
  // It stopped driving after 1.5 s and holds its steering since 2 s.
  EXPECT_FLOAT_EQ(cv->torque, 0);
  EXPECT_TRUE(cv->blockSteerAngle);
  EXPECT_FLOAT_EQ(body->mass, game::BizonWar::kStoppedMass);
}

}  // namespace

namespace {

// A hit lays one of the sparkles made with the scene, once its burst is over: a flurry of hits
// builds no objects until every kept one is busy.
TEST(PropReward, HitsLayTheSparklesMadeWithTheSceneAgain) {
  engine::World w;
  LoadProps(w);
  // Passing true counts hidden systems too, so this is the number of sparkle objects in existence,
  // shown or not.
  auto sparkles = [] { return engine::FindObjectsOfType<engine::ParticleSystem>(true).size(); };
  ASSERT_EQ(sparkles(), static_cast<std::size_t>(PropReward::kKeptSparkles));
  EXPECT_TRUE(engine::FindObjectsOfType<engine::ParticleSystem>().empty());  // none shown yet

  engine::Transform* truck = &TruckCollider()->transform();
  // Uses up each kept sparkle with no step in between, so none can finish its burst and be taken
  // twice.
  for (int i = 0; i < PropReward::kKeptSparkles; ++i)
    PropReward::Sparks({0, 1, 4.5f}, {0, 0, 1}, truck, 0.5f);
  EXPECT_EQ(sparkles(), static_cast<std::size_t>(PropReward::kKeptSparkles));
  ASSERT_EQ(Sparks().size(), static_cast<std::size_t>(PropReward::kKeptSparkles));
  // One step lets the bursts emit; the particle counts are read after it.
  w.Step(1.0 / 60);
  for (engine::Transform* t : Sparks()) {
    EXPECT_TRUE(t->gameObject().activeInHierarchy());
    EXPECT_GT(t->GetComponent<engine::ParticleSystem>()->particleCount(), 0);  // its burst
    EXPECT_FLOAT_EQ(t->localScale().x, 0.5f);
  }
  PropReward::Sparks({0, 1, 4.5f}, {0, 0, 1}, truck, 0.5f);  // every kept one busy: a new one
  EXPECT_EQ(sparkles(), static_cast<std::size_t>(PropReward::kKeptSparkles) + 1);

  // 120 steps of 1/60 s are 2 s. The total falling back by one shows that the extra sparkle is
  // removed while the kept ones remain.
  for (int i = 0; i < 120; ++i) w.Step(1.0 / 60);  // past the bursts: the new one is removed
  EXPECT_EQ(sparkles(), static_cast<std::size_t>(PropReward::kKeptSparkles));
  // A null parent must take the sparkle off the truck, and the new x of 2 tells this burst from
  // the earlier ones at 0.
  PropReward::Sparks({2, 1, 4.5f}, {0, 0, 1}, nullptr, 0.8f);  // a kept one again, on its own
  EXPECT_EQ(sparkles(), static_cast<std::size_t>(PropReward::kKeptSparkles));
  w.Step(1.0 / 60);
  int shown = 0;
  // Only shown systems are listed here; having no parent and live particles narrows them to the
  // last burst.
  for (auto* ps : engine::FindObjectsOfType<engine::ParticleSystem>())
    if (!ps->transform().parent() && ps->particleCount() > 0) {
      ++shown;
      EXPECT_EQ(ps->transform().position(), engine::math::Vector3(2, 1, 4.5f));
    }
  EXPECT_EQ(shown, 1);
}

}  // namespace
