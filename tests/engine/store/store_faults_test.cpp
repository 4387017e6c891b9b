// The file store when the disk or the folder will not take writes: progress is read, kept and
// never reported as saved; only a corrupt file is moved aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "engine/store/data_folder_lock.h"
#include "engine/store/prefs.h"
#include "tests/engine/store/store_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using StoreFaults = test::StoreFixture;

// Caps the size any file of this process may grow to, as a full disk would.
class DiskFull {
 public:
  explicit DiskFull(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~DiskFull() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_{};
};

// A store holding a player's progress, closed.
void WriteProgress(const std::string& path) {
  auto prefs = Prefs::OpenFile(path);
  prefs->SetFloat("Prefs_Coins", 2001);
  prefs->SetInt("Prefs_Level", 1);
}

// Reads one integer with a plain connection of its own: what another process would find.
int StoredInt(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ival FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return value;
}

TEST_F(StoreFaults, AStoreThatCannotBeWrittenIsReadKeptAndPickedUpAgain) {
  // A -wal that is a directory makes every open fail with an I/O error; the file is healthy.
  WriteProgress(path_);
  fs::create_directory(path_ + "-wal");
  {
    auto prefs = Prefs::OpenFile(path_);
    EXPECT_EQ(prefs->GetFloat("Prefs_Coins"), 2001);
    EXPECT_EQ(prefs->GetInt("Prefs_Level"), 1);
    EXPECT_FALSE(prefs->Saving());
    EXPECT_NE(prefs->SaveProblem().find("not being saved"), std::string::npos) << prefs->SaveProblem();
    EXPECT_TRUE(FilesStartingWith(path_ + ".corrupt-").empty());
    ASSERT_EQ(errors_.size(), 1u);

    prefs->SetFloat("Prefs_Coins", 2050);
    EXPECT_FALSE(prefs->Flush());
    fs::remove(path_ + "-wal");
    // The file is tried again now and then, not on every commit.
    bool saved = false;
    for (int i = 0; i < 60 && !saved; ++i) saved = prefs->Flush();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(prefs->Saving());
  }
  auto reopened = Prefs::OpenFile(path_);
  EXPECT_EQ(reopened->GetFloat("Prefs_Coins"), 2050);
  EXPECT_EQ(reopened->GetInt("Prefs_Level"), 1);
  EXPECT_EQ(test::IntegrityCheck(path_), "ok");
}

TEST_F(StoreFaults, FullDiskAtStartKeepsTheFileAndItsProgress) {
  WriteProgress(path_);
  {
    DiskFull full(0);
    auto prefs = Prefs::OpenFile(path_);
    EXPECT_EQ(prefs->GetFloat("Prefs_Coins"), 2001);
    EXPECT_EQ(prefs->GetInt("Prefs_Level"), 1);
    prefs->SetFloat("Prefs_Coins", 2100);
    EXPECT_FALSE(prefs->Saving());
    EXPECT_TRUE(FilesStartingWith(path_ + ".corrupt-").empty());
  }
  auto prefs = Prefs::OpenFile(path_);
  EXPECT_TRUE(prefs->Saving());
  EXPECT_GE(prefs->GetFloat("Prefs_Coins"), 2001);
  EXPECT_EQ(prefs->GetInt("Prefs_Level"), 1);
}

TEST_F(StoreFaults, FailingCommitsAreReportedUntilTheyWork) {
  auto prefs = Prefs::OpenFile(path_);
  prefs->SetInt("Prefs_Level", 1);
  ASSERT_TRUE(prefs->Saving());
  {
    DiskFull full(fs::file_size(path_));
    prefs->SetString("blob", std::string(1 << 20, 'x'));
    EXPECT_FALSE(prefs->Saving());
    EXPECT_NE(prefs->SaveProblem().find("not being saved"), std::string::npos);
    EXPECT_FALSE(prefs->Flush());
  }
  EXPECT_TRUE(prefs->Flush());
  EXPECT_TRUE(prefs->Saving());
  EXPECT_TRUE(prefs->SaveProblem().empty());
}

TEST_F(StoreFaults, TheWriteAheadLogStaysSmall) {
  auto prefs = Prefs::OpenFile(path_);
  std::uintmax_t largest = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    prefs->BeginFrame();
    prefs->SetString("Prefs_Note", std::string(2000, static_cast<char>('a' + frame % 26)));
    prefs->SetInt("Prefs_Frame", frame);
    prefs->EndFrame(frame / 60.0);
    std::error_code ec;
    largest = std::max(largest, fs::file_size(path_ + "-wal", ec));
  }
  EXPECT_LT(largest, 1u << 20);
  EXPECT_EQ(StoredInt(path_, "Prefs_Frame"), 2999);
}

TEST_F(StoreFaults, PeriodicValuesCommitAtMostOnceASecondAndWithEarnedOnes) {
  auto prefs = Prefs::OpenFile(path_);
  prefs->SetInt("Prefs_Tank", 100);
  auto frame = [&](double t, int tank, int coins = -1) {
    prefs->BeginFrame();
    prefs->SetInt("Prefs_Tank", tank, Durability::Periodic);
    if (coins >= 0) prefs->SetInt("Prefs_Coins", coins);
    prefs->EndFrame(t);
  };
  frame(0.1, 99);
  frame(0.5, 98);
  EXPECT_EQ(StoredInt(path_, "Prefs_Tank"), 100) << "a tank change waited on the disk";
  EXPECT_EQ(prefs->GetInt("Prefs_Tank"), 98);
  frame(1.2, 97);
  EXPECT_EQ(StoredInt(path_, "Prefs_Tank"), 97);
  frame(1.3, 96, 50);  // coins banked: durable at once, and the tank with them
  EXPECT_EQ(StoredInt(path_, "Prefs_Coins"), 50);
  EXPECT_EQ(StoredInt(path_, "Prefs_Tank"), 96);
  frame(1.4, 95);
  prefs->Flush();  // pause, quit, end of run
  EXPECT_EQ(StoredInt(path_, "Prefs_Tank"), 95);
}

// Frames of a run: the tank falls every frame; a purchase at frame 40 and banked coins at frame
// 80 are reported through the pipe once their frame has ended, and at stopAt the run waits to be
// killed right there.
[[noreturn]] void DriveUntilKilled(const std::string& path, int reportFd, std::int32_t stopAt) {
  auto prefs = Prefs::OpenFile(path);
  if (!prefs->Saving()) _exit(2);
  prefs->SetInt("Prefs_Coins", 1000);
  for (std::int32_t frame = 0;; ++frame) {
    prefs->BeginFrame();
    prefs->SetFloat("Prefs_CurrentFuel", 10 - frame * 0.01f, Durability::Periodic);
    if (frame == 40) {
      prefs->SetInt("Prefs_Coins", 900);
      prefs->SetInt("Prefs_EngineLevel", 1);
    }
    if (frame == 80) prefs->SetInt("Prefs_Coins", 1150);
    prefs->EndFrame(frame / 60.0);
    if ((frame == 40 || frame == 80) && write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(3);
    if (frame == stopAt) pause();
  }
}

TEST_F(StoreFaults, APurchaseAndBankedCoinsSurviveAKillRightAfter) {
  for (std::int32_t killAfter : {40, 80}) {
    std::error_code ec;
    fs::remove_all(fs::path(path_).parent_path(), ec);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      DriveUntilKilled(path_, fds[1], killAfter);
    }
    close(fds[1]);
    std::int32_t frame = -1;
    while (read(fds[0], &frame, sizeof frame) == sizeof frame)
      if (frame == killAfter) kill(child, SIGKILL);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run exited with " << WEXITSTATUS(status);
    EXPECT_EQ(test::IntegrityCheck(path_), "ok");
    auto prefs = Prefs::OpenFile(path_);
    EXPECT_EQ(prefs->GetInt("Prefs_EngineLevel"), 1) << "killed after frame " << killAfter;
    EXPECT_EQ(prefs->GetInt("Prefs_Coins"), killAfter == 40 ? 900 : 1150);
  }
}

TEST_F(StoreFaults, OneProcessOwnsADataFolder) {
  const std::string folder = fs::path(path_).parent_path().string();
  fs::create_directories(folder);
  WriteProgress(path_);
  {
    DataFolderLock first(folder);
    EXPECT_EQ(first.state(), DataFolderLock::State::Owned);
    DataFolderLock second(folder);  // another open of the lock file conflicts like another process
    EXPECT_EQ(second.state(), DataFolderLock::State::HeldElsewhere);
    EXPECT_NE(second.problem().find("another instance"), std::string::npos);
    auto reader = Prefs::OpenReadOnly(path_);
    EXPECT_EQ(reader->GetFloat("Prefs_Coins"), 2001);
    reader->SetFloat("Prefs_Coins", 5);
    EXPECT_FALSE(reader->Flush());
    EXPECT_FALSE(reader->Saving());
  }
  EXPECT_EQ(DataFolderLock(folder).state(), DataFolderLock::State::Owned);
  EXPECT_EQ(Prefs::OpenFile(path_)->GetFloat("Prefs_Coins"), 2001);
}

// Runs body in a child process that cannot write the folder or the file (as another user when we
// are root, whom permissions do not stop); returns the child's exit status.
template <typename Body>
int WithoutWriteAccess(const fs::path& folder, Body body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  (void)folder;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(StoreFaults, AReadOnlyFolderAndFileAreReadAndNotSavedOver) {
  WriteProgress(path_);
  const fs::path folder = fs::path(path_).parent_path();
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const int status = WithoutWriteAccess(folder, [&] {
    auto prefs = Prefs::OpenFile(path_);
    if (prefs->GetFloat("Prefs_Coins") != 2001 || prefs->GetInt("Prefs_Level") != 1) return 1;
    if (prefs->Saving()) return 2;
    prefs->SetFloat("Prefs_Coins", 2500);
    if (prefs->Flush()) return 3;
    return 0;
  });
  fs::permissions(folder, fs::perms::owner_all);
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(status, 0) << "1: progress not read, 2: reported as saving, 3: a write claimed to be saved";
  EXPECT_TRUE(FilesStartingWith(path_ + ".corrupt-").empty());
  EXPECT_EQ(Prefs::OpenFile(path_)->GetFloat("Prefs_Coins"), 2001);
}

}  // namespace
}  // namespace engine
