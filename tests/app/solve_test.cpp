// The solver on a small layout of its own, played through the real game: it finds a
// line that wins every block robustly, stores it where verify reads solutions, and
// answers the same for the same seed whatever the number of workers.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/level_play.h"
#include "app/solve.h"
#include "headless_game.h"

namespace fs = std::filesystem;
using mnau::app::SolveOptions;
using mnau::app::SolveResult;

namespace {

// The game's assets with the fixture layout as layout 150: a gap between a ledge and a
// shelf with the food, the cat held above the gap.
class FixtureAssets {
 public:
  FixtureAssets() {
    fs::copy(MNAU_TEST_ASSETS, assets_.path(), fs::copy_options::recursive);
    // The fixture lives beside the stored solutions.
    fs::copy_file(fs::path(MNAU_DEFAULT_SOLUTIONS).parent_path() / "solve/uroven150.json", assets_.path() / "resources/levels/uroven150.json",
                  fs::copy_options::overwrite_existing);
  }
  SolveOptions options() const {
    SolveOptions o;
    o.level = 150;
    o.assets_dir = assets_.path();
    o.solutions_dir = solutions_.path();
    o.jobs = 4;
    return o;
  }
  const fs::path& solutions() const { return solutions_.path(); }

 private:
  mnau::test::TempDir assets_, solutions_;
};

}  // namespace

TEST(Solve, FindsAStoredSolutionThatWinsEveryBlockWithThreeStars) {
  FixtureAssets fixture;
  SolveOptions o = fixture.options();
  o.write = true;
  ASSERT_EQ(mnau::app::run_solve(o), 0);
  std::vector<mnau::app::Stroke> stored = mnau::app::load_solution(150, fixture.solutions());
  ASSERT_FALSE(stored.empty());
  mnau::app::PlayOptions p;
  p.assets_dir = o.assets_dir;
  for (int level : {150, 350, 550}) {
    mnau::app::Play play = mnau::app::play_level(level, stored, p);
    EXPECT_TRUE(play.won_three_stars()) << level << ": " << mnau::app::describe(play.result);
  }
}

TEST(Solve, TheSameSeedGivesTheSameSearchWhateverTheWorkers) {
  FixtureAssets fixture;
  SolveOptions o = fixture.options();
  o.max_plays = 160;
  o.jobs = 2;
  SolveResult a = mnau::app::solve(o);
  o.jobs = 3;
  SolveResult b = mnau::app::solve(o);
  EXPECT_EQ(a.found, b.found);
  EXPECT_EQ(a.best.strokes, b.best.strokes);
  EXPECT_EQ(a.tried, b.tried);
  EXPECT_EQ(a.plays, b.plays);
  EXPECT_EQ(a.screen_wins, b.screen_wins);
  EXPECT_GT(a.screen_wins, 0);
}
