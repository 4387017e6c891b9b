#pragma once
// Frame-time overlay (F3): frame time, physics time, draw calls and triangles of the last frame.
#include <string>

#include "engine/render/render_stats.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class DebugOverlay {
 public:
  bool visible = false;
  float physicsMilliseconds = 0;  // set by the app from its physics timing
  // A line the player must see whatever the overlay shows (progress not being saved), empty for none.
  std::string notice;

  void Toggle() { visible = !visible; }
  // Records one frame's duration (smoothed for display).
  void AddFrameTime(float milliseconds);
  float frameMilliseconds() const { return frameMs_; }
  // The overlay's lines for these counters.
  std::string Text(const RenderStats& stats) const;
  // Adds the panel to the list, at the top left of a screen this big.
  void Draw(UiDrawList& list, const RenderStats& stats, int screenWidth, int screenHeight) const;
  // Adds the notice as a banner along the top of the screen.
  void DrawNotice(UiDrawList& list, int screenWidth, int screenHeight) const;

 private:
  float frameMs_ = 0;
  bool haveFrame_ = false;
};

}  // namespace engine
