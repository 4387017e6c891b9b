#pragma once
// Routes pointer downs and ups to UI handlers. Each frame, after input is sampled, every pointer
// event goes to the top-most raycast target under it: canvases by sorting order (higher first),
// within a canvas the element drawn last (hierarchy order). Inactive objects, disabled graphics,
// subtrees under a fully transparent or non-blocking canvas group and anything outside a
// RectMask2D above it are not hit. The hit object or its nearest parent with a handler gets the
// down; the up goes to the object that got the down, and a click follows when the pointer is
// released over the same click handler. A held pointer that moves past the drag threshold starts
// a drag on the nearest drag handler above what it pressed (a scroll view), which cancels the
// click.
//
// Headless runs click by object path through the same handlers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/vector2.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_math.h"

namespace engine {

class Canvas;

class EventSystem : public Subsystem {
 public:
  static constexpr int kOrder = subsystem_order::EventSystem;
  static constexpr int kHeadlessPointer = -1;
  static constexpr float kDragThreshold = 10;  // px a press may wander and still click

  explicit EventSystem(World& world);
  // The current World's event system.
  static EventSystem& current();

  void OnFrameStart() override;
  void OnInputSampled() override;

  // The top-most raycast target under a screen point, or null.
  GameObject* Raycast(Vector2 screenPoint);
  bool IsPointerOverUI(Vector2 screenPoint) { return Raycast(screenPoint) != nullptr; }

  // Screen-point dispatch, as the frame does it for the input's pointer events.
  void PointerDown(int pointerId, Vector2 screenPoint);
  void PointerUp(int pointerId, Vector2 screenPoint);
  // A held pointer is now here (the frame reports mouse and touch positions this way).
  void PointerMove(int pointerId, Vector2 screenPoint);

  // Dispatch by object path from the scene root ("UI/game over panel/getCoinsButton"): the same
  // as pointing at the centre of the object. False (with a log line, and nothing pressed) when
  // the object is missing, inactive, hidden by a canvas group, or covered there by something else.
  bool ClickPath(const std::string& path, int pointerId = kHeadlessPointer);
  bool PointerDownPath(const std::string& path, int pointerId = kHeadlessPointer);
  bool PointerUpPath(const std::string& path, int pointerId = kHeadlessPointer);

  // Root canvases in draw order (lowest sorting order first), for the renderer.
  const std::vector<Canvas*>& SortedCanvases();
  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);

 private:
  struct Press {
    int pointerId = 0;
    bool active = false;
    Vector2 pressPosition;
    Ref<GameObject> press;  // got the down (or, without a down handler, the click handler)
    Ref<GameObject> click;  // click handler under the pointer when it went down
    Ref<GameObject> hit;    // raycast target under the pointer when it went down
    Ref<GameObject> drag;   // the drag handler, once dragging
    bool dragging = false;
    Vector2 lastPosition;
  };
  struct CanvasEntry {
    Ref<Canvas> canvas;
    std::uint64_t seq;
  };

  GameObject* Visit(GameObject& go, const UIFrame& frame, Vector2 p);
  void Down(int pointerId, Vector2 p, GameObject* hit);
  void Up(int pointerId, Vector2 p, GameObject* hit);
  Press& PressFor(int pointerId);
  Press* FindPress(int pointerId);
  void TrackHeldPointers();
  GameObject* Reachable(const std::string& path, const char* what, Vector2& centre);
  Vector2 CentreOf(GameObject& go);

  World& world_;
  std::vector<CanvasEntry> canvases_;
  std::vector<Canvas*> sorted_;
  std::vector<Press> presses_;
  std::uint64_t nextSeq_ = 0;
};

}  // namespace engine
