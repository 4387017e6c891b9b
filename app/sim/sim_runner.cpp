/*
 * Carries out one headless run of the game, stepping a World by a fixed dt and printing JSON
 * lines. RunSimCommand checks the arguments, the script and the scene, then hands over to
 * SimRunner, whose Run prepares the folder, lock, store, sinks and launch options before it loads
 * the scene. Within a frame the due script steps act first, then the world and the wall clock
 * advance by the same amount. Trace events come back through OnTrace, which updates the flags and
 * open panels that later conditions and the summary read. A non-empty stopReason_ ends the loop.
 */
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
#include "engine/content/content_errors.h"
#include "engine/content/scene_manager.h"
#include "engine/core/draw_follower.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/math_json.h"
#include "engine/platform/analytics.h"
#include "engine/platform/platform.h"
#include "engine/platform/wall_clock.h"
#include "engine/store/data_folder_lock.h"
#include "engine/store/prefs.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"
#include "game/kit/firebase_remote_config.h"
#include "game/kit/iron_source_provider.h"
#include "game/kit/kit_launch_options.h"
#include "game/progression/upgrades.h"
#include "game/props/prop_reward.h"
#include "game/traffic/traffic.h"
#include "game/vehicle/rear_wheel_drive.h"
#include "game/vehicle/vehicle.h"

namespace app {
namespace fs = std::filesystem;
using nlohmann::json;

SimRunner::SimRunner(SimOptions options, std::vector<SimStep> script, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), steps_(std::move(script)), out_(out), err_(err) {
  // Both lists hold indices into steps_, so the fired and conditionSince marks stay with the step
  // itself, and comparing indices gives script order.
  for (std::size_t i = 0; i < steps_.size(); ++i) (steps_[i].at ? atOrder_ : whenSteps_).push_back(i);
  // Stable, so that steps with the same time keep their script order.
  std::stable_sort(atOrder_.begin(), atOrder_.end(),
                   [this](std::size_t a, std::size_t b) { return *steps_[a].at < *steps_[b].at; });
}

SimRunner::~SimRunner() {
  // Both sinks capture this, so they have to go before the members they use.
  if (traceToken_) engine::Trace::sink.Remove(traceToken_);
  if (logToken_) engine::Log::RemoveSink(logToken_);
  // The world goes before its folder, because the store it holds is a file in there.
  world_.reset();
  if (ownsDataDir_) {
    std::error_code ec;
    // With an error code a failed removal is ignored; throwing from a destructor would end the
    // process.
    fs::remove_all(dataDir_, ec);
  }
}

// Event kinds are singular where some option names are plural, so panel, ad and pref are mapped by
// hand. The four kinds in the first test are printed whatever --trace says.
bool SimRunner::Wanted(const std::string& kind) const {
  if (kind == "read" || kind == "summary" || kind == "click" || kind == "store") return true;
  if (kind == "panel") return options_.trace.count("panels") > 0;
  if (kind == "ad") return options_.trace.count("ads") > 0;
  if (kind == "pref") return options_.trace.count("prefs") > 0;
  return options_.trace.count(kind) > 0;
}

void SimRunner::Emit(const std::string& kind, const json& fields) {
  if (!Wanted(kind)) return;
  nlohmann::ordered_json line;
  // Time is rounded to milliseconds, so 1.23456 prints as 1.235. Before the world exists, time and
  // frame are both 0.
  line["t"] = world_ ? std::round(world_->time().time * 1000.0) / 1000.0 : 0.0;
  line["frame"] = world_ ? world_->time().frameCount : 0;
  line["kind"] = kind;
  // The ordered JSON keeps t, frame and kind in front. A field with one of those names would
  // overwrite it.
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = *it;
  // Text from outside (remote values, store values, file names) may not be UTF-8: replace, never throw.
  // Line by line: a killed run leaves every line of what it did (the store's kill check reads them).
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
}

void SimRunner::OnTrace(const std::string& kind, const json& fields) {
  // The runner keeps what conditions and the summary need, whatever is printed.
  if (kind == "state" && fields.contains("flag"))
    flags_[fields["flag"].get<std::string>()] = fields.value("value", json());
  if (kind == "panel" && fields.contains("name") && fields.contains("shown")) {
    std::string name = fields["name"].get<std::string>();
    bool shown = fields.value("shown", false);
    // Removing the name first keeps it in the list at most once, and a panel shown again moves to
    // the end.
    openPanels_.erase(std::remove(openPanels_.begin(), openPanels_.end(), name), openPanels_.end());
    if (shown) {
      openPanels_.push_back(name);
      panelsShown_.insert(name);
    }
  }
  Emit(kind, fields);
}

bool SimRunner::ConditionHolds(const SimStep& s) const {
  if (s.whenKind == "panel")
    return std::find(openPanels_.begin(), openPanels_.end(), s.whenName) != openPanels_.end();
  // Any kind other than panel is looked up as a flag. A flag that was not reported yet, or whose
  // value is null or text, does not hold.
  auto it = flags_.find(s.whenName);
  if (it == flags_.end()) return false;
  const json& v = it->second;
  return (v.is_boolean() && v.get<bool>()) || (v.is_number() && v.get<double>() != 0);
}

void SimRunner::RunDueSteps() {
  // Only steps that can fire are looked at: the due "at" steps and the waiting "when" steps.
  const double t = world_->time().time;
  std::vector<std::size_t> due;
  // The small tolerance absorbs rounding in the clock: a step at 1.0 still fires when t reads
  // 0.9999999999. nextAt_ only moves forward, so an "at" step is picked once.
  while (nextAt_ < atOrder_.size() && t + 1e-9 >= *steps_[atOrder_[nextAt_]].at)
    due.push_back(atOrder_[nextAt_++]);
  for (std::size_t i : whenSteps_) {
    SimStep& s = steps_[i];
    // A negative conditionSince means the condition has not been seen yet. Once seen it is
    // latched: with a delay of 0.5 and a first sight at 2.0 the step is due from 2.5, even if the
    // panel has closed by then.
    if (s.conditionSince < 0) {
      if (!ConditionHolds(s)) continue;
      s.conditionSince = t;
    }
    if (t + 1e-9 >= s.conditionSince + s.delay) due.push_back(i);
  }
  if (due.empty()) return;
  std::sort(due.begin(), due.end());  // steps due together fire in script order
  for (std::size_t i : due) {
    // A step that ends the run also cancels those due after it in the same frame; they stay
    // unfired.
    if (!stopReason_.empty()) break;
    steps_[i].fired = true;
    Perform(steps_[i]);
  }
  // Done after the loop, so that whenSteps_ holds only waiting steps and a "when" step fires once.
  std::erase_if(whenSteps_, [this](std::size_t i) { return steps_[i].fired; });
}

void SimRunner::WritePref(const std::string& key, const PrefSetting& value) {
  engine::Prefs& p = world_->prefs();
  // The variant's type selects the setter, and so the type the value is stored under; callers run
  // AsTheGameReads first where the key matters.
  std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, int>)
          p.SetInt(key, x);
        else if constexpr (std::is_same_v<X, float>)
          p.SetFloat(key, x);
        else
          p.SetString(key, x);
      },
      value);
}

void SimRunner::ReportStore() {
  const bool saving = world_->prefs().Saving();
  // Called after every frame, but a line is printed only when the saving state changes.
  if (saving == storeSaving_) return;
  storeSaving_ = saving;
  json fields{{"saved", saving}};
  if (!saving) fields["problem"] = world_->prefs().SaveProblem();
  Emit("store", fields);
}

void SimRunner::Read(const std::string& path) {
  // What the last frame would have shown, had it been drawn.
  engine::DrawFollower::BeforeDrawAll(*world_);
  engine::GameObject* g = ResolveObjectPath(*world_, path);
  // A path that resolves to nothing still prints a line, with found false and no further fields.
  json r{{"path", path}, {"found", g != nullptr}};
  if (g) {
    r["active"] = g->activeInHierarchy();
    r["activeSelf"] = g->activeSelf();
    r["position"] = g->transform().position();
    r["scale"] = g->transform().localScale();
    if (auto* text = g->GetComponent<engine::Text>()) r["text"] = text->text();
    // If an object carries both kinds of text, this one replaces the value set above.
    if (auto* mesh = g->GetComponent<engine::TextMesh>()) r["text"] = mesh->text();
    if (auto* image = g->GetComponent<engine::Image>()) r["fillAmount"] = image->fillAmount();
    if (auto* graphic = g->GetComponent<engine::Graphic>()) r["color"] = graphic->color();
  }
  Emit("read", r);
}

// The value must already have the type its action reads: get throws on another type, and the clock
// offset is dereferenced without a test. An unknown action does nothing.
void SimRunner::Perform(const SimStep& s) {
  const json& v = s.value;
  engine::World& w = *world_;
  if (s.action == "hold") {
    w.input().SetSourceHeld(kHoldSource, v.get<bool>());
  } else if (s.action == "pause") {
    w.SetApplicationPaused(v.get<bool>());
  } else if (s.action == "quit") {
    w.Quit();
    // Set at once, so that Run leaves its loop without stepping this frame.
    stopReason_ = "quit";
  } else if (s.action == "back") {
    w.input().PressBack();
  } else if (s.action == "stop") {
    stopReason_ = "script";
  } else if (s.action == "read") {
    Read(v.get<std::string>());
  } else if (s.action == "click") {
    std::string path = v.get<std::string>();
    engine::DrawFollower::BeforeDrawAll(w);  // a click lands on what the screen shows
    engine::GameObject* g = ResolveObjectPath(w, path);
    // Scrolling comes before the click, because a tile outside its list's view has to be brought
    // inside first.
    if (g) BringIntoView(w, *g);
    // The resolved object's own path is passed on, so the "Class:NAME" and "Class.field" forms
    // work for clicks too.
    bool clicked = g && w.Get<engine::EventSystem>().ClickPath(g->Path());
    // The log sink of Run picks this up, so with the log kind traced a failed click prints a log
    // line besides its click line.
    if (!clicked) engine::Log::Error("script step {}: could not click '{}'", s.index, path);
    Emit("click", {{"path", path}, {"clicked", clicked}});
  } else if (s.action == "ad") {
    game::IronSourceProvider::SetScriptedOutcome(v.get<std::string>());
  } else if (s.action == "remote") {
    // Overrides are text: a string is used as it is, while 5 becomes "5" and true becomes "true".
    for (auto it = v.begin(); it != v.end(); ++it)
      game::FirebaseRemoteConfig::SetOverride(it.key(),
                                              it->is_string() ? it->get<std::string>() : it->dump());
  } else if (s.action == "clock") {
    // Moves the wall clock alone; the world's own time, which step times refer to, stays where it
    // is.
    engine::WallClock::Advance(*ParseClockOffset(v.get<std::string>()));
  } else if (s.action == "pref") {
    for (auto it = v.begin(); it != v.end(); ++it) {
      PrefSetting value;
      // Integers are tested first because is_number accepts them too. So 5 becomes an int, 5.5 a
      // float and true 1, before AsTheGameReads turns an int under a float key into a float.
      if (it->is_number_integer())
        value = it->get<int>();
      else if (it->is_number())
        value = it->get<float>();
      else if (it->is_boolean())
        value = it->get<bool>() ? 1 : 0;
      else
        value = it->get<std::string>();
      WritePref(it.key(), AsTheGameReads(it.key(), value));
    }
  }
}

json SimRunner::Summary() const {
  json flags = json::object();
  for (auto& [k, v] : flags_) flags[k] = v;
  engine::Prefs& p = world_->prefs();
  // An empty stopReason_ means that the loop used up all its frames.
  json s{{"reason", stopReason_.empty() ? "time" : stopReason_},
         {"seconds", std::round(world_->time().time * 1000.0) / 1000.0},
         {"frames", world_->time().frameCount},
         {"flags", flags},
         // What the game reads, in the type it reads.
         {"wallet", game::Upgrades::Coins()},
         {"level", game::Upgrades::Level()},
         {"fuel", game::Upgrades::CurrentFuel()},
         {"progress", game::RearWheelDrive::shared.progress},
         {"distance", game::Vehicle::shared.totalDistance},
         {"panels", openPanels_},
         {"saved", p.Saving()}};
  if (!p.Saving()) s["store"] = p.SaveProblem();
  if (const std::string& e = engine::ContentErrors::Last(); !e.empty()) s["contentError"] = e;
  s["coins"] = game::Upgrades::shared.LevelCoins;  // earned in the current run, before any multiplier
  // The level scene of the run (the active scene once the level is loaded).
  if (engine::Scene* active = engine::SceneManager::GetActiveScene()) s["scene"] = active->name();
  // The living vehicles are summed over the Traffic objects found in the world, while spawned and
  // removed come from shared counters.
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
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer with a
    // closing zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      err_ << "torbakk sim: cannot create a temporary data folder\n";
      return 1;
    }
    dataDir_ = buf.data();
    // Only a folder created here is marked for removal; one given by --data-dir stays.
    ownsDataDir_ = true;
  } else {
    dataDir_ = options_.dataDir;
  }
  // Taken before the store is opened, so that two runs do not write to the same folder.
  lock_ = std::make_unique<engine::DataFolderLock>(dataDir_);
  if (lock_->state() == engine::DataFolderLock::State::HeldElsewhere) {
    err_ << "torbakk sim: " << lock_->problem() << "; nothing was run\n";
    return kExitDataFolderInUse;
  }
  engine::WorldOptions wo;
  wo.seed = options_.seed;
  wo.prefs = engine::Prefs::OpenFile(engine::Prefs::DefaultFileIn(dataDir_));
  world_ = std::make_unique<engine::World>(std::move(wo));
  engine::World& w = *world_;
  w.application().persistentDataPath = dataDir_;
  // A fixed screen keeps the layout, and with it what clicks and reads see, the same on every
  // machine.
  w.screen() = {1920, 1080, 160};

  // The sinks are attached before the scene loads, so that events from its start are seen.
  traceToken_ = engine::Trace::sink.Add([this](const std::string& k, const json& f) { OnTrace(k, f); });
  logToken_ = engine::Log::AddSink([this](engine::Log::Level level, const std::string& msg) {
    if (level == engine::Log::Level::Error) Emit("log", {{"level", "error"}, {"message", msg}});
  });
  // Installed before the --pref values are written, so the observer is in place for them as well.
  if (options_.trace.count("prefs")) {
    w.prefs().SetWriteObserver([this](const std::string& key, const engine::PrefValue& v) {
      json value;
      std::visit(
          [&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            // A deleted key is reported as null, and clearing the whole store as a text.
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
  // Written before the scene loads, so the game finds these values when it starts.
  for (auto& [key, value] : options_.prefs) WritePref(key, value);
  w.Get<engine::Analytics>().AddDefaultBackends(dataDir_, options_.analyticsUrl);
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

  ReportStore();
  engine::SceneManager::LoadScene(options_.scene, engine::LoadSceneMode::Single);
  const double dt = 1.0 / options_.fps;
  // Rounded, not cut off: 0.29 s at 100 fps comes out just below 29 in floating point and still
  // gives 29 frames. Zero seconds runs no frame and prints only the closing lines.
  const long frames = static_cast<long>(std::llround(options_.seconds * options_.fps));
  bool holding = false;
  for (long f = 0; f < frames && stopReason_.empty(); ++f) {
    // Sent once, so a later "hold" step, which drives the same source, keeps the last word.
    if (options_.hold && !holding && w.time().time + 1e-9 >= 1.0) {
      w.input().SetSourceHeld(kHoldSource, true);
      holding = true;
    }
    // Steps run before the frame, so input set at time t is in place for the frame that starts
    // there, the first one included.
    RunDueSteps();
    if (!stopReason_.empty()) break;
    w.Step(dt);
    engine::WallClock::Advance(dt);
    // The game can ask to quit from inside a frame too; this ends the run under the same reason as
    // a script's quit.
    if (w.application().quitRequested && stopReason_.empty()) stopReason_ = "quit";
    ReportStore();
  }
  // Flushed before the last check, so that the final store line, the summary and the exit code
  // take the last writes into account.
  w.prefs().Flush();
  ReportStore();
  Emit("summary", Summary());
  out_.flush();
  // A content error decides the exit code before an unsaved store does, so a run with both reports
  // only the first here.
  if (const std::string& e = engine::ContentErrors::Last(); !e.empty()) {
    err_ << "torbakk sim: content error: " << e << "\n";
    return kExitContentError;
  }
  if (!w.prefs().Saving()) {
    err_ << "torbakk sim: " << w.prefs().SaveProblem() << "\n";
    return kExitNotSaved;
  }
  return 0;
}

int RunSimCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  SimOptions options;
  bool help = false;
  std::string helpText;
  // Errors come first; help is tested next because it also arrives as nullopt. Bad arguments, an
  // unusable script, an unknown scene and a folder that cannot be created all exit with 2.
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
      // Reads standard input to its end, so the run starts only once the input is closed.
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
    if (auto e = ParseSimScriptText(text, steps)) {
      err << "torbakk sim: --script: " << *e << "\n";
      return 2;
    }
  }
  {
    // The scene must exist before anything is written.
    engine::World probe;
    // The probe world lives only in this block, so it is gone before the runner builds its own.
    if (!engine::SceneManager::SceneExists(options.scene)) {
      err << "torbakk sim: --scene: no scene named '" << options.scene << "' in " << probe.contentDir()
          << "/scenes\n";
      return 2;
    }
  }
  if (!options.dataDir.empty()) {
    std::error_code ec;
    // An existing folder is no error here. Creating it comes after the other checks, so a rejected
    // command leaves no folder behind.
    fs::create_directories(options.dataDir, ec);
    if (ec) {
      err << "torbakk sim: --data-dir: cannot create '" << options.dataDir << "': " << ec.message() << "\n";
      return 2;
    }
  }
  SimRunner runner(std::move(options), std::move(steps), out, err);
  return runner.Run();
}

namespace {
// The constant exists for its initializer, which registers the command during static
// initialization. The lambda binds the real standard streams, while RunSimCommand itself accepts
// any pair.
const bool kRegistered = RegisterCommand(
    {"sim", "run the game headless with a script and print a JSON-lines trace (torbakk sim --help)",
     [](int argc, char** argv) { return RunSimCommand(argc, argv, std::cout, std::cerr); }});
}  // namespace

}  // namespace app
