/*
 * Bakes two font faces into one coverage atlas and lays UTF-8 text out as textured quads. Load
 * must succeed first: it stores the glyph boxes and advances at bake size and sets the width that
 * loaded() tests. Layout decodes the text, breaks it into lines measured with Advance, then places
 * the glyphs Find returns, scaling bake units by size / bake_. Glyph boxes run y down while screen
 * rectangles run y up, so Layout flips them.
 */
#include "engine/render/font_atlas.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/log/log.h"

namespace engine {

namespace {
struct Range {
  int first;
  int count;
};
// Latin, Latin-1, Latin Extended-A/B, Greek, Cyrillic, punctuation, currency.
constexpr Range kRanges[] = {{32, 95},    {160, 96},    {256, 128},   {384, 208},   {880, 144},
                             {1024, 256}, {0x2010, 24}, {0x2030, 11}, {0x20A0, 32}, {0xFFFD, 1}};

// Fails on an empty file as well as on one that cannot be opened.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !out.empty();
}
}  // namespace

std::vector<std::uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<std::uint32_t> out;
  DecodeUtf8(s, out);
  return out;
}

// A bad byte costs one replacement and one step, so decoding picks up again at the next valid lead
// byte: E2 82 41 gives U+FFFD, U+FFFD, 'A'.
void DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out) {
  out.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
    // impossible lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: C3 A9 starts at 3, and 3 << 6 with 29 hex added gives
    // U+00E9.
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = p[i + static_cast<std::size_t>(k)];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so
    // it is refused.
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

bool FontAtlas::Load(const std::string& regularPath, const std::string& boldPath, float bakePixels,
                     int atlasSize) {
  std::vector<unsigned char> data[2];
  const std::string* paths[2] = {&regularPath, &boldPath};
  for (int i = 0; i < 2; ++i) {
    if (!ReadFile(*paths[i], data[i])) {
      Log::Error("font: cannot read {} (install fonts-dejavu-core)", *paths[i]);
      return false;
    }
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(atlasSize) * static_cast<std::size_t>(atlasSize));
  constexpr int kPadding = 2;  // blank texels around each glyph, so filtering never reads a neighbour
  stbtt_pack_context pc;
  if (!stbtt_PackBegin(&pc, pixels.data(), atlasSize, atlasSize, 0, kPadding, nullptr)) {
    Log::Error("font: cannot start packing the glyph atlas");
    return false;
  }
  stbtt_PackSetOversampling(&pc, 1, 1);
  int usedRows = 0;  // the packer fills rows from the top; the blank padding below counts too
  for (int fi = 0; fi < 2; ++fi) {
    Face& face = fi == 0 ? regular_ : bold_;
    face = {};
    // The ranges hold raw pointers into these arrays, which must therefore outlive the packing
    // call.
    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<stbtt_pack_range> ranges;
    packed.reserve(std::size(kRanges));
    for (const Range& r : kRanges) {
      packed.emplace_back(static_cast<std::size_t>(r.count));
      stbtt_pack_range pr{};
      pr.font_size = bakePixels;
      pr.first_unicode_codepoint_in_range = r.first;
      pr.num_chars = r.count;
      pr.chardata_for_range = packed.back().data();
      ranges.push_back(pr);
    }
    // Not fatal: glyphs that did not fit keep their zeroed records and are dropped in the loop
    // below.
    if (!stbtt_PackFontRanges(&pc, data[fi].data(), 0, ranges.data(), static_cast<int>(ranges.size()))) {
      Log::Warn("font: some glyphs of {} did not fit or are missing", *paths[fi]);
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data[fi].data(), stbtt_GetFontOffsetForIndex(data[fi].data(), 0))) {
      Log::Error("font: {} is not a usable TrueType font", *paths[fi]);
      stbtt_PackEnd(&pc);
      return false;
    }
    // The same pixel height as the packing used, so line metrics and glyph boxes share one unit.
    float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    face.ascent = static_cast<float>(asc) * scale;
    face.descent = static_cast<float>(desc) * scale;
    face.lineGap = static_cast<float>(gap) * scale;
    for (std::size_t ri = 0; ri < std::size(kRanges); ++ri) {
      for (int k = 0; k < kRanges[ri].count; ++k) {
        const stbtt_packedchar& pcx = packed[ri][static_cast<std::size_t>(k)];
        auto cp = static_cast<std::uint32_t>(kRanges[ri].first + k);
        if (pcx.xadvance == 0 && pcx.x1 == pcx.x0 && cp != 32) continue;  // not in the font
        // The packer bakes the font's missing-glyph box for absent code points; leaving them out
        // makes Find return null, so the callers' fallback applies.
        if (cp != 32 && cp != 160 && !stbtt_FindGlyphIndex(&info, static_cast<int>(cp))) continue;
        // Texel corners for now; turned into atlas coordinates once the atlas height is known.
        face.glyphs[cp] = {pcx.xoff,
                           pcx.yoff,
                           pcx.xoff2,
                           pcx.yoff2,
                           static_cast<float>(pcx.x0),
                           static_cast<float>(pcx.y0),
                           static_cast<float>(pcx.x1),
                           static_cast<float>(pcx.y1),
                           pcx.xadvance};
        usedRows = std::max(usedRows, static_cast<int>(pcx.y1) + kPadding);
      }
    }
  }
  stbtt_PackEnd(&pc);
  // The glyphs fill well under half of the square: keep only the rows they use, rounded up to a
  // power of two, so the texture is no taller than needed. Power-of-two heights keep every glyph's
  // atlas coordinates exact, so text samples the same texels as from the full square.
  int height = 1;
  while (height < usedRows && height < atlasSize) height *= 2;
  // Rows are stored top first and the stride stays the same, so cutting the end drops unused
  // bottom rows without moving the others. With 700 used rows height is 1024, and texel row 512
  // becomes v = 0.5.
  pixels.resize(static_cast<std::size_t>(atlasSize) * static_cast<std::size_t>(height));
  pixels.shrink_to_fit();
  const float invW = 1.0f / static_cast<float>(atlasSize), invH = 1.0f / static_cast<float>(height);
  for (Face* face : {&regular_, &bold_})
    for (auto& [cp, g] : face->glyphs) {
      g.u0 *= invW, g.u1 *= invW;
      g.v0 *= invH, g.v1 *= invH;
    }
  pixels_ = std::move(pixels);
  // Set only on success: a failed first load leaves the width at 0, and loaded() false.
  width_ = atlasSize;
  height_ = height;
  bake_ = bakePixels;
  return true;
}

const FontAtlas::Glyph* FontAtlas::Find(std::uint32_t cp, bool bold) const {
  const Face& f = face(bold);
  auto it = f.glyphs.find(cp);
  return it == f.glyphs.end() ? nullptr : &it->second;
}

float FontAtlas::LineHeight(float size, bool bold) const {
  const Face& f = face(bold);
  // Descent is negative below the baseline, so subtracting it adds: ascent 40, descent -10 and no
  // gap at bake size 44 give 25 pixels at size 22.
  float h = f.ascent - f.descent + f.lineGap;
  return (h > 0 ? h : bake_) * size / bake_;
}

float FontAtlas::Advance(std::uint32_t cp, bool bold) const {
  const Glyph* g = Find(cp, bold);
  // Layout uses the same fallback order; if the two differed, measured widths would not match the
  // pen's steps.
  if (!g) g = Find(0xFFFD, bold);
  if (!g) g = Find('?', bold);
  return g ? g->advance : bake_ * 0.5f;
}

// Gives the widest of the lines between newlines; it does not wrap.
float FontAtlas::MeasureWidth(const std::string& utf8, float size, bool bold) const {
  float w = 0, best = 0;
  for (auto cp : DecodeUtf8(utf8)) {
    if (cp == '\n') {
      best = std::max(best, w);
      w = 0;
      continue;
    }
    w += Advance(cp, bold);
  }
  return std::max(best, w) * size / bake_;
}

// Appends to out without clearing it, so one list can gather several texts.
void FontAtlas::Layout(const std::string& utf8, float size, const Rect& rect, TextAnchor align, bool bold,
                       bool wrap, std::vector<PlacedGlyph>& out) const {
  if (!loaded() || size <= 0) return;
  const float s = size / bake_;
  // Reused between calls: laying out the frame's texts allocates nothing once warm.
  static thread_local std::vector<std::uint32_t> cps;
  DecodeUtf8(utf8, cps);
  // Break into lines: explicit newlines, and word wrap at spaces when a line would overflow.
  struct Line {
    std::size_t begin, end;
    float width;
  };
  static thread_local std::vector<Line> lines;
  lines.clear();
  std::size_t lineStart = 0, lastSpace = SIZE_MAX;
  float w = 0, wAtSpace = 0;
  // Lines are broken in bake units, so the rectangle is scaled once instead of each advance.
  const float maxW = rect.width / s;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    std::uint32_t cp = cps[i];
    if (cp == '\n') {
      lines.push_back({lineStart, i, w});
      lineStart = i + 1;
      lastSpace = SIZE_MAX;
      w = 0;
      continue;
    }
    float adv = Advance(cp, bold);
    if (cp == ' ') {
      lastSpace = i;
      wAtSpace = w;
    }
    // A space may hang past the edge, and i > lineStart keeps at least one code point on a wrapped
    // line however narrow the rectangle.
    if (wrap && w + adv > maxW && cp != ' ' && i > lineStart) {
      if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
        // The space belongs to neither line. With advances of 10 and room for 50, "aaa bbb"
        // overflows at the second b: the first line is "aaa", 30 wide, and the new one restarts at
        // 10 for the b already passed.
        lines.push_back({lineStart, lastSpace, wAtSpace});
        // Restart the measure after the space.
        lineStart = lastSpace + 1;
        w = 0;
        for (std::size_t k = lineStart; k < i; ++k) w += Advance(cps[k], bold);
      } else {
        // A word wider than the line has no space to break at, so it is split before this code
        // point.
        lines.push_back({lineStart, i, w});
        lineStart = i;
        w = 0;
      }
      lastSpace = SIZE_MAX;
    }
    w += adv;
  }
  // The last line has no newline to close it; an empty text still yields one empty line.
  lines.push_back({lineStart, cps.size(), w});

  const Face& f = face(bold);
  const float lineH = LineHeight(size, bold);
  const float blockH = lineH * static_cast<float>(lines.size());
  // The anchor is read as a 3 by 3 grid: value 4 gives column 1 and row 1, centred both ways.
  const int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
  float top = rect.y + rect.height;  // upper
  if (row == 1) top = rect.y + rect.height * 0.5f + blockH * 0.5f;
  if (row == 2) top = rect.y + blockH;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& ln = lines[li];
    float lw = ln.width * s;
    float pen = rect.x;
    if (col == 1) pen = rect.x + (rect.width - lw) * 0.5f;
    if (col == 2) pen = rect.x + rect.width - lw;
    // Half the line gap goes above the text; later lines sit lower, since screen y grows upwards.
    float baseline = top - static_cast<float>(li) * lineH - (f.ascent + f.lineGap * 0.5f) * s;
    for (std::size_t i = ln.begin; i < ln.end; ++i) {
      const Glyph* g = Find(cps[i], bold);
      if (!g) g = Find(0xFFFD, bold);
      if (!g) g = Find('?', bold);
      if (!g) continue;
      // Blank glyphs such as the space add no quad but still move the pen.
      if (g->x1 > g->x0 && g->y1 > g->y0) {
        PlacedGlyph pg;
        // y1 is the box's lower edge in y-down units, so it gives the quad's bottom.
        pg.quad = {pen + g->x0 * s, baseline - g->y1 * s, (g->x1 - g->x0) * s, (g->y1 - g->y0) * s};
        pg.u0 = g->u0;
        pg.v0 = g->v0;
        pg.u1 = g->u1;
        pg.v1 = g->v1;
        out.push_back(pg);
      }
      pen += g->advance * s;
    }
  }
}

}  // namespace engine
