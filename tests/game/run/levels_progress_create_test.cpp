/*
 * Runs the levels-progress-create tool inside the test process and judges it by its exit code and
 * by the JSON it leaves on disk. The fixture gives each test its own temporary output file and
 * deletes it afterwards. Small fixture files pin down the strips the tool builds and that a second
 * run changes nothing, failing runs must leave their scene as it was, and the shipped Game scene
 * is compared with fresh tool output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/tools/tool_registry.h"

using nlohmann::json;

namespace {

const std::string kFixtures = std::string(TORBAKK_SOURCE_DIR) + "/tests/fixtures/run/";

// A missing or empty file makes json::parse throw, so the calling test fails there instead of
// comparing empty values.
json ReadJson(const std::string& path) {
  std::ifstream f(path);
  return json::parse(f);
}

class LevelsProgressCreate : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) { return app::FindTool("levels-progress-create")->run(args); }
  std::string out = (std::filesystem::temp_directory_path() /
                     // ctest runs each test in its own process, several at once: the file must be this one's.
                     ("progress_map_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"))
                        .string();
  // Removing a file that was never written is no error, so a test that stops early still cleans
  // up.
  void TearDown() override { std::filesystem::remove(out); }
};

TEST_F(LevelsProgressCreate, OneStripPerRunOfAWorldAndTheLastLeadsBackToTheFirst) {
  ASSERT_EQ(Run({"--scene", kFixtures + "progress_map_scene.json", "--catalogue",
                 kFixtures + "progress_map_catalogue.json", "--out", out}),
            0);
  // This has to be a copy: the document returned by ReadJson is a temporary that dies at the end
  // of the statement.
  const json map = ReadJson(out)["objects"][0]["children"][0]["children"][0];
  const json& children = map["children"];
  ASSERT_EQ(children.size(), 6u) << children.dump(1);
  EXPECT_EQ(children[0]["name"], "Title");
  EXPECT_EQ(children[1]["name"], "kept hidden strip") << "inactive strips stay";

  struct Strip {
    std::string start, end;
    int first, last;
    json signs;
  };
  // A strip covers neighbouring records of one world and ends at the world of the next record.
  // Records 0 and 1 are countryside and record 2 is city, so the first strip runs from 0 to 1 and
  // leads to the city.
  const std::vector<Strip> expected{
      {"loc_countryside", "loc_city", 0, 1, json{"", "sign_uphill"}},
      {"loc_city", "loc_countryside", 2, 2, json{"sign_jam"}},
      {"loc_countryside", "loc_winter", 3, 3, json{"sign_bridge"}},
      {"loc_winter", "loc_countryside", 4, 5, json{"", "sign_work"}},
  };  // the catalogue wraps: the winter records at the end lead back to the countryside
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& s = children[2 + i];
    EXPECT_EQ(s["template"], "UI/ProgressLevel");
    const json& c = s["components"][0];
    EXPECT_EQ(c["type"], "ProgressLevel");
    EXPECT_EQ(c["start"], expected[i].start) << i;
    EXPECT_EQ(c["end"], expected[i].end) << i;
    EXPECT_EQ(c["first"], expected[i].first) << i;
    EXPECT_EQ(c["last"], expected[i].last) << i;
    // Both ends count: first 4 and last 5 make 2 levels.
    EXPECT_EQ(c["levelsCount"], expected[i].last - expected[i].first + 1) << i;
    EXPECT_EQ(c["signs"], expected[i].signs) << i;
  }

  // Running again over its own output gives the same file.
  const std::string first = ReadJson(out).dump();
  // Without --out the result goes back into the scene file, so the tool reads the strips it wrote
  // itself.
  ASSERT_EQ(Run({"--scene", out, "--catalogue", kFixtures + "progress_map_catalogue.json"}), 0);
  EXPECT_EQ(ReadJson(out).dump(), first);
}

TEST_F(LevelsProgressCreate, BadInputIsReportedAndLeavesTheSceneAlone) {
  std::filesystem::copy_file(kFixtures + "progress_map_scene.json", out);
  const std::string before = ReadJson(out).dump();
  const std::string noPictures = out + ".cat.json";
  {
    std::ofstream f(noPictures);
    f << R"({"levels": [{"name": "a", "type": "none"}, {"name": "b", "type": "city"}]})";
  }
  // Exit code 1 stands for input that cannot be used, 2 for a wrong command line.
  EXPECT_EQ(Run({"--scene", out, "--catalogue", noPictures}), 1) << "world none has no picture";
  EXPECT_EQ(Run({"--scene", out, "--catalogue", kFixtures + "missing.json"}), 1);
  EXPECT_EQ(Run({"--scene", kFixtures + "progress_map_catalogue.json", "--catalogue", noPictures}), 1)
      << "no LevelsProgress object";
  EXPECT_EQ(Run({"--scene"}), 2);
  EXPECT_EQ(Run({"--frobnicate"}), 2);
  EXPECT_EQ(ReadJson(out).dump(), before);
  std::filesystem::remove(noPictures);
}

// The shipped strips carry the catalogue's worlds and signs: a catalogue edit needs the tool run again.
TEST_F(LevelsProgressCreate, TheShippedStripsAreWhatTheToolWrites) {
  const std::string content = std::string(TORBAKK_SOURCE_DIR) + "/content/";
  ASSERT_EQ(Run({"--scene", content + "scenes/Game.json", "--catalogue", content + "levels/catalogue.json",
                 "--out", out}),
            0);
  // Compared as parsed values, so layout and key order in the shipped file do not matter.
  EXPECT_TRUE(ReadJson(out) == ReadJson(content + "scenes/Game.json"))
      << "run torbakk tools levels-progress-create";
}

}  // namespace
