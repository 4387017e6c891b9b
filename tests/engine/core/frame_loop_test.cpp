#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "tests/support/recorder.h"

using namespace engine;
using testsupport::Frames;
using testsupport::Recorder;

namespace {

Recorder* AddRecorder(GameObject* g, testsupport::Log& log, const std::string& tag, int order = 0) {
  auto* r = g->AddComponent<Recorder>();
  r->log = &log;
  r->tag = tag;
  r->order = order;
  return r;
}

TEST(FrameLoop, StartRunsBeforeFirstFixedUpdateAndUpdate) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  auto* g = GameObject::Create("a");
  // Awake/OnEnable already ran during AddComponent (log not attached yet); attach and step.
  AddRecorder(g, log, "a");
  log.clear();
  w.Step(0.02);  // exactly one fixed step
  std::vector<std::string> expected{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"};
  EXPECT_EQ(log, expected);
}

TEST(FrameLoop, ExecutionOrderThenCreationOrder) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  auto* g = GameObject::Create("a");
  AddRecorder(g, log, "late", 10);
  AddRecorder(g, log, "first", -5);
  AddRecorder(g, log, "second", -5);
  Frames(w, 1);
  log.clear();
  w.Step(1.0 / 60);  // no fixed step this frame at 60 fps after the first
  std::vector<std::string> updates;
  for (auto& l : log)
    if (l.find(".Update") != std::string::npos) updates.push_back(l);
  EXPECT_EQ(updates, (std::vector<std::string>{"first.Update", "second.Update", "late.Update"}));
}

struct Spawner : Component {
  testsupport::Log* log = nullptr;
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    spawned = true;
    auto* r = gameObject().AddComponent<Recorder>();
    r->log = log;
    r->tag = "spawned";
  }
};

TEST(FrameLoop, ComponentAddedDuringUpdateStartsNextFrame) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  auto* s = GameObject::Create("s")->AddComponent<Spawner>();
  s->log = &log;
  w.Step(1.0 / 60);
  // Added after Awake/OnEnable ran; no Update in the frame it was added.
  EXPECT_EQ(log, (std::vector<std::string>{}));
  w.Step(1.0 / 60);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "spawned.Start");
  EXPECT_NE(std::find(log.begin(), log.end(), "spawned.Update"), log.end());
}

TEST(FrameLoop, DeltaTimeIsCappedAndFixedStepInsideFixedUpdate) {
  World w;
  struct Probe : Component {
    std::vector<float> fixed, frame;
    void FixedUpdate() override { fixed.push_back(Time::deltaTime()); }
    void Update() override { frame.push_back(Time::deltaTime()); }
  };
  auto* p = GameObject::Create("p")->AddComponent<Probe>();
  w.Step(2.0);  // a hitch: capped at 1/3 s
  ASSERT_EQ(p->frame.size(), 1u);
  EXPECT_NEAR(p->frame[0], 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(p->fixed.size(), 16u);  // floor((1/3) / 0.02)
  for (float f : p->fixed) EXPECT_FLOAT_EQ(f, 0.02f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0f, 1e-6f);
}

TEST(FrameLoop, DeactivateCallsOnDisableAndReactivateOnEnable) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c");
  child->transform().SetParent(&parent->transform());
  AddRecorder(child, log, "c");
  log.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  Frames(w, 2);
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST(FrameLoop, AwakeDeferredUntilFirstActivation) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  auto* g = GameObject::Create("g");
  g->SetActive(false);
  AddRecorder(g, log, "r");
  EXPECT_TRUE(log.empty());
  g->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST(FrameLoop, DestroyRemovesAtEndOfFrameAndRefReadsNull) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  struct Killer : Component {
    Ref<GameObject> victim;
    bool stillThereAfterDestroy = false;
    void Update() override {
      if (!victim) return;
      Destroy(victim.get());
      stillThereAfterDestroy = static_cast<bool>(victim);
    }
  };
  auto* victim = GameObject::Create("victim");
  auto* child = GameObject::Create("child");
  child->transform().SetParent(&victim->transform());
  AddRecorder(victim, log, "v");
  AddRecorder(child, log, "c");
  auto* k = GameObject::Create("killer")->AddComponent<Killer>();
  k->victim = victim;
  Ref<GameObject> childRef = child;
  log.clear();
  w.Step(1.0 / 60);
  EXPECT_TRUE(k->stillThereAfterDestroy);
  EXPECT_FALSE(k->victim);
  EXPECT_FALSE(childRef);
  // Children first; OnDisable before OnDestroy for each.
  std::vector<std::string> tail(log.end() - 4, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "v.OnDisable", "v.OnDestroy"}));
}

struct LateOnly : Component {
  TORBAKK_COMPONENT(LateOnly)
  testsupport::Log* log = nullptr;
  void LateUpdate() override { log->push_back(name() + ".LateUpdate"); }
};
// No declaration of its own: it must not inherit its base's list of phases.
struct LateAndUpdate : LateOnly {
  void Update() override { log->push_back(name() + ".Update"); }
};

TEST(FrameLoop, PhasesReachOverridesAlsoThroughSubclassesAndLateStartsStillRun) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  GameObject::Create("a")->AddComponent<LateOnly>()->log = &log;
  GameObject::Create("b")->AddComponent<LateAndUpdate>()->log = &log;
  auto* disabled = AddRecorder(GameObject::Create("d"), log, "d");
  disabled->SetEnabled(false);
  auto* hidden = GameObject::Create("h");
  hidden->SetActive(false);
  AddRecorder(hidden, log, "h");
  Frames(w, 3);
  log.clear();
  w.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"b.Update", "a.LateUpdate", "b.LateUpdate"}));

  // Waiting components get their Start in the first frame after they are enabled or activated.
  auto started = [&](const std::string& tag) {
    log.clear();
    w.Step(1.0 / 60);
    return std::find(log.begin(), log.end(), tag + ".Start") != log.end();
  };
  disabled->SetEnabled(true);
  EXPECT_TRUE(started("d"));
  hidden->SetActive(true);
  EXPECT_TRUE(started("h"));
}

TEST(FrameLoop, ApplicationPauseReachesComponents) {
  World w;
  struct P : Component {
    std::vector<bool> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p); }
  };
  auto* p = GameObject::Create("p")->AddComponent<P>();
  w.SetApplicationPaused(true);
  w.SetApplicationPaused(true);  // no repeat
  w.SetApplicationPaused(false);
  EXPECT_EQ(p->seen, (std::vector<bool>{true, false}));
}

}  // namespace

namespace {

// Removals find a behaviour by where it is listed: whatever is removed, when and in what order (outside
// a frame, from another's Update, before its first frame), the others keep their updates, in order.
TEST(FrameLoop, RemovalsInAnyOrderLeaveTheOthersUpdatingInOrder) {
  testsupport::Log log;  // outlives the world, which still calls OnDestroy
  World w;
  struct Remover : Component {
    std::vector<GameObject*> victims;
    void Update() override {
      for (GameObject* v : victims) DestroyImmediate(v);
      victims.clear();
    }
  };
  auto* remover = GameObject::Create("remover")->AddComponent<Remover>();
  std::vector<GameObject*> objects;
  std::vector<std::string> alive;
  for (int i = 0; i < 12; ++i) {
    objects.push_back(GameObject::Create("o" + std::to_string(i)));
    AddRecorder(objects.back(), log, "r" + std::to_string(i), (i * 7) % 5 - 2);
  }
  auto updates = [&] {
    log.clear();
    w.Step(1.0 / 60);
    std::vector<std::string> out;
    for (auto& l : log)
      if (l.size() > 7 && l.compare(l.size() - 7, 7, ".Update") == 0)
        out.push_back(l.substr(0, l.size() - 7));
    return out;
  };
  // Execution order first (-2 .. 2), then creation.
  auto expected = [&](std::vector<int> keep) {
    std::stable_sort(keep.begin(), keep.end(), [](int a, int b) { return (a * 7) % 5 < (b * 7) % 5; });
    std::vector<std::string> out;
    for (int i : keep) out.push_back("r" + std::to_string(i));
    return out;
  };
  std::vector<int> keep{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(updates(), expected(keep));

  DestroyImmediate(objects[4]->GetComponent<Recorder>());  // outside a frame, one component
  DestroyImmediate(objects[0]->GetComponent<Recorder>());
  DestroyImmediate(objects[3]);  // a whole object
  keep = {1, 2, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(updates(), expected(keep));

  remover->victims = {objects[11], objects[2], objects[7]};  // from inside the Update loop
  updates();
  keep = {1, 5, 6, 8, 9, 10};
  EXPECT_EQ(updates(), expected(keep));

  // Added and removed again before their first frame, beside one that stays.
  GameObject* gone = GameObject::Create("gone");
  AddRecorder(gone, log, "gone");
  GameObject* late = GameObject::Create("late");
  AddRecorder(late, log, "r12", (12 * 7) % 5 - 2);
  DestroyImmediate(gone);
  DestroyImmediate(objects[9]);
  keep = {1, 5, 6, 8, 10, 12};
  EXPECT_EQ(updates(), expected(keep));
}

}  // namespace
