#include "engine/store/sqlite_prefs_backend.h"

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/log/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;
enum StoredType : int { kInt = 1, kFloat = 2, kString = 3 };

// Schema version 1. A later version migrates older files after InspectSchema.
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL, "
    "sval TEXT);"
    "PRAGMA user_version = 1;"
    "COMMIT;";
constexpr std::pair<const char*, const char*> kColumns[] = {
    {"key", "TEXT"}, {"type", "INTEGER"}, {"ival", "INTEGER"}, {"fval", "REAL"}, {"sval", "TEXT"}};

// Files SQLite keeps beside the database. A stale WAL left next to a fresh database would be
// replayed into it, so they travel with the main file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

struct Finalize {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Rows = std::vector<std::vector<std::string>>;

std::string Describe(sqlite3* db, int rc) { return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// Runs fixed SQL (never built from input) and collects its rows as text.
int Query(sqlite3* db, const char* sql, Rows& rows, std::string& error) {
  rows.clear();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, Finalize> stmt(raw);
  if (rc != SQLITE_OK) {
    error = fmt::format("{} (in \"{}\")", Describe(db, rc), sql);
    return rc;
  }
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    auto& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(raw); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
      row.emplace_back(text != nullptr ? std::string(text, sqlite3_column_bytes(raw, i)) : std::string());
    }
  }
  if (rc != SQLITE_DONE) {
    error = fmt::format("{} (in \"{}\")", Describe(db, rc), sql);
    return rc;
  }
  return SQLITE_OK;
}

// Only these say the file itself is bad. Anything else (read-only, permissions, I/O errors, a full
// disk, a lock held elsewhere, a companion file that is not a file) leaves the file where it is.
bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_MISMATCH ||
         primary == SQLITE_FORMAT;
}

// A WAL this size or more is folded into the file and cut back, so a store written often keeps
// its log small even when the disk is nearly full.
constexpr int kWalCheckpointPages = 128;
constexpr const char* kWalSizeLimit = "PRAGMA journal_size_limit = 524288";
// While no file can be written, a commit tries to reopen it at most this often.
constexpr int kReattachEvery = 30;
constexpr int kDefaultLengthLimit = 1000000000;  // SQLITE_MAX_LENGTH of a default build

bool Occupied(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  return stamp;
}

// Renames the store and its companion files to "<path>.corrupt-<stamp>[-n]" so nothing is lost.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
  const std::string base = path + ".corrupt-" + UtcStamp();
  aside = base;
  for (int n = 2; Occupied(aside) || Occupied(aside + "-wal"); ++n) aside = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    error = fmt::format("renaming {} to {}: {}", path, aside, ec.message());
    return false;
  }
  for (const char* suffix : kCompanions) {
    if (!Occupied(path + suffix)) continue;
    fs::rename(path + suffix, aside + suffix, ec);
    if (ec) {
      error = fmt::format("renaming {}{} to {}{}: {}", path, suffix, aside, suffix, ec.message());
      return false;
    }
  }
  return true;
}

// Accepts an empty file (empty is set) or one of the current schema, refuses anything else.
int InspectSchema(sqlite3* db, bool& empty, std::string& error) {
  Rows version, tables, columns;
  if (int rc = Query(db, "PRAGMA user_version", version, error); rc != SQLITE_OK) return rc;
  if (int rc = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", tables, error);
      rc != SQLITE_OK)
    return rc;
  const std::string v = version.empty() ? "0" : version[0][0];
  empty = v == "0" && tables.empty();
  if (empty) return SQLITE_OK;
  if (v != std::to_string(kSchemaVersion)) {
    error = fmt::format("schema version {} with {} tables, expected version {}", v, tables.size(),
                        kSchemaVersion);
    return SQLITE_MISMATCH;
  }
  if (int rc = Query(db, "PRAGMA table_info(prefs)", columns, error); rc != SQLITE_OK) return rc;
  bool match = columns.size() == std::size(kColumns);
  for (size_t i = 0; match && i < columns.size(); ++i)
    match = columns[i][1] == kColumns[i].first && columns[i][2] == kColumns[i].second;
  if (!match) {
    error = "table prefs is missing or has unexpected columns";
    return SQLITE_MISMATCH;
  }
  return SQLITE_OK;
}

}  // namespace

void SqlitePrefsBackend::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqlitePrefsBackend::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

std::unique_ptr<SqlitePrefsBackend> SqlitePrefsBackend::Open(const std::string& path, std::string& error) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  const std::string folderNote =
      ec ? fmt::format(" (creating folder {}: {})", parent.string(), ec.message()) : "";

  std::unique_ptr<SqlitePrefsBackend> store;
  std::string why;
  OpenResult result = TryOpen(path, store, why);
  if (result == OpenResult::Ok) return store;
  if (result == OpenResult::Unavailable) {
    error = fmt::format("cannot open store {} for writing: {}{}", path, why, folderNote);
    if (!fs::is_regular_file(path, ec)) return nullptr;
    // The player's progress is in there: read it, save nothing over it until it can be written.
    auto detached = std::make_unique<SqlitePrefsBackend>(Token{}, path);
    detached->detachedWhy_ = why;
    std::string copyError;
    detached->reattachable_ = detached->LoadCopy(copyError);
    if (!detached->reattachable_) error += fmt::format("; its values cannot be read either: {}", copyError);
    return detached;
  }
  store.reset();  // the file must be closed before it moves
  std::string aside, moveError;
  if (!MoveAside(path, aside, moveError)) {
    error = fmt::format("store {} is unusable ({}) and cannot be moved aside: {}", path, why, moveError);
    return nullptr;
  }
  Log::Error("Store {} is unusable ({}); moved it to {} and started a fresh store", path, why, aside);
  if (TryOpen(path, store, why) == OpenResult::Ok) return store;
  error = fmt::format("cannot create a fresh store {}: {}", path, why);
  return nullptr;
}

std::unique_ptr<SqlitePrefsBackend> SqlitePrefsBackend::OpenSnapshot(const std::string& path,
                                                                     std::string& error) {
  auto store = std::make_unique<SqlitePrefsBackend>(Token{}, path);
  store->detachedWhy_ = "another instance of the game uses this data folder";
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && !store->LoadCopy(error))
    error = fmt::format("cannot read store {}: {}", path, error);
  return store;
}

bool SqlitePrefsBackend::LoadCopy(std::string& error) {
  std::string pattern = (fs::temp_directory_path() / "torbakk-store-copy-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = fmt::format("cannot create a temporary folder for a copy: {}", std::strerror(errno));
    return LoadInPlace(error);
  }
  const fs::path dir = pattern;
  const std::string copy = (dir / "prefs.sqlite3").string();
  std::error_code ec;
  bool ok = fs::copy_file(path_, copy, ec);
  // Without its WAL the copy would miss the last commits; a WAL that is not a file holds none.
  if (ok && fs::is_regular_file(path_ + "-wal")) ok = fs::copy_file(path_ + "-wal", copy + "-wal", ec);
  for (const char* suffix : {"", "-wal"})
    if (ok && Occupied(copy + suffix))
      fs::permissions(copy + suffix, fs::perms::owner_read | fs::perms::owner_write, ec);
  std::unique_ptr<SqlitePrefsBackend> reader;
  if (!ok) {
    error = fmt::format("copying it: {}", ec.message());
  } else if (TryOpen(copy, reader, error) != OpenResult::Ok) {
    ok = false;
  } else {
    cache_ = std::move(reader->cache_);
  }
  reader.reset();
  fs::remove_all(dir, ec);
  return ok || LoadInPlace(error);
}

// No room for a copy (a full disk): read the file where it is, writing nothing. A WAL that cannot
// be read along would leave out the last commits, so such values are shown but never saved over.
bool SqlitePrefsBackend::LoadInPlace(std::string& error) {
  const bool walHoldsCommits = fs::is_regular_file(path_ + "-wal") && fs::file_size(path_ + "-wal") > 0;
  const std::string uri = "file:" + path_ + (walHoldsCommits ? "?mode=ro" : "?immutable=1");
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  db_.reset(raw);
  bool empty = false;
  std::string why;
  if (rc == SQLITE_OK) rc = InspectSchema(raw, empty, why);
  if (rc == SQLITE_OK && !empty) rc = LoadRows(why);
  db_.reset();
  if (rc != SQLITE_OK) {
    error += fmt::format("; reading it in place: {}", why.empty() ? sqlite3_errstr(rc) : why);
    cache_.clear();
    return false;
  }
  return true;
}

bool SqlitePrefsBackend::Reattach() {
  if (!reattachable_ || refusedCommits_++ % kReattachEvery != 0) return false;
  std::unique_ptr<SqlitePrefsBackend> fresh;
  std::string why;
  if (TryOpen(path_, fresh, why) != OpenResult::Ok) return false;
  // Our values are the file's plus this session's writes, which stay pending and go in now.
  db_ = std::move(fresh->db_);
  begin_ = std::move(fresh->begin_);
  commit_ = std::move(fresh->commit_);
  rollback_ = std::move(fresh->rollback_);
  upsert_ = std::move(fresh->upsert_);
  erase_ = std::move(fresh->erase_);
  eraseAll_ = std::move(fresh->eraseAll_);
  Log::Info("Store {}: the file can be written again", path_);
  return true;
}

std::string SqlitePrefsBackend::SaveProblem() const {
  if (!db_)
    return fmt::format("progress is not being saved: the store {} cannot be written ({})", path_,
                       detachedWhy_);
  if (failing_)
    return fmt::format("progress is not being saved: writing the store {} fails ({})", path_, lastError_);
  return {};
}

SqlitePrefsBackend::OpenResult SqlitePrefsBackend::TryOpen(const std::string& path,
                                                           std::unique_ptr<SqlitePrefsBackend>& out,
                                                           std::string& error) {
  out.reset();
  const bool existed = Occupied(path);
  auto backend = std::make_unique<SqlitePrefsBackend>(Token{}, path);
  auto fail = [&](int rc) {
    // A file we just created is empty; failing on it says the place is unusable, not the file.
    if (!existed || !IsCorruption(rc)) return OpenResult::Unavailable;
    return OpenResult::Unusable;
  };

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  backend->db_.reset(raw);  // closed even when opening failed
  if (rc != SQLITE_OK) {
    error = Describe(raw, rc);
    return fail(rc);
  }
  sqlite3* db = raw;
  if (sqlite3_db_readonly(db, "main") == 1) {
    error = "the file is read-only";
    return OpenResult::Unavailable;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // Closing would fold the WAL into the main file and delete it; a rejected file must keep both.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Only look until the file is known to be ours: a foreign file must go aside unchanged.
  Rows rows;
  if (rc = Query(db, "PRAGMA integrity_check", rows, error); rc != SQLITE_OK) return fail(rc);
  if (rows.size() != 1 || rows[0][0] != "ok") {
    error = fmt::format("integrity check failed: {}", rows.empty() ? "no answer" : rows[0][0]);
    return fail(SQLITE_CORRUPT);
  }
  bool empty = false;
  if (rc = InspectSchema(db, empty, error); rc != SQLITE_OK) return fail(rc);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  if (rc = Query(db, "PRAGMA journal_mode = WAL", rows, error); rc != SQLITE_OK) return fail(rc);
  if (rows.empty() || rows[0][0] != "wal")
    Log::Warn("Store {}: WAL journal unavailable, using journal mode {}", path,
              rows.empty() ? "?" : rows[0][0]);
  // FULL syncs each commit; with NORMAL a power cut may drop the last commits.
  if (rc = Query(db, "PRAGMA synchronous = FULL", rows, error); rc != SQLITE_OK) return fail(rc);
  if (rc = Query(db, kWalSizeLimit, rows, error); rc != SQLITE_OK) return fail(rc);
  sqlite3_wal_autocheckpoint(db, kWalCheckpointPages);
  if (empty) {
    char* msg = nullptr;
    rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK)
      error = fmt::format("creating the schema: {}", msg != nullptr ? msg : sqlite3_errstr(rc));
    sqlite3_free(msg);
    if (rc != SQLITE_OK) return fail(rc);
  }
  if (rc = backend->PrepareStatements(error); rc != SQLITE_OK) return fail(rc);
  if (rc = backend->LoadRows(error); rc != SQLITE_OK) return fail(rc);
  out = std::move(backend);
  return OpenResult::Ok;
}

int SqlitePrefsBackend::PrepareStatements(std::string& error) {
  const std::pair<Stmt*, const char*> statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&eraseAll_, "DELETE FROM prefs"},
  };
  for (auto [stmt, sql] : statements) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    stmt->reset(raw);
    if (rc != SQLITE_OK) {
      error = fmt::format("{} (in \"{}\")", sqlite3_errmsg(db_.get()), sql);
      return rc;
    }
  }
  return SQLITE_OK;
}

int SqlitePrefsBackend::LoadRows(std::string& error) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), "SELECT key, type, ival, fval, sval FROM prefs", -1, &raw, nullptr);
  Stmt stmt(raw);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_.get());
    return rc;
  }
  auto text = [raw](int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, col));
    return p != nullptr ? std::string(p, sqlite3_column_bytes(raw, col)) : std::string();
  };
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    std::string key = text(0);
    Stored value;
    bool readable = true;
    switch (sqlite3_column_int(raw, 1)) {
      case kInt: {
        sqlite3_int64 v = sqlite3_column_int64(raw, 2);
        readable = sqlite3_column_type(raw, 2) == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                   v <= std::numeric_limits<int>::max();
        value = static_cast<int>(v);
        break;
      }
      case kFloat:
        // The bits in ival are exact; fval is there for people reading the file.
        readable = sqlite3_column_type(raw, 2) == SQLITE_INTEGER;
        value = std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(raw, 2)));
        break;
      case kString:
        readable = sqlite3_column_type(raw, 4) == SQLITE_TEXT;
        value = text(4);
        break;
      default:
        readable = false;
    }
    if (!readable) {
      Log::Warn("Store {}: ignoring key \"{}\", its stored value is not readable", path_, key);
      continue;
    }
    cache_.insert_or_assign(std::move(key), Entry{std::move(value)});
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_.get());
    return rc;
  }
  return SQLITE_OK;
}

SqlitePrefsBackend::~SqlitePrefsBackend() {
  if (db_ && (eraseAllPending_ || !dirty_.empty())) Flush();
}

bool SqlitePrefsBackend::HasKey(const std::string& key) const {
  auto it = cache_.find(key);
  return it != cache_.end() && !it->second.deleted;
}

bool SqlitePrefsBackend::FitsRow(const std::string& key, size_t valueBytes) const {
  // A row SQLite refuses would fail every later commit too, so it never enters the pending writes.
  constexpr size_t kRowOverhead = 64;
  // Without a connection yet, SQLite's default limit (a connection is opened with it).
  const auto limit =
      static_cast<size_t>(db_ ? sqlite3_limit(db_.get(), SQLITE_LIMIT_LENGTH, -1) : kDefaultLengthLimit);
  if (key.size() + valueBytes + kRowOverhead <= limit) return true;
  Log::Error("Store {}: value of key \"{}\" is too large to store ({} bytes)", path_, key.substr(0, 64),
             key.size() + valueBytes);
  return false;
}

void SqlitePrefsBackend::MarkDirty(Cache::value_type& entry) {
  if (entry.second.dirty) return;
  entry.second.dirty = true;
  dirty_.push_back(&entry);
}

template <typename T>
bool SqlitePrefsBackend::Set(const std::string& key, const T& value) {
  auto it = cache_.try_emplace(key).first;
  it->second.value = value;
  it->second.deleted = false;
  MarkDirty(*it);
  return inBatch_ || Flush();
}

bool SqlitePrefsBackend::SetInt(const std::string& key, int value) {
  return FitsRow(key, sizeof value) && Set(key, value);
}

bool SqlitePrefsBackend::SetFloat(const std::string& key, float value) {
  return FitsRow(key, sizeof value) && Set(key, value);
}

bool SqlitePrefsBackend::SetString(const std::string& key, const std::string& value) {
  return FitsRow(key, value.size()) && Set(key, value);
}

bool SqlitePrefsBackend::DeleteKey(const std::string& key) {
  auto it = cache_.find(key);
  if (it == cache_.end() || it->second.deleted) return inBatch_ || Flush();
  it->second.deleted = true;
  MarkDirty(*it);
  return inBatch_ || Flush();
}

bool SqlitePrefsBackend::DeleteAll() {
  cache_.clear();
  dirty_.clear();
  eraseAllPending_ = true;
  return inBatch_ || Flush();
}

bool SqlitePrefsBackend::CommitBatch() {
  inBatch_ = false;
  return Flush();
}

bool SqlitePrefsBackend::Flush() {
  if (!eraseAllPending_ && dirty_.empty()) return true;
  if (!db_ && !Reattach()) return false;
  if (!WritePending()) {
    // Some errors (disk full) already ended the transaction.
    if (sqlite3_get_autocommit(db_.get()) == 0) {
      sqlite3_step(rollback_.get());
      sqlite3_reset(rollback_.get());
    }
    return false;
  }
  eraseAllPending_ = false;
  for (Cache::value_type* entry : dirty_) {
    if (entry->second.deleted)
      cache_.erase(cache_.find(entry->first));
    else
      entry->second.dirty = false;
  }
  dirty_.clear();
  if (failing_) Log::Info("Store {}: saving works again", path_);
  lastError_.clear();
  failing_ = false;
  return true;
}

bool SqlitePrefsBackend::WritePending() {
  if (!Run(begin_.get())) return false;
  if (eraseAllPending_ && !Run(eraseAll_.get())) return false;
  for (const Cache::value_type* entry : dirty_) {
    const std::string& key = entry->first;
    sqlite3_stmt* stmt = entry->second.deleted ? erase_.get() : upsert_.get();
    // Bound values point into the cache, which does not change while the statement runs.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!entry->second.deleted) {
      sqlite3_bind_null(stmt, 3);
      sqlite3_bind_null(stmt, 4);
      sqlite3_bind_null(stmt, 5);
      const Stored& value = entry->second.value;
      if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(stmt, 2, kInt);
        sqlite3_bind_int(stmt, 3, *i);
      } else if (const float* f = std::get_if<float>(&value)) {
        // SQLite turns -0 into 0 and NaN into NULL, so the float's bits go in ival.
        sqlite3_bind_int(stmt, 2, kFloat);
        sqlite3_bind_int64(stmt, 3, std::bit_cast<std::uint32_t>(*f));
        sqlite3_bind_double(stmt, 4, *f);
      } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_int(stmt, 2, kString);
        sqlite3_bind_text(stmt, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    if (!Run(stmt)) return false;
  }
  return Run(commit_.get());
}

bool SqlitePrefsBackend::Run(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  bool done = rc == SQLITE_DONE;
  if (!done) {
    const size_t pending = dirty_.size() + (eraseAllPending_ ? 1 : 0);
    // Once saving fails it tends to fail every frame; say it loudly once.
    if (!failing_)
      Log::Error("Store {}: cannot save {} pending writes ({}); they stay pending and are retried", path_,
                 pending, sqlite3_errmsg(db_.get()));
    else
      Log::Debug("Store {}: still cannot save {} pending writes ({})", path_, pending,
                 sqlite3_errmsg(db_.get()));
    failing_ = true;
    lastError_ = sqlite3_errmsg(db_.get());
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);  // drop pointers into the cache
  return done;
}

}  // namespace engine
