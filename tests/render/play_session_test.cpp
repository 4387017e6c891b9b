/*
 * Feeds scripted window events through a play session into a world and checks what components and
 * the input state see of them. A test pushes events onto the fake window's queue, and one Pump
 * handles as many as are waiting, in order. Pause and quit state can be checked straight after
 * Pump, while keys and pointer events are read after a world Step. The fixture builds a new log,
 * world, window and session for each test.
 */
#include "app/play/play_session.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/play/play_hooks.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace {

using app::WindowEvent;
using K = WindowEvent::Kind;

// Stands in for the real window: events come out first in, first out, and Poll returns false with
// `out` untouched once the queue is empty.
class FakeWindow : public app::WindowEvents {
 public:
  std::deque<WindowEvent> queue;
  void Push(K kind, int id = 0, float x = 0, float y = 0, bool down = false) {
    WindowEvent e;
    e.kind = kind;
    e.id = id;
    e.x = x;
    e.y = y;
    e.down = down;
    queue.push_back(e);
  }
  bool Poll(WindowEvent& out) override {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
  }
};

struct Lifecycle {
  std::vector<std::string> calls;
};

// `log` must be set before the first pause or quit callback, since neither override checks it for
// null; SetUp does so as it adds the component.
class AppListener : public engine::Component {
 public:
  Lifecycle* log = nullptr;
  void OnApplicationPause(bool p) override { log->calls.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { log->calls.push_back("quit"); }
};

class PlaySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* g = engine::GameObject::Create("Listener");
    g->AddComponent<AppListener>()->log = &log;
    world.Step(1.0 / 60);
  }
  Lifecycle log;  // declared before the World: components write to it until the end
  engine::World world;
  FakeWindow window;
  app::PlaySession session{world};
};

TEST_F(PlaySessionTest, MinimiseRestoreAndCloseReachComponents) {
  window.Push(K::Minimized);
  EXPECT_TRUE(session.Pump(window));
  EXPECT_TRUE(world.application().isPaused);
  window.Push(K::Restored);
  session.Pump(window);
  EXPECT_FALSE(world.application().isPaused);
  window.Push(K::Quit);
  // Pump's result says whether to keep running: true after the minimise, false once a quit came
  // through.
  EXPECT_FALSE(session.Pump(window));
  EXPECT_TRUE(world.application().quitRequested);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"pause", "resume", "quit"}));
  // A second close does not quit twice.
  window.Push(K::Quit);
  session.Pump(window);
  EXPECT_EQ(log.calls.size(), 3u);
}

TEST_F(PlaySessionTest, FocusLossPausesAndLetsGoOfEverything) {
  window.Push(K::KeyDown, 4);
  window.Push(K::MouseDown, 0, 10, 20);
  session.Pump(window);
  world.Step(1.0 / 60);
  EXPECT_TRUE(world.input().anyKey());
  window.Push(K::FocusLost);
  session.Pump(window);
  world.Step(1.0 / 60);
  EXPECT_TRUE(world.application().isPaused);
  // No key-up or mouse-up was pushed, so losing focus alone must have let go of both.
  EXPECT_FALSE(world.input().anyKey());
  // Minimised and unfocused: regaining focus alone does not resume.
  window.Push(K::Minimized);
  window.Push(K::FocusGained);
  session.Pump(window);
  EXPECT_TRUE(world.application().isPaused);
  window.Push(K::Restored);
  session.Pump(window);
  EXPECT_FALSE(world.application().isPaused);
  // Two causes overlapped, yet the log holds one pause and one resume: minimising while already
  // paused calls nothing again, and the resume waits until both causes are gone.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(PlaySessionTest, EveryDeviceCountsAsPressingUntilAllLetGo) {
  window.Push(K::KeyDown, 44);
  window.Push(WindowEvent::Kind::GamepadButton, 0, 0, 0, true);
  session.Pump(window);
  world.Step(1.0 / 60);
  EXPECT_TRUE(world.input().anyKey());
  window.Push(K::KeyUp, 44);
  session.Pump(window);
  world.Step(1.0 / 60);
  EXPECT_TRUE(world.input().anyKey());  // the pad still holds
  window.Push(K::GamepadRemoved, 0);    // unplugged while held
  session.Pump(window);
  world.Step(1.0 / 60);
  EXPECT_FALSE(world.input().anyKey());

  window.Push(K::TouchDown, 0, 100, 50);
  session.Pump(window);
  world.Step(1.0 / 60);
  EXPECT_TRUE(world.input().anyKey());
  ASSERT_EQ(world.input().pointerEvents().size(), 1u);
  EXPECT_EQ(world.input().pointerEvents()[0].position.x, 100);
  EXPECT_EQ(world.input().pointerEvents()[0].position.y, 50);
}

TEST_F(PlaySessionTest, PlayerKeysDoNotPressAndRaiseTheirActions) {
  int escapes = 0;
  app::PlayHooks::onEscape.Add([&] { ++escapes; });
  auto key = [&](WindowEvent::Key k) {
    WindowEvent e;
    e.kind = K::KeyDown;
    // The three presses share one id, so only `key` can tell them apart.
    e.id = 41;
    e.key = k;
    window.queue.push_back(e);
  };
  key(WindowEvent::Key::Escape);
  key(WindowEvent::Key::F3);
  key(WindowEvent::Key::F11);
  session.Pump(window);
  world.Step(1.0 / 60);
  EXPECT_EQ(escapes, 1);
  EXPECT_TRUE(world.Get<engine::Renderer>().overlay().visible);
  EXPECT_TRUE(session.fullscreenRequested);
  // None of the three keys was released, yet nothing counts as held: they act for the player and
  // stay out of the game's input.
  EXPECT_FALSE(world.input().anyKey());

  WindowEvent r;
  r.kind = K::Resized;
  r.width = 2560;
  r.height = 1440;
  window.queue.push_back(r);
  session.Pump(window);
  EXPECT_TRUE(session.resized);
  EXPECT_EQ(world.screen().width, 2560);
}

}  // namespace
