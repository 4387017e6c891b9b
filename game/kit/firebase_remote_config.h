#pragma once
// The kit's remote configuration store: defaults from content/config/remote_defaults.json, then
// the values of a JSON file or HTTP URL (an object of key -> text), then command-line overrides.
// Downloads go through the engine's HTTP service (deadline, size caps, cancelled at quit); their
// result is applied on the main thread at the start of a frame, so a slow, dead or hostile
// server never stalls or ends the game. Anything unreadable keeps the values already held.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine {
class HttpCancel;
}

namespace game {

class FirebaseRemoteConfig : public engine::Component {
 public:
  TORBAKK_COMPONENT(FirebaseRemoteConfig)
  using Values = std::map<std::string, std::string>;

  ~FirebaseRemoteConfig() override;

  static FirebaseRemoteConfig* Instance();

  // Where fetches read from: a file path or an http:// URL; empty: nothing beyond the defaults.
  static void SetSource(const std::string& fileOrUrl);
  static const std::string& Source();
  // A value that wins over defaults and fetched values (the --remote option, scripted runs).
  static void SetOverride(const std::string& key, const std::string& value);
  // The defaults file, unless set (tests).
  static void SetDefaultsPath(std::optional<std::string> path);

  static inline engine::Event<> FirebaseRemoteConfigInitializedSuccessfulEvent;
  static inline engine::Event<> FirebaseRemoteConfigFetchedSuccessfulEvent;
  static inline engine::Event<> FirebaseRemoteConfigFetchedFailEvent;

  // Loads the defaults and raises the initialised event (once).
  void Initialize();
  // Starts a fetch; it ends with the success or the fail event on the main thread.
  void FetchFirebaseRemoteConfig();
  // True once a fetch has succeeded.
  bool FirebaseConfigReady() const { return ready_; }
  bool initialized() const { return initialized_; }

  // The current text of a key; empty for an unknown key or while no store object exists.
  static std::string GetValueForKey(const std::string& key);

  // Result of reading a source: the values, or why not.
  struct FetchResult {
    bool ok = false;
    Values values;
    std::string error;
  };
  // Blocking read of a file or URL (runs on the fetch thread).
  static FetchResult ReadSource(const std::string& source);
  static FetchResult ParseValues(const std::string& text, const std::string& source);

  void Awake() override;

 private:
  void Apply(const FetchResult& r, const std::string& source);

  static inline engine::Ref<FirebaseRemoteConfig> instance_;
  Values defaults_;
  Values fetched_;
  bool initialized_ = false;
  bool ready_ = false;
  std::shared_ptr<engine::HttpCancel> pending_;  // the download in flight, if any
};

}  // namespace game
