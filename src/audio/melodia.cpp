// The background melody: one of three, by the level being played. The sound player
// survives scene loads, so a melody that does not change simply plays on.
#include "audio/play_sound.h"
#include "core/menu.h"

namespace mnau::game {

int _menu::hrana_melodia() { return (hrana_levelka / 5) % 3 + 1; }

void _menu::hraj_melodiu() {
  PlaySound* player = PlaySound::find();
  if (!player) return;
  if (hrana_melodia_zaloha > 0) player->zastav("melodia" + std::to_string(hrana_melodia_zaloha));
  player->zahraj("melodia" + std::to_string(hrana_melodia()));
  hrana_melodia_zaloha = hrana_melodia();
}

}  // namespace mnau::game
