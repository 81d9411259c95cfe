// The solver's candidate strokes: built from the layout's geometry, every family
// present, inside the frame, and the same for the same seed.
#include <gtest/gtest.h>

#include <set>

#include "app/solve.h"

using mnau::app::Candidate;
using mnau::app::LevelGeometry;
using mnau::platform::Vec2;

namespace {

LevelGeometry geometry() {
  LevelGeometry g;
  g.cat = {0.2f, 2.4f};
  g.food = {{2.6f, 0.15f}, {3.3f, 0.15f}, {4.0f, 0.15f}};
  g.walls = {{{-10, -5.6f}, {10, -4.6f}}, {{-8, -0.3f}, {-1, 0.3f}}, {{1.5f, -0.9f}, {7.5f, -0.3f}}};
  g.frame = {{-10, -5.6f}, {10, 5.6f}};
  return g;
}

}  // namespace

TEST(SolveCandidates, EveryFamilyFromTheGeometryInsideTheFrame) {
  const LevelGeometry g = geometry();
  std::vector<Candidate> c = mnau::app::stroke_families(g, 1);
  std::set<std::string> families;
  for (const Candidate& k : c) {
    families.insert(k.family);
    ASSERT_FALSE(k.strokes.empty()) << k.family;
    for (const auto& s : k.strokes)
      for (Vec2 p : s) {
        EXPECT_TRUE(p.x > g.frame.lo.x && p.x < g.frame.hi.x && p.y > g.frame.lo.y && p.y < g.frame.hi.y) << k.family;
        EXPECT_FLOAT_EQ(p.x * 100, std::round(p.x * 100)) << "stored with two decimals";
      }
    if (k.family == "tap") {
      EXPECT_EQ(k.strokes[0].size(), 1u);
    }
    if (k.family == "loop") {
      // Six or more vertices ending within 0.5 of the start close into a loop.
      EXPECT_GE(k.strokes[0].size(), 6u);
      EXPECT_LT(Vec2::distance(k.strokes[0].front(), k.strokes[0].back()), 0.5f);
    }
  }
  EXPECT_EQ(families, (std::set<std::string>{"ramp", "bridge", "wall", "cup", "lever", "loop", "tap", "ramp and wall"}));
  // The families take turns, so a small budget still tries each one.
  std::set<std::string> first;
  for (size_t i = 0; i < families.size(); ++i) first.insert(c[i].family);
  EXPECT_EQ(first, families);
}

TEST(SolveCandidates, TheSeedDecidesTheJitter) {
  const LevelGeometry g = geometry();
  auto strokes = [&](uint32_t seed) {
    std::vector<std::vector<mnau::app::Stroke>> out;
    for (const Candidate& c : mnau::app::stroke_families(g, seed)) out.push_back(c.strokes);
    return out;
  };
  EXPECT_EQ(strokes(7), strokes(7));
  EXPECT_NE(strokes(7), strokes(8));
}
