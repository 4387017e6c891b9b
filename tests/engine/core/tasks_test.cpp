/*
 * Checks how coroutine tasks and delayed calls are scheduled by the world's frames. Components
 * start tasks that log around each wait, the tests step frames by hand, and the log or a flag
 * shows when each task resumed. The cases cover game and real time, nested tasks, end of frame,
 * polling a condition, and what ends a task early. Frame counts matter throughout, since a task
 * moves on only when the world steps.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "tests/support/recorder.h"

using namespace engine;
using testsupport::Frames;

namespace {

struct Runner : Component {
  std::vector<std::string> log;
  // The entry before the wait shows that the body begins inside StartCoroutine, while the one
  // after it marks when scaled time has run out.
  Task Seconds(float s) {
    log.push_back("begin");
    co_await WaitForSeconds{s};
    log.push_back("game");
  }
  Task Real(float s) {
    co_await WaitForSecondsRealtime{s};
    log.push_back("real");
  }
  Task Child() {
    co_await NextFrame{};
    log.push_back("child");
  }
  // Child logs before Parent can, so the order of the two entries proves that the awaiter resumes
  // on completion.
  Task Parent() {
    co_await Child();
    log.push_back("parent");
  }
  Task EndOfFrame() {
    co_await WaitForEndOfFrame{};
    log.push_back(std::string("eof late=") + (lateRan ? "1" : "0"));
  }
  // Has no end of its own, so it goes away only through a stop, a deactivation or the destruction
  // of its object.
  Task Loop() {
    for (;;) {
      co_await NextFrame{};
      log.push_back("tick");
    }
  }
  bool lateRan = false;
  void LateUpdate() override { lateRan = true; }
};

TEST(Tasks, StartRunsToFirstWaitAtOnce) {
  World w;
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  r->StartCoroutine(r->Seconds(1));
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
}

TEST(Tasks, WaitForSecondsUsesGameTimeAndRealtimeUsesRealTime) {
  World w;
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  Time::SetTimeScale(0.5f);
  r->StartCoroutine(r->Seconds(1.0f));
  r->StartCoroutine(r->Real(1.0f));
  Frames(w, 70, 1.0 / 60);  // 1.17 s real, 0.58 s game
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real"}));
  Frames(w, 60, 1.0 / 60);  // 2.17 s real, 1.08 s game
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real", "game"}));
}

TEST(Tasks, AwaitingATaskResumesTheAwaiterWhenItCompletes) {
  World w;
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  r->StartCoroutine(r->Parent());
  EXPECT_TRUE(r->log.empty());
  w.Step(1.0 / 60);  // the awaited task waits for the next frame, not this one's
  w.Step(1.0 / 60);
  EXPECT_EQ(r->log, (std::vector<std::string>{"child", "parent"}));
  EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Tasks, EndOfFrameResumesAfterLateUpdate) {
  World w;
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  w.Step(1.0 / 60);
  // The step above already ran LateUpdate and set the flag. Clearing it means a 1 in the log can
  // only come from the next frame's LateUpdate.
  r->lateRan = false;
  r->StartCoroutine(r->EndOfFrame());
  // Started outside a frame: resumes at the end of the next frame, after its LateUpdate.
  w.Step(1.0 / 60);
  EXPECT_EQ(r->log, (std::vector<std::string>{"eof late=1"}));
}

TEST(Tasks, StoppedByDeactivationStopCallAndDestroy) {
  World w;
  auto* g = GameObject::Create("r");
  auto* r = g->AddComponent<Runner>();
  r->StartCoroutine(r->Loop());
  Frames(w, 2);
  EXPECT_EQ(r->log.size(), 2u);
  g->SetActive(false);
  g->SetActive(true);  // reactivation does not restart the task
  Frames(w, 3);
  EXPECT_EQ(r->log.size(), 2u);

  auto c = r->StartCoroutine(r->Loop());
  Frames(w, 1);
  r->StopCoroutine(c);
  Frames(w, 2);
  // Two ticks from the first loop plus one from the second before it was stopped.
  EXPECT_EQ(r->log.size(), 3u);

  r->StartCoroutine(r->Loop());
  Destroy(g);
  Frames(w, 3);
  // Counts routines in the world rather than log entries, because the Runner is gone along with
  // its object.
  EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Tasks, CannotStartOnInactiveObject) {
  World w;
  auto* g = GameObject::Create("r");
  auto* r = g->AddComponent<Runner>();
  g->SetActive(false);
  // The returned handle tests false when the start is refused.
  EXPECT_FALSE(r->StartCoroutine(r->Loop()));
}

TEST(Tasks, InvokeAndInvokeRepeatingOnGameTime) {
  World w;
  struct I : Component {
    int once = 0, rep = 0;
  };
  auto* i = GameObject::Create("i")->AddComponent<I>();
  i->Invoke([i] { i->once++; }, 0.5f);
  i->InvokeRepeating([i] { i->rep++; }, 0.1f, 0.25f);
  // 61 frames make about 1.017 s: past the fourth repeat at 0.85 s and short of the fifth at 1.1
  // s, so rounding in the summed time cannot change the count.
  Frames(w, 61, 1.0 / 60);  // ~1.0 s
  EXPECT_EQ(i->once, 1);
  EXPECT_EQ(i->rep, 4);  // 0.1, 0.35, 0.6, 0.85
  i->CancelInvoke();
  Frames(w, 60);
  EXPECT_EQ(i->rep, 4);
}

TEST(Tasks, WaitUntilChecksEveryFrame) {
  World w;
  struct U : Component {
    bool flag = false, done = false;
    Task Go() {
      // The lambda captures this, so each check reads the current flag and not its value when the
      // wait began.
      co_await WaitUntil{[this] { return flag; }};
      done = true;
    }
  };
  auto* u = GameObject::Create("u")->AddComponent<U>();
  u->StartCoroutine(u->Go());
  Frames(w, 3);
  EXPECT_FALSE(u->done);
  u->flag = true;
  Frames(w, 1);
  EXPECT_TRUE(u->done);
}

}  // namespace
