// `torbakk play`: the game in a window.
#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/command_registry.h"
#include "app/play/play_session.h"
#include "app/play/sdl_window.h"
#include "app/sim/object_path.h"
#include "engine/audio/audio.h"
#include "engine/content/content_errors.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/analytics.h"
#include "engine/platform/http_client.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_backend.h"
#include "engine/render/quality_levels.h"
#include "engine/render/renderer.h"
#include "engine/store/data_folder_lock.h"
#include "engine/store/prefs.h"
#include "engine/ui/event_system.h"
#include "game/kit/kit_launch_options.h"
#include "game/ui/settings_panel.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

struct PlayOptions {
  std::string dataDir;
  std::string scene = "Game";
  std::vector<std::string> remote;
  std::string remoteConfig;  // empty: the shipped remote configuration
  std::string analyticsUrl;
  std::string screenshot;
  int frames = 120;
  int benchFrames = 0;
  bool fullscreen = false;
  bool overlay = false;
  int quality = -1;
  bool hold = false;
  int width = 1280;
  int height = 720;
  std::vector<std::string> clicks;  // "FRAME:PATH": press that object after that frame
};

struct PlannedClick {
  int frame = 0;
  std::string path;
};

// "FRAME:PATH" of --click; an unreadable frame number is reported with the whole value.
bool ParseClicks(const std::vector<std::string>& values, std::vector<PlannedClick>& out) {
  for (const std::string& v : values) {
    const auto colon = v.find(':');
    PlannedClick c;
    try {
      std::size_t used = 0;
      c.frame = colon == std::string::npos ? -1 : std::stoi(v.substr(0, colon), &used);
      if (used != colon) c.frame = -1;
    } catch (const std::exception&) {
      c.frame = -1;
    }
    if (c.frame < 0 || colon + 1 >= v.size()) {
      std::fprintf(stderr, "torbakk play: --click expects FRAME:PATH, got '%s'\n", v.c_str());
      return false;
    }
    c.path = v.substr(colon + 1);
    out.push_back(c);
  }
  return true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> ms, double q) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  auto i = static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1) + 0.5);
  return ms[std::min(i, ms.size() - 1)];
}

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// CPU time of the calling thread: the part of a frame that no driver thread can take over.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Progress that is not reaching the disk is said on screen and once on the terminal, for as long
// as it lasts.
void ShowSaveProblem(engine::World& world, engine::DebugOverlay& overlay) {
  const std::string problem = world.prefs().Saving() ? std::string() : world.prefs().SaveProblem();
  if (problem == overlay.notice) return;
  if (!problem.empty()) std::fprintf(stderr, "torbakk play: %s\n", problem.c_str());
  overlay.notice = problem;
  if (!problem.empty()) overlay.notice[0] = static_cast<char>(std::toupper(problem[0]));
}

int Run(const PlayOptions& o) {
  std::vector<std::pair<std::string, std::string>> remote;
  for (const auto& kv : o.remote) {
    auto eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "torbakk play: --remote expects KEY=VALUE, got '%s'\n", kv.c_str());
      return 2;
    }
    remote.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
  }
  std::string origin, path;
  if (!o.analyticsUrl.empty() && !engine::HttpClient::SplitUrl(o.analyticsUrl, &origin, &path)) {
    std::fprintf(stderr, "torbakk play: --analytics-url expects http(s)://host[:port]/path, got '%s'\n",
                 o.analyticsUrl.c_str());
    return 2;
  }
  if (!o.screenshot.empty() && o.frames < 1) {
    std::fprintf(stderr, "torbakk play: --frames must be at least 1\n");
    return 2;
  }
  std::vector<PlannedClick> clicks;
  if (!ParseClicks(o.clicks, clicks)) return 2;

  const std::string dataDir = o.dataDir.empty() ? engine::Prefs::DefaultDataDir() : o.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "torbakk play: cannot create the data folder %s: %s\n", dataDir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  engine::Log::SetFile(dataDir + "/torbakk.log");

  const bool scripted = !o.screenshot.empty() || o.benchFrames > 0;
  engine::WorldOptions wo;
  wo.seed = scripted ? 1u : std::random_device{}();
  // A second game on the same folder plays with the saved values and saves nothing over them.
  engine::DataFolderLock lock(dataDir);
  const std::string storeFile = engine::Prefs::DefaultFileIn(dataDir);
  wo.prefs = lock.state() == engine::DataFolderLock::State::HeldElsewhere
                 ? engine::Prefs::OpenReadOnly(storeFile)
                 : engine::Prefs::OpenFile(storeFile);
  engine::World world(std::move(wo));
  world.application().persistentDataPath = dataDir;
  world.application().desktopWindow = true;
  // Platform services on the desktop, sound, the analytics file, and the kit's command-line settings.
  engine::Platform::Current();
  world.Get<engine::Audio>().OpenDevice();
  world.Get<engine::Analytics>().AddDefaultBackends(dataDir, o.analyticsUrl);
  game::KitLaunchOptions kit;
  kit.remoteConfig =
      o.remoteConfig.empty() ? world.contentDir() + "/config/remote_config.json" : o.remoteConfig;
  kit.remote = remote;
  kit.interactiveAds = !scripted;
  // Screenshots and benchmarks show the game, not the notice. Their answer holds for the run only
  // and is never stored: a tool does not answer for the player.
  if (scripted) kit.consentAnswer = true;
  kit.Apply();

  if (!engine::SceneManager::SceneExists(o.scene)) {
    std::fprintf(stderr, "torbakk play: scene '%s' not found: %s/scenes/%s.json is missing\n",
                 o.scene.c_str(), world.contentDir().c_str(), o.scene.c_str());
    engine::Log::Error("play: scene '{}' not found in {}/scenes", o.scene, world.contentDir());
    return 1;
  }

  SdlWindow window;
  SdlWindow::Options wopt;
  wopt.width = o.benchFrames > 0 ? 1280 : o.width;
  wopt.height = o.benchFrames > 0 ? 720 : o.height;
  wopt.fullscreen = o.fullscreen && o.benchFrames == 0;
  wopt.vsync = !scripted;
  {
    // The quality the run starts at (the settings panel can change it later): one that smooths
    // edges draws the 3D image offscreen with a depth buffer of its own.
    engine::QualitySettings start;
    engine::QualityLevels::Apply(
        start, o.quality >= 0 ? o.quality : game::SettingsPanel::LevelOfStep(game::SettingsPanel::Quality()));
    wopt.depth = !start.antiAliasing;
  }
  std::string error;
  bool glMissing = false;
  if (!window.Open(wopt, error, glMissing)) {
    engine::Log::Error("play: {}", error);
    std::fprintf(stderr, "torbakk play: %s\n", error.c_str());
    if (glMissing) {
      std::fprintf(stderr, "This game needs OpenGL 3.3 (core profile). Details are in %s\n",
                   engine::Log::FilePath().c_str());
      return 3;
    }
    return 1;
  }
  auto backend = engine::GlBackend::Create(world.contentDir(), error);
  if (!backend) {
    engine::Log::Error("play: graphics check failed: {}", error);
    std::fprintf(stderr,
                 "torbakk play: the graphics driver lacks what the game needs: %s\n"
                 "This game needs OpenGL 3.3 (core profile) with GLSL 3.30. Details are in %s\n",
                 error.c_str(), engine::Log::FilePath().c_str());
    return 3;
  }
  engine::GlBackend* gl = backend.get();
  auto& renderer = world.Get<engine::Renderer>();
  renderer.AttachBackend(std::move(backend));
  // The backend's GL objects must go while the context still exists.
  struct Detach {
    engine::Renderer& r;
    ~Detach() { r.AttachBackend(nullptr); }
  } detach{renderer};

  auto applySize = [&] {
    world.screen().width = window.drawableWidth();
    world.screen().height = window.drawableHeight();
    world.screen().dpi = window.dpi();
    gl->SetViewport(window.drawableWidth(), window.drawableHeight());
  };
  applySize();
  renderer.overlay().visible = o.overlay;
  if (o.quality >= 0) {
    // The command line wins over the stored step for this run; the settings panel's switch
    // still works and ends the override.
    world.quality().forcedLevel = o.quality;
    engine::QualityLevels::Apply(world.quality(), o.quality);
    engine::Log::Info("quality: --quality {} ({}) wins over the stored setting (step {}) for this run",
                      o.quality, engine::QualityLevels::Name(o.quality), game::SettingsPanel::Quality());
  }

  // Bad content (a scene or template that does not load, a level without a playable road) is
  // shown on screen as well as logged, so a designer sees it at once.
  const auto bannerToken = renderer.onBuildDrawLists.Add([&](engine::Renderer& r) {
    const std::string& contentProblem = engine::ContentErrors::Last();
    if (contentProblem.empty()) return;
    const float w = static_cast<float>(world.screen().width), h = static_cast<float>(world.screen().height);
    const engine::Rect band{0, h - 90, w, 90};
    r.ui().AddQuad(band, {0.55f, 0.08f, 0.06f, 0.92f});
    r.ui().AddText({20, h - 85, w - 40, 80}, contentProblem, 22, {1, 1, 1, 1},
                   engine::TextAnchor::MiddleLeft);
  });
  struct RemoveBanner {
    engine::Renderer& r;
    int token;
    ~RemoveBanner() { r.onBuildDrawLists.Remove(token); }
  } removeBanner{renderer, bannerToken};
  engine::SceneManager::LoadScene(o.scene);
  PlaySession session(world);
  constexpr double kScriptedDt = 1.0 / 60.0;
  constexpr int kAutopilotSource = 0x51A1;

  if (o.benchFrames > 0) {
    // A run at the chosen (or stored) quality: load, let it settle, then time every frame including
    // the GPU's work. With --hold the truck drives (throttle from 1 s on); without, it stands at the
    // start, as a player sees the level before the first touch.
    constexpr int kWarmup = 120;
    std::vector<double> ms, stepMs, finishMs, swapMs, redrawMs;
    double cpu0 = 0;
    int redraws = 0;
    double mainCpu0 = 0;
    for (int i = 0; i < kWarmup + o.benchFrames && session.running(); ++i) {
      session.Pump(window);
      if (o.hold && world.time().time >= 1.0) world.input().SetSourceHeld(kAutopilotSource, true);
      if (i == kWarmup) {
        cpu0 = ProcessCpuMs();
        mainCpu0 = ThreadCpuMs();
      }
      auto t0 = Clock::now();
      world.Step(kScriptedDt);
      auto t1 = Clock::now();
      gl->Finish();
      auto t2 = Clock::now();
      window.Swap();
      auto t3 = Clock::now();
      if (i >= kWarmup) {
        ms.push_back(Ms(t3 - t0));
        stepMs.push_back(Ms(t1 - t0));
        finishMs.push_back(Ms(t2 - t1));
        swapMs.push_back(Ms(t3 - t2));
      }
      if (i >= kWarmup && gl->shadowMapRedrawn()) {
        ++redraws;
        redrawMs.push_back(ms.back());
      }
    }
    const double cpu = ms.empty() ? 0 : (ProcessCpuMs() - cpu0) / static_cast<double>(ms.size());
    const double mainCpu = ms.empty() ? 0 : (ThreadCpuMs() - mainCpu0) / static_cast<double>(ms.size());
    const double peakRss = PeakRssMb();
    // The overdraw is counted in one more frame, untimed: counting samples changes the driver's
    // mesh programs and makes the frame wait for its count.
    if (session.running()) {
      gl->CountShadedPixelsNextFrame();
      session.Pump(window);
      world.Step(kScriptedDt);
      window.Swap();
    }
    const int level = world.quality().level;
    const engine::RenderStats& st = renderer.stats();
    std::printf(
        "bench last frame: %d draw calls, %d triangles (%d of them for %d shadow casters), %d instanced; "
        "mesh pixels shaded %.2f per screen pixel; scenery shadow map changed in %d frames; main thread CPU "
        "%.2f ms/frame\n",
        st.drawCalls, st.triangles, st.shadowTriangles, st.shadowCasters, st.instanced, st.shadedPerPixel,
        redraws, mainCpu);
    // Where the wall time goes: the step (game, culling and the driver's serial vertex work and
    // binning), the wait for the driver's threads to finish the frame, and the copy to the window.
    std::printf(
        "bench frame parts (medians): step %.2f ms, finishing the GPU's work %.2f ms, swap %.2f ms; frames "
        "that changed the scenery shadow map: median %.2f ms\n",
        Percentile(stepMs, 0.5), Percentile(finishMs, 0.5), Percentile(swapMs, 0.5),
        redrawMs.empty() ? 0.0 : Percentile(redrawMs, 0.5));
    std::printf(
        "bench quality %d (%s), %s, %dx%d, shadows %s %d, anti-aliasing %s: median %.2f ms, p99 %.2f ms, CPU "
        "%.2f "
        "ms/frame, "
        "peak RSS %.0f MB over %zu frames\n",
        level, engine::QualityLevels::Name(level), o.hold ? "driving" : "standing", window.drawableWidth(),
        window.drawableHeight(), world.quality().shadows ? "on" : "off", gl->shadowMapSize(),
        gl->antiAliased() ? "on" : "off", Percentile(ms, 0.5), Percentile(ms, 0.99), cpu, peakRss, ms.size());
    engine::Log::Info(
        "bench quality {}: shadow map {}, anti-aliasing {}, median {:.2f} ms, p99 {:.2f} ms, CPU {:.2f} "
        "ms/frame, "
        "peak RSS {:.0f} MB; mesh pixels shaded {:.2f} per screen pixel",
        level, gl->shadowMapSize(), gl->antiAliased() ? "on" : "off", Percentile(ms, 0.5),
        Percentile(ms, 0.99), cpu, peakRss, st.shadedPerPixel);
    world.Quit();
    return 0;
  }

  int frame = 0;
  int appliedTarget = -2;
  auto last = Clock::now();
  while (session.running()) {
    const auto frameStart = Clock::now();
    session.Pump(window);
    if (!session.running()) break;
    if (world.application().fullscreenToggleRequested) {
      world.application().fullscreenToggleRequested = false;
      session.fullscreenRequested = true;
    }
    if (session.fullscreenRequested) {
      session.fullscreenRequested = false;
      window.SetFullscreen(!window.fullscreen());
      applySize();
    }
    if (session.resized) {
      session.resized = false;
      applySize();
    }
    const int target = world.application().targetFrameRate;
    if (!scripted && target != appliedTarget) {
      // Vsync when the target is the display's rate (or unset); our own pacing below otherwise.
      appliedTarget = target;
      window.SetVsync(world.quality().vSyncCount > 0 && (target <= 0 || target >= window.refreshRate()));
    }
    if (session.minimized() && !scripted) {
      SDL_Delay(30);
      last = Clock::now();
      continue;
    }
    const auto now = Clock::now();
    double dt = scripted ? kScriptedDt : std::chrono::duration<double>(now - last).count();
    last = now;
    // --hold: an autopilot finger on the screen from the first second on (demos, screenshots).
    if (o.hold && world.time().time >= 1.0) world.input().SetSourceHeld(kAutopilotSource, true);
    world.Step(dt);
    ShowSaveProblem(world, renderer.overlay());
    if (auto* physics = world.Find<engine::Physics>())
      renderer.overlay().physicsMilliseconds = static_cast<float>(physics->stepMillisecondsThisFrame());
    ++frame;
    for (const PlannedClick& c : clicks) {
      if (c.frame != frame) continue;
      engine::GameObject* g = ResolveObjectPath(world, c.path);
      if (g) BringIntoView(world, *g);
      if (!g || !world.Get<engine::EventSystem>().ClickPath(g->Path()))
        std::fprintf(stderr, "torbakk play: could not click '%s' at frame %d\n", c.path.c_str(), frame);
    }
    if (world.application().quitRequested) break;
    if (!o.screenshot.empty() && frame >= o.frames) {
      if (!gl->SaveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "torbakk play: cannot write the screenshot %s\n", o.screenshot.c_str());
        world.Quit();
        return 1;
      }
      std::printf("screenshot %s after %d frames\n", o.screenshot.c_str(), frame);
      world.Quit();
      return 0;
    }
    window.Swap();
    renderer.overlay().AddFrameTime(static_cast<float>(Ms(Clock::now() - frameStart)));
    if (!scripted && target > 0) {
      const auto budget = std::chrono::duration<double>(1.0 / target);
      auto until = frameStart + std::chrono::duration_cast<Clock::duration>(budget);
      auto left = until - Clock::now();
      if (left > std::chrono::milliseconds(2))
        std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
      while (Clock::now() < until) std::this_thread::yield();
    }
  }
  if (!world.application().quitRequested) world.Quit();
  return 0;
}

int Main(int argc, char** argv) {
  CLI::App cli{"Play the game in a window", "torbakk play"};
  PlayOptions o;
  cli.add_option("--data-dir", o.dataDir, "folder for the store and the log (default: the user data folder)");
  cli.add_option("--scene", o.scene, "scene to start from")->capture_default_str();
  cli.add_option("--remote", o.remote, "remote configuration value KEY=VALUE (repeatable)")
      ->allow_extra_args(false);
  cli.add_option("--remote-config", o.remoteConfig,
                 "remote configuration JSON file or http(s) URL (default: the shipped "
                 "content/config/remote_config.json)");
  cli.add_option("--analytics-url", o.analyticsUrl,
                 "HTTP collector that accepted analytics events are posted to");
  auto* shot =
      cli.add_option("--screenshot", o.screenshot, "write the frame as PNG after --frames frames and exit");
  cli.add_option("--frames", o.frames, "frames to run before the screenshot")
      ->capture_default_str()
      ->needs(shot);
  cli.add_option("--bench-frames", o.benchFrames,
                 "time this many frames at 1280x720 at the --quality level and exit (driving with --hold)")
      ->check(CLI::PositiveNumber);
  cli.add_flag("--fullscreen", o.fullscreen, "borderless fullscreen (F11 toggles)");
  cli.add_option("--quality", o.quality,
                 "quality level for this run, over the stored setting: 0 low, 1 medium, 2 high")
      ->check(CLI::Range(0, 2));
  cli.add_option("--click", o.clicks,
                 "press an object (a sim script path) after a frame, FRAME:PATH (repeatable)")
      ->allow_extra_args(false);
  cli.add_flag("--hold", o.hold, "hold throttle from 1 s on (demos and screenshots)");
  cli.add_flag("--overlay", o.overlay, "show the frame-time overlay from the start (F3 toggles)");
  cli.add_option("--width", o.width, "window width")->check(CLI::Range(64, 16384))->capture_default_str();
  cli.add_option("--height", o.height, "window height")->check(CLI::Range(64, 16384))->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return Run(o);
}

const bool kReg = RegisterCommand({"play", "play the game in a window", Main});

}  // namespace
}  // namespace app
