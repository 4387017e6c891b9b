#pragma once
// What the screen overlay draws this frame, in painter's order: coloured or sprite quads (with
// fills and the grey material) and texts. Screen pixels, origin bottom left. Cleared after each
// rendered frame; the UI layer and the debug overlay fill it before the renderer draws.
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/ui/text_anchor.h"

namespace engine {

enum class QuadFillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 4 };

struct QuadFill {
  QuadFillMethod method = QuadFillMethod::None;
  float amount = 1;  // 0..1
  int origin = 0;    // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
                     // radial: 0 bottom, 1 right, 2 top, 3 left
  bool clockwise = true;
};

class UiDrawList {
 public:
  enum class Kind { Quad, Text };
  struct Command {
    Kind kind = Kind::Quad;
    Rect rect;
    math::Color color;
    std::string sprite;  // quads: atlas sprite name, empty = plain colour
    QuadFill fill;
    bool grey = false;
    float borderScale = 1;  // quads: screen pixels per pixel of a nine-slice border
    std::string text;       // texts: UTF-8
    float size = 32;        // texts: pixel height of a line
    TextAnchor align = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = true;
    int clip = -1;  // index into clips(), -1 = none
  };

  void AddQuad(const Rect& rect, const math::Color& color, const std::string& sprite = {},
               const QuadFill& fill = {}, bool grey = false, float borderScale = 1);
  void AddText(const Rect& rect, const std::string& utf8, float size, const math::Color& color,
               TextAnchor align = TextAnchor::MiddleCenter, bool bold = false, bool wrap = true);
  // Following commands are cut to this rectangle until ClearClip.
  void SetClip(const Rect& rect);
  void ClearClip() { clip_ = -1; }
  void Clear();

  // How high from the bottom of a `screenWidth` wide screen plain opaque quads cover every
  // pixel across (a banner, a full-screen panel): the 3D image there is never seen. 0 when none.
  float OpaqueBottom(float screenWidth) const;

  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<Rect>& clips() const { return clips_; }

 private:
  std::vector<Command> commands_;
  std::vector<Rect> clips_;
  int clip_ = -1;
};

}  // namespace engine
