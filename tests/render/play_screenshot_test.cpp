// Runs the real window player under a virtual X server and checks what it drew.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/sim_runner.h"
#include "engine/store/prefs.h"
#include "tests/support/child_process.h"
#include "tests/support/mutated_content.h"
#include "tests/support/virtual_display.h"

extern char** environ;

namespace {
using testsupport::VirtualDisplay;

namespace fs = std::filesystem;

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

bool Load(const fs::path& p, Image& img) {
  int n = 0;
  unsigned char* d = stbi_load(p.c_str(), &img.w, &img.h, &n, 3);
  if (!d) return false;
  img.rgb.assign(d, d + static_cast<std::size_t>(img.w) * img.h * 3);
  stbi_image_free(d);
  return true;
}

class PlayUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed";
    dir_ = fs::temp_directory_path() / ("torbakk_play_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // One run of the player on a server of its own.
  int Play(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> cmd{TORBAKK_BINARY, "play", "--data-dir", (dir_ / "data").string()};
    cmd.insert(cmd.end(), args.begin(), args.end());
    const VirtualDisplay display;
    EXPECT_FALSE(display.display().empty()) << "Xvfb did not start";
    return display.Run(cmd, env);
  }
  fs::path dir_;
};

TEST_F(PlayUnderXvfb, ScreenshotsShowTheLitSceneTextAndMotion) {
  const fs::path early = dir_ / "early.png", late = dir_ / "late.png";
  ASSERT_EQ(Play({"--scene", "RenderTest", "--screenshot", early.string(), "--frames", "30"}), 0);
  ASSERT_EQ(Play({"--scene", "RenderTest", "--screenshot", late.string(), "--frames", "120"}), 0);
  Image a, b;
  ASSERT_TRUE(Load(early, a));
  ASSERT_TRUE(Load(late, b));
  EXPECT_EQ(a.w, 1280);
  EXPECT_EQ(a.h, 720);
  ASSERT_EQ(b.w, a.w);
  ASSERT_EQ(b.h, a.h);

  // Shading, fog, shadows and the sky gradient give many distinct colours.
  std::set<unsigned> colours;
  for (std::size_t i = 0; i < b.rgb.size(); i += 3)
    colours.insert(b.rgb[i] << 16 | b.rgb[i + 1] << 8 | b.rgb[i + 2]);
  EXPECT_GT(colours.size(), 2000u);

  // The label panel (reference rect 60,880 1160x130 → top left of a 720 px screen) differs
  // from the sky right of it on the same rows, and holds light text pixels on a dark panel.
  const float k = 720.0f / 1080.0f;
  const int top = static_cast<int>(720 - (880 + 130) * k), bottom = static_cast<int>(720 - 880 * k);
  const int left = static_cast<int>(60 * k), right = static_cast<int>((60 + 1160) * k);
  long diff = 0, light = 0, samples = 0;
  for (int y = top + 6; y < bottom - 6; ++y) {
    const unsigned char* sky = b.at(1270, y);
    for (int x = left + 60; x < right - 20; x += 2) {
      const unsigned char* p = b.at(x, y);
      diff += std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]);
      light += p[0] > 200 && p[1] > 200 && p[2] > 200;
      ++samples;
    }
  }
  ASSERT_GT(samples, 0);
  EXPECT_GT(diff / samples, 60) << "label region looks like the sky";
  EXPECT_GT(light, samples / 50) << "no text pixels in the label";

  // The spinning, swinging truck moved between frame 30 and frame 120.
  long changed = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i += 3)
    changed += std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                   std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
               30;
  EXPECT_GT(changed, 2000);
}

TEST_F(PlayUnderXvfb, ShadowsFollowTheQualityLevel) {
  const fs::path high = dir_ / "high.png", low = dir_ / "low.png";
  ASSERT_EQ(
      Play({"--scene", "RenderTest", "--screenshot", high.string(), "--frames", "10", "--quality", "2"}), 0);
  ASSERT_EQ(Play({"--scene", "RenderTest", "--screenshot", low.string(), "--frames", "10", "--quality", "0"}),
            0);
  Image a, b;
  ASSERT_TRUE(Load(high, a));
  ASSERT_TRUE(Load(low, b));
  ASSERT_EQ(a.rgb.size(), b.rgb.size());
  // Same frame, same scene: the shadows only darken. Level 2 also smooths edges,
  // which may lighten pixels on an edge, so lighter pixels count only inside flat areas.
  auto sum = [](const Image& im, int x, int y) { return im.at(x, y)[0] + im.at(x, y)[1] + im.at(x, y)[2]; };
  long darker = 0, lighter = 0;
  for (int y = 1; y + 1 < b.h; ++y)
    for (int x = 1; x + 1 < b.w; ++x) {
      int d = sum(a, x, y) - sum(b, x, y);
      darker += d < -45;
      if (d <= 45) continue;
      bool flat = true;
      for (int dy = -1; dy <= 1 && flat; ++dy)
        for (int dx = -1; dx <= 1 && flat; ++dx) flat = std::abs(sum(b, x + dx, y + dy) - sum(b, x, y)) < 30;
      lighter += flat;
    }
  EXPECT_GT(darker, 3000);
  EXPECT_LT(lighter, darker / 20);
}

// What each level asks for is what the window's renderer does: shadow map size and edge smoothing,
// and a window without a depth buffer of its own where the smoothing target has one.
TEST_F(PlayUnderXvfb, TheRendererDrawsWhatTheQualityLevelSets) {
  struct Case {
    int quality;
    const char* expected;
    bool windowDepth;
  };
  for (Case c :
       {Case{0, "shadow map 0, anti-aliasing off", true}, Case{1, "shadow map 1024, anti-aliasing on", false},
        Case{2, "shadow map 2048, anti-aliasing on", false}}) {
    fs::remove_all(dir_ / "data");
    ASSERT_EQ(Play({"--scene", "RenderTest", "--bench-frames", "2", "--quality", std::to_string(c.quality)}),
              0);
    std::ifstream log(dir_ / "data" / "torbakk.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("bench quality " + std::to_string(c.quality) + ": " + c.expected),
              std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find("the window has no depth buffer") == std::string::npos, c.windowDepth)
        << text.str();
    // The overdraw is counted in a frame after the timed ones.
    const std::string shaded = "mesh pixels shaded ";
    const auto at = text.str().find(shaded);
    ASSERT_NE(at, std::string::npos) << text.str();
    EXPECT_GT(std::stof(text.str().substr(at + shaded.size())), 0.1f) << text.str();
  }
}

// A window made for a quality that smooths edges has no depth buffer of its own. Switched in the
// settings to the lowest step (no smoothing) and restarted, it draws what a window made for that
// quality draws: the same clicks from a start at quality 0 give the same picture, but for the
// wall-clock countdown and a few far pixels (the offscreen depth has 24 bits, the window's more).
TEST_F(PlayUnderXvfb, AWindowWithoutDepthDrawsAQualityWithoutSmoothing) {
  const std::string w = "UI/settings panel/Window/";
  const std::vector<std::string> clicks{
      "--click", "20:UI/game panel/SettingsButton", "--click", "50:" + w + "qualityButton",
      "--click", "70:" + w + "qualityButton",       "--click", "90:" + w + "qualityButton",
      "--click", "110:" + w + "restartButton"};
  auto run = [&](const char* shot, std::vector<std::string> args, bool& depthless) {
    fs::remove_all(dir_ / "data");
    args.insert(args.end(), {"--screenshot", (dir_ / shot).string(), "--frames", "240"});
    args.insert(args.end(), clicks.begin(), clicks.end());
    ASSERT_EQ(Play(args), 0);
    std::ifstream log(dir_ / "data" / "torbakk.log");
    std::stringstream text;
    text << log.rdbuf();
    depthless = text.str().find("the window has no depth buffer") != std::string::npos;
    EXPECT_EQ(text.str().find("could not click"), std::string::npos) << text.str();
  };
  bool depthlessA = false, depthlessB = true;
  run("switched.png", {}, depthlessA);  // starts at the stored step 2: smoothing
  run("low.png", {"--quality", "0"}, depthlessB);
  EXPECT_TRUE(depthlessA);
  EXPECT_FALSE(depthlessB);
  Image a, b;
  ASSERT_TRUE(Load(dir_ / "switched.png", a));
  ASSERT_TRUE(Load(dir_ / "low.png", b));
  ASSERT_EQ(a.rgb.size(), b.rgb.size());
  long differ = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i += 3)
    differ += std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                  std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
              24;
  EXPECT_LT(differ, 1000) << "of " << a.w * a.h << " pixels";
}

TEST_F(PlayUnderXvfb, MissingOpenGlBaselineExitsWithStatus3) {
  // Mesa can be told to offer less than the game needs.
  EXPECT_EQ(Play({"--scene", "RenderTest", "--screenshot", (dir_ / "x.png").string(), "--frames", "1"},
                 {"MESA_GL_VERSION_OVERRIDE=3.0", "MESA_GLSL_VERSION_OVERRIDE=130"}),
            3);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "torbakk.log"));
  EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

// Content that is wrong but does not stop the game is shown in a red band along the top.
TEST_F(PlayUnderXvfb, AContentErrorShowsInARedBandAtTheTop) {
  const fs::path sound = dir_ / "sound.png", broken = dir_ / "broken.png";
  const fs::path content = testsupport::MutatedContent(
      dir_, "templates/Trucks/Truck0.json", [](nlohmann::json& t) { t["components"][0]["mass"] = -5; });
  ASSERT_EQ(Play({"--screenshot", sound.string(), "--frames", "30"}), 0);
  ASSERT_EQ(
      Play({"--screenshot", broken.string(), "--frames", "30"}, {"TORBAKK_CONTENT_DIR=" + content.string()}),
      0);
  auto red = [](const Image& img) {
    int n = 0;
    for (int y = 5; y < 85; y += 8)
      for (int x : {5, 1275}) {
        const unsigned char* p = img.at(x, y);
        n += p[0] > 110 && p[1] < 60 && p[2] < 60;
      }
    return n;
  };
  Image a, b;
  ASSERT_TRUE(Load(sound, a));
  ASSERT_TRUE(Load(broken, b));
  EXPECT_EQ(red(a), 0);
  EXPECT_EQ(red(b), 20);
}

TEST_F(PlayUnderXvfb, BadArgumentsAndMissingScenesFailClearly) {
  EXPECT_EQ(Play({"--scene", "NoSuchScene"}), 1);
  EXPECT_EQ(Play({"--remote", "novalue"}), 2);
  EXPECT_EQ(Play({"--analytics-url", "collector.example/in"}), 2);
  EXPECT_NE(Play({"--frames", "5"}), 0);  // --frames needs --screenshot
}

// A screenshot answers the consent notice for its own run only: the player's data folder keeps
// no answer, and a later run that declines is not overruled by it.
TEST_F(PlayUnderXvfb, ScreenshotRunsStoreNoConsentAnswer) {
  ASSERT_EQ(Play({"--screenshot", (dir_ / "x.png").string(), "--frames", "20"}), 0);
  const std::string data = (dir_ / "data").string();
  {
    auto prefs = engine::Prefs::OpenFile(engine::Prefs::DefaultFileIn(data));
    EXPECT_EQ(prefs->GetInt("Kordex_CONSENT_SETTLED", 0), 0);
    EXPECT_EQ(prefs->GetInt("Kordex_CONSENT_0", 0), 0);
    EXPECT_EQ(prefs->GetString("Platform.AdvertisingIdentifier", ""), "") << "no id before consent";
  }
  EXPECT_FALSE(fs::exists(dir_ / "data" / "analytics.jsonl"));

  std::vector<std::string> args{"sim",       "--data-dir", data,      "--seconds", "2",
                                "--consent", "decline",    "--trace", "kit"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  ASSERT_EQ(app::RunSimCommand(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  EXPECT_NE(out.str().find(R"("analytics_consent":false)"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find(R"("analytics_consent":true)"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "data" / "analytics.jsonl"));
}

}  // namespace
