#pragma once
// One element of the screen overlay as the canvas walk finds it, before it goes into the draw
// list. The walk reads the UI model and the bridge writes draw lists; this plain record is all
// the two halves share.
#include <string>

#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct UiDrawOp {
  enum class Kind { Quad, Text };
  enum class Fill { None, Horizontal, Vertical, Radial360 };

  Kind kind = Kind::Quad;
  Rect rect;          // screen pixels, origin bottom left
  math::Color color;  // alpha already multiplied by the canvas groups
  int clip = -1;      // index into the walk's clip rectangles, -1 = none

  // Quads. The strings belong to the components and stay valid for the render step.
  const std::string* sprite = nullptr;
  Fill fill = Fill::None;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool grey = false;

  // Texts.
  const std::string* text = nullptr;
  float size = 0;  // pixels
  TextAnchor align = TextAnchor::UpperLeft;
  bool bold = false;
  // Best fit: the largest whole canvas size in [minSize, maxSize] whose text fits the rect.
  bool bestFit = false;
  int minSize = 0, maxSize = 0;
  float scale = 1;  // screen pixels per canvas unit at this element
};

}  // namespace engine
