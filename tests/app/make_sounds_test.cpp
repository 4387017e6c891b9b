/*
 * Runs the sound-making tool and checks the clips it writes. The fixture calls the tool once for
 * the whole suite and keeps the output in one temporary folder, which the tests only read and
 * which is removed at the end. They compare the file names with the list below, load the clips to
 * check format, length and loudness, look at the seam of the loops, and match each file byte for
 * byte with the copy kept in the content folder. The argument test needs no clips and therefore
 * stays outside the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/tools/tool_registry.h"
#include "engine/audio/audio_clip.h"

namespace fs = std::filesystem;

namespace {

// The clip names the game's sound tables refer to.
const std::vector<std::string> kClips = {"engine_loop",
                                         "engine_start",
                                         "engine_stop",
                                         "engine_no_fuel",
                                         "hydraulic_1",
                                         "hydraulic_2",
                                         "hydraulic_3",
                                         "hydraulic_4",
                                         "click",
                                         "upgrade_engine",
                                         "upgrade_fuel",
                                         "upgrade_more_coins",
                                         "level_completed",
                                         "best_record",
                                         "fireworks_loop",
                                         "horn",
                                         "horn_2",
                                         "coin_1",
                                         "coin_2",
                                         "coin_3",
                                         "landing_1",
                                         "landing_2",
                                         "landing_3",
                                         "box_collision_1",
                                         "box_collision_2",
                                         "box_collision_3",
                                         "barrier_collision_1",
                                         "barrier_collision_2",
                                         "barrier_collision_3",
                                         "car_collision_1",
                                         "car_collision_2",
                                         "car_collision_3",
                                         "cement_collision_1",
                                         "cement_collision_2",
                                         "cement_collision_3",
                                         "hay_collision_1",
                                         "hay_collision_2",
                                         "hay_collision_3",
                                         "chicken_1",
                                         "chicken_2",
                                         "chicken_3",
                                         "country_side_loop",
                                         "city_loop",
                                         "winter_loop",
                                         "desert_loop",
                                         "mountain_loop",
                                         "sea_loop"};

// Binary mode keeps the bytes as they are on each platform. A file that cannot be opened gives an
// empty vector, so a missing committed clip counts as different from a generated one.
std::vector<std::uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MakeSounds : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the clips are generated a single time. The
  // tool is checked for null before it is called, and exit status 0 is required.
  static void SetUpTestSuite() {
    // The process id keeps test runs that happen at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("torbakk_sounds_" + std::to_string(::getpid()));
    const app::ToolInfo* tool = app::FindTool("make-sounds");
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->run({"--out", dir_.string()}), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  // Static because the suite's set-up and tear-down run without a test object; a plain member
  // would be new for each test.
  static fs::path dir_;
};
fs::path MakeSounds::dir_;

TEST_F(MakeSounds, WritesExactlyTheGameClipsWithinTheSizeBudget) {
  std::vector<std::string> names;
  std::uintmax_t total = 0;
  for (auto& e : fs::directory_iterator(dir_)) {
    names.push_back(e.path().stem().string());
    total += e.file_size();
  }
  // Directory order is unspecified, so both lists are sorted. Comparing complete lists catches an
  // extra clip as well as a missing one.
  std::sort(names.begin(), names.end());
  auto expected = kClips;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_LT(total, 6u * 1024 * 1024);
}

TEST_F(MakeSounds, EveryClipLoadsIsAudibleAndOfPlausibleLength) {
  for (const auto& name : kClips) {
    SCOPED_TRACE(name);
    std::string err;
    auto clip = engine::AudioClip::LoadFile(name, (dir_ / (name + ".wav")).string(), &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels, 1);
    EXPECT_TRUE(clip->sampleRate == 22050 || clip->sampleRate == 44100);
    // The name decides the limits: loops may last 1 to 10 seconds, one-shots 0.03 to 3.
    const bool loop = name.ends_with("_loop");
    EXPECT_GE(clip->length(), loop ? 1.0 : 0.03);
    EXPECT_LE(clip->length(), loop ? 10.0 : 3.0);
    double sq = 0;
    int peak = 0;
    for (auto s : clip->samples) {
      // Summed as double because squares outgrow an int quickly: 32767 squared is about 1.07e9, so
      // three such samples already pass its limit of about 2.15e9.
      sq += double(s) * s;
      // Widened to int before abs, so that -32768 becomes 32768, which a 16-bit value could not
      // hold.
      peak = std::max(peak, std::abs(int(s)));
    }
    // The root mean square has to exceed 500, about 1.5% of full scale. An average over the whole
    // clip means one loud sample does not make up for near silence.
    EXPECT_GT(std::sqrt(sq / clip->samples.size()), 500.0) << "too quiet";
    EXPECT_LT(peak, 32767) << "clipped";
    if (!loop) {  // one-shots begin and end at silence, or they click
      // 330 is about 1% of full scale, so a small offset at the ends is tolerated.
      EXPECT_LT(std::abs(clip->samples.front()), 330);
      EXPECT_LT(std::abs(clip->samples.back()), 330);
    }
  }
}

TEST_F(MakeSounds, LoopsWrapWithoutAClick) {
  for (const auto& name : kClips) {
    if (!name.ends_with("_loop")) continue;
    SCOPED_TRACE(name);
    auto clip = engine::AudioClip::LoadFile(name, (dir_ / (name + ".wav")).string(), nullptr);
    ASSERT_TRUE(clip);
    const auto& s = clip->samples;
    std::vector<int> steps;
    // Each entry is the size of one step between neighbouring samples. The subtraction happens in
    // int, so even a swing from -32768 to 32767 fits.
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    // About one step in a hundred is larger than this value. Taking it instead of the maximum
    // keeps a single sharp spike in the clip from excusing an equally sharp seam. For 22050
    // samples there are 22049 steps, and index 21828 is used.
    const int p99 = steps[steps.size() * 99 / 100];
    // The jump from the last sample back to the first is no larger than the clip's own steps.
    EXPECT_LE(std::abs(s.back() - s.front()), p99);
  }
}

TEST_F(MakeSounds, IsDeterministicAndTheCommittedClipsAreCurrent) {
  const fs::path committed = fs::path(TORBAKK_SOURCE_DIR) / "content/audio";
  // The stored clips come from an earlier run, so equal bytes also show that the tool repeats
  // itself. Anything that varies between runs, such as an unseeded random number, would fail here.
  for (const auto& name : kClips)
    EXPECT_TRUE(Bytes(dir_ / (name + ".wav")) == Bytes(committed / (name + ".wav")))
        << name << ".wav differs from a fresh run: rerun `torbakk tools make-sounds`";
}

TEST(MakeSoundsArgs, RejectsUnknownArguments) {
  // Status 2 stands for bad usage, here an unknown option and, on the next line, --out without its
  // value.
  EXPECT_EQ(app::FindTool("make-sounds")->run({"--bogus"}), 2);
  EXPECT_EQ(app::FindTool("make-sounds")->run({"--out"}), 2);
}

}  // namespace
