/*
 * Turns queued window events into changes on the World. Pump drains the queue through Handle once
 * per frame, before the world steps. Minimise and focus events meet in UpdatePause, while size and
 * fullscreen changes are left as flags that the play loop acts on and clears.
 */
#include "app/play/play_session.h"

#include "app/play/play_hooks.h"
#include "engine/render/renderer.h"

namespace app {

// Either cause alone pauses, so a window that is restored but still unfocused stays paused until
// focus returns too.
void PlaySession::UpdatePause() {
  bool paused = minimized_ || !focused_;
  // Held inputs are dropped only on entering the pause, because a key let go while another window
  // has focus sends no release here.
  if (paused && !world_.application().isPaused) world_.input().ReleaseAll();
  world_.application().isFocused = focused_;
  world_.SetApplicationPaused(paused);
}

void PlaySession::Handle(const WindowEvent& e) {
  using K = WindowEvent::Kind;
  auto& input = world_.input();
  switch (e.kind) {
    case K::Quit:
      // Closing the window can deliver more than one Quit; the flag lets only the first reach the
      // World.
      if (running_) {
        running_ = false;
        world_.Quit();
      }
      break;
    case K::Minimized:
      minimized_ = true;
      UpdatePause();
      break;
    case K::Restored:
      minimized_ = false;
      UpdatePause();
      break;
    case K::FocusLost:
      focused_ = false;
      UpdatePause();
      break;
    case K::FocusGained:
      focused_ = true;
      UpdatePause();
      break;
    case K::Resized:
      world_.screen().width = e.width;
      world_.screen().height = e.height;
      resized = true;
      break;
    case K::KeyDown:
    case K::KeyUp: {
      bool down = e.kind == K::KeyDown;
      // The player's own keys do not count as pressing in the game.
      if (e.key == WindowEvent::Key::Escape) {
        if (down) PlayHooks::onEscape.Invoke();
      } else if (e.key == WindowEvent::Key::F3) {
        if (down) world_.Get<engine::Renderer>().overlay().Toggle();
      } else if (e.key == WindowEvent::Key::F11) {
        if (down) fullscreenRequested = true;
      } else {
        // SDL scancodes stay below 512, so key sources end before kMouseSource at 2000.
        input.SetSourceHeld(kKeySource + e.id, down);
      }
      break;
    }
    case K::MouseDown:
    case K::MouseUp: {
      bool down = e.kind == K::MouseDown;
      // Ids 0 to 2 are real mouse buttons with a position; a side button with id 4 becomes held
      // source 2004.
      if (e.id >= 0 && e.id < 3)
        input.SetMouseButton(e.id, down, {e.x, e.y});
      else
        input.SetSourceHeld(kMouseSource + e.id, down);
      break;
    }
    case K::MouseMove:
      input.SetPointerPosition({e.x, e.y});
      break;
    case K::TouchDown:
      input.TouchDown(e.id, {e.x, e.y});
      break;
    case K::TouchMove:
      input.TouchMove(e.id, {e.x, e.y});
      break;
    case K::TouchUp:
      input.TouchUp(e.id, {e.x, e.y});
      break;
    case K::GamepadAdded:
      break;
    case K::GamepadRemoved: {
      // Whatever the pad was holding is let go.
      int base = kGamepadSource + e.id * kGamepadStride;
      // Pad 1 owns sources 4064 to 4127; erase returns the next iterator, so the loop advances
      // only when it keeps an entry.
      for (auto it = gamepadSources_.begin(); it != gamepadSources_.end();) {
        if (*it >= base && *it < base + kGamepadStride) {
          input.SetSourceHeld(*it, false);
          it = gamepadSources_.erase(it);
        } else {
          ++it;
        }
      }
      break;
    }
    case K::GamepadButton: {
      // The remainder keeps a button inside its pad's block: pad 1, button 41 gives 4000 + 64 + 41
      // = 4105.
      int src = kGamepadSource + e.id * kGamepadStride + (e.button % kGamepadStride);
      input.SetSourceHeld(src, e.down);
      if (e.down)
        gamepadSources_.insert(src);
      else
        gamepadSources_.erase(src);
      break;
    }
    case K::ToggleFullscreen:
      fullscreenRequested = true;
      break;
  }
}

bool PlaySession::Pump(WindowEvents& events) {
  WindowEvent e;
  while (events.Poll(e)) Handle(e);
  return running_;
}

}  // namespace app
