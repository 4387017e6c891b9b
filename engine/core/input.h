#pragma once
// Input model: backends write raw device state at any time; the World samples it once a frame
// (after the fixed steps) into what game code reads for the whole frame.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/math/vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  math::Vector2 position;  // screen pixels, origin bottom left
  TouchPhase phase = TouchPhase::Began;
};

// A pointer going down or up on the screen this frame (mouse button or touch).
struct PointerEvent {
  int pointerId = 0;  // mouse button (0 left, 1 right, 2 middle) or 100 + finger id
  math::Vector2 position;
  bool down = true;
};

class InputState {
 public:
  // --- raw state, written by backends ---
  // A held source is anything that counts as pressing: a key, a gamepad trigger or button.
  void SetSourceHeld(int source, bool held);
  void SetMouseButton(int button, bool down, math::Vector2 position);
  void SetPointerPosition(math::Vector2 position) { rawPointer_ = position; }
  void TouchDown(int finger, math::Vector2 position);
  void TouchMove(int finger, math::Vector2 position);
  void TouchUp(int finger, math::Vector2 position);
  void ReleaseAll();  // focus lost: nothing stays held
  // The back control (Escape on a keyboard, Back on a gamepad) went down.
  void PressBack() { rawBack_ = true; }

  // A modal dialog holds the input: from now on (this frame's view included) held sources,
  // presses and the back control do not reach the game; pointer events still reach the UI,
  // whose top canvas is the dialog. What is held when the dialog ends counts only once it has
  // been let go, so a key held through the dialog does not act behind it.
  void SetModal(bool modal);
  bool modal() const { return modal_; }

  // --- called by the World once per frame ---
  void Sample();

  // --- the frame's view ---
  bool anyKey() const { return held_; }
  bool anyKeyDown() const { return (held_ && !heldPrev_) || pressedThisFrame_; }
  bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouse_[b]; }
  bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
  bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
  math::Vector2 mousePosition() const { return pointer_; }
  const std::vector<Touch>& touches() const { return touches_; }
  const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }
  bool backDown() const { return back_; }

  bool multiTouchEnabled = true;

 private:
  struct RawTouch {
    int finger;
    math::Vector2 position;
    bool began;
  };
  bool AllowTouch(int finger) const;

  std::set<int> rawSources_;
  bool rawMouse_[3] = {false, false, false};
  bool rawMouseWentDown_[3] = {false, false, false};
  bool rawMouseWentUp_[3] = {false, false, false};
  math::Vector2 rawPointer_;
  std::vector<RawTouch> rawTouches_;
  std::vector<Touch> endedTouches_;
  std::vector<PointerEvent> rawEvents_;
  bool rawPressed_ = false;  // something went down since the last sample
  bool rawBack_ = false;
  bool back_ = false;

  bool modal_ = false;
  bool latched_ = false;  // held since a dialog: ignored until released
  bool held_ = false, heldPrev_ = false, pressedThisFrame_ = false;
  bool mouse_[3] = {false, false, false};
  bool mouseDown_[3] = {false, false, false};
  bool mouseUp_[3] = {false, false, false};
  math::Vector2 pointer_;
  std::vector<Touch> touches_;
  std::vector<PointerEvent> pointerEvents_;
};

// Static view of the current World's input, for game code.
struct Input {
  static bool anyKey();
  static bool anyKeyDown();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static math::Vector2 mousePosition();
  static int touchCount();
  static Touch GetTouch(int index);
  // The back control went down this frame (Escape, gamepad Back).
  static bool GetBackDown();
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool value);
};

}  // namespace engine
