/*
 * Presents the player's path and the measured grids in three forms: a list of failed checks, a
 * Markdown text and a PNG plot. The checks come first, because the Markdown prints their result.
 * path[i] and grids[i] must describe the same level, which holds when the path was built from
 * those same grids. The plot is painted onto a pixel buffer in memory, where later rectangles
 * cover earlier ones, and reaches the disk in one final call.
 */
#include "app/tools/balance_report.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace app {
namespace {

// Text longer than 31 characters is cut to fit the buffer.
std::string Fixed(float v, int digits = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
  return buf;
}

// A small RGB canvas for bar charts.
struct Canvas {
  int w, h;
  // Three bytes per pixel, row after row from the top with no padding, which the PNG writer's row
  // stride relies on.
  std::vector<unsigned char> px;
  // All bytes start at 255, so the canvas is white.
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_ * 3), 255) {}
  // Fills from the smaller to the larger coordinate, leaving out the larger one, and clips to the
  // canvas. The corners may come in either order, which matters for very narrow bars: their
  // one-pixel margins can make x1 smaller than x0, and they still show.
  void Rect(int x0, int y0, int x1, int y1, unsigned r, unsigned g, unsigned b) {
    for (int y = std::max(0, std::min(y0, y1)); y < std::min(h, std::max(y0, y1)); ++y)
      for (int x = std::max(0, std::min(x0, x1)); x < std::min(w, std::max(x0, x1)); ++x) {
        // On a canvas 1200 wide, the pixel at x 2, y 1 starts at byte (1200 + 2) * 3 = 3606.
        unsigned char* p = &px[static_cast<std::size_t>((y * w + x) * 3)];
        p[0] = static_cast<unsigned char>(r);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b);
      }
  }
};

// One panel of bars, one per path step; stage-2 steps in a second colour; `limit` draws a line.
void Bars(Canvas& c, int top, int height, const std::vector<PathStep>& path, float (*value)(const PathStep&),
          float limit = -1) {
  const int left = 40, right = c.w - 20;
  c.Rect(left, top, right, top + height, 245, 245, 248);
  // Starting at one and a half times the limit keeps the line inside the panel when the bars are
  // low: a limit of 4 gives a scale of at least 6, so the line sits no higher than two thirds up.
  float max = limit > 0 ? limit * 1.5f : 0;
  for (const PathStep& s : path) max = std::max(max, value(s));
  // An empty path, or one with only zeros, would otherwise divide by zero below.
  if (max <= 0) max = 1;
  // The bar width stays fractional and is rounded per bar, so the rounding does not add up across
  // the panel.
  const float bw =
      static_cast<float>(right - left) / static_cast<float>(std::max<std::size_t>(1, path.size()));
  for (std::size_t i = 0; i < path.size(); ++i) {
    const float v = std::min(value(path[i]), max);
    // The margins of one pixel on both sides leave a gap of two between neighbouring bars.
    const int x0 = left + static_cast<int>(bw * static_cast<float>(i)) + 1;
    const int x1 = left + static_cast<int>(bw * static_cast<float>(i + 1)) - 1;
    // y grows downwards, so a taller bar has a smaller y. In a panel 200 high, a value of half the
    // maximum starts 100 pixels above the base.
    const int y = top + height - static_cast<int>(v / max * static_cast<float>(height));
    // A level that cannot be finished fills the full height whatever its value, since fields such
    // as winTime stay 0 for it and would draw no bar.
    if (!path[i].finishable)
      c.Rect(x0, top, x1, top + height, 200, 40, 40);
    else if (path[i].nextStage)
      c.Rect(x0, y, x1, top + height, 230, 140, 40);
    else
      c.Rect(x0, y, x1, top + height, 50, 110, 200);
  }
  // Drawn after the bars so that they do not hide it. The default limit of -1 draws no line.
  if (limit > 0) {
    const int y = top + height - static_cast<int>(limit / max * static_cast<float>(height));
    c.Rect(left, y, right, y + 2, 200, 40, 40);
  }
  c.Rect(left, top + height, right, top + height + 1, 60, 60, 60);
}

}  // namespace

// Tests are independent, so one level can add more than one failure, and the list follows the
// order of the path.
BalanceChecks CheckBalance(const std::vector<PathStep>& path, const std::vector<LevelGrid>& grids,
                           int firstWorldSize) {
  BalanceChecks r;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const PathStep& s = path[i];
    // The prefix tells the two stages apart when the same level name occurs in both.
    const std::string where = std::string(s.nextStage ? "stage 2 " : "") + s.name;
    if (!s.finishable) r.failures.push_back(where + ": no measured upgrade levels finish it");
    // Exactly kMaxReplaysPerLevel still passes: 4 is fine, 5 fails. An unfinishable step has 0
    // replays, so it is not reported a second time here.
    if (s.replays > kMaxReplaysPerLevel)
      r.failures.push_back(where + ": " + std::to_string(s.replays) +
                           " lost runs to afford the upgrades (more than " +
                           std::to_string(kMaxReplaysPerLevel) + ")");
    // With a firstWorldSize of 10, indexes below 10 may be won without upgrades. Stage 2 is
    // exempt, as the player arrives there with upgrades already bought.
    if (!s.nextStage && grids[i].index >= firstWorldSize && s.winsWithoutUpgrades)
      r.failures.push_back(where + ": finishes with no upgrades after the first world");
  }
  return r;
}

// Only builds the text; plotFile goes into the image link as given, so it has to make sense from
// where the report is stored.
std::string BalanceMarkdown(const std::vector<LevelGrid>& grids, const std::vector<PathStep>& path,
                            const BalanceChecks& checks, const std::string& plotFile) {
  std::ostringstream md;
  md << "# Balance report\n\n"
     << "Written by `torbakk tools balance`: the autopilot (throttle held from 1 s) on every level for a "
        "grid "
        "of upgrade levels, each run a headless `torbakk sim`. The path is a player who, on each level, buys "
        "the cheapest measured engine and fuel levels that finish it, replays the level for coins until they "
        "are affordable (the coins of a lost run, collected without a video), and puts any surplus into the "
        "next measured coin multiplier level.\n\n";
  // The first grid stands for all in this line, and front() needs at least one grid.
  if (!grids.empty()) {
    md << "Grid: engine";
    for (int e : grids.front().engines) md << " " << e;
    md << "; fuel";
    for (int f : grids.front().fuels) md << " " << f;
    md << "; coin multiplier";
    for (int c : grids.front().coins) md << " " << c;
    md << " (stage 2: from the levels the path arrives with).\n\n";
  }
  md << "## Checks\n\n";
  if (checks.failures.empty())
    md << "All pass: every level is finishable along the path, no level after the "
          "first world is finishable with no upgrades, and no level needs more than "
       << kMaxReplaysPerLevel << " lost runs to afford its upgrades.\n\n";
  for (const std::string& f : checks.failures) md << "- FAIL " << f << "\n";
  // The blank line ends the list before the next heading.
  if (!checks.failures.empty()) md << "\n";
  md << "## The path\n\n"
     << "| stage | level | no upgrades | engine | fuel | coin mult. | lost runs | coins per run | spent | "
        "win coins "
        "| win time (s) | wallet after |\n|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  // A row has twelve cells, matching the header above; a new column must be added to the header,
  // the alignment row and here. An unfinishable level shows words instead of its replay count,
  // because the stored 0 would read as "affordable at once".
  for (const PathStep& s : path) {
    md << "| " << (s.nextStage ? 2 : 1) << " | " << s.name << " | "
       << (s.winsWithoutUpgrades ? "wins" : "loses") << " | " << s.engine << " | " << s.fuel << " | "
       << s.coins << " | " << (s.finishable ? std::to_string(s.replays) : std::string("not finishable"))
       << " | " << Fixed(s.coinsPerRun) << " | " << Fixed(s.spent) << " | " << Fixed(s.winCoins) << " | "
       << Fixed(s.winTime, 1) << " | " << Fixed(s.wallet) << " |\n";
  }
  md << "\n## Which levels finish with which upgrades\n\n"
     << "One character per grid point at the lowest coin multiplier level, engine levels left to right, each "
        "followed by its fuel levels: `#` finishes, `.` does not.\n";
  // The stages get separate tables because their measured upgrade levels can differ.
  for (int stage = 1; stage <= 2; ++stage) {
    // The stage's first grid supplies the column headings, while the rows below loop over their
    // own axes, so the grids of a stage need the same engine and fuel levels to line up.
    const LevelGrid* first = nullptr;
    for (const LevelGrid& g : grids)
      if ((g.nextStage ? 2 : 1) == stage && !first) first = &g;
    if (!first) continue;
    md << "\nStage " << stage << ", fuel levels";
    for (int f : first->fuels) md << " " << f;
    md << ":\n\n| level |";
    for (int e : first->engines) md << " engine " << e << " |";
    md << "\n|---|";
    for (std::size_t e = 0; e < first->engines.size(); ++e) md << "---|";
    md << "\n";
    for (const LevelGrid& g : grids) {
      if ((g.nextStage ? 2 : 1) != stage) continue;
      md << "| " << g.name << " |";
      for (std::size_t e = 0; e < g.engines.size(); ++e) {
        // Code formatting gives the characters equal width, so the patterns can be compared down a
        // column.
        md << " `";
        // With fuel levels 0, 5 and 10, a cell of ".##" loses at 0 and wins at 5 and 10.
        for (std::size_t f = 0; f < g.fuels.size(); ++f)
          md << (g.At(0, static_cast<int>(e), static_cast<int>(f)).won ? '#' : '.');
        md << "` |";
      }
      md << "\n";
    }
  }
  md << "\n## Plot\n\n![Balance plot](" << plotFile << ")\n\n"
     << "From top: coins per run on the path, lost runs to afford each level's upgrades (the red line is the "
        "wall at "
     << kMaxReplaysPerLevel
     << "), the time to finish, and the finish grid (columns are levels, rows the grid points at the lowest "
        "coin multiplier level: green finishes, grey does not, white is the path's choice). Blue bars are "
        "stage "
        "1, orange stage 2, a red column a level the path cannot finish.\n";
  return md.str();
}

// The 980 rows are shared out by hand: bar panels at 20 to 220, 250 to 410 and 440 to 640, then
// the finish grid at 670 to 960. Changing one height means moving what lies below it.
bool WriteBalancePlot(const std::string& file, const std::vector<LevelGrid>& grids,
                      const std::vector<PathStep>& path) {
  Canvas c(1200, 980);
  // Bars takes a plain function pointer, so these lambdas cannot capture anything.
  Bars(c, 20, 200, path, [](const PathStep& s) { return s.coinsPerRun; });
  Bars(
      c, 250, 160, path, [](const PathStep& s) { return static_cast<float>(s.replays); },
      static_cast<float>(kMaxReplaysPerLevel));
  Bars(c, 440, 200, path, [](const PathStep& s) { return s.winTime; });
  // Finish grid.
  if (!grids.empty()) {
    const int left = 40, right = c.w - 20, top = 670, height = 290;
    // All columns share the row height worked out from the first grid: 4 engine and 5 fuel levels
    // make 20 rows of 14.5 pixels.
    const std::size_t rows = grids.front().engines.size() * grids.front().fuels.size();
    const float cw = static_cast<float>(right - left) / static_cast<float>(grids.size());
    const float rh = static_cast<float>(height) / static_cast<float>(std::max<std::size_t>(1, rows));
    for (std::size_t i = 0; i < grids.size(); ++i) {
      const LevelGrid& g = grids[i];
      for (std::size_t e = 0; e < g.engines.size(); ++e)
        for (std::size_t f = 0; f < g.fuels.size(); ++f) {
          // The same order as in LevelGrid::At, with fuel changing fastest: with 3 fuel levels,
          // engine index 1 and fuel index 2 give row 5.
          const std::size_t row = e * g.fuels.size() + f;
          const int x0 = left + static_cast<int>(cw * static_cast<float>(i)) + 1;
          const int x1 = left + static_cast<int>(cw * static_cast<float>(i + 1)) - 1;
          const int y0 = top + static_cast<int>(rh * static_cast<float>(row)) + 1;
          const int y1 = top + static_cast<int>(rh * static_cast<float>(row + 1));
          // Needs an exact match, so a player whose level lies between two measured ones gets no
          // white cell in that column.
          const bool chosen = i < path.size() && path[i].finishable && g.engines[e] == path[i].engine &&
                              g.fuels[f] == path[i].fuel;
          // Tested before the win colour, which would otherwise hide the choice. The path may have
          // won at a higher coin multiplier, so a white cell can cover a point that loses at the
          // lowest one.
          if (chosen)
            c.Rect(x0, y0, x1, y1, 255, 255, 255);
          else if (g.At(0, static_cast<int>(e), static_cast<int>(f)).won)
            c.Rect(x0, y0, x1, y1, 60, 170, 80);
          else
            c.Rect(x0, y0, x1, y1, 120, 120, 125);
        }
    }
  }
  // The stride is the packed row length in bytes, and the writer returns 0 on failure.
  return stbi_write_png(file.c_str(), c.w, c.h, 3, c.px.data(), c.w * 3) != 0;
}

}  // namespace app
