// The rows of the screen that opaque overlay panels hide from bottom to top, which the 3D image
// need not draw.
#include "engine/render/ui_draw_list.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::UiDrawList;
using Color = engine::math::Color;

// A row counts as hidden only when it is certain that nothing behind it shows. The cases that
// expect 0 break one condition at a time, because an answer that is too high would leave a hole in
// the 3D image.
TEST(UiDrawList, OpaqueBottomCountsOnlyFullWidthOpaquePlainQuadsFromTheBottomUp) {
  const Color solid{0.1f, 0.1f, 0.1f, 1};
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers and receive the
    // colour as an argument.
    void (*fill)(UiDrawList&, Color);
    float hidden;
  } cases[] = {
      {"nothing", [](UiDrawList&, Color) {}, 0},
      {"a banner",
       [](UiDrawList& u, Color c) {
         u.AddQuad({0, 0, 1280, 60}, c);
       },
       60},
      {"a banner and a strip stacked on it, listed top first",
       [](UiDrawList& u, Color c) {
         // The strip covers 59 to 62 and overlaps the banner's top row, so the two join up to 62
         // although the strip is recorded first.
         u.AddQuad({0, 59, 1280, 3}, c);
         u.AddQuad({0, 0, 1280, 60}, c);
       },
       62},
      {"a full-screen panel",
       [](UiDrawList& u, Color c) {
         u.AddQuad({-10, 0, 1300, 720}, c);
       },
       720},
      {"translucent",
       [](UiDrawList& u, Color) {
         u.AddQuad({0, 0, 1280, 60}, {0, 0, 0, 0.96f});
       },
       0},
      {"short of the right edge",
       [](UiDrawList& u, Color c) {
         u.AddQuad({0, 0, 1279, 60}, c);
       },
       0},
      {"above the bottom",
       [](UiDrawList& u, Color c) {
         u.AddQuad({0, 1, 1280, 60}, c);
       },
       0},
      {"a sprite, which may have holes",
       [](UiDrawList& u, Color c) {
         u.AddQuad({0, 0, 1280, 60}, c, "panel");
       },
       0},
      {"a partial fill",
       [](UiDrawList& u, Color c) {
         u.AddQuad({0, 0, 1280, 60}, c, {}, {engine::QuadFillMethod::Horizontal, 0.5f});
       },
       0},
      {"clipped",
       [](UiDrawList& u, Color c) {
         u.SetClip({0, 0, 100, 100});
         u.AddQuad({0, 0, 1280, 60}, c);
       },
       0},
      {"a text",
       [](UiDrawList& u, Color c) {
         u.AddText({0, 0, 1280, 60}, "AD", 32, c);
       },
       0},
  };
  for (const Case& c : cases) {
    UiDrawList ui;
    c.fill(ui, solid);
    // The edges are whole numbers, which floats hold exactly, so no tolerance is needed.
    EXPECT_EQ(ui.OpaqueBottom(1280), c.hidden) << c.what;
  }
}

}  // namespace
