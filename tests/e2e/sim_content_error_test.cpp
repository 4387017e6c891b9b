// End to end: `torbakk sim` on a content folder with one wrong file says so and exits with its
// own status instead of playing on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/sim_runner.h"
#include "tests/support/mutated_content.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Runs the sim on content folders that each have one file edited, and checks the exit status, the
// summary and the error text. Make builds the folder and records its path, which Sim then needs
// for its data directory, so Make has to run first. The content directory reaches the sim through
// an environment variable that stays set for the process until TearDown clears it.
class SimContentError : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("TORBAKK_CONTENT_DIR");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The path is the same for each call in a process, so the previous folder has to be removed
  // before the next one is made.
  fs::path Make(const fs::path& rel, const std::function<void(json&)>& edit) {
    dir_ = fs::temp_directory_path() / ("torbakk-content-" + std::to_string(::getpid()));
    return testsupport::MutatedContent(dir_, rel, edit);
  }

  int Sim(const fs::path& content, json& summary, std::string& err) {
    setenv("TORBAKK_CONTENT_DIR", content.c_str(), 1);
    std::vector<std::string> args{"sim", "--data-dir", (dir_ / "data").string(), "--seconds",
                                  "3",   "--pref",     "TutorialSteps=4"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, errs;
    const int code = app::RunSimCommand(static_cast<int>(argv.size()), argv.data(), out, errs);
    err = errs.str();
    std::istringstream in(out.str());
    // Each line overwrites the one before, leaving the last as the summary; with no output,
    // summary stays as the caller passed it.
    for (std::string line; std::getline(in, line);) summary = json::parse(line);
    return code;
  }

  fs::path dir_;
};

TEST_F(SimContentError, AWrongFileEndsTheSimWithTheContentStatusNamingFileAndField) {
  struct Case {
    const char* what;
    fs::path file;
    std::function<void(json&)> edit;
    // Each of these texts must appear in both the summary's contentError and the error stream.
    std::vector<std::string> named;
  };
  const std::vector<Case> cases{
      {"a truck without mass",
       "templates/Trucks/Truck0.json",
       [](json& t) { t["components"][0]["mass"] = 0; },
       {"Truck0", "mass"}},
      {"a main scene without objects",
       "scenes/Game.json",
       [](json& s) { s["objects"] = json::array(); },
       {"Game", "objects"}},
      {"a level scene without its road",
       "scenes/Level_001.json",
       [](json& s) {
         auto& objects = s["objects"];
         for (auto it = objects.begin(); it != objects.end(); ++it)
           if ((*it)["name"] == "Level") {
             // Erasing invalidates the iterator, so the loop must stop here.
             objects.erase(it);
             break;
           }
       },
       {"Truck", "no Level"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json summary;
    std::string err;
    EXPECT_EQ(Sim(Make(c.file, c.edit), summary, err), app::SimRunner::kExitContentError) << err;
    // Stops the test before the lookups below, which would throw on a summary without this field.
    ASSERT_TRUE(summary.contains("contentError")) << summary.dump();
    for (const std::string& n : c.named) {
      EXPECT_NE(summary["contentError"].get<std::string>().find(n), std::string::npos) << summary.dump();
      EXPECT_NE(err.find(n), std::string::npos) << err;
    }
    // Clears the folder and variable between cases. The framework calls it again at the end, which
    // does no harm, and that call also cleans up when an assertion leaves the loop early.
    TearDown();
  }
}

}  // namespace
