/*
 * Sends events through Kordex and follows them to both ends: the lists engine::Analytics keeps in
 * the World, and the JSON record passed to the trace sink. Consent decides whether an event lands
 * in sent() or withheld().
 */
#include "game/kit/kordex.h"

#include <gtest/gtest.h>

#include "engine/core/trace.h"
#include "engine/core/world.h"

using namespace game;

namespace {

TEST(KordexSendEvent, ParametersKeepTheirTypesIntoTheSinkAndTrace) {
  std::vector<nlohmann::json> trace;
  engine::World w;
  // The callback writes into a local vector by reference, so it has to be removed by its token
  // before the test ends.
  const int token = engine::Trace::sink.Add([&](const std::string& kind, const nlohmann::json& f) {
    if (kind == "analytics") trace.push_back(f);
  });
  engine::Analytics::SetConsent(true);
  Kordex::SendEvent("plain");
  Kordex::SendEvent(
      "typed", {{"d", 1.5}, {"f", 2.5f}, {"l", std::int64_t{1} << 40}, {"i", 7}, {"b", true}, {"s", "text"}});
  engine::Trace::sink.Remove(token);

  auto& sent = w.Get<engine::Analytics>().sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].name, "plain");
  EXPECT_TRUE(sent[0].parameters.empty());
  ASSERT_EQ(sent[1].parameters.size(), 6u);
  const std::vector<std::string> types{"double", "float", "int64", "int32", "bool", "string"};
  for (std::size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(engine::Analytics::TypeName(sent[1].parameters[i].second), types[i])
        << sent[1].parameters[i].first;

  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[1]["name"], "typed");
  // 1 << 40 needs more than 32 bits, so a narrowing on the way would change the value.
  EXPECT_EQ(trace[1]["parameters"]["l"], std::int64_t{1} << 40);
  EXPECT_EQ(trace[1]["types"]["i"], "int32");
}

TEST(KordexSendEvent, WithoutConsentEventsAreWithheld) {
  // Consent granted in another test must not reach this World.
  engine::World w;
  Kordex::SendEvent("level_start", {{"level_id", "1"}});
  EXPECT_TRUE(w.Get<engine::Analytics>().sent().empty());
  ASSERT_EQ(w.Get<engine::Analytics>().withheld().size(), 1u);
}

}  // namespace
