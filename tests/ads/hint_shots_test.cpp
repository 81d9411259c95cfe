// Level 4 as a player meets it with the local advertising service: the hint button
// comes once a video has loaded, the video plays to its end, the hint is revealed with
// its pencil (pictures at 0.4, 1.5 and 3.2 s into the reveal go to hint_shots/ in the
// test program's build folder), and drawing the hinted line wins the level.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/host.h"
#include "core/game.h"
#include "headless_game.h"
#include "platform/engine/node.h"
#include "platform/pathline/path_line.h"
#include "platform/render/renderer.h"
#include "platform/services/ad_service.h"
#include "platform/engine/input.h"
#include "platform/ui/rect_transform.h"

using namespace mnau;
using namespace mnau::game;
using platform::Vec2;

namespace {

template <class Pred>
bool run_until(test::HeadlessGame& g, double limit, Pred done) {
  for (double t = 0; t < limit && !done(); t += 1.0 / 60) g.frames(1);
  return done();
}

TEST(HintEndToEnd, TheHintButtonsVideoRevealsTheTracedLineAndDrawingItWins) {
  test::HeadlessGame::Options o;
  o.level = 4;
  o.render = true;
  test::HeadlessGame g(o);
  g.until_cat();
  ASSERT_EQ(platform::ad_service(g.engine()).name(), "local");
  platform::Node& button = g.get("Canvas/game_ui/hint_btn");
  ASSERT_TRUE(run_until(g, 5, [&] { return button.active_in_hierarchy(); })) << "no hint button";

  auto* rt = button.get_component<platform::RectTransform>();
  rt->force_layout();
  Vec2 at = rt->screen_quad().bounds().center();
  g.pointer_down_screen(at);
  g.frames(1);
  g.pointer_up_screen(at);
  g.frames(1);
  ASSERT_TRUE(platform::ad_service(g.engine()).showing_fullscreen()) << "the press showed no video";
  ASSERT_TRUE(run_until(g, 20, [] { return _game::hint->active_self(); })) << "the video gave no hint";
  EXPECT_FALSE(platform::ad_service(g.engine()).showing_fullscreen());

  std::filesystem::path dir = MNAU_HINT_SHOTS;
  std::filesystem::remove_all(dir);
  double reveal = g.time();
  for (auto [when, file] : {std::pair{0.4, "hints-0.4s.png"}, {1.5, "hints-1.5s.png"}, {3.2, "hints-3.2s.png"}}) {
    run_until(g, 5, [&] { return g.time() - reveal >= when - 1.0 / 60; });
    g.host().renderer()->request_screenshot(dir / file);
    g.frames(1);
    EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
  }

  platform::Node& line = *_game::hint->find("ciara_hint");
  std::vector<Vec2> path;
  for (Vec2 v : line.get_component<platform::PathLine>()->vertices()) path.push_back(line.transform_point(v));
  g.drag(path, 0.2f);
  EXPECT_TRUE(run_until(g, 20, [] { return _game::well_done_vybehlo; })) << "the hinted line did not win";
}

}  // namespace

namespace {

struct PanelShape {
  const char* name;
  int width, height;
};

// The local service's full-screen panels at the narrowest and widest screens the game
// supports: they cover the screen, their title, countdown and close control stand on it,
// and Escape lets the player out of a rewarded video (pictures in hint_shots/).
TEST(LocalAdPanels, FitEveryScreenShapeAndLetThePlayerOut) {
  std::filesystem::path dir = MNAU_HINT_SHOTS;
  std::filesystem::create_directories(dir);
  for (PanelShape shape : {PanelShape{"4x3", 1440, 1080}, PanelShape{"21x9", 2520, 1080}}) {
    for (bool rewarded : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + (rewarded ? " rewarded" : " interstitial"));
      test::HeadlessGame::Options o;
      o.level = 4;
      o.render = true;
      o.width = shape.width;
      o.height = shape.height;
      test::HeadlessGame g(o);
      g.until_cat();
      platform::AdService& ads = platform::ad_service(g.engine());
      ads.init_interstitials();
      ads.fetch_rewarded();
      g.seconds(1.5);  // the local service's loads
      rewarded ? ads.show_rewarded() : ads.show_interstitial();
      ASSERT_TRUE(ads.showing_fullscreen());
      // Mid-countdown. (The headless host's stand-in viewer closes an interstitial the
      // moment its close control comes; the panel's own test covers that control.)
      g.seconds(2.5);
      std::string file = std::string("ads-") + shape.name + (rewarded ? "-rewarded.png" : "-interstitial.png");
      g.host().renderer()->request_screenshot(dir / file);
      // The picture is written once a frame has been drawn; a slow build may need a few.
      for (int i = 0; i < 30 && !std::filesystem::exists(dir / file); ++i) g.frames(1);
      EXPECT_TRUE(std::filesystem::exists(dir / file));

      const platform::Rect screen{{0, 0}, {static_cast<float>(shape.width), static_cast<float>(shape.height)}};
      auto bounds = [&](const char* path) {
        auto* rt = g.get(path).get_component<platform::RectTransform>();
        rt->force_layout();
        return rt->screen_quad().bounds();
      };
      platform::Rect full = bounds("ads_overlay/fullscreen");
      EXPECT_LE(full.min.x, 0.5f);
      EXPECT_LE(full.min.y, 0.5f);
      EXPECT_GE(full.max().x, screen.max().x - 0.5f);
      EXPECT_GE(full.max().y, screen.max().y - 0.5f);
      std::vector<const char*> parts = {"ads_overlay/fullscreen/title", "ads_overlay/fullscreen/countdown"};
      if (rewarded) parts.push_back("ads_overlay/fullscreen/close");
      for (const char* part : parts) {
        EXPECT_TRUE(g.get(part).active_in_hierarchy()) << part;
        platform::Rect r = bounds(part);
        EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max().x <= screen.max().x && r.max().y <= screen.max().y)
            << part << " leaves the screen";
      }
      if (rewarded) {  // a rewarded video can be left at any time
        g.key(platform::Key::escape);
        g.frames(2);
        EXPECT_FALSE(ads.showing_fullscreen()) << "Escape did not let the player out";
      }
    }
  }
}

}  // namespace
