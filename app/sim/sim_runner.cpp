#include "app/sim/sim_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/command_registry.h"
#include "app/sim/object_path.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/math_json.h"
#include "engine/platform/analytics.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"
#include "game/props/prop_reward.h"
#include "game/traffic/traffic.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/kit_launch_options.h"
#include "game/vehicle/rear_wheel_drive.h"
#include "game/vehicle/vehicle.h"
#include "engine/platform/platform.h"
#include "engine/platform/wall_clock.h"
#include "engine/store/prefs.h"

namespace app {
namespace fs = std::filesystem;
using nlohmann::json;

SimRunner::SimRunner(SimOptions options, std::vector<SimStep> script, std::ostream& out)
    : options_(std::move(options)), steps_(std::move(script)), out_(out) {}

SimRunner::~SimRunner() {
  if (traceToken_) engine::Trace::sink.Remove(traceToken_);
  if (logToken_) engine::Log::RemoveSink(logToken_);
  world_.reset();
  if (ownsDataDir_) {
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }
}

bool SimRunner::Wanted(const std::string& kind) const {
  if (kind == "read" || kind == "summary" || kind == "click") return true;
  if (kind == "panel") return options_.trace.count("panels") > 0;
  if (kind == "ad") return options_.trace.count("ads") > 0;
  if (kind == "pref") return options_.trace.count("prefs") > 0;
  return options_.trace.count(kind) > 0;
}

void SimRunner::Emit(const std::string& kind, const json& fields) {
  if (!Wanted(kind)) return;
  nlohmann::ordered_json line;
  line["t"] = world_ ? std::round(world_->time().time * 1000.0) / 1000.0 : 0.0;
  line["frame"] = world_ ? world_->time().frameCount : 0;
  line["kind"] = kind;
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = *it;
  out_ << line.dump() << '\n';
}

void SimRunner::OnTrace(const std::string& kind, const json& fields) {
  // The runner keeps what conditions and the summary need, whatever is printed.
  if (kind == "state" && fields.contains("flag")) flags_[fields["flag"].get<std::string>()] = fields.value("value", json());
  if (kind == "panel" && fields.contains("name") && fields.contains("shown")) {
    std::string name = fields["name"].get<std::string>();
    bool shown = fields.value("shown", false);
    openPanels_.erase(std::remove(openPanels_.begin(), openPanels_.end(), name), openPanels_.end());
    if (shown) {
      openPanels_.push_back(name);
      panelsShown_.insert(name);
    }
  }
  Emit(kind, fields);
}

bool SimRunner::ConditionHolds(const SimStep& s) const {
  if (s.whenKind == "panel") return std::find(openPanels_.begin(), openPanels_.end(), s.whenName) != openPanels_.end();
  auto it = flags_.find(s.whenName);
  if (it == flags_.end()) return false;
  const json& v = it->second;
  return (v.is_boolean() && v.get<bool>()) || (v.is_number() && v.get<double>() != 0);
}

void SimRunner::RunDueSteps() {
  const double t = world_->time().time;
  for (auto& s : steps_) {
    if (s.fired || !stopReason_.empty()) continue;
    if (s.at) {
      if (t + 1e-9 < *s.at) continue;
    } else {
      if (s.conditionSince < 0) {
        if (!ConditionHolds(s)) continue;
        s.conditionSince = t;
      }
      if (t + 1e-9 < s.conditionSince + s.delay) continue;
    }
    s.fired = true;
    Perform(s);
  }
}

void SimRunner::Read(const std::string& path) {
  engine::GameObject* g = ResolveObjectPath(*world_, path);
  json r{{"path", path}, {"found", g != nullptr}};
  if (g) {
    r["active"] = g->activeInHierarchy();
    r["activeSelf"] = g->activeSelf();
    r["position"] = g->transform().position();
    r["scale"] = g->transform().localScale();
    if (auto* text = g->GetComponent<engine::Text>()) r["text"] = text->text();
    if (auto* mesh = g->GetComponent<engine::TextMesh>()) r["text"] = mesh->text();
    if (auto* image = g->GetComponent<engine::Image>()) r["fillAmount"] = image->fillAmount();
    if (auto* graphic = g->GetComponent<engine::Graphic>()) r["color"] = graphic->color();
  }
  Emit("read", r);
}

void SimRunner::Perform(const SimStep& s) {
  const json& v = s.value;
  engine::World& w = *world_;
  if (s.action == "hold") {
    w.input().SetSourceHeld(kHoldSource, v.get<bool>());
  } else if (s.action == "pause") {
    w.SetApplicationPaused(v.get<bool>());
  } else if (s.action == "quit") {
    w.Quit();
    stopReason_ = "quit";
  } else if (s.action == "stop") {
    stopReason_ = "script";
  } else if (s.action == "read") {
    Read(v.get<std::string>());
  } else if (s.action == "click") {
    std::string path = v.get<std::string>();
    engine::GameObject* g = ResolveObjectPath(w, path);
    bool clicked = g && w.Get<engine::EventSystem>().ClickPath(g->Path());
    if (!clicked) engine::Log::Error("script step {}: could not click '{}'", s.index, path);
    Emit("click", {{"path", path}, {"clicked", clicked}});
  } else if (s.action == "ad") {
    game::IronSourceProvider::SetScriptedOutcome(v.get<std::string>());
  } else if (s.action == "remote") {
    for (auto it = v.begin(); it != v.end(); ++it)
      game::FirebaseRemoteConfig::SetOverride(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
  } else if (s.action == "clock") {
    engine::WallClock::Advance(*ParseClockOffset(v.get<std::string>()));
  } else if (s.action == "pref") {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it->is_number_integer()) w.prefs().SetInt(it.key(), it->get<int>());
      else if (it->is_number()) w.prefs().SetFloat(it.key(), it->get<float>());
      else if (it->is_boolean()) w.prefs().SetInt(it.key(), it->get<bool>() ? 1 : 0);
      else w.prefs().SetString(it.key(), it->get<std::string>());
    }
  }
}

json SimRunner::Summary() const {
  json flags = json::object();
  for (auto& [k, v] : flags_) flags[k] = v;
  engine::Prefs& p = world_->prefs();
  // Store values keep their type; read whichever the game wrote.
  auto number = [&](const char* key) -> json {
    float f = p.GetFloat(key, NAN);
    if (!std::isnan(f)) return f;
    return p.GetInt(key, 0);
  };
  json s{{"reason", stopReason_.empty() ? "time" : stopReason_},
         {"seconds", std::round(world_->time().time * 1000.0) / 1000.0},
         {"frames", world_->time().frameCount},
         {"flags", flags},
         {"wallet", number("Prefs_Coins")},
         {"level", number("Prefs_Level")},
         {"fuel", number("Prefs_CurrentFuel")},
         {"progress", game::RearWheelDrive::progress},
         {"distance", game::Vehicle::totalDistance},
         {"panels", openPanels_}};
  int alive = 0;
  for (game::Traffic* t : world_->FindObjectsOfType<game::Traffic>()) alive += t->vehiclesAmount;
  s["traffic"] = {{"spawned", game::Traffic::shared.spawned},
                  {"alive", alive},
                  {"removed", game::Traffic::shared.removed}};
  s["hits"] = {{"paid", game::PropReward::shared.paid}, {"coins", game::PropReward::shared.coins}};
  return s;
}

int SimRunner::Run() {
  // Data folder: nothing is written before every argument and the script were accepted.
  if (options_.dataDir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "torbakk-sim-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      std::cerr << "torbakk sim: cannot create a temporary data folder\n";
      return 1;
    }
    dataDir_ = buf.data();
    ownsDataDir_ = true;
  } else {
    dataDir_ = options_.dataDir;
  }
  engine::WorldOptions wo;
  wo.seed = options_.seed;
  wo.prefs = engine::Prefs::OpenFile(engine::Prefs::DefaultFileIn(dataDir_));
  world_ = std::make_unique<engine::World>(std::move(wo));
  engine::World& w = *world_;
  w.application().persistentDataPath = dataDir_;
  w.screen() = {1920, 1080, 160};

  traceToken_ = engine::Trace::sink.Add([this](const std::string& k, const json& f) { OnTrace(k, f); });
  logToken_ = engine::Log::AddSink([this](engine::Log::Level level, const std::string& msg) {
    if (level == engine::Log::Level::Error) Emit("log", {{"level", "error"}, {"message", msg}});
  });
  if (options_.trace.count("prefs")) {
    w.prefs().SetWriteObserver([this](const std::string& key, const engine::PrefValue& v) {
      json value;
      std::visit(
          [&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, engine::PrefDeleted>) {
              value = nullptr;
            } else if constexpr (std::is_same_v<X, engine::PrefAllDeleted>) {
              value = "all deleted";
            } else {
              value = x;
            }
          },
          v);
      Emit("pref", {{"key", key}, {"value", value}});
    });
  }
  for (auto& [key, value] : options_.prefs) {
    std::visit(
        [&](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, int>) w.prefs().SetInt(key, x);
          else if constexpr (std::is_same_v<X, float>) w.prefs().SetFloat(key, x);
          else w.prefs().SetString(key, x);
        },
        value);
  }
  w.Get<engine::Analytics>().AddDefaultBackends(dataDir_);
  game::KitLaunchOptions kit;
  kit.remoteConfig = options_.remoteConfig;
  kit.remote = options_.remote;
  kit.consentAnswer = options_.consent == "accept";
  kit.interactiveAds = false;
  kit.Apply();
  // Headless: recording platform fakes (no desktop notifications or browser), and a wall clock
  // that moves with the virtual clock and the script.
  engine::Platform::UseFakes();
  engine::WallClock::Pin(std::chrono::system_clock::now());
  if (!options_.region.empty()) engine::Platform::Current().device().SetRegionOverride(options_.region);

  engine::SceneManager::LoadScene(options_.scene, engine::LoadSceneMode::Single);
  const double dt = 1.0 / options_.fps;
  const long frames = static_cast<long>(std::llround(options_.seconds * options_.fps));
  bool holding = false;
  for (long f = 0; f < frames && stopReason_.empty(); ++f) {
    if (options_.hold && !holding && w.time().time + 1e-9 >= 1.0) {
      w.input().SetSourceHeld(kHoldSource, true);
      holding = true;
    }
    RunDueSteps();
    if (!stopReason_.empty()) break;
    w.Step(dt);
    engine::WallClock::Advance(dt);
    if (w.application().quitRequested && stopReason_.empty()) stopReason_ = "quit";
  }
  Emit("summary", Summary());
  out_.flush();
  w.prefs().Flush();
  return 0;
}

int RunSimCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  SimOptions options;
  bool help = false;
  std::string helpText;
  if (auto e = ParseSimOptions(argc, argv, options, help, helpText)) {
    err << "torbakk sim: " << *e << "\n";
    return 2;
  }
  if (help) {
    out << helpText;
    return 0;
  }
  std::vector<SimStep> steps;
  if (!options.scriptPath.empty()) {
    std::string text;
    if (options.scriptPath == "-") {
      std::stringstream ss;
      ss << std::cin.rdbuf();
      text = ss.str();
    } else {
      std::ifstream in(options.scriptPath);
      if (!in) {
        err << "torbakk sim: --script: cannot open '" << options.scriptPath << "'\n";
        return 2;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
    json script;
    try {
      script = json::parse(text);
    } catch (const json::parse_error& e) {
      err << "torbakk sim: --script: not valid JSON: " << e.what() << "\n";
      return 2;
    }
    if (auto e = ParseSimScript(script, steps)) {
      err << "torbakk sim: --script: " << *e << "\n";
      return 2;
    }
  }
  {
    // The scene must exist before anything is written.
    engine::World probe;
    if (!engine::SceneManager::SceneExists(options.scene)) {
      err << "torbakk sim: --scene: no scene named '" << options.scene << "' in " << probe.contentDir()
          << "/scenes\n";
      return 2;
    }
  }
  if (!options.dataDir.empty()) {
    std::error_code ec;
    fs::create_directories(options.dataDir, ec);
    if (ec) {
      err << "torbakk sim: --data-dir: cannot create '" << options.dataDir << "': " << ec.message() << "\n";
      return 2;
    }
  }
  SimRunner runner(std::move(options), std::move(steps), out);
  return runner.Run();
}

namespace {
const bool kRegistered = RegisterCommand(
    {"sim", "run the game headless with a script and print a JSON-lines trace (torbakk sim --help)",
     [](int argc, char** argv) { return RunSimCommand(argc, argv, std::cout, std::cerr); }});
}  // namespace

}  // namespace app
