// The first lines a player tries, as the difficulty figure plays them: from the cat to
// the food, leaning on the ledge by the cat, over a post in the way.
#include <gtest/gtest.h>

#include "app/difficulty.h"

using mnau::app::Box;
using mnau::app::Candidate;
using mnau::app::LevelGeometry;
using mnau::platform::Vec2;

namespace {

// The levels here are built by hand from boxes, each given by its lower left and upper right
// corner, and no game runs. geometry puts the cat above the ledge on the left, the food low on the
// right and one box between them, which is all that differs from test to test. player_lines
// proposes strokes for that level, and crosses tells which boxes each of them passes through.
constexpr Box kLedge{{-4, 1.5f}, {0.5f, 2.1f}};

// The first wall is the floor, with its top at -4.6. A post whose lower edge is -4.6 therefore
// stands on it without a gap.
LevelGeometry geometry(Box post) {
  LevelGeometry g;
  g.cat = {0, 3};
  g.food = {{6, -4.2f}};
  g.walls = {{{-10, -5.6f}, {10, -4.6f}}, kLedge, post};
  g.frame = {{-10, -5.6f}, {10, 5.6f}};
  return g;
}

// Strict comparisons: a point on the edge is outside, so a line running along a box does not cross
// it.
bool inside(Vec2 p, const Box& b) { return p.x > b.lo.x && p.x < b.hi.x && p.y > b.lo.y && p.y < b.hi.y; }

// Whether any stretch of the line passes through the box.
bool crosses(const mnau::app::Stroke& line, const Box& b) {
  // Each stretch is sampled at 101 points; one of 10 units is tested every 0.1, well below the
  // posts' width of 0.6. A line of fewer than two points crosses nothing.
  for (size_t i = 1; i < line.size(); ++i)
    for (int k = 0; k <= 100; ++k)
      if (inside(line[i - 1] + (line[i] - line[i - 1]) * (float(k) / 100), b)) return true;
  return false;
}

}  // namespace

TEST(PlayerLines, GoOverAPostInTheWayButNotOverAWallTallerThanTheirStart) {
  struct Case {
    const char* name;
    Box post;
    bool over;  // drawn over the post's top
  } cases[] = {
      {"a low post", {{3, -4.6f}, {3.6f, 0}}, true},
      {"a wall up to the sky", {{3, -4.6f}, {3.6f, 5.5f}}, false},
  };
  for (const Case& c : cases) {
    const LevelGeometry g = geometry(c.post);
    const std::vector<Candidate> lines = mnau::app::player_lines(g);
    ASSERT_FALSE(lines.empty()) << c.name;
    int on_ledge = 0;
    for (const Candidate& line : lines) {
      ASSERT_EQ(line.strokes.size(), 1u) << c.name;
      const auto& s = line.strokes[0];
      EXPECT_LT(Vec2::distance(s.back(), g.food[0]), 2.f) << c.name << ": ends just short of the food";
      EXPECT_LT(s.back().x, g.food[0].x) << c.name << ": short of it, on the cat's side";
      // Where the wall is too tall the lines are expected to go straight through it, with no bend
      // and so no more than two points.
      EXPECT_EQ(crosses(s, c.post), !c.over) << c.name;
      EXPECT_EQ(s.size() > 2, c.over) << c.name;
      // The ledge's top is 2.1, so this counts lines that start at a height between 2.15 and 2.55
      // and left of the ledge's right end.
      on_ledge += std::abs(s.front().y - (kLedge.hi.y + 0.25f)) < 0.2f && s.front().x < kLedge.hi.x;
    }
    EXPECT_GT(on_ledge, 0) << c.name << ": some lean on the ledge by the cat";
  }
}

TEST(PlayerLines, AreTheSameForTheSameGeometry) {
  const LevelGeometry g = geometry({{3, -4.6f}, {3.6f, 0}});
  const std::vector<Candidate> a = mnau::app::player_lines(g), b = mnau::app::player_lines(g);
  ASSERT_EQ(a.size(), b.size());
  // Compared without a tolerance, so the points must be identical, not just close.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].strokes, b[i].strokes);
}

TEST(PlayerLines, GoOverAndBeneathAnOverhangThatLeavesTheCatRoom) {
  const Box overhang{{1.5f, -1.5f}, {4, -0.9f}};
  // beneath ends at -2.7, which is 1.2 below the overhang's underside at -1.5. A line passing only
  // through that gap counts as neither over nor under.
  const Box above{{1.5f, -0.9f}, {4, 5.6f}}, beneath{{1.5f, -4.6f}, {4, -2.7f}};
  const LevelGeometry g = geometry(overhang);
  int over = 0, under = 0;
  for (const Candidate& line : mnau::app::player_lines(g)) {
    const auto& s = line.strokes[0];
    std::string points;
    for (Vec2 p : s) points += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    EXPECT_FALSE(crosses(s, overhang)) << points;
    over += crosses(s, above);
    under += crosses(s, beneath);
  }
  EXPECT_GT(over, 0);
  EXPECT_GT(under, 0) << "a player draws under a roof too";
}
