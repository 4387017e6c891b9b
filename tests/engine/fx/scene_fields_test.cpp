/*
 * Loads effect and sound components from JSON scenes and checks that the values arrive in their
 * fields and take effect. One case reads the live components after two frames; the other feeds a
 * malformed value and captures the log to see that the error names the field.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/log/log.h"
#include "tests/support/recorder.h"

using namespace engine;

namespace {

// Effects and sounds are set up in scene files; their fields must reach the components.
TEST(EffectSceneFields, AudioSourceAndParticleSystemReadTheirFields) {
  World w;
  const auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "fx", "components": [
      {"type": "ParticleSystem", "rateOverTime": 0, "startLifetime": 2, "startSize": 0.3, "looping": false,
       "duration": 1.5, "startColor": "#FF8000", "colorOverLifetimeTo": [1, 1, 1, 0], "gravityModifier": 0.5,
       "maxParticles": 64, "bursts": [{"time": 0, "count": 12}]},
      {"type": "AudioSource", "clip": "engine_loop", "volume": 0.4, "pitch": 0.7, "loop": true}]}]})");
  SceneManager::RegisterScene("Fx", scene);
  SceneManager::LoadScene("Fx");
  testsupport::Frames(w, 2);
  auto* ps = FindObjectOfType<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_FALSE(ps->looping);
  EXPECT_FLOAT_EQ(ps->duration, 1.5f);
  // The green byte of #FF8000 is hex 80, which is 128 of 255.
  EXPECT_FLOAT_EQ(ps->startColor.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(ps->colorOverLifetimeTo.a, 0);
  // The rate is 0 and the 2 s lifetime outlasts the two frames, so the count is exactly the
  // burst's 12, well below the limit of 64.
  EXPECT_EQ(ps->particleCount(), 12) << "the burst of the scene file did not fire on play-on-awake";
  auto* src = FindObjectOfType<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->loop);
  EXPECT_FLOAT_EQ(src->pitch, 0.7f);
  EXPECT_TRUE(src->isPlaying()) << "playOnAwake with a content clip";
}

TEST(EffectSceneFields, MalformedBurstsNameThePlace) {
  std::vector<std::string> errors;
  // The sink holds a reference to errors, so it has to be removed before that vector goes out of
  // scope.
  const int token = Log::AddSink([&](Log::Level level, const std::string& line) {
    if (level == Log::Level::Error) errors.push_back(line);
  });
  {
    // The inner scope ends the world while the sink still listens, so an error logged during
    // teardown would also break the count of one.
    World w;
    SceneManager::RegisterScene("Bad", nlohmann::json::parse(R"({"objects": [{"name": "fx", "components": [
          {"type": "ParticleSystem", "bursts": 5}]}]})"));
    SceneManager::LoadScene("Bad");
    testsupport::Frames(w, 1);
  }
  Log::RemoveSink(token);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("ParticleSystem.bursts"), std::string::npos) << errors[0];
}

}  // namespace
