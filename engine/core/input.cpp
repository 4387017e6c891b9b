/*
 * Gathers device changes as they arrive and turns them into one steady view per frame. The setters
 * write only raw state and edge flags; Sample copies these into the fields that the getters read,
 * then clears the edges so that each is reported in one frame. Edges are kept apart from levels
 * because a press and its release can both arrive between two samples. The modal latch is applied
 * last, over the computed result. The static Input functions forward to the current World's state.
 */
#include "engine/core/input.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

void InputState::SetSourceHeld(int source, bool held) {
  if (held) {
    // insert reports false for a source already held, so key repeat does not count as a new press.
    if (rawSources_.insert(source).second) rawPressed_ = true;
  } else {
    rawSources_.erase(source);
  }
}

void InputState::SetMouseButton(int button, bool down, math::Vector2 position) {
  if (button < 0 || button > 2) return;
  rawPointer_ = position;
  // A repeated report moves the pointer but makes no edge and no event.
  if (rawMouse_[button] == down) return;
  rawMouse_[button] = down;
  (down ? rawMouseWentDown_ : rawMouseWentUp_)[button] = true;
  if (down) rawPressed_ = true;
  rawEvents_.push_back({button, position, down});
}

bool InputState::AllowTouch(int finger) const {
  if (multiTouchEnabled || rawTouches_.empty()) return true;
  // With multi-touch off, the oldest contact keeps its place and other fingers are refused at
  // TouchDown; their moves and releases then find no entry and do nothing.
  return rawTouches_.front().finger == finger;
}

void InputState::TouchDown(int finger, math::Vector2 position) {
  if (!AllowTouch(finger)) return;
  for (auto& t : rawTouches_)
    if (t.finger == finger) return;
  rawTouches_.push_back({finger, position, true});
  rawPressed_ = true;
  rawEvents_.push_back({100 + finger, position, true});
}

void InputState::TouchMove(int finger, math::Vector2 position) {
  for (auto& t : rawTouches_)
    if (t.finger == finger) t.position = position;
}

void InputState::TouchUp(int finger, math::Vector2 position) {
  auto it = std::find_if(rawTouches_.begin(), rawTouches_.end(),
                         [&](const RawTouch& t) { return t.finger == finger; });
  if (it == rawTouches_.end()) return;
  // Kept aside until the next Sample, so the game sees the finger once more, as Ended.
  endedTouches_.push_back({finger, position, TouchPhase::Ended});
  rawTouches_.erase(it);
  rawEvents_.push_back({100 + finger, position, false});
}

void InputState::ReleaseAll() {
  rawSources_.clear();
  for (int b = 0; b < 3; ++b)
    if (rawMouse_[b]) SetMouseButton(b, false, rawPointer_);
  // A copy, because TouchUp erases from rawTouches_ while this loop runs.
  auto touches = rawTouches_;
  for (auto& t : touches) TouchUp(t.finger, t.position);
}

void InputState::SetModal(bool modal) {
  if (modal == modal_) return;
  modal_ = modal;
  if (modal) {
    held_ = heldPrev_ = pressedThisFrame_ = back_ = false;
    latched_ = true;
  }
}

void InputState::Sample() {
  heldPrev_ = held_;
  for (int b = 0; b < 3; ++b) {
    mouseDown_[b] = rawMouseWentDown_[b];
    mouseUp_[b] = rawMouseWentUp_[b];
    mouse_[b] = rawMouse_[b] || rawMouseWentDown_[b];  // a click within one frame still reads as held
    rawMouseWentDown_[b] = rawMouseWentUp_[b] = false;
  }
  pointer_ = rawPointer_;
  touches_.clear();
  for (auto& t : rawTouches_) {
    // A touch reads as Began in its first sample only. A tap that starts and ends between two
    // samples has left rawTouches_ and shows up just as Ended.
    touches_.push_back({t.finger, t.position, t.began ? TouchPhase::Began : TouchPhase::Stationary});
    t.began = false;
  }
  touches_.insert(touches_.end(), endedTouches_.begin(), endedTouches_.end());
  endedTouches_.clear();
  // While there are touches, the first one overrides the mouse position.
  if (!touches_.empty()) pointer_ = touches_.front().position;
  // rawPressed_ makes a key tapped and released between samples read as held for one frame.
  held_ = !rawSources_.empty() || rawMouse_[0] || rawMouse_[1] || rawMouse_[2] || !rawTouches_.empty() ||
          rawPressed_;
  pressedThisFrame_ = rawPressed_;
  rawPressed_ = false;
  back_ = rawBack_;
  rawBack_ = false;
  // Tested before masking, while held_ still tells the real state. A key held as the dialog closes
  // stays masked; the sample that finds it released drops the latch, and the next press counts.
  if (latched_ && !held_) latched_ = false;
  if (modal_ || latched_) {
    held_ = heldPrev_ = pressedThisFrame_ = back_ = false;
    if (modal_) latched_ = true;
  }
  // Swapping hands over the new events and lets both vectors keep their capacity; the previous
  // frame's events are then cleared.
  pointerEvents_.swap(rawEvents_);
  rawEvents_.clear();
}

bool Input::anyKey() { return World::Current().input().anyKey(); }
bool Input::anyKeyDown() { return World::Current().input().anyKeyDown(); }
bool Input::GetMouseButton(int b) { return World::Current().input().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return World::Current().input().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return World::Current().input().GetMouseButtonUp(b); }
math::Vector2 Input::mousePosition() { return World::Current().input().mousePosition(); }
int Input::touchCount() { return static_cast<int>(World::Current().input().touches().size()); }
Touch Input::GetTouch(int i) {
  auto& t = World::Current().input().touches();
  // An index out of range gives a default Touch, whose phase is Began, so callers should check
  // touchCount first.
  return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i)] : Touch{};
}
bool Input::GetBackDown() { return World::Current().input().backDown(); }
bool Input::multiTouchEnabled() { return World::Current().input().multiTouchEnabled; }
void Input::SetMultiTouchEnabled(bool v) { World::Current().input().multiTouchEnabled = v; }

}  // namespace engine
