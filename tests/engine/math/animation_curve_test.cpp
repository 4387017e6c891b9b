/*
 * Checks the Hermite curve through its public keys and Evaluate: sorted insertion, interpolation,
 * clamping past the ends, and the factory and tangent helpers. The fixture tests share a three-key
 * setup, rebuilt for each test, whose intervals have lengths 1 and 2, so a missing tangent scale
 * shows up in the second one. The plain tests build their own curves because they need degenerate
 * or special key sets.
 */
#include "engine/math/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::math {
namespace {

class AnimationCurveTest : public ::testing::Test {
 protected:
  // Added out of order on purpose.
  AnimationCurveTest() {
    // Fields run time, value, in tangent, out tangent: for the key at time 1, -1 shapes the
    // interval before it and 0.75 the one after.
    curve.AddKey({3, -1, 0.5f, 0});
    curve.AddKey({0, 0, 0, 2});
    curve.AddKey({1, 1, -1, 0.75f});
  }
  AnimationCurve curve;
};

TEST_F(AnimationCurveTest, KeysStaySortedAndAreHit) {
  ASSERT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.keys[0].time, 0);
  EXPECT_EQ(curve.keys[1].time, 1);
  EXPECT_EQ(curve.keys[2].time, 3);
  for (const Keyframe& k : curve.keys) EXPECT_FLOAT_EQ(curve.Evaluate(k.time), k.value);
}

TEST_F(AnimationCurveTest, HermiteBetweenKeys) {
  // s = 0.5 on [0, 1]: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125, interval 1.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f * 0 + 0.125f * 2 + 0.5f * 1 - 0.125f * -1, 1e-6f);
  // On [1, 3] the tangents are scaled by the interval of 2: s = 0.25.
  float s = 0.25f;
  float h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
  float h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
  // Here s = (1.5 - 1) / 2 = 0.25, and the sum comes to about 0.8516.
  EXPECT_NEAR(curve.Evaluate(1.5f), h00 * 1 + h10 * 2 * 0.75f + h01 * -1 + h11 * 2 * 0.5f, 1e-6f);
}

TEST_F(AnimationCurveTest, ClampedOutsideKeys) {
  EXPECT_EQ(curve.Evaluate(-10), 0);
  EXPECT_EQ(curve.Evaluate(50), -1);
  // NaN compares false with any key time, so the result is pinned to the first key's value instead
  // of spreading NaN.
  EXPECT_EQ(curve.Evaluate(NAN), 0);
}

TEST(AnimationCurve, DegenerateAndFactoryCurves) {
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
  AnimationCurve one({Keyframe{2, 7}});
  EXPECT_EQ(one.Evaluate(-1), 7);
  EXPECT_EQ(one.Evaluate(9), 7);
  AnimationCurve line = AnimationCurve::Linear(1, 10, 5, 30);
  for (float t : {1.0f, 2.0f, 3.3f, 5.0f}) EXPECT_NEAR(line.Evaluate(t), 10 + 5 * (t - 1), 1e-4f);
  AnimationCurve flat = AnimationCurve::Constant(0, 4, 2.5f);
  for (float t : {-1.0f, 1.5f, 6.0f}) EXPECT_EQ(flat.Evaluate(t), 2.5f);
  // Equal start and end times leave no interval to take a slope over, so a single key remains.
  EXPECT_EQ(AnimationCurve::Linear(1, 4, 1, 8).length(), 1);
  // An infinite tangent holds the left value until the next key.
  AnimationCurve step({Keyframe{0, 1, 0, INFINITY}, Keyframe{1, 5}});
  EXPECT_EQ(step.Evaluate(0.9f), 1);
  EXPECT_EQ(step.Evaluate(1), 5);
}

TEST(AnimationCurve, SmoothTangentsUsesNeighbourSlope) {
  // The odd end tangents, 9 and 3, match no neighbour slope, so any write to the ends would be
  // noticed.
  AnimationCurve c({Keyframe{0, 0, 9, 9}, Keyframe{1, 2}, Keyframe{4, 8}, Keyframe{5, 0, 3, 3}});
  c.SmoothTangents();
  EXPECT_FLOAT_EQ(c.keys[1].inTangent, 2.0f);  // (8 - 0) / (4 - 0)
  EXPECT_FLOAT_EQ(c.keys[1].outTangent, 2.0f);
  EXPECT_FLOAT_EQ(c.keys[2].inTangent, -0.5f);  // (0 - 2) / (5 - 1)
  EXPECT_EQ(c.keys[0].outTangent, 9);           // ends untouched
  EXPECT_EQ(c.keys[3].inTangent, 3);
}

}  // namespace
}  // namespace engine::math
