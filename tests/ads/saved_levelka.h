#pragma once
// A saved game whose highest unlocked level is `levelka`, written by a first run of the
// game on `dir` (over the fake advertising service, so nothing shows while it runs).
#include <gtest/gtest.h>

#include <filesystem>

#include "headless_game.h"
#include "platform/store/key_value_store.h"

namespace mnau::test {

inline void save_levelka(const std::filesystem::path& dir, int levelka) {
  HeadlessGame::Options o;
  o.level = 1;
  o.data_dir = dir;
  o.fake_ads = true;
  HeadlessGame g(o);
  g.until_cat();
  auto& store = platform::key_value_store(g.engine());
  store.set_int("levelka", levelka);
  ASSERT_TRUE(store.flush());
}

}  // namespace mnau::test
