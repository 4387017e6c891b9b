// Coops, released bodies, the best-result marker and the finish confetti.
#include <gtest/gtest.h>

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/fake_vibration.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text_mesh.h"
#include "game/props/action_rigid_trigger.h"
#include "game/props/action_rigidbody.h"
#include "game/props/best_result_marker.h"
#include "game/props/confetti_container.h"
#include "game/props/pigsy.h"
#include "game/props/pigsy2.h"
#include "game/run/finish.h"
#include "game/run/game_manager.h"
#include "game/vehicle/vehicle.h"
#include "tests/game/props/props_scene.h"

namespace {

using namespace propstest;

// Counts by object name over the coop's whole subtree. Passing true asks for inactive children as
// well, so a chicken that has been switched off would still count.
int Chickens(const engine::GameObject& coop) {
  int n = 0;
  for (engine::Transform* t : coop.GetComponentsInChildren<engine::Transform>(true))
    n += t->gameObject().name == "Chicken" ? 1 : 0;
  return n;
}

// The fake's counter keeps running, so callers take a value before the action and compare
// differences. Platform::UseFakes, called in LoadProps, has to have run first.
std::size_t Vibrations() { return engine::Platform::Current().fakeVibration()->count(); }

// The coop is hit twice, five frames apart. If the second hit started another flock, the final
// count would pass kFlock instead of matching it.
TEST(Pigsy2, OneFlockPerCoopOneChickenEveryTwoFrames) {
  engine::World w;
  LoadProps(
      w,
      json::array(
          {{{"name", "coop"}, {"template", "Props/CoopBurst"}, {"transform", {{"position", {0, 0, 20}}}}}}));
  auto* coop = engine::FindObjectOfType<game::Pigsy2>();
  ASSERT_NE(coop, nullptr);
  EXPECT_FALSE(coop->dust->activeSelf());
  coop->OnTriggerEnter(*TruckCollider());
  EXPECT_TRUE(coop->dust->activeSelf());
  w.Step(1.0 / 60);
  // The count after one frame is the baseline, so the test does not depend on when the first
  // chicken appears, only on the rate: four more frames must add two.
  const int afterOne = Chickens(coop->gameObject());
  for (int i = 0; i < 4; ++i) w.Step(1.0 / 60);
  EXPECT_EQ(Chickens(coop->gameObject()) - afterOne, 2) << "two more in four frames";
  coop->OnTriggerEnter(*TruckCollider());
  for (int i = 0; i < 40; ++i) w.Step(1.0 / 60);
  EXPECT_EQ(Chickens(coop->gameObject()), game::Pigsy2::kFlock);
  // Each was kicked out of the coop, at the pace of a flapping chicken.
  for (int i = 0; i < 3; ++i) w.Step(1.0 / 60);
  engine::GameObject* last = nullptr;
  for (engine::Transform* t : coop->gameObject().GetComponentsInChildren<engine::Transform>())
    if (t->gameObject().name == "Chicken") last = &t->gameObject();
  ASSERT_NE(last, nullptr);
  const float v = last->GetComponent<engine::Rigidbody>()->velocity().magnitude();
  EXPECT_GT(v, 2);
  EXPECT_LT(v, 15);
}

// A collider other than the truck's must leave the coop unfired. The truck then enters twice in
// the same frame, and a count of exactly three after 90 frames (1.5 s) shows that the second entry
// adds no vibrations.
TEST(Pigsy, SquawksFourRoundsOnceWithThreeVibrations) {
  engine::World w;
  LoadProps(w);
  auto* coop = engine::GameObject::Create("coop")->AddComponent<game::Pigsy>();
  // The rock carries a BoxCollider too, and TruckCollider finds its target by that type, so the
  // test relies on the lookup still returning the truck's collider once the rock exists.
  auto* rock = engine::GameObject::Create("rock")->AddComponent<engine::BoxCollider>();
  const std::size_t v0 = Vibrations();
  coop->OnTriggerEnter(*rock);
  EXPECT_FALSE(coop->fired()) << "only the truck";
  coop->OnTriggerEnter(*TruckCollider());
  coop->OnTriggerEnter(*TruckCollider());
  for (int i = 0; i < 90; ++i) w.Step(1.0 / 60);
  EXPECT_EQ(Vibrations() - v0, 3u);
}

// Simulates one second with the body kinematic, then half a second after the trigger. The trigger
// and the barrier are siblings under one group, and the scene data holds no other link between
// them.
TEST(ActionRigidbody, StaysFrozenUntilTheTruckReachesItsTrigger) {
  engine::World w;
  LoadProps(
      w,
      json::array(
          {{{"name", "group"},
            {"children",
             {{{"name", "barrier"}, {"template", "Props/Barrier"}, {"transform", {{"position", {0, 3, 30}}}}},
              {{"name", "release"}, {"components", {{{"type", "ActionRigidTrigger"}}}}}}}}}));
  auto* barrier = engine::FindObjectOfType<game::ActionRigidbody>();
  auto* body = barrier->gameObject().GetComponent<engine::Rigidbody>();
  for (int i = 0; i < 60; ++i) w.Step(1.0 / 60);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_NEAR(body->transform().position().y, 3, 1e-4f) << "held in the air";
  engine::FindObjectOfType<game::ActionRigidTrigger>()->OnTriggerEnter(*TruckCollider());
  // Thirty frames are 0.5 s. Under ordinary gravity of about 9.8 that is a fall of roughly 1.2,
  // from 3 to about 1.8, so the 2.5 limit leaves room for integration error.
  for (int i = 0; i < 30; ++i) w.Step(1.0 / 60);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_LT(body->transform().position().y, 2.5f) << "falls once released";
}

// Runs 24 frames (0.4 s) after placing the marker, so callers see its settled look. The returned
// component belongs to the world and goes away once the truck has driven through.
game::BestResultMarker* PlaceMarker(engine::World& w, bool orange) {
  engine::GameObject* g = engine::Instantiate(engine::TemplateRef{"Props/BestResultMarker"});
  auto* m = g->GetComponent<game::BestResultMarker>();
  m->SetMarker({1, 2, 3}, engine::math::Quaternion::Euler(0, 90, 0), orange);
  for (int i = 0; i < 24; ++i) w.Step(1.0 / 60);
  return m;
}

TEST(BestResultMarker, BlueAtTheStartOrangeForANewRecord) {
  struct Case {
    bool orange;
    engine::math::Color flag;
    const char* text;
  };
  for (const Case& c :
       {Case{false, {0.2f, 0.5f, 1, 1}, "RECORD!"}, Case{true, {1, 0.5f, 0, 1}, "NEW RECORD!"}}) {
    engine::World w;
    LoadProps(w);
    game::BestResultMarker* m = PlaceMarker(w, c.orange);
    EXPECT_EQ(m->transform().position(), (engine::math::Vector3{1, 2, 3}));
    const engine::math::Vector3 s = m->transform().localScale();
    EXPECT_NEAR(s.x, 0.75f, 1e-3f);
    EXPECT_NEAR(s.y, 1, 1e-3f);
    EXPECT_EQ(m->flag1->materials.back(), c.flag);
    EXPECT_EQ(m->flag2->materials.back(), c.flag);
    EXPECT_EQ(m->newRecordText->text(), c.text);
    EXPECT_TRUE(m->newRecordText->gameObject().activeInHierarchy());
    EXPECT_EQ(m->ribon1Orange->gameObject().activeSelf(), c.orange);
    EXPECT_EQ(m->ribon2Orange->gameObject().activeSelf(), c.orange);
    if (!c.orange) {
      EXPECT_EQ(m->newRecordText->color(), m->blueTextColor);
    }

    // Driving through: the blue one celebrates with its ribbons and a long vibration, once.
    engine::GameObject& marker = m->gameObject();
    const std::size_t v0 = Vibrations();
    // Do not use m after this call: the component removes itself, as the last check shows, which
    // is why the marker object was taken beforehand. The step gives the removal time to take
    // effect.
    m->OnTriggerEnter(*TruckCollider());
    w.Step(1.0 / 60);
    EXPECT_EQ(Vibrations() - v0, c.orange ? 0u : 1u);
    auto* blue = marker.transform().Find("ribbon 1 blue");
    EXPECT_EQ(blue->gameObject().activeSelf(), !c.orange);
    EXPECT_EQ(marker.GetComponent<game::BestResultMarker>(), nullptr) << "reacts once";
  }
}

TEST(FinishConfetti, TheContainerBelowTheFinishFollowsTheTruckAfterAWin) {
  engine::World w;
  LoadProps(
      w, json::array({{{"name", "Finish"},
                       {"transform", {{"position", {0, 0, 100}}}},
                       {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "Finish"}}}},
                       {"children", {{{"name", "confetti"}, {"template", "Props/Confetti"}}}}}}));
  // This is not the truck that LoadProps parks: it has the Vehicle component, and it is kinematic
  // so that gravity does not move it during the steps.
  auto* truck = engine::GameObject::Create("player");
  truck->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  truck->AddComponent<game::Vehicle>();
  w.Step(1.0 / 60);
  truck->transform().SetPosition({4, 0, 120});
  auto* container = engine::FindObjectOfType<game::ConfettiContainer>(true);
  ASSERT_NE(container, nullptr);
  EXPECT_FALSE(container->gameObject().activeSelf());
  const float y = container->transform().position().y;
  // Sets the shared flag directly instead of playing a run to its end; the 100 frames (about 1.7
  // s) give the finish time to react.
  game::GameManager::shared.GameWin = true;
  for (int i = 0; i < 100; ++i) w.Step(1.0 / 60);
  game::Finish* finish = game::Finish::Ins();
  ASSERT_EQ(finish->particleParent.get(), &container->gameObject());
  EXPECT_TRUE(container->gameObject().activeInHierarchy());
  const engine::math::Vector3 at = truck->transform().position();
  EXPECT_NEAR(container->transform().position().x, at.x, 1e-3f);
  EXPECT_NEAR(container->transform().position().z, at.z, 1e-3f);
  EXPECT_FLOAT_EQ(container->transform().position().y, y) << "keeps its height";
}

}  // namespace
