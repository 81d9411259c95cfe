// The cat's set-up on its first frame and its release, on the real game scene.
#include "cat_fixture.h"
#include "platform/physics/joints.h"
#include "platform/render/soft_body_renderer.h"
#include "platform/resources/resources.h"

using namespace mnau;
using namespace mnau::test;
using game::_game;
using game::macka_controller;
using platform::Node;
using platform::Vec2;

namespace {

// Waits for the game scene that stays (the first copy reloads for the persistent root);
// the cat comes 0.2 s later, so the level can still be changed here.
void until_final_scene(HeadlessGame& g) {
  // Without these frames until_level could find the level of the first copy, which is about to be
  // replaced.
  g.frames(2);
  until_level(g);
}

// Gives the names, in child order, of the direct children that start with "obr" and are switched
// on themselves, whatever the state of their parents. More than one name means that two pictures
// lie on top of each other.
std::vector<std::string> active_pictures(Node& food) {
  std::vector<std::string> out;
  for (Node* c : food.children())
    if (c->name().rfind("obr", 0) == 0 && c->active_self()) out.push_back(c->name());
  return out;
}

}  // namespace

TEST(CatSetUp, FoodEntriesPicturesAndHangingItemsByLevel) {
  struct Item {
    const char* name;
    bool counts;          // in jedla
    const char* picture;  // the one shown, when it counts
    // Body not simulated until the release. It matters only for items that count, so the uncounted
    // rows of level 7 say false although that level hangs them too.
    bool hangs;
  };
  struct Case {
    int level;
    bool hang_second;  // set jedlo_simulated2 on the level before the cat comes
    std::vector<Item> items;
  };
  // The three levels have one, two and three counted items. For "jedlo" the picture is the
  // remainder plus 1 at levels 7 and 323 (0 gives obr001, 4 gives obr005), while the same
  // remainder 4 at level 401 gives obr015, ten higher.
  const Case cases[] = {
      // uroven007 hangs all three; only "jedlo" counts up to 200, (7 - 1) mod 6 = 0.
      {7,
       false,
       {{"jedlo", true, "obr001", true}, {"jedlo2", false, "", false}, {"jedlo3", false, "", false}}},
      // uroven123 hangs "jedlo" and "jedlo3"; (323 - 1) mod 6 = 4.
      {323,
       false,
       {{"jedlo", true, "obr005", true}, {"jedlo2", true, "obr016", false}, {"jedlo3", false, "", false}}},
      // uroven001 hangs nothing by itself; (401 - 1) mod 6 = 4.
      {401,
       true,
       {{"jedlo", true, "obr015", false},
        {"jedlo2", true, "obr006", true},
        {"jedlo3", true, "obr017", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    HeadlessGame g(at_level(c.level));
    until_final_scene(g);
    if (c.hang_second) {
      // Must be set before until_cat, because the cat's set-up reads it from the level.
      hodnoty().jedlo_simulated2 = true;
      level_node().find("jedlo2")->set_position(platform::Vec3(0, 4, 0));
    }
    until_cat(g);
    auto& mc = controller();
    // Filled in table order, so the comparison below also fixes the order of jedla.
    std::vector<Node*> expected_entries;
    std::vector<Vec2> start;
    for (const Item& it : c.items) {
      Node& f = *level_node().find(it.name);
      start.push_back(f.position().xy());
      // An item that does not count is switched off as a whole, so there is no picture or body
      // left to check.
      EXPECT_EQ(f.active_self(), it.counts) << it.name;
      if (!it.counts) continue;
      expected_entries.push_back(&f);
      EXPECT_FALSE(sprite_shown(f)) << it.name << ": its own picture gives way";
      EXPECT_EQ(active_pictures(f), std::vector<std::string>{it.picture}) << it.name;
      EXPECT_EQ(rb(&f)->simulated(), !it.hangs) << it.name;
    }
    // Asserted because the loop below indexes jedla by the expected size.
    ASSERT_EQ(mc.jedla.size(), expected_entries.size());
    for (size_t i = 0; i < expected_entries.size(); ++i) EXPECT_EQ(mc.jedla[i].get(), expected_entries[i]);
    // The flag reads the other way round from its name: it is true when the item hangs, which is
    // when its body is not simulated.
    EXPECT_EQ(mc.jedlo_simulated, c.items[0].hangs);
    EXPECT_EQ(mc.jedlo_simulated2, c.items[1].counts && c.items[1].hangs);

    // Hanging items stay put until the release, then fall.
    g.seconds(1);
    for (size_t i = 0; i < c.items.size(); ++i) {
      if (!c.items[i].counts || !c.items[i].hangs) continue;
      // Compared exactly: a hanging item may not sink even slightly during the second before the
      // release.
      EXPECT_EQ(level_node().find(c.items[i].name)->position().xy(), start[i]) << c.items[i].name;
    }
    mc.odisti_macku();
    g.seconds(0.3);
    for (size_t i = 0; i < c.items.size(); ++i) {
      if (!c.items[i].counts || !c.items[i].hangs) continue;
      Node& f = *level_node().find(c.items[i].name);
      EXPECT_TRUE(rb(&f)->simulated()) << c.items[i].name;
      EXPECT_LT(f.position().y, start[i].y - 0.2f) << c.items[i].name << " falls after the release";
    }
  }
}

// Level 0 is the menu: its cat is set up free from the start, so neither the ring nor kruh is held
// and no release is needed.
TEST(CatSetUp, TheMenuCatSkipsFoodAndHoldsNothing) {
  HeadlessGame g(at_level(0));
  until_cat(g);
  auto& mc = controller();
  ASSERT_EQ(mc.jedla.size(), 1u);  // the background level's "jedlo" is still watched
  Node& food = *level_node().find("jedlo");
  EXPECT_TRUE(sprite_shown(food)) << "no picture is chosen in the menu";
  EXPECT_EQ(kruh_body().constraints(), platform::kFreezeNone);
  EXPECT_EQ(_game::kruh->parent(), &level_node()) << "kruh still leaves the cat";
  EXPECT_FALSE(cat_body().is_kinematic());
}

TEST(CatSetUp, AFixedCatAndKruhStayExactlyOnTheMarkerUntilReleased) {
  HeadlessGame g(at_level(1));  // uroven001 holds the cat in the air
  until_cat(g);
  // Asserted first, since the rest makes sense only for a level that fixes its cat.
  ASSERT_TRUE(controller().zafixuj_na_zaciatku);
  Vec2 marker = level_node().find("macka_poloha")->position().xy();
  // The ring is held by being kinematic and kruh by frozen constraints. They are separate bodies,
  // and holding just one would let the other pull on it.
  EXPECT_TRUE(cat_body().is_kinematic());
  EXPECT_EQ(kruh_body().constraints(), platform::kFreezeAll);
  for (int i = 0; i < 120; ++i) {
    g.frames(1);
    // Exact equality on each of the 120 frames catches a short wobble that a single check at the
    // end would miss. The assert stops at the first bad frame, so the message names where it
    // began.
    ASSERT_EQ(cat().position().xy(), marker) << "frame " << i;
    ASSERT_EQ(_game::kruh->position().xy(), marker) << "frame " << i;
  }
  // No speed may build up while held, or the cat would jump at the release.
  EXPECT_FLOAT_EQ(cat_body().velocity().length(), 0);
  controller().odisti_macku();
  EXPECT_FALSE(cat_body().is_kinematic());
  // Kruh may move after the release but still not turn, while the cat's own body is left without
  // constraints.
  EXPECT_EQ(kruh_body().constraints(), platform::kFreezeRotation);
  EXPECT_EQ(cat_rb().constraints(), platform::kFreezeNone);
  g.seconds(0.4);
  EXPECT_LT(cat().position().y, marker.y - 0.3f);
  EXPECT_LT(_game::kruh->position().y, marker.y - 0.3f);
}

TEST(CatSetUp, WithoutTheFixTheCatMayOnlyFallStraightDown) {
  HeadlessGame g(at_level(1));
  until_final_scene(g);
  // Changed between the level's arrival and the cat's, since the set-up takes its choice from
  // here.
  hodnoty().zafixuj_y = false;
  // A slope under the marker would roll a free cat away to the right.
  Vec2 marker = level_node().find("macka_poloha")->position().xy();
  block("stena_sikma", {marker.x, marker.y - 2}, {4, 0.3f}, -30);
  until_cat(g);
  EXPECT_FALSE(controller().zafixuj_na_zaciatku);
  // Only sideways movement is frozen, so gravity acts at once, before any release.
  EXPECT_EQ(kruh_body().constraints(), platform::kFreezePositionX);
  g.seconds(2);
  EXPECT_LT(cat().position().y, marker.y - 0.5f) << "it fell onto the slope";
  EXPECT_FLOAT_EQ(_game::kruh->position().x, marker.x);
  // The constraint is on kruh alone, so kruh keeps its x exactly while the soft ring around it may
  // shift a little on the slope.
  EXPECT_NEAR(cat().position().x, marker.x, 0.25f);
}

TEST(CatSetUp, HeldObjectsAndOtherSoftBodiesWaitForTheRelease) {
  HeadlessGame g(at_level(1));
  until_final_scene(g);
  Node& level = level_node();
  // Makes a box of mass 1 under the level node. The name is the only thing that tells held and
  // loose objects apart in this test.
  auto body_at = [&](const std::string& name, Vec2 at) {
    Node* n = level.scene()->create_node(name, &level);
    n->set_position(platform::Vec3(at, 0));
    n->add_component<platform::RigidBody2D>().set_mass(1);
    n->add_component<platform::BoxCollider2D>().set_size({1, 0.3f});
    return n;
  };
  Node* held = body_at("zastav_plosina", {-6, 4});
  Node* rail = body_at("zastav_vytah", {-3, 4});
  auto& slider = rail->add_component<platform::SliderJoint2D>();
  slider.angle = 0;  // slides along x only
  // Off from the start, so the joint found after the release must have been made by the release.
  slider.set_enabled(false);
  Node* loose = body_at("plosina", {6, 4});
  // A second soft body built like the cat.
  Node* klbko = level.scene()->create_node("klbko", &level);
  // Inactive while it is put together, so that the soft body starts with its centre body already
  // assigned.
  klbko->set_active(false);
  klbko->set_position(platform::Vec3(0, 4.5f, 0));
  Node* klbko_kruh = level.scene()->create_node("kruh", klbko);
  klbko_kruh->add_component<platform::RigidBody2D>().set_mass(1);
  klbko->add_component<platform::SoftBody>().center_body = klbko_kruh->get_component<platform::RigidBody2D>();
  klbko->set_active(true);

  // Listening starts before the cat comes, because the "zastavujem" lines are written during its
  // set-up.
  LogLines log;
  until_cat(g);
  std::string dots(42, '.');
  // One line each for the two "zastav" boxes; the loose box and the second soft body add none.
  EXPECT_EQ(log.count("zastavujem" + dots), 2);
  EXPECT_TRUE(klbko->get_component<platform::SoftBody>()->is_kinematic());
  // Both the ring and its centre are made kinematic; holding the ring alone would let the centre
  // drop out of it.
  EXPECT_TRUE(rb(klbko_kruh)->is_kinematic());
  Vec2 held_at = held->position().xy(), rail_at = rail->position().xy(), loose_at = loose->position().xy();
  g.seconds(1);
  EXPECT_EQ(held->position().xy(), held_at);
  EXPECT_EQ(rail->position().xy(), rail_at);
  EXPECT_LT(loose->position().y, loose_at.y - 1) << "an object without \"zastav\" is not held";
  EXPECT_FALSE(slider.has_joint());

  macka_controller::macka_odistena = false;
  controller().odisti_macku();
  EXPECT_EQ(log.count("<color=orange>odistujem macku</color>"), 1);
  EXPECT_EQ(log.count("odistujem" + dots + "zastav_plosina"), 1);
  EXPECT_EQ(log.count("odistujem" + dots + "zastav_vytah"), 1);
  EXPECT_TRUE(slider.has_joint());
  EXPECT_FALSE(klbko->get_component<platform::SoftBody>()->is_kinematic());
  EXPECT_FALSE(rb(klbko_kruh)->is_kinematic());
  g.seconds(0.5);
  EXPECT_LT(held->position().y, held_at.y - 0.5f);
  EXPECT_EQ(rail->position().xy(), rail_at) << "its slider runs along x: gravity cannot move it";
  // The push goes right and down with equal strength. With the slider working only the x part
  // shows: more than 0.5 to the right, within 0.001 in height.
  rb(rail)->add_force({300, -300}, platform::ForceMode::Impulse);
  g.seconds(0.2);
  EXPECT_GT(rail->position().x, rail_at.x + 0.5f);
  EXPECT_NEAR(rail->position().y, rail_at.y, 1e-3);
}

TEST(CatRelease, OnlyTheFirstStrokeReleasesAndEveryNewCatWaitsAgain) {
  HeadlessGame g(at_level(1));
  until_final_scene(g);
  // If this value survived, the first stroke of the new level would return early and its cat would
  // never be let go.
  macka_controller::macka_odistena = true;  // left over from the previous level
  until_cat(g);
  EXPECT_FALSE(macka_controller::macka_odistena);
  LogLines log;
  // The line tool's rule at the end of every stroke.
  auto stroke_ends = [] {
    // The guard against a second release stands with the caller here, so what is tested is that
    // the flag is cleared for a new cat and set by odisti_macku.
    if (macka_controller::macka_odistena) return;
    _game::macka->get_component<macka_controller>()->odisti_macku();
  };
  stroke_ends();
  EXPECT_TRUE(macka_controller::macka_odistena);
  g.seconds(0.5);
  Vec2 falling = cat().position().xy();
  stroke_ends();
  EXPECT_EQ(log.count("<color=orange>odistujem macku</color>"), 1);
  g.seconds(0.1);
  // Still lower than before the second stroke, so that stroke did not stop the fall.
  EXPECT_LT(cat().position().y, falling.y);
}

TEST(CatRelease, TheLineToolReleasesOnceWhateverTheNumberOfStrokes) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  g.seconds(0.5);  // drawing is suspended for the first moments
  LogLines log;
  Vec2 marker = level_node().find("macka_poloha")->position().xy();
  // Drawn well to the left of the cat, so it is the end of the stroke that lets the cat go and not
  // contact with the line.
  g.drag({{-8, 3}, {-6, 3}});
  EXPECT_TRUE(macka_controller::macka_odistena);
  g.seconds(0.3);
  EXPECT_LT(cat().position().y, marker.y - 0.2f) << "the first stroke let it fall";
  g.drag({{6, 3}, {8, 3}});
  // A tap without a drag, after the second stroke, may not bring another release either.
  g.tap({0, 4.5f});
  EXPECT_EQ(log.count("<color=orange>odistujem macku</color>"), 1);
}

TEST(CatSetUp, AMissingPartIsAContentErrorNamingIt) {
  HeadlessGame g(at_level(1));
  until_final_scene(g);
  Node& tpl = g.get("urovne/macka_vzor01");
  // Taken out of the template before the cat is made from it, so the set-up meets a cat without
  // this part.
  tpl.find("macka_huba/huba_zranie")->destroy();
  g.frames(1);
  try {
    // The error is thrown during the frames run in here and has to come through to the test.
    until_cat(g);
    FAIL() << "a cat without its eating pose was set up";
  } catch (const platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("macka_huba/huba_zranie"), std::string::npos) << e.what();
  }
}

TEST(CatTemplates, EverySkinIsInTheSceneWithItsOwnFurAndAllParts) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  auto& res = platform::Resources::current();
  for (int k = 1; k <= 9; ++k) {
    std::string name = "macka_vzor0" + std::to_string(k);
    SCOPED_TRACE(name);
    Node* t = g.find("urovne/" + name);
    ASSERT_NE(t, nullptr);
    // Templates stay switched off; only the cat made for a level is active.
    EXPECT_FALSE(t->active_self());
    for (const char* part :
         {"kruh", "macka_huba/huba_zranie/ruzove", "macka_huba/huba_oliznutie/jazyk",
          "macka_huba/huba_mnau/ruzove", "macka_oko1/krizik", "macka_oko2/krizik", "particles_konfety"})
      EXPECT_NE(t->find(part), nullptr) << part;
    EXPECT_FALSE(t->find("macka_oko1/krizik")->active_self());
    auto* look = t->get_component<platform::SoftBodyRenderer>();
    ASSERT_NE(look, nullptr);
    // The first skin's file has no number: k = 1 gives telo.svg, k = 2 gives telo02.svg.
    std::string fur = k == 1 ? "art/cat/telo.svg" : "art/cat/telo0" + std::to_string(k) + ".svg";
    EXPECT_EQ(look->texture.path, fur);
    EXPECT_TRUE(res.exists(fur));
    // The argument true includes inactive children. The template and parts such as krizik are
    // switched off, so without it their pictures could go unchecked.
    for (auto* s : t->get_components_in_children<platform::SpriteRenderer>(true))
      EXPECT_TRUE(res.exists(s->sprite.path)) << s->node().path() << ": " << s->sprite.path;
    // The soft body's centre must be the kruh of this very template, not that of another skin.
    EXPECT_EQ(t->find("kruh")->get_component<platform::RigidBody2D>(),
              t->get_component<platform::SoftBody>()->center_body.get());
  }
}
