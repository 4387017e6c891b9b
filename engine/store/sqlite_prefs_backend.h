#pragma once
// Preferences in an SQLite file. Every committed write survives a kill or a power cut: WAL journal
// with synchronous=FULL, so the WAL is synced on each commit (NORMAL would only survive a kill).
// All rows are mirrored in memory, so reads never touch the disk; writes go to the mirror and to
// the file. A commit that fails (disk full, I/O error) is rolled back and its writes stay pending
// and are retried with the next commit: the file keeps its older values, never a torn one.
// A file that can be read but not written (read-only file or folder, I/O errors, full disk) is
// read from a copy and left alone; writes stay pending and the file is picked up again once it
// opens for writing.
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/store/prefs_backend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePrefsBackend : public PrefsBackend {
  struct Token {
    explicit Token() = default;
  };

 public:
  // Opens or creates the store at path, creating parent folders. A file that is corrupt (not a
  // database, fails the integrity check, foreign schema) is moved aside with its -wal and -shm
  // files to "<path>.corrupt-<UTC time>" and a fresh store takes its place. A file that exists but
  // cannot be opened for writing gives a store that reads its values and does not save yet
  // (Saving() is false, error says why). Returns null and fills error when there is nothing to
  // read and no store can be created.
  static std::unique_ptr<SqlitePrefsBackend> Open(const std::string& path, std::string& error);
  // The values of the store at path, read from a copy; the file is never written. Such a store
  // never saves (another process owns the file).
  static std::unique_ptr<SqlitePrefsBackend> OpenSnapshot(const std::string& path, std::string& error);

  SqlitePrefsBackend(Token, std::string path) : path_(std::move(path)) {}
  ~SqlitePrefsBackend() override;
  SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
  SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

  std::optional<int> GetInt(const std::string& key) const override { return Get<int>(key); }
  std::optional<float> GetFloat(const std::string& key) const override { return Get<float>(key); }
  std::optional<std::string> GetString(const std::string& key) const override {
    return Get<std::string>(key);
  }
  bool HasKey(const std::string& key) const override;

  bool SetInt(const std::string& key, int value) override;
  bool SetFloat(const std::string& key, float value) override;
  bool SetString(const std::string& key, const std::string& value) override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;

  void BeginBatch() override { inBatch_ = true; }
  bool CommitBatch() override;
  bool Flush() override;
  bool Saving() const override { return db_ != nullptr && !failing_; }
  std::string SaveProblem() const override;

  const std::string& Path() const { return path_; }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Db = std::unique_ptr<sqlite3, DbCloser>;
  using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
  using Stored = std::variant<int, float, std::string>;

  struct Entry {
    Stored value;
    bool dirty = false;    // written since the last successful commit
    bool deleted = false;  // removal not yet committed; reads as missing
  };
  using Cache = std::unordered_map<std::string, Entry>;

  // Unusable: the file itself is bad and goes aside. Unavailable: no store here for now (no folder,
  // read-only, another process holds the lock, disk full, I/O errors) and the file is left alone.
  enum class OpenResult { Ok, Unusable, Unavailable };

  static OpenResult TryOpen(const std::string& path, std::unique_ptr<SqlitePrefsBackend>& out,
                            std::string& error);
  // Reads the rows of the store at path from a copy in a temporary folder.
  bool LoadCopy(std::string& error);
  bool LoadInPlace(std::string& error);
  bool Reattach();
  int PrepareStatements(std::string& error);  // SQLite result codes
  int LoadRows(std::string& error);

  template <typename T>
  std::optional<T> Get(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end() || it->second.deleted) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second.value)) return *v;
    return std::nullopt;
  }
  template <typename T>
  bool Set(const std::string& key, const T& value);
  bool FitsRow(const std::string& key, size_t valueBytes) const;
  void MarkDirty(Cache::value_type& entry);
  bool WritePending();
  bool Run(sqlite3_stmt* stmt);

  std::string path_;
  Db db_;  // declared before the statements so they are finalised first
  Stmt begin_, commit_, rollback_, upsert_, erase_, eraseAll_;
  Cache cache_;
  // Entries written since the last successful commit. Elements of an unordered_map keep their
  // address across rehashing, and a pending removal stays in the map until it is committed.
  std::vector<Cache::value_type*> dirty_;
  bool eraseAllPending_ = false;
  bool inBatch_ = false;
  bool failing_ = false;  // the last commit failed; log the next failures quietly
  // Without db_: whether the file may be opened for writing later (its values were read), how
  // many commits were refused since the last try, and why the file could not be written.
  bool reattachable_ = false;
  int refusedCommits_ = 0;
  std::string detachedWhy_;
  std::string lastError_;
};

}  // namespace engine
