#pragma once
// The game's persistent key-value store. Every access goes to the store: there is no save step.
// Writes made between BeginFrame and EndFrame share one commit at EndFrame; any other write is
// committed before it returns. Values are typed: reading a key stored as another type gives the
// default (an int is not readable as a float).
#include <functional>
#include <memory>
#include <string>

#include "engine/store/prefs_backend.h"

namespace engine {

class Prefs {
 public:
  using WriteObserver = std::function<void(const std::string& key, const PrefValue& value)>;

  explicit Prefs(std::unique_ptr<PrefsBackend> backend, std::string path = {});
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  static std::unique_ptr<Prefs> OpenMemory();
  // The SQLite store at path. When no file store can be had, logs an error and keeps the values in
  // memory so the game still runs.
  static std::unique_ptr<Prefs> OpenFile(const std::string& path);
  // $XDG_DATA_HOME/torbakk, else ~/.local/share/torbakk.
  static std::string DefaultDataDir();
  static std::string DefaultFileIn(const std::string& dir);

  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  bool HasKey(const std::string& key) const;

  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  void BeginFrame();
  void EndFrame();
  bool InFrame() const { return inFrame_; }
  // Commits the writes made so far, inside a frame too.
  void Flush();

  // Sees every write as it is made (the headless trace). DeleteAll reports PrefAllDeleted, key "".
  void SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

  // The file behind the store, empty when it lives in memory only.
  const std::string& Path() const { return path_; }

 private:
  template <typename V>
  void Notify(const std::string& key, V&& value) {
    if (observer_) observer_(key, PrefValue(std::forward<V>(value)));
  }

  std::unique_ptr<PrefsBackend> backend_;
  std::string path_;
  WriteObserver observer_;
  bool inFrame_ = false;
};

}  // namespace engine
