#pragma once
// Pointer events as components receive them. A component opts in by also deriving from one of the
// handler interfaces; the EventSystem finds handlers on the object under the pointer or its parents.
#include "engine/math/vector2.h"

namespace engine {

class GameObject;

struct PointerEventData {
  math::Vector2 position;                       // screen pixels, origin bottom left
  math::Vector2 pressPosition;                  // where this pointer went down
  math::Vector2 delta;                          // movement since the last drag event
  int pointerId = 0;                            // mouse button, 100 + finger id, or a headless pointer
  GameObject* pointerPress = nullptr;           // the object that received the down
  GameObject* pointerCurrentRaycast = nullptr;  // the top-most raycast target under the pointer
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

// Called when a pointer is released over the same handler that it went down on.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

// Drags start once a held pointer moves past the drag threshold; the pressed object then gets
// its up at once and no click follows.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
