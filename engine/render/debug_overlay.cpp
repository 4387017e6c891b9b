/*
 * Smooths frame times and turns them, with the render counters, into quads and text in a draw
 * list. AddFrameTime feeds the average that Text formats, and Draw puts that text on a dark panel.
 */
#include "engine/render/debug_overlay.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>

namespace engine {

void DebugOverlay::AddFrameTime(float ms) {
  // The first sample is taken whole, so the average does not climb from zero; after it, 10 ms
  // followed by 20 ms gives 11 ms.
  frameMs_ = haveFrame_ ? frameMs_ * 0.9f + ms * 0.1f : ms;
  haveFrame_ = true;
}

std::string DebugOverlay::Text(const RenderStats& s) const {
  float fps = frameMs_ > 0 ? 1000.0f / frameMs_ : 0;
  return fmt::format("frame {:.2f} ms ({:.0f} fps)\nphysics {:.2f} ms\ndraw calls {}\ntriangles {}", frameMs_,
                     fps, physicsMilliseconds, s.drawCalls, s.triangles);
}

void DebugOverlay::Draw(UiDrawList& list, const RenderStats& stats, int /*screenWidth*/,
                        int screenHeight) const {
  const float scale = std::max(1.0f, static_cast<float>(screenHeight) / 720.0f);
  const float size = 18 * scale, pad = 10 * scale;
  // Four lines high, to match Text: at 720 rows size is 18, so 18 * 1.25 * 4 + 20 = 110 pixels.
  const float w = 260 * scale, h = size * 1.25f * 4 + pad * 2;
  Rect panel{pad, static_cast<float>(screenHeight) - pad - h, w, h};
  list.AddQuad(panel, {0, 0, 0, 0.6f});
  list.AddText({panel.x + pad, panel.y + pad, panel.width - pad * 2, panel.height - pad * 2}, Text(stats),
               size, {1, 1, 1, 1}, TextAnchor::UpperLeft, false, false);
}

void DebugOverlay::DrawNotice(UiDrawList& list, int screenWidth, int screenHeight) const {
  const float scale = std::max(1.0f, static_cast<float>(screenHeight) / 720.0f);
  const float size = 18 * scale, pad = 8 * scale;
  Rect banner{0, 0, static_cast<float>(screenWidth), size * 1.25f + pad * 2};
  list.AddQuad(banner, {0.55f, 0.05f, 0.05f, 0.85f});
  list.AddText({pad, pad, banner.width - pad * 2, banner.height - pad * 2}, notice, size, {1, 1, 1, 1},
               TextAnchor::MiddleCenter, false, false);
}

}  // namespace engine
