#pragma once
// Layout and coordinate conversions of the UI, as pure functions of a window size, so the
// pointer, the renderer and headless runs agree on where everything is.
#include "engine/core/transform.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class Canvas;
class GameObject;

// A rectangle's own box (local, relative to its pivot) and the map from its local space to
// screen pixels.
struct UIFrame {
  Matrix4x4 toScreen;
  Rect rect;
};

struct UIMath {
  // Screen pixels per canvas unit: the width and height ratios blended in log space by `match`.
  static float ScaleFactor(float screenW, float screenH, Vector2 reference, float match);

  // Frame of a root canvas laid over the window.
  static UIFrame CanvasFrame(const Canvas& canvas, float screenW, float screenH);
  // Frame of a rectangle inside its parent's frame.
  static UIFrame ChildFrame(const UIFrame& parent, const RectTransform& child);
  // Frame of any rectangle: laid out from its root canvas for this window, or from its current
  // transforms when it is on no canvas.
  static UIFrame Frame(const RectTransform& rt, float screenW, float screenH);

  // Screen-space bounds (pixels, origin bottom left) of a frame's box.
  static Rect Bounds(const UIFrame& frame);
  static Rect ScreenRect(const RectTransform& rt, float screenW, float screenH);
  // Whether a screen point falls inside the frame's box (exact for rotated boxes).
  static bool Contains(const UIFrame& frame, Vector2 screenPoint);

  // Alpha of every canvas group from this object up (stopping at one that ignores its parents).
  static float GroupAlpha(const GameObject& go);
  // False when a canvas group above (or on) the object turns interaction off.
  static bool GroupsInteractable(const GameObject& go);
  // False when a canvas group above (or on) the object hides it from the pointer.
  static bool GroupsBlockRaycasts(const GameObject& go);

  // World point to viewport (x, y in [0, 1] across the view, origin bottom left); z is the clip
  // w, which for a perspective camera is the depth in front of the camera (negative behind it).
  static Vector3 WorldToViewportPoint(const Matrix4x4& viewProjection, const Vector3& world);
  static Vector2 ViewportToScreen(Vector2 viewport, float screenW, float screenH);
  // Viewport point to a position in a root canvas' own space (relative to its centre, canvas units).
  static Vector2 ViewportToCanvas(Vector2 viewport, Vector2 canvasSize);
};

}  // namespace engine
