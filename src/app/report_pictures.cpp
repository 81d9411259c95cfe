#include "app/report_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/raster.h"
#include "core/scene_lookup.h"

namespace mnau::app {

namespace {

constexpr Rgba kPaper{255, 255, 255}, kInk{30, 30, 30}, kGrid{222, 222, 222}, kSeries{40, 110, 200},
    kMissing{235, 235, 235};

// Axis steps that keep the ticks readable: 1, 2, 5, 10, 20, 50, ... levels apart.
int tick_step(int span) {
  for (int step : {1, 2, 5, 10, 20, 50, 100})
    if (span / step <= 20) return step;
  return 200;
}

}  // namespace

void write_difficulty_plot(const std::vector<std::pair<int, double>>& figures, const std::filesystem::path& file) {
  constexpr int kW = 1600, kH = 900, kLeft = 130, kRight = 40, kTop = 90, kBottom = 120, kScale = 3;
  constexpr double kMax = 10;
  Canvas c(kW, kH, kPaper);
  std::vector<std::pair<int, double>> points = figures;
  std::sort(points.begin(), points.end());
  int last = points.empty() ? 10 : points.back().first;
  int step = tick_step(last);
  int x_max = std::max(step, (last + step - 1) / step * step);
  const float plot_w = kW - kLeft - kRight, plot_h = kH - kTop - kBottom;
  auto px = [&](double level) { return float(kLeft) + float(level / x_max) * plot_w; };
  auto py = [&](double figure) { return float(kTop) + plot_h - float(figure / kMax) * plot_h; };

  for (int v = 0; v <= kMax; ++v) {  // horizontal grid and the figure's ticks
    float y = py(v);
    c.line(float(kLeft), y, float(kW - kRight), y, kGrid);
    std::string label = std::to_string(v);
    c.text(kLeft - 16 - Canvas::text_width(label, kScale), int(y) - Canvas::text_height(kScale) / 2, label, kInk, kScale);
  }
  for (int l = 0; l <= x_max; l += step) {  // level ticks
    float x = px(l);
    c.line(x, py(0), x, py(0) + 10, kInk, 2);
    std::string label = std::to_string(l);
    c.text(int(x) - Canvas::text_width(label, kScale) / 2, int(py(0)) + 18, label, kInk, kScale);
  }
  c.line(float(kLeft), py(0), float(kW - kRight), py(0), kInk, 2);
  c.line(float(kLeft), py(0), float(kLeft), py(kMax), kInk, 2);

  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && points[i].first == points[i - 1].first + 1)
      c.line(px(points[i - 1].first), py(points[i - 1].second), px(points[i].first), py(points[i].second), kSeries, 2);
    c.dot(px(points[i].first), py(points[i].second), 6, kSeries);
  }

  const std::string title = "DIFFICULTY BY LEVEL";
  c.text((kW - Canvas::text_width(title, 4)) / 2, 24, title, kInk, 4);
  const std::string x_label = "LEVEL", y_label = "DIFFICULTY (0-10)";
  c.text(kLeft + (int(plot_w) - Canvas::text_width(x_label, kScale)) / 2, kH - 60, x_label, kInk, kScale);
  c.text(24, kTop + (int(plot_h) + Canvas::text_width(y_label, kScale)) / 2, y_label, kInk, kScale, true);
  const std::string note = "5 X (1 - SHARE OF RANDOM STROKES THAT WIN) + 5 X SHARE OF THE INK THE SOLUTION USES";
  c.text(kLeft, kH - 28, note, kInk, 2);
  platform::write_png(c.image(), file);
}

void write_contact_sheet(const std::vector<int>& layouts, const std::filesystem::path& assets_dir,
                         const std::filesystem::path& file) {
  constexpr int kThumbW = 256, kThumbH = 144, kPad = 12, kLabel = 34, kColumns = 10, kScale = 3;
  const int count = std::max<int>(1, int(layouts.size()));
  const int columns = std::min(kColumns, count), rows = (count + kColumns - 1) / kColumns;
  Canvas c(kPad + columns * (kThumbW + kPad), kPad + rows * (kThumbH + kLabel + kPad), kPaper);
  for (size_t i = 0; i < layouts.size(); ++i) {
    int x = kPad + int(i % kColumns) * (kThumbW + kPad), y = kPad + int(i / kColumns) * (kThumbH + kLabel + kPad);
    std::filesystem::path thumb = assets_dir / "resources/urovne" / (game::zero_padded(layouts[i], 3) + ".png");
    try {
      c.picture(platform::read_png(thumb), x, y, kThumbW, kThumbH);
    } catch (const std::exception&) {
      c.fill(x, y, kThumbW, kThumbH, kMissing);
      c.text(x + (kThumbW - Canvas::text_width("NO THUMBNAIL", 2)) / 2, y + kThumbH / 2 - 7, "NO THUMBNAIL", kInk, 2);
    }
    std::string label = std::to_string(layouts[i]);
    c.text(x + (kThumbW - Canvas::text_width(label, kScale)) / 2, y + kThumbH + 8, label, kInk, kScale);
  }
  platform::write_png(c.image(), file);
}

}  // namespace mnau::app
