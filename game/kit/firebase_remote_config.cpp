/*
 * Keeps the remote settings in three layers and answers look-ups from the strongest one holding
 * the key: overrides, then fetched values, then defaults. Initialize loads the defaults file, and
 * FetchFirebaseRemoteConfig reads a file or starts a download. Files and downloads alike pass
 * through ParseValues, which limits size and nesting before the JSON library sees the text. Fetch
 * results arrive later in Apply, which replaces the fetched layer or leaves it alone on failure,
 * then raises the matching event.
 */
#include "game/kit/firebase_remote_config.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/http_client.h"
#include "engine/platform/http_service.h"

namespace game {
namespace {
std::string gSource;
std::map<std::string, std::string> gOverrides;
std::optional<std::string> gDefaultsPath;
const bool kReset = engine::StaticState::Register(
    gSource, gOverrides, gDefaultsPath, FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent,
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent,
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent);

// Parameters are a few hundred short texts; anything much larger is not a configuration.
constexpr std::size_t kMaxBytes = 256 * 1024;
constexpr int kMaxDepth = 16;
constexpr double kFetchDeadlineSeconds = 5;

// Deepest nesting of arrays and objects, counted outside strings, stopping once past `limit`
// so that hostile input is never walked recursively.
int NestingDepth(const std::string& text, int limit) {
  // For {"a":[1]} the deepest level is 2; for {"a":"[["} it is 1, because brackets inside a string
  // do not count.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // With a limit of 16 this returns 17 at the first bracket too many; exactly 16 levels still
      // pass.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// A file read the way a download is: at most kMaxBytes.
FirebaseRemoteConfig::FetchResult ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, {}, path + ": cannot open the file"};
  // One byte more than allowed is asked for: 262144 bytes pass, while a 262145th shows that the
  // file is too large without reading the rest.
  std::string text(kMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxBytes)
    return {false, {}, path + ": larger than " + std::to_string(kMaxBytes) + " bytes"};
  return FirebaseRemoteConfig::ParseValues(text, path);
}

engine::HttpRequest FetchRequest(const std::string& url) {
  engine::HttpRequest r;
  r.url = url;
  r.deadlineSeconds = kFetchDeadlineSeconds;
  // The unpacked size needs its own cap, since a small compressed body can grow far beyond its
  // transfer size.
  r.maxBodyBytes = r.maxUnpackedBytes = kMaxBytes;
  return r;
}

FirebaseRemoteConfig::FetchResult FromResponse(const engine::HttpResponse& res, const std::string& source) {
  if (!res.ok) return {false, {}, source + ": request failed (" + res.error + ")"};
  // Only 200 counts; other success codes such as 204 are failures here, as they promise no full
  // configuration.
  if (res.status != 200) return {false, {}, source + ": HTTP status " + std::to_string(res.status)};
  return FirebaseRemoteConfig::ParseValues(res.body, source);
}

// Matches only at the start and in lower case; anything else is taken for a file path.
bool IsUrl(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

std::string DefaultsPath() {
  if (gDefaultsPath) return *gDefaultsPath;
  return engine::World::Current().contentDir() + "/config/remote_defaults.json";
}
}  // namespace

FirebaseRemoteConfig::~FirebaseRemoteConfig() {
  // The download's result would have no store left to go to.
  if (pending_) pending_->Cancel();
}

FirebaseRemoteConfig* FirebaseRemoteConfig::Instance() { return instance_.get(); }

void FirebaseRemoteConfig::SetSource(const std::string& fileOrUrl) { gSource = fileOrUrl; }
const std::string& FirebaseRemoteConfig::Source() { return gSource; }
void FirebaseRemoteConfig::SetOverride(const std::string& key, const std::string& value) {
  gOverrides[key] = value;
}
void FirebaseRemoteConfig::SetDefaultsPath(std::optional<std::string> path) {
  gDefaultsPath = std::move(path);
}

void FirebaseRemoteConfig::Awake() { instance_ = this; }

std::string FirebaseRemoteConfig::GetValueForKey(const std::string& key) {
  FirebaseRemoteConfig* self = instance_.get();
  if (!self) return "";
  // An override with empty text still wins, and callers see the same as for an unknown key: the
  // banner refresh time, for example, falls back to its own default.
  if (auto it = gOverrides.find(key); it != gOverrides.end()) return it->second;
  if (auto it = self->fetched_.find(key); it != self->fetched_.end()) return it->second;
  if (auto it = self->defaults_.find(key); it != self->defaults_.end()) return it->second;
  return "";
}

FirebaseRemoteConfig::FetchResult FirebaseRemoteConfig::ParseValues(const std::string& text,
                                                                    const std::string& source) {
  FetchResult r;
  // Checked here as well as in ReadFile, because downloaded bodies and direct callers come
  // straight to this function.
  if (text.size() > kMaxBytes) {
    r.error = source + ": larger than " + std::to_string(kMaxBytes) + " bytes";
    return r;
  }
  if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
    r.error = source + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return r;
  }
  // Whatever the library objects to (syntax, a number out of range, bad UTF-8) fails the read.
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) {
      r.error = source + ": expected a JSON object of key -> text";
      return r;
    }
    // {"a":5,"b":true,"c":null} gives "5" and "true", and c is dropped with a warning. Null needs
    // its own test because the library counts it as primitive. One bad entry does not fail the
    // others.
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Remote values are texts; numbers and booleans keep their JSON spelling.
      if (it->is_string())
        r.values[it.key()] = it->get<std::string>();
      else if (it->is_primitive() && !it->is_null())
        r.values[it.key()] = it->dump();
      else
        engine::Log::Warn("remote config {}: '{}' is not a text, number or boolean; ignored", source,
                          it.key());
    }
  } catch (const std::exception& e) {
    // Entries read before the exception are dropped, so a failed result never carries half a
    // configuration.
    r.values.clear();
    r.error = source + ": not valid JSON: " + e.what();
    return r;
  }
  r.ok = true;
  return r;
}

FirebaseRemoteConfig::FetchResult FirebaseRemoteConfig::ReadSource(const std::string& source) {
  if (!IsUrl(source)) return ReadFile(source);
  return FromResponse(engine::HttpClient::Send(FetchRequest(source)), source);
}

void FirebaseRemoteConfig::Initialize() {
  if (initialized_) return;
  const std::string path = DefaultsPath();
  FetchResult r = ReadFile(path);
  if (r.ok)
    defaults_ = std::move(r.values);
  else
    engine::Log::Error("remote config defaults {}; callers use their own defaults", r.error);
  // Set even when the defaults could not be read, and the event follows either way, so listeners
  // waiting for it go on with empty defaults. A later call does not try the file again.
  initialized_ = true;
  engine::Trace::Emit("remote", {{"initialized", true}, {"defaults", defaults_.size()}});
  FirebaseRemoteConfigInitializedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
  engine::World& w = world();
  // The callbacks hold this reference instead of a bare pointer and look it up when they run, as
  // the component may be gone by then.
  engine::Ref<FirebaseRemoteConfig> self(this);
  // Copied, because SetSource may change the global before the result arrives; log and trace then
  // still name the source that was read.
  const std::string source = gSource;
  engine::Trace::Emit("remote", {{"fetch", "started"}, {"source", source}});
  if (!IsUrl(source)) {
    // Nothing to fetch from, or a local file: read now, applied at the next frame like a download.
    FetchResult r = source.empty() ? FetchResult{true, fetched_, ""} : ReadFile(source);
    // Posting keeps the success or fail event from firing inside this call. An empty source posts
    // a copy of the values already held, so it ends as a success and makes the store ready.
    w.Post([self, r = std::move(r), source] {
      if (auto* s = self.get()) s->Apply(r, source);
    });
    return;
  }
  if (pending_) pending_->Cancel();  // the newer fetch wins
  pending_ = w.Get<engine::HttpService>().Send(FetchRequest(source),
                                               [self, source](const engine::HttpResponse& res) {
                                                 if (auto* s = self.get()) {
                                                   // Cleared before Apply, because a listener of its
                                                   // events may start another fetch; clearing
                                                   // afterwards would throw away that fetch's handle.
                                                   s->pending_.reset();
                                                   s->Apply(FromResponse(res, source), source);
                                                 }
                                               });
}

void FirebaseRemoteConfig::Apply(const FetchResult& r, const std::string& source) {
  // A failure leaves fetched_ and ready_ untouched, so values from an earlier success stay in use.
  if (!r.ok) {
    engine::Log::Warn("remote config fetch failed: {}", r.error);
    engine::Trace::Emit("remote", {{"fetch", "fail"}, {"source", source}, {"error", r.error}});
    FirebaseRemoteConfigFetchedFailEvent.Invoke();
    return;
  }
  // The whole layer is replaced, not merged: a key absent from the new result falls back to its
  // default.
  fetched_ = r.values;
  ready_ = true;
  engine::Trace::Emit("remote", {{"fetch", "success"}, {"source", source}, {"keys", fetched_.size()}});
  FirebaseRemoteConfigFetchedSuccessfulEvent.Invoke();
}

}  // namespace game
