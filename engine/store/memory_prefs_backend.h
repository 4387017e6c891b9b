/*
 * Keeps each key's value in a map together with its type, so the typed getters answer only for the
 * type last written.
 */
#pragma once
// Preferences held in memory only: tests, and the fallback when no file store can be opened.
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/store/prefs_backend.h"

namespace engine {

class MemoryPrefsBackend : public PrefsBackend {
 public:
  std::optional<int> GetInt(const std::string& key) const override { return Get<int>(key); }
  std::optional<float> GetFloat(const std::string& key) const override { return Get<float>(key); }
  std::optional<std::string> GetString(const std::string& key) const override {
    return Get<std::string>(key);
  }
  bool HasKey(const std::string& key) const override { return values_.contains(key); }

  bool SetInt(const std::string& key, int value) override;
  bool SetFloat(const std::string& key, float value) override;
  bool SetString(const std::string& key, const std::string& value) override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;

  // Writes take effect immediately, so a batch has nothing to hold back and a commit nothing to
  // do.
  void BeginBatch() override {}
  bool CommitBatch() override { return true; }
  bool Flush() override { return true; }

 private:
  using Stored = std::variant<int, float, std::string>;

  // No conversion between types: after SetInt of 3, GetFloat finds the key but returns nullopt,
  // and the caller's default applies even though HasKey is true.
  template <typename T>
  std::optional<T> Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
  }

  std::unordered_map<std::string, Stored> values_;
};

}  // namespace engine
