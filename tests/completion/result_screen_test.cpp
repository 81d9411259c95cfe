// The win on the real game scene: what is recorded at once, the presentation in time
// (panel, stars, count-up, buttons, confetti), and the rating prompt or interstitial.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <set>

#include "ads/ogury_skript.h"
#include "app/composition.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "drawing/draw_line.h"
#include "headless_game.h"
#include "platform/audio/audio_system.h"
#include "platform/render/particle_burst.h"
#include "platform/services/ad_service.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;
using platform::Vec2;

namespace {

constexpr double kFrame = 1.0 / 60;
// A timer fires in the first frame at or after its time, and what it starts shows in
// the next tween update: never early, at most two frames late.
constexpr double kLate = 2 * kFrame;

// Tests that look at what was stored pass a directory. Giving the same one to two games in turn
// lets the second read what the first saved.
test::HeadlessGame::Options at_level(int level, const std::filesystem::path& data_dir = {}) {
  test::HeadlessGame::Options o;
  o.level = level;
  o.data_dir = data_dir;
  return o;
}

// What the advertising wrapper does at its start: the key, then interstitials loading.
platform::AdService& start_interstitials(test::HeadlessGame& g) {
  auto& ads = platform::ad_service(g.engine());
  ads.set_app_key(platform::AppServices::of(g.engine()).ad_app_key());
  ads.init_interstitials();
  return ads;
}

// The score label is compared as a whole, size tag and line break included, so a change to the
// label's markup has to be made here as well.
std::string score_line(int v) { return "<size=70%>score</size>\n" + std::to_string(v); }

// Everything heard and seen after a win, frame by frame, in seconds since the win.
struct Timeline {
  // Raw lines of the audio call log, such as "one_shot gramec/puk1", each stamped with the frame
  // in which it was first seen.
  std::vector<std::pair<double, std::string>> sounds;
  // This and the two lists below get one sample per frame whether or not the value changed, so the
  // first sample that meets a condition tells when it came true.
  std::vector<std::pair<double, bool>> confetti_flag;
  std::vector<std::pair<double, float>> buttons_scale;
  // The rating panel waits at x = -6000 and is on show at exactly 0, which is what the tests
  // search for.
  std::vector<std::pair<double, float>> prompt_x;

  // When the sound was first heard, or nullopt.
  std::optional<double> first(const std::string& name) const {
    // The whole log line is compared, so a sound started in another way, logged as "play
    // gramec/...", is not found here.
    for (auto& [t, s] : sounds)
      if (s == "one_shot gramec/" + name) return t;
    return std::nullopt;
  }
  int count(const std::string& name) const {
    int n = 0;
    for (auto& [t, s] : sounds) n += s == "one_shot gramec/" + name;
    return n;
  }
  // Samples are stored in time order, so the first match is also the earliest. The predicate is a
  // template parameter, which lets float and bool lists share this search.
  template <class T>
  static std::optional<double> first_time(const std::vector<std::pair<double, T>>& v, auto pred) {
    for (auto& [t, x] : v)
      if (pred(x)) return t;
    return std::nullopt;
  }
};

class Win {
 public:
  explicit Win(test::HeadlessGame& g) : g_(g), audio_(platform::AudioSystem::of(g.engine())) {}

  // Stages the result through the static fields the drawing and the stars normally fill, then
  // triggers the win. Call it before until(), because record() reads the panel through w_, which
  // is null up to here.
  well_done_skript& now(float fill, bool h1, bool h2, bool h3) {
    DrawLine::fill_amount = fill;
    well_done_skript::hviezda1_ziskana = h1;
    well_done_skript::hviezda2_ziskana = h2;
    well_done_skript::hviezda3_ziskana = h3;
    w_ = well_done_skript::find();
    if (!w_) throw std::runtime_error("no level-complete panel");
    // Sounds from the level's start are dropped. heard_ begins at 0 and indexes this log, so it
    // fits only when the log is emptied here and not again while the timeline is being recorded.
    audio_.clear_call_log();
    // The clock is read before the win and a sample is taken right after it, so whatever happens
    // inside the call itself is noted at time 0, the win sound for one.
    t0_ = g_.time();
    w_->well_done_prid();
    record();
    return *w_;
  }

  // Runs until `seconds` after the win, noting what happens in every frame.
  void until(double seconds) {
    // The argument is a moment counted from the win, not a length: until(0.2) followed by
    // until(0.4) runs 0.2 s more. The 1e-9 stops a rounding error in the summed frame times from
    // adding one extra frame.
    while (since() + 1e-9 < seconds) {
      g_.frames(1);
      record();
    }
  }
  double since() { return g_.time() - t0_; }
  const Timeline& timeline() const { return tl_; }

 private:
  void record() {
    double t = since();
    const auto& log = audio_.call_log();
    // heard_ stays where the last frame stopped, so each log line enters the timeline once, with
    // the time of the frame that produced it.
    for (; heard_ < log.size(); ++heard_) tl_.sounds.emplace_back(t, log[heard_]);
    tl_.confetti_flag.emplace_back(t, well_done_skript::konfety_vystrelene);
    tl_.buttons_scale.emplace_back(t, w_->buttons->local_scale().x);
    tl_.prompt_x.emplace_back(t, w_->rating_menu1->anchored_position().x);
  }

  test::HeadlessGame& g_;
  platform::AudioSystem& audio_;
  well_done_skript* w_ = nullptr;
  double t0_ = 0;
  size_t heard_ = 0;
  Timeline tl_;
};

// The window opens at the expected time, less a little rounding, and closes two frames later: for
// 0.64 it accepts up to about 0.673. A failed ASSERT leaves only this helper, so the calling test
// goes on to its other checks.
void expect_at(std::optional<double> t, double expected, const char* what) {
  ASSERT_TRUE(t.has_value()) << what << " never happened";
  EXPECT_GE(*t, expected - 1e-6) << what << " came early";
  EXPECT_LE(*t, expected + kLate) << what << " came late";
}

// Three stars give the longest schedule: landings at 0.64, 0.86 and 1.08, count-up finished at
// 1.28, confetti at 2.08 and buttons at 2.88. Running to 3.3 leaves room for the last tween to end
// before the final state is checked.
TEST(WinPresentation, ThreeStarsLandCountUpThenConfettiAndTheButtons) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  Node& panel = g.get("Canvas/well_done");
  Node& star1 = g.get("Canvas/well_done/tit/hviezdy/hviezda01");
  Node& score = g.get("Canvas/well_done/score_txt");
  Node& peniaze = g.get("Canvas/well_done/peniaze_txt");
  // Set-up: stars far above at eight times their size, buttons at nothing, labels hidden.
  EXPECT_EQ(star1.anchored_position(), (Vec2{-1500, 2200}));
  EXPECT_FLOAT_EQ(star1.local_scale().x, 8);
  EXPECT_FALSE(score.active_self());
  EXPECT_FALSE(peniaze.active_self());
  EXPECT_EQ(peniaze.get_component<platform::Label>()->text(), "<sprite=4>0");

  Win win(g);
  well_done_skript& w = win.now(1.0f, true, true, true);
  // Copied now to be compared with the star's position after its flight.
  const Vec2 rest1 = w.poloha_h1;

  // Recorded and saved before anything moves.
  EXPECT_TRUE(_game::well_done_vybehlo);
  EXPECT_FALSE(_game::kreslenie_dovolene);
  EXPECT_EQ(well_done_skript::pocet_hviezd, 3);
  // The arrays are indexed by level minus one. The score is 200 times the fill amount, so a full
  // bar gives 200 here, while 0.5 gives 100 and 0.8 gives 160 in other tests.
  EXPECT_EQ(_menu::pole_score[0], 200);
  EXPECT_EQ(_menu::pole_hviezdy[0], "111");
  EXPECT_EQ(_menu::levelka, 2);
  auto& store = platform::key_value_store(g.engine());
  EXPECT_EQ(store.get_int("levelka"), 2);
  // No write may still be waiting at this point: progress has to survive the game being closed
  // while the stars are still flying.
  EXPECT_FALSE(store.has_pending_writes());
  EXPECT_EQ(w.napis_txt->text(), "Awesome!!!");

  win.until(0.2);
  EXPECT_LT(panel.anchored_position().x, -100);  // still sliding
  win.until(0.4);
  EXPECT_FLOAT_EQ(panel.anchored_position().x, 0);
  win.until(3.3);

  const Timeline& tl = win.timeline();
  expect_at(tl.first("well"), 0, "the win sound");
  expect_at(tl.first("puk1"), 0.64, "the first star landing");
  expect_at(tl.first("puk2"), 0.86, "the second star landing");
  expect_at(tl.first("puk3"), 1.08, "the third star landing");
  // The count-up begins with the landing of the last star that was won, so it shares its time with
  // puk3.
  expect_at(tl.first("coin_well_done"), 1.08, "the count-up");
  // 0 to 200 in 0.2 s: the sound on the first step and after every rise of more than 50.
  EXPECT_GE(tl.count("coin_well_done"), 2);
  // After the first sound each further one needs a rise of more than 50. Three such rises fit into
  // 200 and a fourth would need more than 200, so four sounds are the limit however the frames
  // fall.
  EXPECT_LE(tl.count("coin_well_done"), 4);
  const double counted = 1.08 + 0.2;
  expect_at(tl.first("konfety"), counted + 0.8, "the confetti");
  expect_at(Timeline::first_time(tl.confetti_flag, [](bool b) { return b; }), counted + 0.8,
            "the confetti flag");
  expect_at(tl.first("hit01"), counted + 1.6, "the button pop");
  expect_at(Timeline::first_time(tl.buttons_scale, [](float s) { return s > 0; }), counted + 1.6,
            "the buttons");
  // The three buttons' group pops as one, so its sound must not repeat for single buttons.
  EXPECT_EQ(tl.count("hit01"), 1);
  // Level 1 has no rating prompt.
  EXPECT_FALSE(Timeline::first_time(tl.prompt_x, [](float x) { return x == 0; }).has_value());

  // Where everything ended.
  EXPECT_EQ(star1.anchored_position(), rest1);
  EXPECT_FLOAT_EQ(star1.local_scale().x, 1);
  // The star spins while it flies and may stop at any number of whole turns; fmod reduces 360 or
  // 720 to 0.
  EXPECT_NEAR(std::fmod(star1.local_rotation(), 360.0f), 0, 1e-3);
  EXPECT_TRUE(score.active_self());
  EXPECT_EQ(w.score_txt->text(), score_line(200));
  // sc is the scale the component keeps as the group's full size, so the pop must end exactly
  // there and not at an overshoot.
  EXPECT_EQ(w.buttons->local_scale(), w.sc);
  EXPECT_FLOAT_EQ(w.buttons->local_rotation(), 0);
  // The confetti was left where it was fired, turned to 50 degrees.
  Node* fx = g.find("particles_konfety");
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->is_descendant_of(_game::macka.get()));
  EXPECT_FLOAT_EQ(fx->rotation(), 50);
}

TEST(WinPresentation, StarsThatFlyAreTheHeldOnesAndCrumbsFlyWhereTheyLand) {
  test::HeadlessGame g(at_level(2));
  g.until_cat();
  Win win(g);
  // One star and half a bar: the schedule gets shorter because the stars that were not won take no
  // time in it.
  well_done_skript& w = win.now(0.5f, true, false, false);
  EXPECT_EQ(w.napis_txt->text(), "Good job!");
  auto* crumbs = w.hviezda1->find("particles_cookies")->get_component<platform::ParticleBurst>();
  ASSERT_NE(crumbs, nullptr);
  // The two stops lie on both sides of the landing at 0.64. At 0.6 no crumb may exist yet, and 0.7
  // is past the latest allowed landing of about 0.673.
  win.until(0.6);
  EXPECT_EQ(crumbs->alive_count(), 0u);
  win.until(0.7);
  EXPECT_GT(crumbs->alive_count(), 0u);
  win.until(2.0);
  const Timeline& tl = win.timeline();
  expect_at(tl.first("puk1"), 0.64, "the only star landing");
  EXPECT_FALSE(tl.first("puk2").has_value());
  expect_at(tl.first("coin_well_done"), 0.64, "the count-up after the only star");
  // Without the third star the buttons follow the count-up after 0.64 s and not 1.6 s, since no
  // confetti has to be waited for: 0.64 + 0.2 + 0.64 = 1.48.
  expect_at(tl.first("hit01"), 0.64 + 0.2 + 0.64, "the button pop");
  EXPECT_EQ(w.hviezda2->anchored_position(), (Vec2{0, 2200}));  // never flew
  EXPECT_EQ(w.score_txt->text(), score_line(100));
  EXPECT_FALSE(tl.first("konfety").has_value());
}

TEST(WinPresentation, WithoutStarsTheCountUpStartsAtOnce) {
  test::HeadlessGame g(at_level(2));
  g.until_cat();
  Win win(g);
  well_done_skript& w = win.now(0.0f, false, false, false);
  EXPECT_EQ(w.napis_txt->text(), "You did it!");
  win.until(1.5);
  const Timeline& tl = win.timeline();
  EXPECT_FALSE(tl.first("puk1").has_value());
  // With no landing to wait for, the count-up begins at 0.4 s, the time by which the panel has
  // finished sliding in.
  expect_at(tl.first("coin_well_done"), 0.4, "the count-up");
  EXPECT_EQ(tl.count("coin_well_done"), 1);  // a count to 0 sounds once
  // The same 0.2 s count and 0.64 s pause apply even when the score is 0, which puts the buttons
  // at 1.24.
  expect_at(tl.first("hit01"), 0.4 + 0.2 + 0.64, "the button pop");
  EXPECT_EQ(w.score_txt->text(), score_line(0));
  // Level 2 is entry 1. Three zeros are also what the array holds for a level that was not played.
  EXPECT_EQ(_menu::pole_hviezdy[1], "000");
}

// Each half has its own block so that the first game is gone before the second one is built; they
// share the static game state.
TEST(WinPresentation, AWinIsEvaluatedOnceAndNeverAfterALoss) {
  {
    test::HeadlessGame g(at_level(1));
    g.until_cat();
    Win win(g);
    well_done_skript& w = win.now(1.0f, true, true, true);
    // The inputs are made worse before the second call. If it were evaluated, the win sound would
    // be heard twice and the star count would drop to 2, so unchanged values show that the call
    // was ignored.
    DrawLine::fill_amount = 0.1f;
    well_done_skript::hviezda1_ziskana = false;
    w.well_done_prid();
    win.until(0.5);
    EXPECT_EQ(win.timeline().count("well"), 1);
    EXPECT_EQ(_menu::pole_score[0], 200);
    EXPECT_EQ(_menu::levelka, 2);
    EXPECT_EQ(well_done_skript::pocet_hviezd, 3);
  }
  {
    test::HeadlessGame g(at_level(1));
    g.until_cat();
    // The loss comes first here. The win that follows must leave progress, score and panel as they
    // were, which is why the panel is still expected at its waiting place, x = -2400.
    _game::on_main_camera()->failed_prid();
    auto* w = well_done_skript::find();
    w->well_done_prid();
    g.seconds(1);
    EXPECT_FALSE(_game::well_done_vybehlo);
    EXPECT_EQ(_menu::levelka, 1);
    EXPECT_EQ(_menu::pole_score[0], 0);
    EXPECT_FLOAT_EQ(g.get("Canvas/well_done").anchored_position().x, -2400);
  }
}

// --- the rating prompt or an interstitial, a second after the count-up ---

TEST(RatingPrompt, LevelTenWithTwoStarsOnAFreshInstall) {
  test::HeadlessGame g(at_level(5));
  g.until_cat();
  // The fifth level's layout played as level 10.
  _menu::hrana_levelka = 10;
  _menu::levelka = 10;
  Win win(g);
  win.now(0.6f, true, true, false);
  win.until(3);
  const Timeline& tl = win.timeline();
  // The second star lands at 0.86 and the count takes 0.2 s, so counting ends at 1.06. The buttons
  // are then due at 1.70 and the prompt at 2.06.
  const double counted = 0.86 + 0.2;
  expect_at(tl.first("hit01"), counted + 0.64, "the button pop");
  expect_at(Timeline::first_time(tl.prompt_x, [](float x) { return x == 0; }), counted + 1.0, "the prompt");
  // Confetti belongs to three stars only, so neither its sound nor its flag may appear with two.
  EXPECT_FALSE(tl.first("konfety").has_value());
  EXPECT_FALSE(Timeline::first_time(tl.confetti_flag, [](bool b) { return b; }).has_value());
}

TEST(RatingPrompt, ComesOnLevelsFiveTenAndFifteenUntilAnswered) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  auto* w = well_done_skript::find();
  auto& ads = start_interstitials(g);
  int shown = 0;
  ads.add_handler(platform::AdEvent::interstitial_shown, [&](const platform::AdEventInfo&) { ++shown; });
  _menu::levelka = 20;
  // Plays out one decision for a level and returns whether the prompt came. It calls ukaz_buttons
  // directly, since the choice between prompt and ad is timed from there and needs no complete
  // win.
  auto offered = [&](int level) {
    _menu::hrana_levelka = level;
    w->rating_menu1_odid();
    // Any ad on screen closes first, so each case can show one.
    for (int i = 0; i < 900 && (ads.showing_fullscreen() || !ads.interstitial_is_ready()); ++i) g.frames(1);
    // Compared with the counter afterwards, because ads shown for earlier levels are already in
    // it.
    int before = shown;
    // The pause since the last full-screen ad is over, so only the rating rule decides.
    ogury_skript::cas_interstitial = static_cast<float>(ogury_skript::min_pauza_interstitial);
    w->ukaz_buttons();
    // The decision falls one second after ukaz_buttons. Stopping at 0.95 s shows that nothing
    // comes early, and the next 0.1 s carries the clock past it to 1.05.
    g.seconds(0.95);
    EXPECT_EQ(w->rating_menu1->anchored_position().x, -6000) << "too early, level " << level;
    g.seconds(0.1);
    bool prompt = w->rating_menu1->anchored_position().x == 0;
    // Gives the ad time to report that it is on screen before the counter is read.
    g.frames(2);
    bool ad = shown > before;
    EXPECT_NE(prompt, ad) << "level " << level << ": exactly one of the two";
    return prompt;
  };
  // The neighbours 4, 6, 11 and 16 catch a range that is off by one, and 600 shows that being a
  // multiple of five is not enough.
  for (int level : {4, 5, 6, 10, 11, 15, 16, 600}) {
    bool expected = level == 5 || level == 10 || level == 15;
    EXPECT_EQ(offered(level), expected) << "level " << level;
  }
  // Answered once: every level gets the interstitial.
  platform::key_value_store(g.engine()).set_int("rating", 1);
  for (int level : {5, 10, 15}) EXPECT_FALSE(offered(level)) << "level " << level;
}

TEST(RatingPrompt, AnAnswerIsKeptAcrossStartsAndSendsToTheStore) {
  test::TempDir dir;
  {
    test::HeadlessGame g(at_level(5, dir.path()));
    g.until_cat();
    auto* w = well_done_skript::find();
    // The prompt is opened by hand, so the test depends on neither a win nor the one-second wait.
    w->rating_menu1_prid();
    EXPECT_EQ(w->rating_menu1->anchored_position().x, 0);
    // "Not really" swaps the panels; "Write a review" answers and opens the store page.
    g.get("Canvas/rating_menu1/okno/nie_btn").get_component<platform::Button>()->click();
    EXPECT_EQ(w->rating_menu1->anchored_position().x, -6000);
    EXPECT_EQ(w->rating_menu2->anchored_position().x, 0);
    // Moving on to the second panel is not an answer yet. If it were stored here, a player who
    // left at this point would not be asked again.
    EXPECT_FALSE(platform::key_value_store(g.engine()).has_key("rating"));
    g.get("Canvas/rating_menu2/okno/rate_btn").get_component<platform::Button>()->click();
    EXPECT_EQ(w->rating_menu2->anchored_position().x, -6000);
    auto& app = platform::AppServices::of(g.engine());
    EXPECT_EQ(app.last_link(), "market://details?id=" + app.application_id());
    EXPECT_EQ(app.application_id(), "sk.mnau.game");
  }
  {
    // On the disk, and the next start offers the interstitial on level 5.
    platform::KeyValueStore disk(dir.path() / platform::kStoreFileName);
    EXPECT_EQ(disk.get_int("rating"), 1);
  }
  // A second game on the same directory, started after the first has ended, so the answer can
  // reach it only through the stored file.
  test::HeadlessGame g(at_level(5, dir.path()));
  g.until_cat();
  auto* w = well_done_skript::find();
  w->ukaz_buttons();
  // Longer than the one second after which level 5 would otherwise show its prompt.
  g.seconds(1.2);
  EXPECT_EQ(w->rating_menu1->anchored_position().x, -6000);
}

TEST(RatingPrompt, EachAnswerIsStoredAtOnce) {
  const std::pair<const char*, const char*> answers[] = {
      {"Canvas/rating_menu1/okno/rate_btn", "rating_menu1"},
      {"Canvas/rating_menu1/okno/neskor_btn", "rating_menu1"},
      {"Canvas/rating_menu2/okno/nikdy_btn", "rating_menu2"},
  };
  // Each button gets a fresh directory, because an answer left by the previous one would make the
  // disk check pass without a click.
  for (auto [button, panel] : answers) {
    test::TempDir dir;
    test::HeadlessGame g(at_level(1, dir.path()));
    g.frames(3);
    Node& p = g.get(std::string("Canvas/") + panel);
    // The panel is put on show by hand, so that finding it at -6000 afterwards proves the click
    // sent it away.
    p.set_anchored_position({0, 0});
    g.get(button).get_component<platform::Button>()->click();
    EXPECT_EQ(p.anchored_position().x, -6000) << button;
    // The file is opened a second time while the game is still running, which shows that the
    // answer is written by the click and not at shutdown.
    platform::KeyValueStore disk(dir.path() / platform::kStoreFileName);
    EXPECT_EQ(disk.get_int("rating"), 1) << button;
  }
}

TEST(ButtonGroup, MovesRightOnlyWhenTheLineShopAloneIsShown) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  auto* w = well_done_skript::find();
  Node& cat_btn = g.get("Canvas/well_done/buttons/macka_btn");
  Node& line_btn = g.get("Canvas/well_done/buttons/ciara_btn");
  // The shifted case comes first on purpose: the cases after it then also check that the group is
  // moved back from 85 to 0.
  const std::tuple<bool, bool, float> cases[] = {
      {false, true, 85}, {true, true, 0}, {true, false, 0}, {false, false, 0}};
  for (auto [cat, line, x] : cases) {
    cat_btn.set_active(cat);
    line_btn.set_active(line);
    w->ukaz_buttons();
    EXPECT_FLOAT_EQ(w->buttons->anchored_position().x, x) << cat << line;
  }
}

// A copy of the game scene named "test_level": recorded in memory, never saved, no prompt.
TEST(TestLevel, RecordsInMemoryAndShowsNoPromptOrAd) {
  reset_game_state();
  test::TempDir assets;
  namespace fs = std::filesystem;
  fs::path real = MNAU_TEST_ASSETS;
  // Everything except the scenes is linked rather than copied. The scenes directory has to be a
  // real one, since adding a file to a linked one would change the actual assets.
  for (const auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes")
      fs::create_directory_symlink(e.path(), assets.path() / e.path().filename());
  fs::create_directory(assets.path() / "scenes");
  fs::copy_file(real / "scenes/_game9.json", assets.path() / "scenes/test_level.json");

  test::HeadlessGame::Options o;
  o.scene = "test_level";
  o.assets = assets.path();
  test::HeadlessGame g(o);
  g.until_cat();
  ASSERT_EQ(g.engine().scenes().active().name(), "test_level");
  auto& store = platform::key_value_store(g.engine());
  auto& ads = start_interstitials(g);
  g.seconds(1.5);
  // An ad must be loaded and ready; otherwise its absence at the end would say nothing about the
  // scene's name.
  ASSERT_TRUE(ads.interstitial_is_ready());
  int shown = 0;
  ads.add_handler(platform::AdEvent::interstitial_shown, [&](const platform::AdEventInfo&) { ++shown; });

  // Level 15 with no answer stored is one of the levels that offer the prompt in the normal scene,
  // so only the scene's name can hold it back.
  _menu::hrana_levelka = 15;
  _menu::levelka = 15;
  Win win(g);
  win.now(1.0f, true, true, true);
  EXPECT_EQ(_menu::levelka, 16);
  EXPECT_EQ(_menu::pole_score[14], 200);
  EXPECT_EQ(store.get_int("levelka"), 1);  // the first start's save, untouched
  // Counting ends at 1.28 s and the prompt or ad would be due at 2.28, well before this stop.
  win.until(3.5);
  EXPECT_FALSE(Timeline::first_time(win.timeline().prompt_x, [](float x) { return x == 0; }).has_value());
  EXPECT_EQ(shown, 0);
}

}  // namespace
