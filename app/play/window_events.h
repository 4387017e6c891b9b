#pragma once
// What the window tells the player: lifecycle, resizes and input, already in drawable pixels
// with the origin at the bottom left. The SDL window produces these; tests feed their own.
#include <cstdint>

namespace app {

struct WindowEvent {
  enum class Kind {
    Quit,
    Minimized,
    Restored,
    FocusLost,
    FocusGained,
    Resized,  // width, height: drawable pixels
    KeyDown,  // id: scancode; key: named keys the player handles itself
    KeyUp,
    MouseDown,  // id: button (0 left, 1 right, 2 middle, more for side buttons); x, y
    MouseUp,
    MouseMove,
    TouchDown,  // id: finger; x, y
    TouchMove,
    TouchUp,
    GamepadAdded,  // id: gamepad
    GamepadRemoved,
    GamepadButton,  // id: gamepad; button: button or trigger number; down
    ToggleFullscreen,
  };
  enum class Key { Other, Escape, F3, F11 };

  Kind kind = Kind::Quit;
  int id = 0;
  int button = 0;
  bool down = false;
  Key key = Key::Other;
  float x = 0, y = 0;
  int width = 0, height = 0;
};

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The next pending event; false when there is none.
  virtual bool Poll(WindowEvent& out) = 0;
};

}  // namespace app
