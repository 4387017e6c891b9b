#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/static_state.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

TEST(Event, RaiseUsesSnapshot) {
  Event<int> e;
  std::vector<std::string> calls;
  Event<int>::Token second = 0;
  e.Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    e.Add([&](int) { calls.push_back("added during raise"); });
    e.Remove(second);
  });
  second = e.Add([&](int) { calls.push_back("removed during raise"); });
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
  calls.clear();
  e.Invoke(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "added during raise");
}

int gCounter = 7;
const bool kReg = StaticState::Register([] { gCounter = 7; });

TEST(StaticState, NewWorldResetsRegisteredStatics) {
  {
    World w;
    gCounter = 99;
  }
  World w2;
  EXPECT_EQ(gCounter, 7);
}

}  // namespace
