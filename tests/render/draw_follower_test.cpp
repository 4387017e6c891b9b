#include "engine/core/draw_follower.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_backend.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

std::vector<std::string> calls;

class Mover : public Component {
 public:
  void LateUpdate() override { calls.push_back("late"); }
};

class Follower : public DrawFollower {
 public:
  void BeforeDraw() override { calls.push_back("follow"); }
};

class Backend : public RenderBackend {
 public:
  void Draw(World&, Renderer&) override { calls.push_back("draw"); }
};

// A follower's work shows only on screen: it runs in drawn frames, after the frame's updates and
// before the backend draws, and never while disabled or in a frame nobody sees.
TEST(DrawFollower, RunsOnlyInDrawnFramesBeforeTheDraw) {
  World w;
  calls.clear();
  auto* g = GameObject::Create("wheel");
  g->AddComponent<Mover>();
  auto* f = g->AddComponent<Follower>();
  w.Step(1.0 / 60);
  EXPECT_EQ(calls, std::vector<std::string>{"late"}) << "headless frames skip it";

  w.Get<Renderer>().AttachBackend(std::make_unique<Backend>());
  calls.clear();
  w.Step(1.0 / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"late", "follow", "draw"}));

  f->SetEnabled(false);
  calls.clear();
  w.Step(1.0 / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"late", "draw"}));
  f->SetEnabled(true);
  g->SetActive(false);
  calls.clear();
  w.Step(1.0 / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"draw"}));
}

}  // namespace
}  // namespace engine
