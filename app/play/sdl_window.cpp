/*
 * Owns the SDL window, its OpenGL context and the open gamepads, and translates SDL events into
 * WindowEvents. Open must succeed before the window is drawn to or swapped. Poll converts mouse
 * and touch positions to drawable pixels with the origin at the bottom left, using the sizes that
 * RefreshSize caches. It also keeps state between events: finger slots, open pads and which
 * triggers are down.
 */
#include "app/play/sdl_window.h"

#include <SDL2/SDL.h>

#include "engine/log/log.h"

namespace app {

namespace {
// SDL's own button numbers lie below 40, and 41 still fits the 64 sources PlaySession gives each
// pad.
constexpr int kTriggerButtonBase = 40;  // trigger n reads as button 40 + n
// SDL triggers run from 0 to 32767, so a pull of about a quarter counts as pressed.
constexpr Sint16 kTriggerThreshold = 8000;
}  // namespace

// Pads close before their subsystem shuts down, and the context goes before the window it was
// created for.
SdlWindow::~SdlWindow() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// On failure error holds the text to show. glMissing is true only when the context could not be
// created, which lets the caller exit with a different status and name the OpenGL requirement.
bool SdlWindow::Open(const Options& o, std::string& error, bool& glMissing) {
  glMissing = false;
  // Both hints stop SDL from inventing mouse events from touches and touches from the mouse, so
  // one press is not counted twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // The GL attributes must be set before SDL_CreateWindow and SDL_GL_CreateContext, which read
  // them; later changes do not affect an existing window.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Without o.depth the window asks for no depth buffer, for a caller that draws its 3D image
  // offscreen with its own.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                             o.height, flags);
  if (!window_) {
    error = std::string("cannot create the window: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    glMissing = true;
    error = std::string("no OpenGL 3.3 core profile context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  SetVsync(o.vsync);
  if (o.fullscreen) SetFullscreen(true);
  RefreshSize();
  float ddpi = 0;
  // An unknown DPI is not an error; dpi_ then keeps the value it had.
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    dpi_ = ddpi;
  return true;
}

void SdlWindow::SetVsync(bool on) {
  if (!on) {
    SDL_GL_SetSwapInterval(0);
    return;
  }
  // Adaptive vsync where available, plain vsync otherwise.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

// Uses desktop fullscreen, which keeps the display's mode. fullscreen_ changes only when SDL
// agrees, so a failed switch leaves it matching the window.
void SdlWindow::SetFullscreen(bool on) {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  else
    engine::Log::Warn("window: cannot switch fullscreen: {}", SDL_GetError());
  RefreshSize();
}

// SDL reports 0 for an unspecified rate; 60 stands in then, so the play loop has a usable number
// to compare its target frame rate with.
int SdlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

void SdlWindow::RefreshSize() {
  SDL_GetWindowSize(window_, &winW_, &winH_);
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  // At least 1 each way, because ToPixelX and ToPixelY divide by the window size.
  winW_ = std::max(winW_, 1);
  winH_ = std::max(winH_, 1);
  drawW_ = std::max(drawW_, 1);
  drawH_ = std::max(drawH_, 1);
}

// SDL gives mouse positions in window units, which differ from pixels on high-DPI displays: in a
// window 1280 wide with a 2560-pixel drawable, x 100 becomes 200.
float SdlWindow::ToPixelX(float x) const {
  return x * static_cast<float>(drawW_) / static_cast<float>(winW_);
}
// Also flips the axis, as SDL counts y down from the top: at height 720 with 1440 drawable pixels,
// y 180 becomes 1440 - 360 = 1080.
float SdlWindow::ToPixelY(float y) const {
  return static_cast<float>(drawH_) - y * static_cast<float>(drawH_) / static_cast<float>(winH_);
}

// Maps SDL's arbitrary finger ids to small slots that stay fixed while the finger is down. A new
// finger takes the lowest free slot: with 0 and 2 in use it gets 1. An unknown finger gives -1
// unless allocate is set.
int SdlWindow::FingerSlot(std::int64_t finger, bool allocate) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int slot = 0;
  for (bool used = true; used; ++slot) {
    used = false;
    for (auto& [f, s] : fingers_)
      if (s == slot) used = true;
    // Leaving here skips the loop's ++slot, so slot is still the free one.
    if (!used) break;
  }
  fingers_[finger] = slot;
  return slot;
}

// Delivers one event per call. Events of no interest break out of the switch and the loop fetches
// the next, so false means that the queue is empty, not that an event was skipped.
bool SdlWindow::Poll(WindowEvent& out) {
  using K = WindowEvent::Kind;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Cleared on every pass, so fields from an earlier event, such as key, do not carry over.
    out = WindowEvent{};
    switch (e.type) {
      case SDL_QUIT:
        out.kind = K::Quit;
        return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            out.kind = K::Quit;
            return true;
          case SDL_WINDOWEVENT_MINIMIZED:
            out.kind = K::Minimized;
            return true;
          case SDL_WINDOWEVENT_RESTORED:
            out.kind = K::Restored;
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = K::FocusLost;
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = K::FocusGained;
            return true;
          // SDL can send both events for one resize, so the same size may be reported twice.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            RefreshSize();
            out.kind = K::Resized;
            out.width = drawW_;
            out.height = drawH_;
            return true;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped; otherwise holding F11 would keep asking for fullscreen toggles.
        if (e.key.repeat) break;
        out.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        out.id = static_cast<int>(e.key.keysym.scancode);
        out.down = e.type == SDL_KEYDOWN;
        if (e.key.keysym.sym == SDLK_ESCAPE)
          out.key = WindowEvent::Key::Escape;
        else if (e.key.keysym.sym == SDLK_F3)
          out.key = WindowEvent::Key::F3;
        else if (e.key.keysym.sym == SDLK_F11)
          out.key = WindowEvent::Key::F11;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as touches
        out.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
        int b = e.button.button;
        // SDL numbers middle 2 and right 3, so they are reordered to left 0, right 1, middle 2.
        // Other buttons keep SDL's number, from 4 up, and cannot collide.
        out.id = b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : b;
        out.down = e.type == SDL_MOUSEBUTTONDOWN;
        out.x = ToPixelX(static_cast<float>(e.button.x));
        out.y = ToPixelY(static_cast<float>(e.button.y));
        return true;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        out.kind = K::MouseMove;
        out.x = ToPixelX(static_cast<float>(e.motion.x));
        out.y = ToPixelY(static_cast<float>(e.motion.y));
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Only a finger going down may claim a slot; a move or lift of an unknown finger is
        // ignored.
        int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        out.kind = e.type == SDL_FINGERDOWN ? K::TouchDown
                   : e.type == SDL_FINGERUP ? K::TouchUp
                                            : K::TouchMove;
        out.id = slot;
        // Touch positions come as fractions from 0 to 1 of the window, so they scale straight to
        // drawable pixels.
        out.x = e.tfinger.x * static_cast<float>(drawW_);
        out.y = (1.0f - e.tfinger.y) * static_cast<float>(drawH_);
        // Freed only after the slot went into the event, so the next finger can reuse it.
        if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        return true;
      }
      case SDL_CONTROLLERDEVICEADDED: {
        // In the added event `which` is a device index, but in later events it is the instance id;
        // pads_ is therefore keyed by the instance id read from the opened pad.
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
        if (!pad) break;
        int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) {
          // Opening a pad again adds a reference in SDL; this gives it back and leaves the stored
          // one open.
          SDL_GameControllerClose(pad);
          break;
        }
        pads_[id] = pad;
        engine::Log::Info("input: gamepad connected: {}",
                          SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        out.kind = K::GamepadAdded;
        out.id = id;
        return true;
      }
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads_.find(e.cdevice.which);
        if (it == pads_.end()) break;
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // Each pad has two trigger keys, id * 2 for left and id * 2 + 1 for right, so pad 3 uses 6
        // and 7.
        triggerDown_.erase(e.cdevice.which * 2);
        triggerDown_.erase(e.cdevice.which * 2 + 1);
        engine::Log::Info("input: gamepad disconnected");
        out.kind = K::GamepadRemoved;
        out.id = e.cdevice.which;
        return true;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        out.kind = K::GamepadButton;
        out.id = e.cbutton.which;
        out.button = e.cbutton.button;
        out.down = e.type == SDL_CONTROLLERBUTTONDOWN;
        return true;
      case SDL_CONTROLLERAXISMOTION: {
        int trig = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT    ? 0
                   : e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? 1
                                                                      : -1;
        if (trig < 0) break;
        bool down = e.caxis.value > kTriggerThreshold;
        // A trigger seen for the first time starts as not pressed.
        bool& was = triggerDown_[e.caxis.which * 2 + trig];
        // Only crossing the threshold makes an event: readings of 7000, 9000, 12000 and 5000 give
        // a press at 9000 and a release at 5000.
        if (down == was) break;
        was = down;
        out.kind = K::GamepadButton;
        out.id = e.caxis.which;
        out.button = kTriggerButtonBase + trig;
        out.down = down;
        return true;
      }
      default:
        break;
    }
  }
  return false;
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace app
