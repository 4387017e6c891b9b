// The game loads the HTTP module (and with it the TLS library) only when it talks to a server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

// The dynamic loader's record of every library a run of the game opened.
std::string LibrariesOpenedBy(const std::vector<std::string>& simArgs, const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("torbakk-http-module-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> args{TORBAKK_BINARY, "sim", "--data-dir", (dir / "data").string()};
  args.insert(args.end(), simArgs.begin(), simArgs.end());
  const int rc =
      testsupport::RunCommand(args, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (dir / "ld").string()});
  EXPECT_EQ(rc, 0);
  std::string log;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("ld.", 0) == 0) {
      std::ifstream in(entry.path());
      log += std::string(std::istreambuf_iterator<char>(in), {});
    }
  fs::remove_all(dir);
  return log;
}

TEST(HttpModule, LoadedOnlyWhenTheGameTalksToAServer) {
  const std::string quiet = LibrariesOpenedBy({"--seconds", "1"}, "quiet");
  ASSERT_NE(quiet.find("libc.so"), std::string::npos) << "the loader's record was written";
  EXPECT_EQ(quiet.find("libtorbakk_http"), std::string::npos);
  EXPECT_EQ(quiet.find("libcrypto"), std::string::npos);
  EXPECT_EQ(quiet.find("libssl"), std::string::npos);

  // Nothing listens on the discard port here: the fetch fails, but only after the module was
  // loaded to make it.
  const std::string fetching =
      LibrariesOpenedBy({"--seconds", "60", "--remote-config", "http://127.0.0.1:9/config"}, "fetching");
  EXPECT_NE(fetching.find("libtorbakk_http"), std::string::npos);
  EXPECT_NE(fetching.find("libssl"), std::string::npos);
}

}  // namespace
