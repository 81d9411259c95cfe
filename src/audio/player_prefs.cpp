/*
 * Keeps the two volume switches in step between the store, the static state, the toggle buttons
 * and the mixer. The store is the reference: a tap writes it, then reads it back and sets toggles
 * and levels from it. A switch's value is itself a decibel figure, added to the game-wide offset.
 */
#include "audio/player_prefs.h"

#include "core/menu.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace mnau::game {

using namespace platform;

namespace {

constexpr const char* kMusicKey = "music_volume";
constexpr const char* kSoundFxKey = "sound_fx_volume";

KeyValueStore& store() { return key_value_store(Engine::current()); }
AudioMixer& mixer() { return AudioSystem::of(Engine::current()).mixer(); }

void set_level(const char* name, float db) { mixer().set_float(name, db); }

// Gives nullptr when the scene has no such toggle, which the callers take as nothing to redraw.
prepni_button* toggle(const char* name) {
  Node* n = Engine::current().scenes().find_by_name(name);
  return n ? n->get_component<prepni_button>() : nullptr;
}

}  // namespace

void player_prefs::awake() {
  // Tweens left over from the previous scene end here.
  if (scene()->name() != "scene_created") tween::cancel_all();
}

void player_prefs::start() {
  // The music key stands for both, since the two are written together here.
  if (!store().has_key(kMusicKey)) {
    // A new player starts with sound on.
    store().set_int(kMusicKey, music_volume);
    store().set_int(kSoundFxKey, sound_fx_volume);
    store().flush();
  }
  nacitaj();
  nastav_tlacidla_zvuku();
}

player_prefs* player_prefs::najdi() {
  Node* n = Engine::current().scenes().find_by_name("player_prefs");
  return n ? n->get_component<player_prefs>() : nullptr;
}

void player_prefs::nacitaj() {
  // A missing key reads as on.
  music_volume = store().get_int(kMusicKey, kOn);
  sound_fx_volume = store().get_int(kSoundFxKey, kOn);
}

void player_prefs::nastav_tlacidla_zvuku() {
  nacitaj();
  if (auto* t = toggle("music_toggle")) t->ukaz(music_volume == 0);
  if (auto* t = toggle("sound_fx_toggle")) t->ukaz(sound_fx_volume == 0);
  // With an offset of -5, on gives -5 dB and off gives -85 dB.
  set_level(AudioMixer::kMusicLevel, _menu::zmena_decibelov_music + static_cast<float>(music_volume));
  set_level(AudioMixer::kSoundFxLevel, _menu::zmena_decibelov_sound_fx + static_cast<float>(sound_fx_volume));
}

// The node's name decides which switch a button drives, so renaming the node in a scene changes
// what it does.
bool prepni_button::je_hudba() const { return node().name() == "music_toggle" || node().name() == "music_btn"; }
bool prepni_button::je_zvuk() const {
  return node().name() == "sound_fx_toggle" || node().name() == "sound_fx_btn";
}

void prepni_button::ukaz(bool on) {
  zapnuty = on;
  if (auto* img = get_component<Image>()) img->set_sprite(on ? myFirstImage : mySecondImage);
}

void prepni_button::prepni() {
  const bool on = !zapnuty;
  ukaz(on);
  if (je_hudba()) {
    // Off is set here without the offset; nastav_tlacidla_zvuku() below sets the level again with
    // it, if the scene has a settings component.
    set_level(AudioMixer::kMusicLevel, on ? _menu::zmena_decibelov_music : static_cast<float>(player_prefs::kOff));
    store().set_int(kMusicKey, on ? player_prefs::kOn : player_prefs::kOff);
  } else if (je_zvuk()) {
    set_level(AudioMixer::kSoundFxLevel, on ? _menu::zmena_decibelov_sound_fx : static_cast<float>(player_prefs::kOff));
    store().set_int(kSoundFxKey, on ? player_prefs::kOn : player_prefs::kOff);
  } else {
    log::error("prepni_button '" + node().path() + "': not a music or effects toggle");
  }
  store().flush();
  player_prefs* prefs = pp ? pp.get() : player_prefs::najdi();
  // Read back even without a settings component, so the statics follow the store there too.
  player_prefs::nacitaj();
  if (prefs) prefs->nastav_tlacidla_zvuku();
}

void register_volume_actions() {
  UiActions::global().add<prepni_button>("prepni", &prepni_button::prepni);
}

}  // namespace mnau::game
