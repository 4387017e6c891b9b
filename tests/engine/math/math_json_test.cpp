/*
 * Checks the JSON conversions of the math types in both directions: values survive a round trip,
 * the alternative spellings of colours, keyframes and curves are read, and malformed input is
 * refused. Conversions run through the json constructor and get<T>(), so the tests cover the hooks
 * that nlohmann::json finds for each type. The last test is a table of bad texts, each paired with
 * the type that must reject it.
 */
#include "engine/math/math_json.h"

#include <gtest/gtest.h>

namespace engine::math {
namespace {

using nlohmann::json;

TEST(MathJson, RoundTrips) {
  Vector2 v2(1.5f, -2);
  Vector3 v3(0.25f, 3, -7);
  Quaternion q = Quaternion::Euler(10, 20, 30);
  Color c(0.1f, 0.2f, 0.3f, 0.4f);
  AnimationCurve curve({Keyframe{0, 1, 0.5f, -0.5f}, Keyframe{2, 3, 1, 2}});

  // The text itself is pinned: a whole number keeps its ".0", so it reads back as a float and not
  // an integer.
  EXPECT_EQ(json(v2).dump(), "[1.5,-2.0]");
  EXPECT_EQ(json(v3).get<Vector3>(), v3);
  EXPECT_EQ(json(v2).get<Vector2>(), v2);
  Quaternion q2 = json(q).get<Quaternion>();
  EXPECT_EQ(q2.x, q.x);
  EXPECT_EQ(q2.w, q.w);
  EXPECT_EQ(json(c).get<Color>(), c);
  AnimationCurve back = json(curve).get<AnimationCurve>();
  ASSERT_EQ(back.length(), 2);
  EXPECT_EQ(back.keys[1].time, 2);
  EXPECT_EQ(back.keys[1].outTangent, 2);
  // A time between the keys brings the tangents into the result, which comparing values at the
  // keys would not.
  EXPECT_EQ(back.Evaluate(1.3f), curve.Evaluate(1.3f));
}

TEST(MathJson, AlternativeForms) {
  EXPECT_EQ(json::parse("[1, 0, 0.5]").get<Color>(), Color(1, 0, 0.5f, 1));
  // With eight hex digits the last pair is alpha: 80 is 128, giving 128 / 255, about 0.502. Six
  // digits leave alpha at 1.
  EXPECT_EQ(json("#FF000080").get<Color>(), Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(json("#00ff00").get<Color>(), Color(0, 1, 0, 1));
  Keyframe k = json::parse(R"({"time": 2, "value": 5, "out": 1})").get<Keyframe>();
  EXPECT_EQ(k.time, 2);
  EXPECT_EQ(k.value, 5);
  // A tangent left out reads as 0, while a missing value is an error, as the table in the next
  // test shows.
  EXPECT_EQ(k.inTangent, 0);
  EXPECT_EQ(k.outTangent, 1);
  // Keys come back in time order whatever order the file lists them in.
  AnimationCurve c = json::parse(R"({"keys": [[4, 1], {"time": 0, "value": 9}]})").get<AnimationCurve>();
  EXPECT_EQ(c.keys[0].value, 9);
  EXPECT_EQ(c.keys[1].time, 4);
}

TEST(MathJson, MalformedValuesThrowWithWhatWasExpected) {
  struct Case {
    const char* text;
    // Lambdas without captures convert to this plain pointer, so each row can pick its own target
    // type.
    void (*read)(const json&);
  } cases[] = {
      {"[1, 2]", [](const json& j) { j.get<Vector3>(); }},
      {R"({"x": 1, "y": 2, "z": 3})", [](const json& j) { j.get<Vector3>(); }},
      {R"([1, "2", 3])", [](const json& j) { j.get<Vector3>(); }},
      {"[1, 2, 3]", [](const json& j) { j.get<Quaternion>(); }},
      {"[0, 0, 0, 0, 0]", [](const json& j) { j.get<Quaternion>(); }},
      {"\"1,2\"", [](const json& j) { j.get<Vector2>(); }},
      {"[1, 1]", [](const json& j) { j.get<Color>(); }},
      {R"("#GG0000")", [](const json& j) { j.get<Color>(); }},
      {R"("#FFF")", [](const json& j) { j.get<Color>(); }},
      {R"("FF0000")", [](const json& j) { j.get<Color>(); }},
      {R"({"time": 1})", [](const json& j) { j.get<Keyframe>(); }},
      {"[1]", [](const json& j) { j.get<Keyframe>(); }},
      {R"({"keys": 3})", [](const json& j) { j.get<AnimationCurve>(); }},
      {"[[0, 1]]", [](const json& j) { j.get<AnimationCurve>(); }},
      {R"({"keys": [[0, 1], [true, 2]]})", [](const json& j) { j.get<AnimationCurve>(); }},
  };
  for (const Case& c : cases) {
    // Parsing stays outside the try block, so a syntax error in a row fails the test instead of
    // passing as a rejection.
    json j = json::parse(c.text);
    try {
      c.read(j);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const json::exception& e) {
      // An out_of_range error, which at() raises for a missing key, does not count: the reader has
      // to report the wrong shape itself.
      EXPECT_TRUE(dynamic_cast<const json::type_error*>(&e) || dynamic_cast<const json::other_error*>(&e))
          << e.what();
      EXPECT_NE(std::string(e.what()).find("expected"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine::math
