#include "game/kit/firebase_remote_config.h"

#include <fstream>
#include <sstream>

// The HTTP library's build switches come with its pkg-config target (linked publicly by the engine).
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "engine/core/static_state.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace game {
namespace {
std::string gSource;
std::map<std::string, std::string> gOverrides;
std::optional<std::string> gDefaultsPath;
const bool kReset = engine::StaticState::Register(
    gSource, gOverrides, gDefaultsPath, FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent,
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent,
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent);

constexpr int kConnectTimeoutSeconds = 3;
constexpr int kReadTimeoutSeconds = 5;

bool IsUrl(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

std::string DefaultsPath() {
  if (gDefaultsPath) return *gDefaultsPath;
  return engine::World::Current().contentDir() + "/config/remote_defaults.json";
}
}  // namespace

FirebaseRemoteConfig::~FirebaseRemoteConfig() { JoinFinished(true); }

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
  if (auto it = gOverrides.find(key); it != gOverrides.end()) return it->second;
  if (auto it = self->fetched_.find(key); it != self->fetched_.end()) return it->second;
  if (auto it = self->defaults_.find(key); it != self->defaults_.end()) return it->second;
  return "";
}

FirebaseRemoteConfig::FetchResult FirebaseRemoteConfig::ParseValues(const std::string& text,
                                                                    const std::string& source) {
  FetchResult r;
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    r.error = source + ": not valid JSON: " + e.what();
    return r;
  }
  if (!j.is_object()) {
    r.error = source + ": expected a JSON object of key -> text";
    return r;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Remote values are texts; numbers and booleans keep their JSON spelling.
    r.values[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  }
  r.ok = true;
  return r;
}

FirebaseRemoteConfig::FetchResult FirebaseRemoteConfig::ReadSource(const std::string& source) {
  if (!IsUrl(source)) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return {false, {}, source + ": cannot open the file"};
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseValues(ss.str(), source);
  }
  // scheme://host[:port][/path]
  const std::size_t schemeEnd = source.find("://") + 3;
  std::string rest = source.substr(schemeEnd);
  auto slash = rest.find('/');
  std::string hostPort = slash == std::string::npos ? rest : rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (hostPort.empty()) return {false, {}, source + ": no host in the URL"};
  httplib::Client cli(source.substr(0, schemeEnd) + hostPort);
  cli.set_connection_timeout(kConnectTimeoutSeconds, 0);
  cli.set_read_timeout(kReadTimeoutSeconds, 0);
  cli.set_write_timeout(kReadTimeoutSeconds, 0);
  auto res = cli.Get(path.c_str());
  if (!res) return {false, {}, source + ": request failed (" + httplib::to_string(res.error()) + ")"};
  if (res->status != 200) return {false, {}, source + ": HTTP status " + std::to_string(res->status)};
  return ParseValues(res->body, source);
}

void FirebaseRemoteConfig::Initialize() {
  if (initialized_) return;
  const std::string path = DefaultsPath();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("remote config defaults {}: cannot open the file; callers use their own defaults",
                       path);
  } else {
    std::stringstream ss;
    ss << in.rdbuf();
    FetchResult r = ParseValues(ss.str(), path);
    if (r.ok)
      defaults_ = std::move(r.values);
    else
      engine::Log::Error("remote config defaults {}; callers use their own defaults", r.error);
  }
  initialized_ = true;
  engine::Trace::Emit("remote", {{"initialized", true}, {"defaults", defaults_.size()}});
  FirebaseRemoteConfigInitializedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
  JoinFinished(false);
  engine::World& w = world();
  engine::Ref<FirebaseRemoteConfig> self(this);
  const std::string source = gSource;
  engine::Trace::Emit("remote", {{"fetch", "started"}, {"source", source}});
  if (source.empty()) {
    // Nothing to fetch from: the defaults stand, reported like a fetch that changed nothing.
    w.Post([self] {
      if (auto* s = self.get()) s->Apply({true, s->fetched_, ""}, "");
    });
    return;
  }
  auto done = std::make_shared<bool>(false);
  std::thread t([this, &w, self, source, done] {
    FetchResult r = ReadSource(source);
    w.Post([self, r, source] {
      if (auto* s = self.get()) s->Apply(r, source);
    });
    std::lock_guard<std::mutex> lock(doneMutex_);
    *done = true;
  });
  workers_.push_back({std::move(t), done});
}

void FirebaseRemoteConfig::Apply(const FetchResult& r, const std::string& source) {
  if (!r.ok) {
    engine::Log::Warn("remote config fetch failed: {}", r.error);
    engine::Trace::Emit("remote", {{"fetch", "fail"}, {"source", source}, {"error", r.error}});
    FirebaseRemoteConfigFetchedFailEvent.Invoke();
    return;
  }
  fetched_ = r.values;
  ready_ = true;
  engine::Trace::Emit("remote", {{"fetch", "success"}, {"source", source}, {"keys", fetched_.size()}});
  FirebaseRemoteConfigFetchedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::JoinFinished(bool all) {
  for (auto it = workers_.begin(); it != workers_.end();) {
    bool finished;
    {
      std::lock_guard<std::mutex> lock(doneMutex_);
      finished = *it->done;
    }
    if (finished || all) {
      if (it->thread.joinable()) it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace game
