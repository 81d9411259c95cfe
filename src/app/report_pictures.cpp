/*
 * Draws the report pictures in memory on a Canvas and writes each one as the last step, once it is
 * complete. The plot sorts figures into blocks by layout and paints grid, axes, points, means and
 * legend in that order, since later drawing covers earlier. The two sheets share thumbnail(),
 * which turns a picture that cannot be read into a grey box, so one absent file does not stop a
 * sheet.
 */
#include "app/report_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/difficulty.h"
#include "app/raster.h"
#include "core/level_numbers.h"
#include "core/scene_lookup.h"

namespace mnau::app {

namespace {

constexpr Rgba kPaper{255, 255, 255}, kInk{30, 30, 30}, kGrid{222, 222, 222}, kMissing{235, 235, 235};
// Per block: its layouts' points and their running mean.
constexpr std::array<Rgba, 3> kSeries{Rgba{40, 110, 200}, Rgba{60, 170, 90}, Rgba{200, 60, 160}};
constexpr std::array<Rgba, 3> kTrend{Rgba{230, 120, 20}, Rgba{20, 110, 40}, Rgba{130, 20, 100}};
// Five on either side and the layout itself make the 11 named in the legend, whose text has to
// follow a change here. The trend lines also use it as the widest gap they cross.
constexpr int kTrendSpan = 5;  // layouts on either side in the running mean

// The mean of the figures within kTrendSpan levels of each one: the curve's shape
// without the ups and downs of single layouts.
std::vector<std::pair<int, double>> running_mean(const std::vector<std::pair<int, double>>& sorted) {
  // The window goes by layout number, not by place in the list: with layouts 1, 2 and 8, the mean
  // at 2 takes 1 and 2, and the mean at 8 is its own figure. Each entry lies in its own window, so
  // n is at least 1.
  std::vector<std::pair<int, double>> out;
  for (auto [level, figure] : sorted) {
    double sum = 0;
    int n = 0;
    for (auto [l, f] : sorted)
      if (std::abs(l - level) <= kTrendSpan) sum += f, ++n;
    out.emplace_back(level, sum / n);
  }
  return out;
}

// Axis steps that keep the ticks readable: 1, 2, 5, 10, 20, 50, ... levels apart.
int tick_step(int span) {
  // The first step with at most 20 whole intervals wins: a span of 200 gives 40 at step 5 and 20
  // at step 10, so 10.
  for (int step : {1, 2, 5, 10, 20, 50, 100})
    if (span / step <= 20) return step;
  return 200;
}

}  // namespace

void write_difficulty_plot(const std::vector<std::pair<int, double>>& figures, int last_layout,
                           const std::filesystem::path& file) {
  constexpr int kW = 1600, kH = 900, kLeft = 130, kRight = 40, kTop = 90, kBottom = 120, kScale = 3;
  constexpr double kMax = 10;
  Canvas c(kW, kH, kPaper);
  std::array<std::vector<std::pair<int, double>>, 3> blocks;  // (layout, figure), by block
  int last = std::max(10, last_layout);
  for (auto [level, figure] : figures) {
    int layout = game::layout_of_level(level);
    // The block number must be 1 to 3 to index the array, so levels have to lie in 1-600. Level
    // 250 is layout 50 of block 2 and lands at index 1.
    blocks[size_t(game::block_of_level(level) - 1)].emplace_back(layout, figure);
    last = std::max(last, layout);
  }
  int step = tick_step(last);
  // Rounds the axis up to a whole step, so that the last tick sits at its end: a last layout of 47
  // has step 5 and an axis to 50.
  int x_max = std::max(step, (last + step - 1) / step * step);
  const float plot_w = kW - kLeft - kRight, plot_h = kH - kTop - kBottom;
  auto px = [&](double layout) { return float(kLeft) + float(layout / x_max) * plot_w; };
  // The picture's y grows downwards, so the figure is subtracted: 0 falls on pixel row 780, 5 on
  // 435 and 10 on 90.
  auto py = [&](double figure) { return float(kTop) + plot_h - float(figure / kMax) * plot_h; };

  for (int v = 0; v <= kMax; ++v) {  // horizontal grid and the figure's ticks
    float y = py(v);
    c.line(float(kLeft), y, float(kW - kRight), y, kGrid);
    std::string label = std::to_string(v);
    c.text(kLeft - 16 - Canvas::text_width(label, kScale), int(y) - Canvas::text_height(kScale) / 2, label, kInk, kScale);
  }
  for (int l = 0; l <= x_max; l += step) {  // layout ticks
    float x = px(l);
    c.line(x, py(0), x, py(0) + 10, kInk, 2);
    std::string label = std::to_string(l);
    c.text(int(x) - Canvas::text_width(label, kScale) / 2, int(py(0)) + 18, label, kInk, kScale);
  }
  c.line(float(kLeft), py(0), float(kW - kRight), py(0), kInk, 2);
  c.line(float(kLeft), py(0), float(kLeft), py(kMax), kInk, 2);

  // Blocks 3 and 2 first, so that the first block's points stay on top.
  for (size_t b = blocks.size(); b-- > 0;) {
    // A reference, because the sort has to last: the trend loop compares neighbours in the same
    // lists.
    std::vector<std::pair<int, double>>& points = blocks[b];
    std::sort(points.begin(), points.end());
    for (size_t i = 0; i < points.size(); ++i) {
      // Only direct neighbours are joined: with layouts 4, 5 and 7 the line runs from 4 to 5 and
      // leaves a gap before 7.
      if (b == 0 && i > 0 && points[i].first == points[i - 1].first + 1)  // the other blocks as dots: less clutter
        c.line(px(points[i - 1].first), py(points[i - 1].second), px(points[i].first), py(points[i].second), kSeries[b], 2);
      c.dot(px(points[i].first), py(points[i].second), b == 0 ? 5 : 4, kSeries[b]);
    }
  }
  // A second pass, so that the means lie over the points of all blocks.
  for (size_t b = blocks.size(); b-- > 0;) {
    std::vector<std::pair<int, double>> trend = running_mean(blocks[b]);
    for (size_t i = 1; i < trend.size(); ++i)
      if (trend[i].first - trend[i - 1].first <= kTrendSpan)  // not across a run of missing layouts
        c.line(px(trend[i - 1].first), py(trend[i - 1].second), px(trend[i].first), py(trend[i].second), kTrend[b], 4);
  }
  for (size_t b = 0; b < blocks.size(); ++b) {  // the legend: a block's points and its mean
    const int x = kLeft + 20 + int(b) * 380;
    const std::string label = "BLOCK " + std::to_string(b + 1) + " / MEAN OF 11";
    c.dot(float(x), 64, 5, kSeries[b]);
    c.line(float(x + 14), 64, float(x + 44), 64, kTrend[b], 4);
    c.text(x + 54, 58, label, kInk, 2);
  }

  const std::string title = "DIFFICULTY BY LAYOUT";
  c.text((kW - Canvas::text_width(title, 4)) / 2, 20, title, kInk, 4);
  const std::string x_label = "LAYOUT (LEVEL, LEVEL - 200, LEVEL - 400)", y_label = "DIFFICULTY (0-10)";
  c.text(kLeft + (int(plot_w) - Canvas::text_width(x_label, kScale)) / 2, kH - 60, x_label, kInk, kScale);
  // Text that reads upwards starts at its bottom-left, so half its width is added to the middle,
  // not taken off.
  c.text(24, kTop + (int(plot_h) + Canvas::text_width(y_label, kScale)) / 2, y_label, kInk, kScale, true);
  c.text(kLeft, kH - 28, kFigureNote, kInk, 2);
  platform::write_png(c.image(), file);
}

namespace {

bool layout_exists(const std::filesystem::path& assets_dir, int layout) {
  return std::filesystem::exists(assets_dir / "resources/levels" / (game::level_object_name(layout) + ".json"));
}

// The layout's thumbnail scaled into the box, or a grey box saying what is missing.
void thumbnail(Canvas& c, const std::filesystem::path& assets_dir, int layout, int x, int y, int w, int h) {
  const bool exists = layout_exists(assets_dir, layout);
  try {
    // Goes straight to the handler below, so a thumbnail without its level file is not shown.
    if (!exists) throw std::runtime_error("no layout");
    c.picture(platform::read_png(assets_dir / "resources/urovne" / (game::zero_padded(layout, 3) + ".png")), x, y, w, h);
  } catch (const std::exception&) {
    const char* what = exists ? "NO THUMBNAIL" : "NO LAYOUT";
    c.fill(x, y, w, h, kMissing);
    c.text(x + (w - Canvas::text_width(what, 2)) / 2, y + h / 2 - 7, what, kInk, 2);
  }
}

}  // namespace

void write_contact_sheet(int first, int last, const std::filesystem::path& assets_dir, const std::filesystem::path& file) {
  constexpr int kThumbW = 256, kThumbH = 144, kPad = 12, kLabel = 34, kColumns = 10, kScale = 3;
  // At least one slot, so the canvas has a size even for an empty range; the loop below then draws
  // nothing.
  const int count = std::max(1, last - first + 1);
  const int columns = std::min(kColumns, count), rows = (count + kColumns - 1) / kColumns;
  Canvas c(kPad + columns * (kThumbW + kPad), kPad + rows * (kThumbH + kLabel + kPad), kPaper);
  for (int i = 0; i <= last - first; ++i) {
    const int layout = first + i;
    // Slots fill row by row: i = 13 is in column 3 of row 1, at x = 12 + 3 * 268 = 816 and y = 12
    // + 190 = 202.
    int x = kPad + i % kColumns * (kThumbW + kPad), y = kPad + i / kColumns * (kThumbH + kLabel + kPad);
    thumbnail(c, assets_dir, layout, x, y, kThumbW, kThumbH);
    std::string label = std::to_string(layout);
    c.text(x + (kThumbW - Canvas::text_width(label, kScale)) / 2, y + kThumbH + 8, label, kInk, kScale);
  }
  platform::write_png(c.image(), file);
}

void write_pair_sheet(const std::vector<SimilarPair>& pairs, const std::filesystem::path& assets_dir,
                      const std::filesystem::path& file) {
  constexpr int kThumbW = 384, kThumbH = 216, kPad = 16, kLabel = 40, kScale = 3;
  constexpr Rgba kFlag{200, 40, 40};
  const int rows = std::max<int>(1, static_cast<int>(pairs.size()));
  Canvas c(kPad + 2 * (kThumbW + kPad), kPad + rows * (kLabel + kThumbH + kPad), kPaper);
  for (int r = 0; r < static_cast<int>(pairs.size()); ++r) {
    const SimilarPair& p = pairs[static_cast<size_t>(r)];
    const int y = kPad + r * (kLabel + kThumbH + kPad);
    char label[96];
    std::snprintf(label, sizeof label, "%d AND %d: %.2f%s", p.a, p.b, p.score, p.score >= kAlike ? "  ALIKE" : "");
    c.text(kPad, y + 6, label, p.score >= kAlike ? kFlag : kInk, kScale);
    thumbnail(c, assets_dir, p.a, kPad, y + kLabel, kThumbW, kThumbH);
    thumbnail(c, assets_dir, p.b, 2 * kPad + kThumbW, y + kLabel, kThumbW, kThumbH);
  }
  platform::write_png(c.image(), file);
}

}  // namespace mnau::app
