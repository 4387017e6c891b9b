#pragma once
// The shipped main scene in a fresh World, run until its first screen is up, with the helpers
// screen tests use: objects by script path, presses as a player makes them, the panels shown.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim/object_path.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "game/ui/panel.h"
#include "game/ui/panel_manager.h"
#include "tests/support/recorder.h"

namespace testsupport {

struct ShippedGame {
  std::vector<nlohmann::json> panels;
  engine::World w;
  int token = 0;

  ShippedGame() {
    token = engine::Trace::sink.Add([this](const std::string& kind, const nlohmann::json& f) {
      if (kind == "panel") panels.push_back(f);
    });
  }
  ~ShippedGame() { engine::Trace::sink.Remove(token); }
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;

  // Loads (or reloads) the scene and answers the first session's consent notice.
  void Load() {
    engine::SceneManager::LoadScene("Game");
    Frames(w, 10);
    const std::string consent = "Kordex/KitOverlay/Consent";
    if (Active(consent)) {
      EXPECT_TRUE(Click(consent + "/Box/Accept"));
      Frames(w, 1);
    }
  }
  engine::GameObject* At(const std::string& path) { return app::ResolveObjectPath(w, path); }
  bool Active(const std::string& path) {
    engine::GameObject* g = At(path);
    return g && g->activeInHierarchy();
  }
  template <typename T>
  T* Get(const std::string& path) {
    engine::GameObject* g = At(path);
    return g ? g->GetComponent<T>() : nullptr;
  }
  game::Panel* P(const std::string& key) { return game::PanelManager::Ins()->GetPanel(key); }
  bool Shown(const std::string& key) { return P(key) && P(key)->isShowed; }
  // A press where a player would make it (scrolling a list first), then the press-pop and the
  // delayed panel change have their time.
  bool Press(const std::string& path, int frames = 40) {
    engine::GameObject* g = At(path);
    if (!g) return false;
    app::BringIntoView(w, *g);
    const bool ok = engine::EventSystem::current().ClickPath(g->Path());
    Frames(w, frames);
    return ok;
  }
  bool Click(const std::string& path) { return engine::EventSystem::current().ClickPath(path); }
};

}  // namespace testsupport
