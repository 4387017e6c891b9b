/*
 * Checks how an Event copes with handlers that change its list during a raise, and how registered
 * globals follow the life of a World. A new World gives them their initial values, and one made
 * beside a live World restores that one's values when it ends.
 */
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
  // The first handler adds another listener on this raise too, but that one waits again, so only
  // two calls are logged.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "added during raise");
}

struct Shared {
  int counter = 7;
};
Shared gShared;
Event<> gEvent;
const bool kReg = StaticState::Register(gShared, gEvent);

TEST(StaticState, NewWorldResetsRegisteredStatics) {
  {
    World w;
    gShared.counter = 99;
  }
  World w2;
  EXPECT_EQ(gShared.counter, 7);
}

TEST(StaticState, WorldMadeBesideALiveOneHandsItsValuesBack) {
  World live;
  gShared.counter = 42;
  int calls = 0;
  gEvent.Add([&] { ++calls; });
  {
    World probe;
    EXPECT_EQ(gShared.counter, 7);
    EXPECT_TRUE(gEvent.empty());
    gShared.counter = 5;
  }
  EXPECT_EQ(gShared.counter, 42);
  gEvent.Invoke();
  EXPECT_EQ(calls, 1);
}

}  // namespace
