/*
 * Puts typed preferences on top of a backend and controls when writes are committed. A write goes
 * to the backend, raises the key's write count if it is watched, calls Notify and is then marked
 * durable or periodic. Inside a frame both kinds wait for EndFrame, while outside one a durable
 * write is committed at once. The write counts let a PrefSlot notice that its kept value is stale.
 */
#include "engine/store/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "engine/log/log.h"
#include "engine/store/memory_prefs_backend.h"
#include "engine/store/sqlite_prefs_backend.h"

namespace engine {

namespace {
// Starts at 1 because PrefSlot uses 0 for a store it has not read yet.
std::atomic<std::uint64_t> gNextStoreId{1};
}

// The backend batches every write; Prefs decides when a batch is committed.
Prefs::Prefs(std::unique_ptr<PrefsBackend> backend, std::string path)
    : backend_(std::move(backend)), path_(std::move(path)), id_(gNextStoreId++) {
  backend_->BeginBatch();
}

Prefs::~Prefs() { Flush(); }

std::unique_ptr<Prefs> Prefs::OpenMemory() {
  return std::make_unique<Prefs>(std::make_unique<MemoryPrefsBackend>());
}

std::unique_ptr<Prefs> Prefs::OpenFile(const std::string& path) {
  std::string error;
  // A backend can come back together with an error: it is still used and the error logged. Only a
  // null one leads to the memory fallback, which keeps the reason in notSaving_.
  if (auto backend = SqlitePrefsBackend::Open(path, error)) {
    if (!error.empty()) Log::Error("{}; progress will not be saved until it can be written", error);
    return std::make_unique<Prefs>(std::move(backend), path);
  }
  Log::Error("{}; keeping preferences in memory, nothing will be saved this session", error);
  auto prefs = OpenMemory();
  prefs->notSaving_ = "progress is not being saved: " + error;
  return prefs;
}

std::unique_ptr<Prefs> Prefs::OpenReadOnly(const std::string& path) {
  std::string error;
  auto backend = SqlitePrefsBackend::OpenSnapshot(path, error);
  if (!error.empty()) Log::Error("{}", error);
  return std::make_unique<Prefs>(std::move(backend), path);
}

// Tries an absolute XDG_DATA_HOME, then a non-empty HOME, then the user's passwd entry, and at
// last the current directory.
std::string Prefs::DefaultDataDir() {
  // The XDG rules ignore a relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return (std::filesystem::path(xdg) / "torbakk").string();
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  } else {
    home = ".";
  }
  return (std::filesystem::path(home) / ".local" / "share" / "torbakk").string();
}

std::string Prefs::DefaultFileIn(const std::string& dir) {
  return (std::filesystem::path(dir) / "prefs.sqlite3").string();
}

int Prefs::GetInt(const std::string& key, int def) const {
  ++lookups_;
  return backend_->GetInt(key).value_or(def);
}

float Prefs::GetFloat(const std::string& key, float def) const {
  ++lookups_;
  return backend_->GetFloat(key).value_or(def);
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  ++lookups_;
  return backend_->GetString(key).value_or(def);
}

bool Prefs::HasKey(const std::string& key) const {
  ++lookups_;
  return backend_->HasKey(key);
}

// Notify comes after the value is stored and the count raised, so a PrefSlot read made from there
// already gets the new value. The other setters keep the same order.
void Prefs::SetInt(const std::string& key, int value, Durability d) {
  backend_->SetInt(key, value);
  Touched(key);
  Notify(key, value);
  Wrote(d);
}

void Prefs::SetFloat(const std::string& key, float value, Durability d) {
  backend_->SetFloat(key, value);
  Touched(key);
  Notify(key, value);
  Wrote(d);
}

void Prefs::SetString(const std::string& key, const std::string& value, Durability d) {
  backend_->SetString(key, value);
  Touched(key);
  Notify(key, value);
  Wrote(d);
}

void Prefs::DeleteKey(const std::string& key) {
  backend_->DeleteKey(key);
  Touched(key);
  Notify(key, PrefDeleted{});
  Wrote(Durability::Durable);
}

void Prefs::DeleteAll() {
  backend_->DeleteAll();
  // Raises every counter, since any watched key may have lost its value; the counters themselves
  // stay, as slots hold indices into them.
  for (auto& n : writeCounts_) ++n;
  Notify(std::string(), PrefAllDeleted{});
  Wrote(Durability::Durable);
}

// The index handed out is the position of the counter pushed next: with three counters a new key
// gets 3. Asking again for the same key returns the same index.
std::size_t Prefs::Watch(const std::string& key) const {
  auto [it, added] = watched_.try_emplace(key, writeCounts_.size());
  if (added) writeCounts_.push_back(1);
  return it->second;
}

void Prefs::Touched(const std::string& key) {
  if (watched_.empty()) return;
  auto it = watched_.find(key);
  if (it != watched_.end()) ++writeCounts_[it->second];
}

// A periodic write only sets a flag, even outside a frame, and waits for a later commit.
void Prefs::Wrote(Durability d) {
  if (d == Durability::Periodic) {
    periodicPending_ = true;
    return;
  }
  durablePending_ = true;
  if (!inFrame_) Commit();
}

bool Prefs::Commit() {
  const bool ok = backend_->CommitBatch();
  // A new batch is opened whatever the outcome, so the next write has one to go into.
  backend_->BeginBatch();
  // A failed commit keeps its writes pending in the backend; retry them with the periodic ones.
  durablePending_ = false;
  periodicPending_ = !ok;
  return ok;
}

void Prefs::BeginFrame() {
  if (inFrame_) {
    Log::Warn("Prefs::BeginFrame called twice; the open frame continues");
    return;
  }
  inFrame_ = true;
}

void Prefs::EndFrame(double now) {
  if (!inFrame_) return;
  inFrame_ = false;
  // Without this, a clock falling from 500 to 2 would hold periodic writes back until it had
  // passed 500 again.
  if (now < lastCommit_) lastCommit_ = now;  // a clock restarted with a new world
  // One durable write commits the whole batch, so waiting periodic writes go with it.
  if (durablePending_ || (periodicPending_ && now - lastCommit_ >= kPeriodicCommitSeconds)) {
    Commit();
    lastCommit_ = now;
  }
}

bool Prefs::Flush() { return Commit(); }

}  // namespace engine
