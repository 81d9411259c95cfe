// The background melody across real scene switches: it changes when the level's melody
// changes and plays on, unrestarted, when it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/composition.h"
#include "core/menu.h"
#include "headless_game.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/render/camera.h"

using namespace mnau;
using namespace mnau::game;

namespace {

_menu& menu() { return *platform::Camera::main()->node().get_component<_menu>(); }

// The music calls ("play ...", "stop ...") the audio system logged since the last look.
std::vector<std::string> music_calls(test::HeadlessGame& g) {
  auto& audio = platform::AudioSystem::of(g.engine());
  std::vector<std::string> out;
  for (const std::string& c : audio.call_log())
    if (c.find("melodia") != std::string::npos) out.push_back(c);
  audio.clear_call_log();
  return out;
}

// Switches scenes to `level` the way the level's buttons do and waits for its cat.
void switch_to(test::HeadlessGame& g, int level) {
  _menu::hrana_levelka = level;
  menu().spusti_nacitanu_scenu();
  g.frames(2);
  g.until_cat();
}

bool playing(test::HeadlessGame& g, const char* name) {
  return g.get(std::string("Canvas_singleton/gramec/") + name).get_component<platform::AudioSource>()->is_playing();
}

}  // namespace

TEST(Melody, ChangesWithTheLevelsMelodyAndOtherwisePlaysOn) {
  reset_game_state();
  _menu::levelka = 10;  // every level below is open
  test::HeadlessGame::Options o;
  o.level = 4;
  test::HeadlessGame g(o);
  g.until_cat();
  ASSERT_TRUE(playing(g, "melodia1")) << "levels 0-4 play the first melody";
  music_calls(g);

  struct Step {
    int level;
    std::vector<std::string> calls;  // what the switch asks of the music
    const char* plays;
  };
  const Step steps[] = {
      {5, {"stop gramec/melodia1", "play gramec/melodia2"}, "melodia2"},
      {7, {}, "melodia2"},  // 5-9 share the second melody: nothing restarts it
      {0, {"stop gramec/melodia2", "play gramec/melodia1"}, "melodia1"},
  };
  for (const Step& s : steps) {
    switch_to(g, s.level);
    EXPECT_EQ(music_calls(g), s.calls) << "switch to level " << s.level;
    EXPECT_TRUE(playing(g, s.plays)) << "level " << s.level;
    for (const char* other : {"melodia1", "melodia2", "melodia3"}) {
      if (std::string(other) != s.plays) {
        EXPECT_FALSE(playing(g, other)) << other << " at level " << s.level;
      }
    }
  }
}

TEST(Melody, EveryMelodyIsAFullPieceThatLoops) {
  for (int n = 1; n <= 3; ++n) {
    std::string name = "sounds/melodia" + std::to_string(n) + ".wav";
    auto clip = platform::cached_clip(name, MNAU_TEST_ASSETS);
    EXPECT_GE(clip->length(), 60.0) << name << " loops before a minute";
  }
}
