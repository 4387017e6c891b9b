#pragma once
// Where preference values live. Prefs is the game-facing front; a backend stores typed values.
#include <optional>
#include <string>
#include <variant>

namespace engine {

struct PrefDeleted {
  bool operator==(const PrefDeleted&) const = default;
};
struct PrefAllDeleted {
  bool operator==(const PrefAllDeleted&) const = default;
};

// What one write did to a key, as write observers see it. PrefAllDeleted comes with an empty key.
using PrefValue = std::variant<int, float, std::string, PrefDeleted, PrefAllDeleted>;

class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;

  // Empty when the key is missing or holds another type: an int is not a float.
  virtual std::optional<int> GetInt(const std::string& key) const = 0;
  virtual std::optional<float> GetFloat(const std::string& key) const = 0;
  virtual std::optional<std::string> GetString(const std::string& key) const = 0;
  virtual bool HasKey(const std::string& key) const = 0;

  // Each returns false when the write could not be made durable (it has been logged).
  // Outside a batch a write is committed before it returns.
  virtual bool SetInt(const std::string& key, int value) = 0;
  virtual bool SetFloat(const std::string& key, float value) = 0;
  virtual bool SetString(const std::string& key, const std::string& value) = 0;
  virtual bool DeleteKey(const std::string& key) = 0;
  virtual bool DeleteAll() = 0;

  // Writes between these share one commit made by CommitBatch. Reads see them at once.
  virtual void BeginBatch() = 0;
  virtual bool CommitBatch() = 0;
  // Commits whatever is pending now: the open batch so far, or writes whose commit failed.
  virtual bool Flush() = 0;

  // False while writes are not reaching the disk (read-only file, failing commits); the reason
  // says why in words a player can act on.
  virtual bool Saving() const { return true; }
  virtual std::string SaveProblem() const { return {}; }
};

}  // namespace engine
