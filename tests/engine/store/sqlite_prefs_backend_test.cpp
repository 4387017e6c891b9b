// The file store: what survives a reopen, a corrupt file, a failing disk and a killed process.
#include "engine/store/sqlite_prefs_backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>

#include "engine/store/prefs.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A path that cannot be opened reads as an empty string, which lets the tests compare a WAL file
// that may not exist.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture creates only its scratch folder, while path_ lies one level deeper, so the parent is
// made here first. The temporary stream closes at the end of its statement, leaving the bytes in
// the file on return.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A closed, healthy store spread over many pages.
void WriteRealStore(const std::string& path) {
  auto prefs = Prefs::OpenFile(path);
  // One frame turns the 400 writes into a single commit. The values alone come to 40,000 bytes,
  // far more than one 4096-byte page holds, so the damage done by the callers has many pages to
  // hit.
  prefs->BeginFrame();
  for (int i = 0; i < 400; ++i)
    prefs->SetString("Level_BestTime_" + std::to_string(i), std::string(100, 'a' + i % 26));
  prefs->EndFrame();
}

using SqliteStore = test::StoreFixture;

TEST_F(SqliteStore, ValuesSurviveReopen) {
  const float tricky[] = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
  // The explicit length keeps the constructor from stopping at the first zero byte. The visible
  // text is 13 bytes, so 14 takes in the literal's own terminator and the string also ends in a
  // zero byte.
  const std::string binary("nul\0inside \xc3\xa9", 14);
  {
    auto prefs = Prefs::OpenFile(path_);
    ASSERT_EQ(prefs->Path(), path_);
    prefs->SetInt("Prefs_Coins", std::numeric_limits<int>::min());
    prefs->SetInt("Prefs_Level", std::numeric_limits<int>::max());
    for (size_t i = 0; i < std::size(tricky); ++i) prefs->SetFloat("f" + std::to_string(i), tricky[i]);
    prefs->SetFloat("nan", std::nanf(""));
    prefs->SetString(binary, binary);
    prefs->SetString("", "empty key");
    prefs->SetInt("deleted", 1);
    prefs->DeleteKey("deleted");
    prefs->SetString("retyped", "was a string");
    prefs->SetFloat("retyped", 4.5f);
  }
  auto prefs = Prefs::OpenFile(path_);
  EXPECT_EQ(prefs->GetInt("Prefs_Coins"), std::numeric_limits<int>::min());
  EXPECT_EQ(prefs->GetInt("Prefs_Level"), std::numeric_limits<int>::max());
  for (size_t i = 0; i < std::size(tricky); ++i) {
    // The default of 99 equals none of the stored values, so a lost key cannot pass for a match.
    const float back = prefs->GetFloat("f" + std::to_string(i), 99.0f);
    EXPECT_EQ(back, tricky[i]);
    // Negative zero compares equal to positive zero, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(back), std::signbit(tricky[i]));
  }
  EXPECT_TRUE(std::isnan(prefs->GetFloat("nan")));
  EXPECT_EQ(prefs->GetString(binary), binary);
  EXPECT_EQ(prefs->GetString(""), "empty key");
  EXPECT_FALSE(prefs->HasKey("deleted"));
  EXPECT_EQ(prefs->GetFloat("retyped"), 4.5f);
  // The later SetFloat replaced the string under the same key, so a read as a string finds nothing
  // of its type and returns the default.
  EXPECT_EQ(prefs->GetString("retyped", "d"), "d");

  prefs->DeleteAll();
  prefs->SetInt("after", 2);
  // Closing comes before the reopen: assigning the result of OpenFile directly would open the new
  // connection while the old one was still alive.
  prefs.reset();
  prefs = Prefs::OpenFile(path_);
  EXPECT_FALSE(prefs->HasKey("Prefs_Coins"));
  EXPECT_EQ(prefs->GetInt("after"), 2);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SqliteStore, FrameWritesReachTheFileAtEndFrame) {
  auto prefs = Prefs::OpenFile(path_);
  prefs->SetInt("before", 1);  // outside a frame: on disk when the call returns
  prefs->BeginFrame();
  prefs->SetInt("coins", 50);
  prefs->DeleteKey("before");
  {
    auto other = Prefs::OpenFile(path_);  // a second connection sees only what is committed
    EXPECT_EQ(other->GetInt("before"), 1);
    EXPECT_FALSE(other->HasKey("coins"));
  }
  prefs->EndFrame();
  {
    auto other = Prefs::OpenFile(path_);
    EXPECT_FALSE(other->HasKey("before"));
    EXPECT_EQ(other->GetInt("coins"), 50);
  }
  prefs->BeginFrame();
  prefs->SetInt("coins", 60);
  prefs->Flush();  // a flush inside a frame commits what is there so far
  EXPECT_EQ(Prefs::OpenFile(path_)->GetInt("coins"), 60);
  prefs->EndFrame();
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SqliteStore, UnusableFileIsMovedAsideAndReplacedByAnEmptyStore) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; each gets the
    // path as its argument.
    void (*spoil)(const std::string& path);
  };
  const Case cases[] = {
      {"random bytes with a stray WAL",
       [](const std::string& path) {
         // The fixed seed produces the same junk on every run.
         std::mt19937 rng(7);
         std::string junk(20000, '\0');
         for (char& c : junk) c = static_cast<char>(rng());
         WriteFile(path, junk);
         WriteFile(path + "-wal", junk.substr(0, 5000));
       }},
      {"truncated store",
       [](const std::string& path) {
         WriteRealStore(path);
         // The first half stays byte for byte, file header included, so only the missing pages
         // give the damage away.
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
      {"garbled page headers",
       [](const std::string& path) {
         WriteRealStore(path);
         std::string bytes = ReadFile(path);
         // The loop starts at the second page, so the file header in the first one stays valid and
         // the file still looks like a SQLite database. Each later page loses its first 16 bytes,
         // where a b-tree page keeps its header.
         for (size_t page = 4096; page + 16 < bytes.size(); page += 4096) bytes.replace(page, 16, 16, '\xff');
         WriteFile(path, bytes);
       }},
      {"foreign database",
       [](const std::string& path) {
         fs::create_directories(fs::path(path).parent_path());
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         // This is a sound SQLite file that merely holds somebody else's table, so an integrity
         // check alone would not turn it down.
         sqlite3_exec(db,
                      "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"newer schema version",
       [](const std::string& path) {
         WriteRealStore(path);
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the folder removes the files set aside by the previous case, which would otherwise
    // match the prefix search below.
    fs::remove_all(fs::path(path_).parent_path());
    c.spoil(path_);
    // Both files are read before the open, because opening is what moves them away.
    const std::string original = ReadFile(path_);
    const std::string originalWal = ReadFile(path_ + "-wal");
    errors_.clear();

    auto prefs = Prefs::OpenFile(path_);
    ASSERT_EQ(prefs->Path(), path_) << "fell back to memory";
    EXPECT_FALSE(prefs->HasKey("Level_BestTime_1"));

    const auto aside = FilesStartingWith(path_ + ".corrupt-");
    std::string moved;
    // The moved store may have -wal and -shm companions that share its prefix; what remains after
    // skipping those is the main file.
    for (const auto& f : aside)
      if (!f.ends_with("-wal") && !f.ends_with("-shm")) moved = f;
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(ReadFile(moved) == original) << "the bad file must be kept as it was";
    // For the cases that leave no WAL behind, both sides read as empty and compare equal.
    EXPECT_TRUE(ReadFile(moved + "-wal") == originalWal);
    ASSERT_EQ(errors_.size(), 1u);
    // The trailing space matters: the name of the moved file begins with path_ too, so without it
    // a message naming only the moved file would match.
    EXPECT_NE(errors_[0].find(path_ + " "), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find(moved), std::string::npos) << errors_[0];

    prefs->SetInt("Prefs_Coins", 30);
    prefs.reset();
    EXPECT_EQ(test::IntegrityCheck(path_), "ok");
    EXPECT_EQ(Prefs::OpenFile(path_)->GetInt("Prefs_Coins"), 30);
    // The count is still one after the reopen, so the replacement store opened without a new
    // complaint.
    EXPECT_EQ(errors_.size(), 1u);
  }
}

TEST_F(SqliteStore, NoPlaceForAFileFallsBackToMemory) {
  // A regular file stands where the parent folder would have to be, so the folder cannot be
  // created, even by root.
  WriteFile((dir_ / "blocker").string(), "a file where a folder should be");
  const std::string path = (dir_ / "blocker" / "prefs.sqlite3").string();
  auto prefs = Prefs::OpenFile(path);
  EXPECT_TRUE(prefs->Path().empty());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(path), std::string::npos) << errors_[0];
  prefs->SetInt("Prefs_Coins", 5);
  EXPECT_EQ(prefs->GetInt("Prefs_Coins"), 5);
}

using test::FileSizeCap;

TEST_F(SqliteStore, FailedCommitKeepsOlderValuesAndIsRetried) {
  auto prefs = Prefs::OpenFile(path_);
  prefs->SetInt("Prefs_Coins", 100);
  prefs->SetString("name", "old");
  const std::string big(4 << 20, 'x');
  {
    // The cap of 1 MiB lies below the 4 MiB blob, so the frame's commit cannot fit. The small
    // writes share that frame and must fail with it.
    FileSizeCap cap(1 << 20);
    prefs->BeginFrame();
    prefs->SetInt("Prefs_Coins", 200);
    prefs->SetString("blob", big);
    prefs->DeleteKey("name");
    prefs->EndFrame();
    EXPECT_EQ(errors_.size(), 1u);
    prefs->SetInt("Prefs_Level", 3);  // still failing: logged quietly
    EXPECT_EQ(errors_.size(), 1u);
    // The game keeps reading what it wrote.
    EXPECT_EQ(prefs->GetInt("Prefs_Coins"), 200);
    EXPECT_FALSE(prefs->HasKey("name"));
  }
  {
    // The cap is lifted by now but nothing has been retried, so a second connection still finds
    // the values from before the frame.
    auto other = Prefs::OpenFile(path_);
    EXPECT_EQ(other->GetInt("Prefs_Coins"), 100);
    EXPECT_EQ(other->GetString("name"), "old");
    EXPECT_FALSE(other->HasKey("blob"));
    EXPECT_FALSE(other->HasKey("Prefs_Level"));
  }
  EXPECT_EQ(test::IntegrityCheck(path_), "ok");
  // This one flush has to bring over both the failed frame and the later Prefs_Level write, which
  // the reopened store then shows.
  prefs->Flush();
  prefs.reset();
  prefs = Prefs::OpenFile(path_);
  EXPECT_EQ(prefs->GetInt("Prefs_Coins"), 200);
  EXPECT_EQ(prefs->GetString("blob"), big);
  EXPECT_EQ(prefs->GetInt("Prefs_Level"), 3);
  EXPECT_FALSE(prefs->HasKey("name"));
  EXPECT_EQ(errors_.size(), 1u);
}

// The writer alternates a frame of ten keys with two immediate writes and reports each round
// through the pipe once the round's writes have returned.
[[noreturn]] void WriteUntilKilled(const std::string& path, int reportFd) {
  auto prefs = Prefs::OpenFile(path);
  // A store in memory would confirm rounds that never reach the disk, so the child gives up with a
  // status the parent can report. _exit also keeps the forked child from running the test
  // program's exit handlers.
  if (prefs->Path().empty()) _exit(2);
  for (std::int32_t round = 0;; ++round) {
    const std::string r = std::to_string(round);
    if (round % 2 == 0) {
      prefs->BeginFrame();
      for (int k = 0; k < 10; ++k) prefs->SetInt("frame" + r + "_" + std::to_string(k), round * 10 + k);
      prefs->SetString("last_frame", r);
      prefs->EndFrame();
    } else {
      prefs->SetFloat("single" + r, round * 0.25f);
      prefs->SetInt("last_single", round);
    }
    // Four bytes are well under the size up to which pipe writes are atomic, so the parent reads
    // whole round numbers.
    if (write(reportFd, &round, sizeof round) != sizeof round) _exit(3);
  }
}

TEST_F(SqliteStore, KilledWriterLosesNoConfirmedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    WriteUntilKilled(path_, fds[1]);
  }
  // The parent must drop its copy of the write end, or read would wait forever once the child is
  // dead.
  close(fds[1]);
  std::int32_t round = -1, confirmed = -1;
  while (read(fds[0], &round, sizeof round) == sizeof round) {
    confirmed = round;
    // The loop goes on after the kill to drain rounds reported before the signal struck, so
    // confirmed can end above 80.
    if (confirmed == 80) kill(child, SIGKILL);
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Death by signal is the expected end; a normal exit means the writer gave up by itself with
  // status 2 or 3.
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
  ASSERT_GE(confirmed, 80);

  EXPECT_EQ(test::IntegrityCheck(path_), "ok");
  auto prefs = Prefs::OpenFile(path_);
  ASSERT_EQ(prefs->Path(), path_);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(FilesStartingWith(path_ + ".corrupt-").empty());
  for (int n = 0; n <= confirmed; ++n) {
    const std::string r = std::to_string(n);
    if (n % 2 == 0) {
      for (int k = 0; k < 10; ++k)
        ASSERT_EQ(prefs->GetInt("frame" + r + "_" + std::to_string(k), -1), n * 10 + k);
    } else {
      ASSERT_EQ(prefs->GetFloat("single" + r, -1), n * 0.25f);
    }
  }
  // Each marker is written every other round, so one of them may lag by one. With confirmed at 80,
  // last_frame is at least 80 and last_single at least 79.
  EXPECT_GE(std::stoi(prefs->GetString("last_frame", "-1")), confirmed - 1);
  EXPECT_GE(prefs->GetInt("last_single", -1), confirmed - 1);
  // The round cut by the kill is all there or not there at all.
  const int cut = confirmed + 1;
  if (cut % 2 == 0) {
    int present = 0;
    for (int k = 0; k < 10; ++k)
      present += prefs->HasKey("frame" + std::to_string(cut) + "_" + std::to_string(k));
    EXPECT_TRUE(present == 0 || present == 10) << present << " of 10 frame writes survived";
  }
}

}  // namespace
}  // namespace engine
