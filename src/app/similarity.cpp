/*
 * Scores how alike layouts are by reducing each object to a segment with a thickness and pairing
 * segments of the same kind. run_similarity reads the level files, layout_pieces brings their
 * objects into a common frame measured in layout widths, and similar_pairs compares every two
 * layouts and sorts them, best first. The printed list and the picture rely on that order. An
 * absent level file is skipped, while a malformed one ends the run.
 */
#include "app/similarity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/report_pictures.h"
#include "app/text_file.h"
#include "core/level_numbers.h"
#include "platform/engine/content_error.h"

namespace mnau::app {

namespace {

using nlohmann::json;
using platform::Vec2;

constexpr float kDegrees = 3.14159265f / 180;

// A field of two numbers ("position", "scale"); `fallback` when it is absent.
Vec2 pair_field(const json& object, const char* field, Vec2 fallback, const std::string& file, const std::string& path) {
  if (!object.contains(field)) return fallback;
  const json& v = object[field];
  if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number())
    throw platform::ContentError(file, path, field, "must be a list of two numbers or more");
  return {v[0].get<float>(), v[1].get<float>()};
}

// Only pieces of equal kind can be matched. A prefab's name settles it; otherwise the component
// types are sorted, so their order in the file does not matter: types b, a and a, b both give
// "object a b".
std::string kind_of(const json& object) {
  if (object.contains("prefab") && object["prefab"].is_string()) return object["prefab"].get<std::string>();
  std::vector<std::string> types;
  if (object.contains("components") && object["components"].is_array())
    for (const json& c : object["components"])
      if (c.is_object() && c.contains("type") && c["type"].is_string()) types.push_back(c["type"].get<std::string>());
  std::sort(types.begin(), types.end());
  std::string kind = "object";
  for (const std::string& t : types) kind += " " + t;
  return kind;
}

// The piece of one object in world units: a segment along its long side.
LayoutPiece piece_of(const json& object, const std::string& file, const std::string& path) {
  Vec2 at = pair_field(object, "position", {}, file, path);
  bool sized = object.contains("scale");
  Vec2 scale = pair_field(object, "scale", {0, 0}, file, path);
  float turn = 0;
  if (object.contains("rotation")) {
    if (!object["rotation"].is_number()) throw platform::ContentError(file, path, "rotation", "must be a number");
    turn = object["rotation"].get<float>() * kDegrees;
  }
  float along = std::fabs(scale.x), across = std::fabs(scale.y);
  Vec2 axis{std::cos(turn), std::sin(turn)};
  // The longer side becomes the axis, with a quarter turn when that is the y side: scale (1, 4)
  // unturned gives a segment of length 4 along (0, 1), the same as (4, 1) turned by 90 degrees.
  if (across > along) std::swap(along, across), axis = {-axis.y, axis.x};
  Vec2 half = sized ? axis * (along / 2) : Vec2{};
  return {kind_of(object), at - half, at + half, across};
}

// Mean distance of the two segments' ends (either way round) and half the difference
// in thickness.
double distance(const LayoutPiece& a, const LayoutPiece& b) {
  double straight = Vec2::distance(a.from, b.from) + Vec2::distance(a.to, b.to);
  // The order of the ends carries no meaning, as a half turn swaps them, so the closer pairing
  // counts.
  double crossed = Vec2::distance(a.from, b.to) + Vec2::distance(a.to, b.from);
  return std::min(straight, crossed) / 2 + std::fabs(a.thickness - b.thickness) / 2;
}

double matched(const LayoutPieces& a, const LayoutPieces& b) {
  struct Match {
    double credit;
    size_t i, k;
  };
  // Candidates are pairs of one kind; the credit falls from 1 for identical pieces to 0 at a
  // distance of kReach, where pairs drop out.
  std::vector<Match> all;
  for (size_t i = 0; i < a.pieces.size(); ++i)
    for (size_t k = 0; k < b.pieces.size(); ++k)
      if (a.pieces[i].kind == b.pieces[k].kind)
        if (double credit = 1 - distance(a.pieces[i], b.pieces[k]) / kReach; credit > 0) all.push_back({credit, i, k});
  // Best first; ties in a fixed order, so the score does not depend on the sort.
  std::sort(all.begin(), all.end(), [](const Match& x, const Match& y) {
    return x.credit != y.credit ? x.credit > y.credit : std::tie(x.i, x.k) < std::tie(y.i, y.k);
  });
  std::vector<bool> used_a(a.pieces.size()), used_b(b.pieces.size());
  double sum = 0;
  // Each piece is used once at most: with credits 0.9 for (0, 0), 0.8 for (0, 1) and 0.5 for (1,
  // 1), the first and last count and the sum is 1.4.
  for (const Match& m : all) {
    if (used_a[m.i] || used_b[m.k]) continue;
    used_a[m.i] = used_b[m.k] = true;
    sum += m.credit;
  }
  return sum;
}

// Works on a copy and needs pieces in the frame of layout_pieces, where x runs from 0 to 1 between
// the corners: 0.2 becomes 0.8.
LayoutPieces mirrored(LayoutPieces p) {
  for (LayoutPiece& piece : p.pieces) piece.from.x = 1 - piece.from.x, piece.to.x = 1 - piece.to.x;
  return p;
}

}  // namespace

LayoutPieces layout_pieces(const std::string& text, const std::string& file, int layout) {
  json level;
  try {
    level = json::parse(text);
  } catch (const json::parse_error& e) {
    throw platform::ContentError(file, "", "", std::string("is not JSON: ") + e.what());
  }
  if (!level.is_object() || !level.contains("children") || !level["children"].is_array())
    throw platform::ContentError(file, "", "children", "must be a list of the level's objects");
  LayoutPieces out;
  out.layout = layout;
  std::optional<Vec2> corner[2];
  std::vector<LayoutPiece> world;
  for (const json& child : level["children"]) {
    if (!child.is_object()) throw platform::ContentError(file, "", "children", "holds something that is not an object");
    std::string name = child.value("name", "");
    std::string path = name.empty() ? kind_of(child) : name;
    if (name == "roh01" || name == "roh02") {
      corner[name == "roh02"] = pair_field(child, "position", {}, file, name);
      continue;
    }
    if (name == "hint" || !child.value("active", true)) continue;
    // Kept in world units for now, since the corners may come later in the list.
    world.push_back(piece_of(child, file, path));
  }
  if (!corner[0] || !corner[1]) throw platform::ContentError(file, "", "roh01", "a corner \"roh01\"/\"roh02\" is missing");
  Vec2 lo{std::min(corner[0]->x, corner[1]->x), std::min(corner[0]->y, corner[1]->y)};
  float width = std::fabs(corner[0]->x - corner[1]->x), height = std::fabs(corner[0]->y - corner[1]->y);
  if (width < 1 || height < 1) throw platform::ContentError(file, "roh02", "position", "the corners frame no area");
  for (LayoutPiece p : world) {
    // Both axes and the thickness are divided by the width, which keeps angles and proportions.
    // With corners (-8, -4) and (8, 4), the point (0, 0) becomes (0.5, 0.25).
    p.from = (p.from - lo) / width, p.to = (p.to - lo) / width, p.thickness /= width;
    out.pieces.push_back(std::move(p));
  }
  return out;
}

double similarity(const LayoutPieces& a, const LayoutPieces& b) {
  size_t n = a.pieces.size() + b.pieces.size();
  // Two empty layouts count as equal, which also keeps the division below off zero.
  if (n == 0) return 1;
  // The share of all pieces that found a partner, weighted by credit, so it lies between 0 and 1:
  // 4 and 6 pieces with a credit sum of 4 give 2 * 4 / 10 = 0.8. The better of the plain and the
  // mirrored comparison counts.
  return 2 * std::max(matched(a, b), matched(a, mirrored(b))) / static_cast<double>(n);
}

std::vector<SimilarPair> similar_pairs(const std::vector<LayoutPieces>& layouts) {
  std::vector<SimilarPair> out;
  for (size_t i = 0; i < layouts.size(); ++i)
    for (size_t k = i + 1; k < layouts.size(); ++k)
      out.push_back({layouts[i].layout, layouts[k].layout, similarity(layouts[i], layouts[k])});
  // Equal scores keep the order of the layouts.
  std::stable_sort(out.begin(), out.end(), [](const SimilarPair& x, const SimilarPair& y) { return x.score > y.score; });
  return out;
}

int run_similarity(const SimilarityOptions& o) {
  std::vector<LayoutPieces> layouts;
  for (int layout = o.first; layout <= o.last; ++layout) {
    std::filesystem::path file = o.assets_dir / "resources/levels" / (game::level_object_name(layout) + ".json");
    if (!std::filesystem::exists(file)) continue;
    layouts.push_back(layout_pieces(read_text_file(file), file.string(), layout));
  }
  std::vector<SimilarPair> pairs = similar_pairs(layouts);
  const auto flagged = static_cast<size_t>(
      std::count_if(pairs.begin(), pairs.end(), [](const SimilarPair& p) { return p.score >= kAlike; }));
  // The pairs are sorted, so the flagged ones come first and all of them are shown: 20 flagged
  // with --show 12 gives 20, 3 flagged gives 12, if there are that many pairs.
  const size_t shown = std::min(pairs.size(), std::max(flagged, static_cast<size_t>(std::max(0, o.show))));
  std::printf("similar: %zu layouts, %zu pairs; the most alike (%.2f and above is flagged):\n", layouts.size(),
              pairs.size(), kAlike);
  for (size_t i = 0; i < shown; ++i)
    std::printf("  %3d %3d  %.2f%s\n", pairs[i].a, pairs[i].b, pairs[i].score, pairs[i].score >= kAlike ? "  ALIKE" : "");
  std::printf("similar: %zu pairs alike\n", flagged);
  if (!o.report_dir.empty()) {
    std::filesystem::create_directories(o.report_dir);
    std::ofstream csv(o.report_dir / "similarity.csv");
    csv << "layout_a,layout_b,similarity,alike\n";
    for (const SimilarPair& p : pairs) csv << p.a << ',' << p.b << ',' << p.score << ',' << (p.score >= kAlike) << '\n';
    if (!csv) throw std::runtime_error("cannot write " + (o.report_dir / "similarity.csv").string());
    write_pair_sheet({pairs.begin(), pairs.begin() + static_cast<long>(shown)}, o.assets_dir,
                     o.report_dir / "similar_pairs.png");
    std::printf("similar: report in %s\n", o.report_dir.string().c_str());
  }
  // 1 reports at least one pair alike; run_level_tool also gives 1 for a tool stopped by a general
  // error.
  return flagged ? 1 : 0;
}

}  // namespace mnau::app
