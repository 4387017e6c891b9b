#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, HiDPI drawable, windowed or borderless
// fullscreen, gamepads opened as they are plugged in. Produces WindowEvents.
#include <cstdint>
#include <map>
#include <string>

#include "app/play/window_events.h"

struct SDL_Window;
typedef struct _SDL_GameController SDL_GameController;

namespace app {

class SdlWindow : public WindowEvents {
 public:
  struct Options {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;
    // A depth buffer of the window's own: not needed while the 3D image is drawn offscreen for
    // edge smoothing (3.5 MB at 720p); the renderer copes without one at any quality.
    bool depth = true;
    std::string title = "Torbakk";
  };

  SdlWindow() = default;
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window and makes its context current. False with `error` (and `glMissing` when
  // the failure is the OpenGL 3.3 core context itself).
  bool Open(const Options& options, std::string& error, bool& glMissing);

  bool Poll(WindowEvent& out) override;
  void Swap();
  void SetVsync(bool on);
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  int drawableWidth() const { return drawW_; }
  int drawableHeight() const { return drawH_; }
  float dpi() const { return dpi_; }
  int refreshRate() const;

 private:
  void RefreshSize();
  float ToPixelX(float windowX) const;
  float ToPixelY(float windowY) const;
  int FingerSlot(std::int64_t finger, bool allocate);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  int winW_ = 1, winH_ = 1, drawW_ = 1, drawH_ = 1;
  float dpi_ = 96;
  std::map<int, SDL_GameController*> pads_;  // by joystick instance id
  std::map<std::int64_t, int> fingers_;
  std::map<int, bool> triggerDown_;  // pad * 2 + trigger
};

}  // namespace app
