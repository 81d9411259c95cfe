#pragma once
// The game from its main menu with a chosen save, for the shop and daily-reward tests:
// the save is written to the store and the game goes home, so the fresh scene reads it
// the way a start of the game does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/composition.h"
#include "core/game.h"
#include "core/menu.h"
#include "headless_game.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/ui/label.h"

namespace mnau::test {

struct Save {
  int levelka = 10;
  int stars = 0;
  int peniaze = 0;
  std::string kupene_ciary = "1";
  std::string kupene_macky = "1";
};

class ShopGame {
 public:
  explicit ShopGame(const std::filesystem::path& data_dir = {}, bool render = false)
      : g(options(data_dir, render)) {
    until_menu();
  }

  static HeadlessGame::Options options(const std::filesystem::path& data_dir, bool render) {
    game::reset_game_state();
    HeadlessGame::Options o;
    o.level = 0;
    o.data_dir = data_dir;
    o.render = render;
    o.no_ads = true;
    return o;
  }

  game::_menu& menu() { return *platform::Camera::main()->node().get_component<game::_menu>(); }

  // The cat is placed, the cover has lifted and the main menu stands.
  void until_menu() {
    g.until_cat();
    g.seconds(0.7);
  }

  // The home button's switch: a fresh game scene that reads the store again.
  void go_home() {
    game::_game::macka = nullptr;
    menu().home_btn_click();
    g.frames(2);
    until_menu();
  }

  // Plays level n from here, as a level button does, until its cat stands.
  void play_level(int n) {
    game::_menu::hrana_levelka = n;
    game::_game::macka = nullptr;
    menu().spusti_nacitanu_scenu();
    g.frames(2);
    g.until_cat();
  }

  // Stores this save (stars on the first levels) and starts the menu again from it.
  void load(const Save& s) {
    using game::_menu;
    _menu::levelka = s.levelka;
    _menu::peniaze = s.peniaze;
    _menu::kupene_ciary = s.kupene_ciary;
    _menu::kupene_macky = s.kupene_macky;
    for (int i = 0; i < _menu::kStoredLevels; ++i) {
      const int here = std::clamp(s.stars - 3 * i, 0, 3);
      _menu::pole_hviezdy[i] = std::string(here, '1') + std::string(3 - here, '0');
    }
    _menu::uloz_hru();
    go_home();
  }

  std::string text(const std::string& path) { return g.get(path).get_component<platform::Label>()->text(); }
  bool shown(const std::string& path) { return g.get(path).active_in_hierarchy(); }
  bool playing(const std::string& sound) {
    return g.get("Canvas_singleton/gramec/" + sound).get_component<platform::AudioSource>()->is_playing();
  }

  HeadlessGame g;
};

}  // namespace mnau::test
