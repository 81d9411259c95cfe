// The interface's small components on the real game scene: button feedback and the
// hand cursor through the pointer, the backdrop picker, gated elements, the attention
// wiggle, the random sprite, and the layout on every screen shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/composition.h"
#include "core/game.h"
#include "core/menu.h"
#include "headless_game.h"
#include "log_lines.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/rect_transform.h"
#include "ui/funny_tween.h"
#include "ui/moj_btn_skript.h"
#include "ui/pozadie_skript.h"
#include "ui/prisposob_platno.h"
#include "ui/sprite_nahoda.h"
#include "ui/ukazovac_buttonu_skript.h"

using namespace mnau;
using namespace mnau::game;
using platform::CursorShape;
using platform::Node;
using platform::Vec2;

namespace {

test::HeadlessGame::Options at(int level, int width = 1920, int height = 1080) {
  test::HeadlessGame::Options o;
  o.level = level;
  o.width = width;
  o.height = height;
  return o;
}

// The menu with its group in.
struct Menu {
  explicit Menu(int width = 1920, int height = 1080) : g(options(width, height)) {
    g.until_cat();
    // 42 more frames after the cat, so the button group has arrived before a test measures or
    // points at it.
    g.seconds(0.7);
  }
  static test::HeadlessGame::Options options(int w, int h) {
    // Runs while g's argument is being made, so the game's static state is reset before the host
    // boots. A reset in the constructor's body would come after the boot.
    reset_game_state();
    return at(0, w, h);
  }
  test::HeadlessGame g;
};

// The rect is in the element's own space; the result is in screen pixels, as the
// pointer_..._screen helpers take them. The node must carry a RectTransform.
Vec2 centre_of(Node& n) {
  auto* rect = n.get_component<platform::RectTransform>();
  return rect->local_to_screen(rect->rect().center());
}

int count(const std::vector<std::string>& log, const std::string& call) {
  return static_cast<int>(std::count(log.begin(), log.end(), call));
}

TEST(ButtonFeedback, SoundsGrowthAndTheHandFollowThePointer) {
  Menu m;
  auto& g = m.g;
  auto& audio = platform::AudioSystem::of(g.engine());
  Node& options = g.get("Canvas/buttons_menu/options_btn");
  // Growth is measured against the scale the scene gives the button, which need not be 1.
  const float scale = options.local_scale().x;
  // Drops the calls made while the menu came in, so the counts below cover this test's pointer
  // alone.
  audio.clear_call_log();
  g.pointer_move_screen(centre_of(options));
  g.frames(1);
  EXPECT_EQ(count(audio.call_log(), "one_shot gramec/button_over"), 1);
  EXPECT_FLOAT_EQ(options.local_scale().x, scale * 1.1f);
  EXPECT_EQ(platform::cursor::current(), CursorShape::hand);
  g.pointer_move_screen({5, 5});
  g.frames(1);
  EXPECT_FLOAT_EQ(options.local_scale().x, scale);
  EXPECT_EQ(platform::cursor::current(), CursorShape::arrow);
  // tap takes world units, so the pixel position goes back through the camera, and tap maps it to
  // the screen again.
  g.tap(platform::Camera::main()->screen_to_world(centre_of(options)));
  EXPECT_EQ(count(audio.call_log(), "one_shot gramec/button_click"), 1);
  EXPECT_FLOAT_EQ(options.local_scale().x, scale) << "a click restores the size";
}

TEST(ButtonFeedback, WithoutSettingsBothSoundsAndNoChangeOfLook) {
  Menu m;
  auto& g = m.g;
  Node& b = g.get("Canvas/buttons_menu/how_btn");
  // The script goes together with its settings and is then added anew, so the new one starts on a
  // node without moj_btn_vlastnosti. The frame in between separates the removal from the new
  // start.
  b.get_component<moj_btn_vlastnosti>()->destroy();
  b.get_component<moj_btn_skript>()->destroy();
  g.frames(1);
  b.add_component<moj_btn_skript>();
  g.frames(1);
  auto& audio = platform::AudioSystem::of(g.engine());
  audio.clear_call_log();
  const auto before = b.local_scale();
  g.pointer_move_screen(centre_of(b));
  g.frames(1);
  EXPECT_EQ(b.local_scale().x, before.x);
  g.tap(platform::Camera::main()->screen_to_world(centre_of(b)));
  // The pointer already rests on the button when the tap begins, so hover and click together give
  // one over sound.
  EXPECT_EQ(count(audio.call_log(), "one_shot gramec/button_over"), 1);
  EXPECT_EQ(count(audio.call_log(), "one_shot gramec/button_click"), 1);
  EXPECT_EQ(b.local_scale().x, before.x);
}

TEST(ButtonFeedback, AControlThatCannotBePressedKeepsTheArrow) {
  Menu m;
  auto& g = m.g;
  Node& b = g.get("Canvas/buttons_menu/options_btn");
  // Switched off before the pointer arrives, so the hover itself meets a control that cannot be
  // pressed.
  b.get_component<platform::Button>()->interactable = false;
  g.pointer_move_screen(centre_of(b));
  g.frames(1);
  EXPECT_EQ(platform::cursor::current(), CursorShape::arrow);
}

TEST(Backdrop, EveryFiveLevelsShareAPictureAndAScenery) {
  struct Case {
    int level, picture, scenery;
    bool dark;
  };
  // Levels 5 and 6 check both sides of a block's edge, and level 0 falls in with the first block.
  // Pictures and sceneries repeat at different lengths: 21 gives picture 1 with scenery 5, 26
  // gives 2 with 6. Between 343 and 344 the scenery changes from 2 to 4 although no block of five
  // ends there.
  for (Case c : {Case{0, 1, 1, false}, Case{1, 1, 1, false}, Case{5, 1, 1, false}, Case{6, 2, 2, true},
                 Case{21, 1, 5, true}, Case{26, 2, 6, true}, Case{66, 2, 1, false}, Case{341, 1, 2, true},
                 Case{343, 1, 2, true}, Case{344, 1, 4, false}, Case{600, 4, 3, false}}) {
    auto v = pozadie_skript::pre_levelku(c.level);
    EXPECT_EQ(v.obrazok, c.picture) << "level " << c.level;
    EXPECT_EQ(v.sceneria, c.scenery) << "level " << c.level;
    EXPECT_EQ(v.tmava, c.dark) << "level " << c.level;
  }
}

TEST(Backdrop, TheSceneShowsOnlyTheChosenPairAndCoversTheView) {
  for (auto [level, picture, scenery, dark] : {std::tuple{1, "pozadie01", "pozo001", false},
                                               std::tuple{7, "pozadie02", "pozo002", true}}) {
    reset_game_state();
    test::HeadlessGame g(at(level, 1440, 1080));
    g.until_cat();
    g.frames(2);
    Node& box = g.get("pozadie");
    int shown = 0;
    // Adds 1 for each child switched on. A total of 2, with both named children on, proves that
    // the others are off.
    for (Node* child : box.children()) shown += child->active_self();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(box.find(picture)->active_self());
    EXPECT_TRUE(box.find(scenery)->active_self());
    EXPECT_EQ(pozadie_skript::cierna_farba, dark);
    // The backdrop reaches past every edge of the view.
    auto* cam = platform::Camera::main();
    Vec2 half = cam->half_extents();
    Vec2 scale = box.lossy_scale();
    auto* p = box.find(picture)->get_component<platform::SpriteRenderer>();
    // size is the full extent before scaling, so half of it times the box's scale is compared with
    // the camera's half extent; 1e-3 absorbs rounding.
    EXPECT_GE(p->size.x * scale.x / 2 + 1e-3f, half.x);
    EXPECT_GE(p->size.y * scale.y / 2 + 1e-3f, half.y);
    // The half-size comparison covers both the left and right edge only when the backdrop is
    // centred on the camera.
    EXPECT_NEAR(box.position().x, cam->node().position().x, 1e-3);
  }
}

// A frame can be drawn before the scene's first update (a window's first frame through
// OpenGL, right after the level's scene replaced the first one): then no backdrop
// picture may be shown, not all seventeen (each a full-screen picture to make);
// afterwards only the chosen pair is.
TEST(Backdrop, NoneIsShownBeforeTheChoiceAndOnlyThePairAfter) {
  reset_game_state();
  test::HeadlessGame g(at(1, 1440, 1080));
  // Looks the backdrop up on each call, because the scene reloads during until_cat and a kept
  // reference would belong to the old one.
  auto shown = [&] {
    int n = 0;
    for (Node* child : g.get("pozadie").children()) n += child->active_in_hierarchy();
    return n;
  };
  EXPECT_EQ(shown(), 0);  // the scene is loaded, nothing has started yet
  g.until_cat();
  EXPECT_EQ(shown(), 2);
}

TEST(GatedElement, HiddenBelowTheLevelOrStarTotal) {
  struct Case {
    int min_levelka, min_stars, levelka, stars;
    bool hidden;
  };
  // A minimum is met by reaching it: level 9 of 10 hides, level 10 shows, and 0 sets no condition.
  // Both must hold: in the last case level 12 passes, but 5 stars of 30 still hide the element.
  for (Case c : {Case{10, 0, 9, 0, true}, Case{10, 0, 10, 0, false}, Case{0, 0, 1, 0, false},
                 Case{0, 30, 50, 29, true}, Case{0, 30, 1, 30, false}, Case{10, 30, 12, 5, true}}) {
    EXPECT_EQ(ukazovac_buttonu_skript::skryte(c.min_levelka, c.min_stars, c.levelka, c.stars), c.hidden)
        << c.min_levelka << "/" << c.min_stars << " at " << c.levelka << "/" << c.stars;
  }
  // In the scene, at its start.
  reset_game_state();
  test::HeadlessGame g(at(1));
  g.until_cat();
  Node& target = g.get("Canvas/game_ui/hint_btn");
  // Switched on first, so the check at the end cannot pass on a button that was off already.
  target.set_active(true);
  auto& gate = g.get("Canvas/game_ui").add_component<ukazovac_buttonu_skript>();
  gate.target = &target;
  // The game runs level 1, below this limit, and the limit is set before the frame in which the
  // gate first runs.
  gate.min_levelka = 10;
  g.frames(1);
  EXPECT_FALSE(target.active_self());
}

TEST(FunnyTween, TypeThreeWigglesEveryTwoSecondsForAsLongAsItLives) {
  reset_game_state();
  test::HeadlessGame g(at(1));
  g.until_cat();
  Node& n = g.get("Canvas/game_ui/restart3_btn");
  auto& f = n.add_component<funny_tween>();
  f.typ_animacie = 3;
  g.frames(1);
  // With the frame above this makes 115 frames, just short of the 120 in 2 s.
  g.seconds(1.9);
  EXPECT_FLOAT_EQ(n.local_scale().x, 1) << "the first wiggle comes after 2 s";
  for (int round = 0; round < 4; ++round) {
    float most = 0;
    // 120 frames are one 2 s period, so each round holds a wiggle. The peak is sampled every
    // frame, since the scale at the end of a round says nothing about it.
    for (int i = 0; i < 120; ++i) {
      g.frames(1);
      most = std::max(most, n.local_scale().x);
    }
    EXPECT_GT(most, 1.15f) << "round " << round;
  }
  // The tolerance is wide because the last round may end while the scale is still moving.
  EXPECT_NEAR(n.local_scale().x, 1, 0.2f);
}

TEST(RandomSprite, PicksOneOfItsPicturesOrSaysItHasNone) {
  reset_game_state();
  test::HeadlessGame g(at(1));
  g.until_cat();
  Node* a = g.engine().scenes().active().create_node("nahoda");
  auto& r = a->add_component<platform::SpriteRenderer>();
  auto& s = a->add_component<sprite_nahoda>();
  s.obrazky = {{"art/food/ryba.svg"}, {"art/food/syr.svg"}};
  Node* b = g.engine().scenes().active().create_node("prazdna");
  b->add_component<platform::SpriteRenderer>();
  b->add_component<sprite_nahoda>();
  // Installed after the nodes are made but before the frame that starts their components, so it
  // catches the message of the empty one. The count of exactly 1 also shows that the node with
  // pictures stays silent.
  test::LogLines log;
  g.frames(1);
  EXPECT_TRUE(r.sprite.path == "art/food/ryba.svg" || r.sprite.path == "art/food/syr.svg");
  EXPECT_EQ(log.count("CHYBA !!!  nemas priradene ziadne obrazky!!!"), 1);
}

TEST(CanvasFit, WiderScreensMatchTheHeightNarrowerTheWidth) {
  const Vec2 ref{1920, 1080};
  // 1 matches the height and 0 the width. The reference shape, 1.78 wide to 1 high, counts as
  // wide, as does 2.33; 1.33 and 0.63 are narrower.
  EXPECT_EQ(prisposob_platno::match_for({1920, 1080}, ref), 1);
  EXPECT_EQ(prisposob_platno::match_for({2520, 1080}, ref), 1);
  EXPECT_EQ(prisposob_platno::match_for({1440, 1080}, ref), 0);
  EXPECT_EQ(prisposob_platno::match_for({1000, 1600}, ref), 0);
}

// Every control of the menu, its panels and the level interface lies wholly on screen
// and is at least 80 reference pixels across, at every screen shape.
TEST(Layout, EveryControlIsOnScreenAndTouchSized) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1440, 1080}, std::pair{2520, 1080}, std::pair{1000, 900}}) {
    Menu m(w, h);
    auto& g = m.g;
    _menu& menu = *platform::Camera::main()->node().get_component<_menu>();
    auto check = [&](const char* group) {
      // Lets a panel that was just opened finish coming in, so its resting place is measured and
      // not a point on the way.
      g.seconds(1.2);
      for (auto* b : g.get(group).get_components_in_children<platform::Button>()) {
        auto* rect = b->get_component<platform::RectTransform>();
        platform::Rect r = rect->screen_quad().bounds();
        // The height in the element's own layout units, not in screen pixels, so one limit of 80
        // serves every screen shape.
        float ref = rect->size().y;
        // Half a pixel of slack on each edge absorbs rounding in the layout.
        EXPECT_GE(r.min.x, -0.5f) << b->node().path() << " at " << w << "x" << h;
        EXPECT_GE(r.min.y, -0.5f) << b->node().path() << " at " << w << "x" << h;
        EXPECT_LE(r.max().x, w + 0.5f) << b->node().path() << " at " << w << "x" << h;
        EXPECT_LE(r.max().y, h + 0.5f) << b->node().path() << " at " << w << "x" << h;
        EXPECT_GE(ref, 80) << b->node().path();
      }
    };
    check("Canvas/main_menu");
    check("Canvas/buttons_menu");
    check("Canvas/developed");
    // Panels are opened one at a time, and each is sent away before the next comes. The last can
    // stay, as every screen shape boots a new menu.
    menu.options_menu_prid();
    check("Canvas/options_menu");
    menu.options_menu_odid();
    menu.how_menu_prid();
    check("Canvas/how_menu");
    menu.how_menu_odid();
    menu.cheat_menu_prid();
    check("Canvas/cheat_menu");
  }
}

}  // namespace
