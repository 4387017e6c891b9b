#pragma once
// Applies window events to a World: input, pause on minimise or focus loss, resume on restore,
// quit on close, and the player's own keys (Escape hook, F3 overlay, F11 fullscreen).
#include <set>

#include "app/play/window_events.h"
#include "engine/core/world.h"

namespace app {

class PlaySession {
 public:
  // Source ids of held inputs, so every device counts separately.
  static constexpr int kKeySource = 1000;
  static constexpr int kMouseSource = 2000;
  static constexpr int kGamepadSource = 4000;  // + pad * 64 + button
  static constexpr int kGamepadStride = 64;

  explicit PlaySession(engine::World& world) : world_(world) {}

  void Handle(const WindowEvent& e);
  // Drains the source; false once the window was closed.
  bool Pump(WindowEvents& events);

  bool running() const { return running_; }
  bool minimized() const { return minimized_; }
  // Set by F11; the loop toggles the window and clears it.
  bool fullscreenRequested = false;
  // Set by Resized; the loop resizes the backend and clears it.
  bool resized = false;

 private:
  void UpdatePause();

  engine::World& world_;
  bool running_ = true;
  bool minimized_ = false;
  bool focused_ = true;
  std::set<int> gamepadSources_;
};

}  // namespace app
