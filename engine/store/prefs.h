#pragma once
// The game's persistent key-value store. Every access goes to the store: there is no save step.
// A write is Durable by default: made inside a frame it is committed at EndFrame, outside a frame
// before it returns. A Periodic write (a value that changes every frame: the tank, a timer) is
// committed with the next durable one, at EndFrame once a second has passed since the last
// commit, and at Flush (pause, quit, end of run), so no frame waits on the disk for it.
// Values are typed: reading a key stored as another type gives the default (an int is not
// readable as a float).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/store/prefs_backend.h"

namespace engine {

enum class Durability { Durable, Periodic };

class Prefs {
 public:
  static constexpr double kPeriodicCommitSeconds = 1.0;

  using WriteObserver = std::function<void(const std::string& key, const PrefValue& value)>;

  explicit Prefs(std::unique_ptr<PrefsBackend> backend, std::string path = {});
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  static std::unique_ptr<Prefs> OpenMemory();
  // The SQLite store at path. When no file store can be had, logs an error and keeps the values in
  // memory so the game still runs; Saving() then says so.
  static std::unique_ptr<Prefs> OpenFile(const std::string& path);
  // The values of the store at path, for a process that does not own it: nothing is saved.
  static std::unique_ptr<Prefs> OpenReadOnly(const std::string& path);
  // $XDG_DATA_HOME/torbakk, else ~/.local/share/torbakk.
  static std::string DefaultDataDir();
  static std::string DefaultFileIn(const std::string& dir);

  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  bool HasKey(const std::string& key) const;

  void SetInt(const std::string& key, int value, Durability d = Durability::Durable);
  void SetFloat(const std::string& key, float value, Durability d = Durability::Durable);
  void SetString(const std::string& key, const std::string& value, Durability d = Durability::Durable);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  void BeginFrame();
  // now: seconds on a clock that only moves forward (the frame clock), for the periodic commit.
  void EndFrame(double now = 0);
  bool InFrame() const { return inFrame_; }
  // Commits the writes made so far, inside a frame too. False when they could not be saved.
  bool Flush();

  // False while writes do not reach the disk; SaveProblem() then says why, for the player.
  bool Saving() const { return notSaving_.empty() && backend_->Saving(); }
  std::string SaveProblem() const { return notSaving_.empty() ? backend_->SaveProblem() : notSaving_; }

  // Sees every write as it is made (the headless trace). DeleteAll reports PrefAllDeleted, key "".
  void SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

  // The file behind the store, empty when it lives in memory only.
  const std::string& Path() const { return path_; }

  // For PrefSlot: a number no other store of the process has, and per watched key a count that
  // moves with every write to it (DeleteAll moves them all).
  std::uint64_t id() const { return id_; }
  std::size_t Watch(const std::string& key) const;
  std::uint64_t WriteCount(std::size_t watch) const { return writeCounts_[watch]; }
  // String-keyed look-ups made so far (reads and HasKey), for the benchmarks.
  std::uint64_t lookups() const { return lookups_; }

 private:
  template <typename V>
  void Notify(const std::string& key, V&& value) {
    if (observer_) observer_(key, PrefValue(std::forward<V>(value)));
  }

  void Wrote(Durability d);
  void Touched(const std::string& key);
  bool Commit();

  std::unique_ptr<PrefsBackend> backend_;
  std::string path_;
  std::string notSaving_;
  WriteObserver observer_;
  bool inFrame_ = false;
  bool durablePending_ = false;
  bool periodicPending_ = false;
  double lastCommit_ = 0;
  std::uint64_t id_;
  mutable std::unordered_map<std::string, std::size_t> watched_;
  mutable std::vector<std::uint64_t> writeCounts_;
  mutable std::uint64_t lookups_ = 0;
};

}  // namespace engine
