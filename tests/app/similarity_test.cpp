// How alike two layouts are, from their objects: a copy with one gadget added or
// mirrored is flagged, a layout built on the same floor with its own structure is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/similarity.h"
#include "headless_game.h"
#include "platform/engine/content_error.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A floor, a shelf the cat starts above, a pedestal with the food and a stopper.
json base_layout() {
  // The order of the children matters: the malformed-layout test reaches roh01 as index 5 and
  // roh02 as index 6. The nudged copy finds its shelf by the name "polica".
  return json::parse(R"({"name": "uroven900", "children": [
    {"prefab": "level/wall", "name": "podlaha", "position": [0, -5.1], "scale": [20, 1]},
    {"prefab": "level/wall", "name": "polica", "position": [-6, 0.5], "scale": [6, 0.6]},
    {"prefab": "level/wall", "name": "podstavec", "position": [6, -4.2], "scale": [5, 0.8]},
    {"prefab": "level/wall", "name": "zarazka", "position": [8.7, -3.0], "scale": [0.4, 1.6]},
    {"prefab": "level/start_marker", "position": [-1.5, 2.8]},
    {"name": "roh01", "position": [-10, -5.6]}, {"name": "roh02", "position": [10, 5.6]},
    {"prefab": "level/food", "name": "jedlo", "position": [5.0, -3.3]},
    {"prefab": "level/food", "name": "jedlo2", "position": [6.0, -3.3]},
    {"prefab": "level/food", "name": "jedlo3", "position": [6.7, -3.3]},
    {"name": "hint", "active": false, "children": []}]})");
}

// Flips the layout left to right by negating each x. The corners are flipped too, so roh01 ends up
// at x = 10 and roh02 at x = -10, and the frame has to be read correctly with its corners in
// either order. Scales stay as they are, which is enough because no wall in the base layout is
// rotated.
json mirrored(json j) {
  for (json& c : j["children"])
    if (c.contains("position")) c["position"][0] = -c["position"][0].get<float>();
  return j;
}

// Takes the layout by value, so the caller's copy stays unchanged and calls can be nested with
// mirrored().
json with_child(json j, const json& child) {
  j["children"].push_back(child);
  return j;
}

// The same floor, but the cat starts low on the left and the food waits high up right,
// behind a tall wall.
json own_structure() {
  // The floor and the frame corners are the same as in base_layout(), so the two share some
  // geometry and the score has to stay under the threshold in spite of it.
  return json::parse(R"({"children": [
    {"prefab": "level/wall", "position": [0, -5.1], "scale": [20, 1]},
    {"prefab": "level/wall", "position": [2, -1.5], "scale": [0.6, 6.2]},
    {"prefab": "level/wall", "position": [7, 1.5], "scale": [5, 0.6]},
    {"prefab": "gadgets/laser", "position": [-3, -4.8]},
    {"prefab": "level/start_marker", "position": [-7, -2]},
    {"name": "roh01", "position": [-10, -5.6]}, {"name": "roh02", "position": [10, 5.6]},
    {"prefab": "level/food", "name": "jedlo", "position": [6, 2.3]},
    {"prefab": "level/food", "name": "jedlo2", "position": [7, 2.3]},
    {"prefab": "level/food", "name": "jedlo3", "position": [8, 2.3]}]})");
}

// Goes through text because layout_pieces() parses a file's content. The file name passed along is
// what its errors quote.
mnau::app::LayoutPieces pieces(const json& j, int layout = 900) {
  return mnau::app::layout_pieces(j.dump(), "uroven900.json", layout);
}

}  // namespace

TEST(Similarity, CopiesAreFlaggedAndLayoutsOfTheirOwnAreNot) {
  const json gadget = {{"prefab", "gadgets/odpratavac"}, {"position", {0.8, -3.8}}};
  json nudged = base_layout();
  // Moves the shelf from (-6, 0.5) to (-5.6, 0.8), which is 0.4 right and 0.3 up, or 0.5 units in
  // all. So small a shift must not hide a copy.
  for (json& c : nudged["children"])
    if (c.value("name", "") == "polica") c["position"] = {-5.6, 0.8};
  const struct {
    const char* what;
    json other;
    bool alike;
  } cases[] = {
      {"itself", base_layout(), true},
      {"with a gadget added", with_child(base_layout(), gadget), true},
      {"mirrored", mirrored(base_layout()), true},
      {"mirrored with a gadget added", with_child(mirrored(base_layout()), gadget), true},
      {"its shelf nudged", nudged, true},
      {"a structure of its own on the same floor", own_structure(), false},
  };
  const mnau::app::LayoutPieces base = pieces(base_layout());
  for (const auto& c : cases) {
    double s = mnau::app::similarity(base, pieces(c.other));
    // Comparing the two booleans covers both directions with one line: a copy has to reach kAlike
    // and a layout of its own has to stay below it.
    EXPECT_EQ(s >= mnau::app::kAlike, c.alike) << c.what << ": " << s;
    // The score must not depend on which layout comes first, or the verdict on a pair would change
    // with the order of comparison.
    EXPECT_NEAR(s, mnau::app::similarity(pieces(c.other), base), 1e-6) << c.what << ": either way round";
  }
  EXPECT_NEAR(mnau::app::similarity(base, base), 1, 1e-6);
}

TEST(Similarity, ARotatedWallIsAWallTurnedNotMoved) {
  // A plank standing upright is not the plank lying flat, but a quarter turn of a
  // plank written with its sides swapped is the same plank.
  auto one_wall = [](json wall) {
    // Only the two corners and one wall are present, so nothing but the wall can make the scores
    // differ. The corners are needed because a layout without them is rejected.
    json j = json::parse(R"({"children": [{"name": "roh01", "position": [-10, -5.6]},
                                          {"name": "roh02", "position": [10, 5.6]}]})");
    wall["prefab"] = "level/wall";
    j["children"].push_back(wall);
    return pieces(j);
  };
  auto flat = one_wall({{"position", {0, 0}}, {"scale", {6, 0.4}}});
  // Turned by 90 degrees, the 6 by 0.4 plank covers 0.4 by 6, the same area as the swapped one.
  // With the flat plank it shares only the 0.4 by 0.4 square in the middle.
  auto upright = one_wall({{"position", {0, 0}}, {"scale", {6, 0.4}}, {"rotation", 90}});
  auto swapped = one_wall({{"position", {0, 0}}, {"scale", {0.4, 6}}});
  EXPECT_LT(mnau::app::similarity(flat, upright), 0.1);
  EXPECT_GT(mnau::app::similarity(upright, swapped), 0.99);
}

TEST(Similarity, AMalformedLayoutNamesItsFileObjectAndField) {
  json no_corner = base_layout();
  // Erases by index, so it depends on the order of the children in base_layout().
  no_corner["children"].erase(5);  // roh01
  json bad_scale = with_child(base_layout(), {{"prefab", "level/wall"}, {"name", "stlp"}, {"scale", "wide"}});
  json flat_frame = base_layout();
  // Both corners now have y = -5.6, which leaves a frame 20 wide and 0 high.
  flat_frame["children"][6]["position"] = {10, -5.6};  // roh02 level with roh01
  // Each broken text is paired with a piece of the message it must cause. The last two differ in
  // kind: one is cut off and does not parse, the other is valid JSON but an array with no children
  // to read.
  const std::pair<std::string, const char*> cases[] = {
      {no_corner.dump(), "roh01"}, {bad_scale.dump(), "stlp"}, {flat_frame.dump(), "frame no area"},
      {"{\"children\": [", "not JSON"}, {"[]", "children"}};
  for (const auto& [text, expected] : cases) {
    try {
      mnau::app::layout_pieces(text, "uroven900.json", 900);
      // Reached only if nothing was thrown. An exception of another type is not caught below and
      // fails the test through GoogleTest.
      ADD_FAILURE() << expected << ": accepted";
    } catch (const mnau::platform::ContentError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("uroven900.json"), std::string::npos) << what;
      EXPECT_NE(what.find(expected), std::string::npos) << what;
    }
  }
}

TEST(Similarity, TheRunFlagsTheAlikePairInItsReport) {
  mnau::test::TempDir assets, report;
  // An output stream does not create missing directories, so without this the level files would
  // silently not be written.
  fs::create_directories(assets.path() / "resources/levels");
  auto write = [&](int layout, const json& j) {
    // The fixed "uroven00" prefix gives the right three-digit name for layouts 1 to 9 only. The
    // stream is a temporary, so the file is flushed and closed by the end of the statement, before
    // the run reads it.
    std::ofstream(assets.path() / "resources/levels" / ("uroven00" + std::to_string(layout) + ".json")) << j.dump();
  };
  write(1, base_layout());
  write(2, own_structure());
  write(3, mirrored(base_layout()));
  mnau::app::SimilarityOptions o;
  o.first = 1, o.last = 5;  // 4 and 5 have no file
  o.assets_dir = assets.path();
  o.report_dir = report.path();
  EXPECT_EQ(mnau::app::run_similarity(o), 1);
  std::ifstream csv(report.path() / "similarity.csv");
  std::string header, first, line;
  std::getline(csv, header), std::getline(csv, first);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test: the pair of layouts 1 and 3 has to be the first row after the header.
  EXPECT_EQ(first.rfind("1,3,1,1", 0), 0u) << first;
  // Starts at 1 because the first data row has already been read.
  int rows = 1;
  while (std::getline(csv, line)) {
    ++rows;
    EXPECT_EQ(line.back(), '0') << "only the mirrored copy is alike: " << line;
  }
  // Three layouts make three pairs, 1-2, 1-3 and 2-3. The numbers without a file must add no rows.
  EXPECT_EQ(rows, 3);
  EXPECT_TRUE(fs::exists(report.path() / "similar_pairs.png"));
}
