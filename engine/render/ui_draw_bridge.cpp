#include "engine/render/ui_draw_bridge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/enabled_list.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/font_atlas.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text_mesh.h"

namespace engine {

namespace {

// Line height over font size when no glyph metrics are at hand (the bundled face's is 1.16).
constexpr float kFallbackLineHeight = 1.2f;
constexpr float kSpritePixelsPerUnit = 100;
constexpr float kFitSlack = 0.5f;  // px: round-off on boxes laid out to fit exactly

QuadFillMethod ToFill(UiDrawOp::Fill f) {
  switch (f) {
    case UiDrawOp::Fill::Horizontal:
      return QuadFillMethod::Horizontal;
    case UiDrawOp::Fill::Vertical:
      return QuadFillMethod::Vertical;
    case UiDrawOp::Fill::Radial360:
      return QuadFillMethod::Radial360;
    case UiDrawOp::Fill::None:
      break;
  }
  return QuadFillMethod::None;
}

// The same glyph the layout falls back to for a missing character.
float AdvanceOf(const FontAtlas& fonts, std::uint32_t cp, bool bold) {
  const FontAtlas::Glyph* g = fonts.Find(cp, bold);
  if (!g) g = fonts.Find(0xFFFD, bold);
  if (!g) g = fonts.Find('?', bold);
  return g ? g->advance : fonts.bakePixels() * 0.5f;
}

}  // namespace

void UiDrawBridge::Build(World& world, Renderer& renderer) {
  const FontAtlas* fonts = fonts_;
  const SpriteAtlas* sprites = sprites_;
  if (const RenderBackend* backend = renderer.backend()) {
    if (!fonts) fonts = backend->fontAtlas();
    if (!sprites) sprites = backend->spriteAtlas();
  }
  if (fonts && !fonts->loaded()) fonts = nullptr;
  if (sprites && !sprites->loaded()) sprites = nullptr;

  const ScreenInfo& screen = world.screen();
  walker_.Collect(world, static_cast<float>(screen.width), static_cast<float>(screen.height), sprites);
  AddOverlay(renderer.ui(), fonts);
  AddBillboards(world, renderer.billboards(), sprites);
}

void UiDrawBridge::AddOverlay(UiDrawList& list, const FontAtlas* fonts) {
  list.ClearClip();
  int clip = -1;
  for (const UiDrawOp& op : walker_.ops()) {
    if (op.clip != clip) {
      clip = op.clip;
      if (clip < 0)
        list.ClearClip();
      else
        list.SetClip(walker_.clips()[static_cast<std::size_t>(clip)]);
    }
    if (op.kind == UiDrawOp::Kind::Quad) {
      const QuadFill fill{ToFill(op.fill), op.fillAmount, op.fillOrigin, op.fillClockwise};
      list.AddQuad(op.rect, op.color, *op.sprite, fill, op.grey, op.scale);
    } else {
      const float size = op.bestFit ? static_cast<float>(BestFitSize(op, fonts)) * op.scale : op.size;
      list.AddText(op.rect, *op.text, size, op.color, op.align, op.bold, true);
    }
  }
  list.ClearClip();
}

int UiDrawBridge::BestFitSize(const UiDrawOp& op, const FontAtlas* fonts) {
  const float w = op.rect.width, h = op.rect.height;
  int lo = op.minSize, hi = op.maxSize;
  if (!fonts) {
    // Height only: as many explicit lines as the text has, at the fallback line height.
    const float lines = 1.0f + static_cast<float>(std::count(op.text->begin(), op.text->end(), '\n'));
    const float fit = std::floor((h + kFitSlack) / (lines * kFallbackLineHeight * op.scale));
    return std::clamp(static_cast<int>(std::min(fit, static_cast<float>(hi))), lo, hi);
  }
  DecodeUtf8(*op.text, codepoints_);
  // Fitting only gets harder as the size grows: search for the last size that fits.
  if (!Fits(static_cast<float>(lo) * op.scale, op.bold, w, h, *fonts)) return lo;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (Fits(static_cast<float>(mid) * op.scale, op.bold, w, h, *fonts))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// Breaks lines as FontAtlas::Layout does (newlines, and at the last space before an overflow,
// or mid-word when a word has no space before it) and checks the block against the box.
bool UiDrawBridge::Fits(float size, bool bold, float width, float height, const FontAtlas& fonts) const {
  if (size <= 0) return true;
  const float s = size / fonts.bakePixels();
  const float maxW = width / s;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  int lines = 1;
  float w = 0, wAtSpace = 0, widest = 0;
  std::size_t lineStart = 0, lastSpace = kNone;
  for (std::size_t i = 0; i < codepoints_.size(); ++i) {
    const std::uint32_t cp = codepoints_[i];
    if (cp == '\n') {
      widest = std::max(widest, w);
      ++lines;
      lineStart = i + 1;
      lastSpace = kNone;
      w = 0;
      continue;
    }
    const float adv = AdvanceOf(fonts, cp, bold);
    if (cp == ' ') {
      lastSpace = i;
      wAtSpace = w;
    }
    if (w + adv > maxW && cp != ' ' && i > lineStart) {
      ++lines;
      if (lastSpace != kNone && lastSpace > lineStart) {
        widest = std::max(widest, wAtSpace);
        lineStart = lastSpace + 1;
        w = 0;
        for (std::size_t k = lineStart; k < i; ++k) w += AdvanceOf(fonts, codepoints_[k], bold);
      } else {
        widest = std::max(widest, w);
        lineStart = i;
        w = 0;
      }
      lastSpace = kNone;
    }
    w += adv;
  }
  widest = std::max(widest, w);
  return static_cast<float>(lines) * fonts.LineHeight(size, bold) <= height + kFitSlack &&
         widest * s <= width + kFitSlack;
}

void UiDrawBridge::AddBillboards(World& world, BillboardList& list, const SpriteAtlas* sprites) {
  // The enabled sources, as their own OnEnable and OnDisable keep them: no walk of the scene.
  // Sprites in sorting order (stable: the order they were enabled among equals), particles over
  // them.
  const auto& sprites0 = EnabledList<SpriteRenderer>::In(world);
  spriteRenderers_.assign(sprites0.begin(), sprites0.end());
  std::stable_sort(
      spriteRenderers_.begin(), spriteRenderers_.end(),
      [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder() < b->sortingOrder(); });
  for (const SpriteRenderer* r : spriteRenderers_) {
    if (!r->isActiveAndEnabled() || r->sprite().empty() || r->color().a <= 0) continue;
    math::Vector2 size{1, 1};
    if (const SpriteAtlas::Sprite* s = sprites ? sprites->Find(r->sprite()) : nullptr)
      size = {static_cast<float>(s->w) / kSpritePixelsPerUnit,
              static_cast<float>(s->h) / kSpritePixelsPerUnit};
    const math::Vector3 scale = r->transform().lossyScale();
    // A negative extent mirrors the quad's texture across it.
    size.x *= std::fabs(scale.x) * (r->flipX() ? -1.0f : 1.0f);
    size.y *= std::fabs(scale.y) * (r->flipY() ? -1.0f : 1.0f);
    list.AddBillboard(r->transform().position(), size, r->color(), r->sprite());
  }
  const Camera* cam = Camera::main();
  const math::Vector3 eye = cam ? cam->transform().position() : math::Vector3::zero();
  for (const ParticleSystem* ps : EnabledList<ParticleSystem>::In(world)) {
    if (!ps->isActiveAndEnabled()) continue;
    const bool fades = cam && ps->nearFadeDistance > 0;
    for (const Particle& p : ps->particles()) {
      if (p.color.a <= 0 || p.size <= 0) continue;
      math::Color c = p.color;
      if (fades) {
        c.a *= ps->NearFade(math::Vector3::Distance(p.position, eye));
        if (c.a <= 0.002f) continue;
      }
      list.AddBillboard(p.position, {p.size, p.size}, c, {}, true);
    }
  }
  for (const TextMesh* t : EnabledList<TextMesh>::In(world)) {
    if (!t->isActiveAndEnabled() || t->text().empty() || t->color().a <= 0) continue;
    const float lineHeight = t->characterSize() * static_cast<float>(t->fontSize()) / 10.0f *
                             std::fabs(t->transform().lossyScale().y);
    if (lineHeight <= 0) continue;
    list.AddWorldText(t->transform().position(), t->text(), lineHeight, t->color(), t->anchor());
  }
}

}  // namespace engine
