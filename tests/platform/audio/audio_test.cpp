// Audio sources, one-shots, the mixer and the listener on the headless (null) backend,
// clip loading, content errors and running without a sound device.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/resources/resources.h"
#include "wav_writer.h"

namespace mnau::platform {
namespace {

namespace fs = std::filesystem;
using test::Tone;
using test::WavFormat;
using test::write_wav;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("mnau-audio-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir_ / "sounds");
    write_wav(dir_ / "sounds/yum.wav", Tone{});  // 0.25 s
    old_sink_ = log::set_sink([this](LogLevel l, std::string_view m) {
      lines_.push_back({l, std::string(m)});
    });
  }
  void TearDown() override {
    log::set_sink(old_sink_);
    fs::remove_all(dir_);
  }

  EngineConfig config() const {
    EngineConfig c;
    c.assets_dir = dir_;
    c.headless = true;
    return c;
  }
  // A sound player node with one child per sound, as the game scene has it.
  AudioSource& sound(Engine& e, const std::string& name, const std::string& clip = "sounds/yum.wav") {
    Scene& s = e.scenes().active();
    Node* player = s.find("Canvas_singleton/gramec");
    if (!player) player = s.create_node("gramec", s.create_node("Canvas_singleton"));
    auto& src = s.create_node(name, player)->add_component<AudioSource>();
    src.set_clip(clip);
    return src;
  }
  static void run(Engine& e, double seconds) {
    for (long i = std::lround(seconds * 60); i > 0; --i) e.frame(1.0 / 60);
  }

  fs::path dir_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
  log::Sink old_sink_;
};

TEST_F(AudioTest, ClipsOfEveryFormatBecome16BitMonoOrStereo) {
  struct Case {
    Tone tone;
    int channels;
  } cases[] = {
      {{22050, 1, WavFormat::u8, 0.5}, 1},
      {{44100, 2, WavFormat::s16, 0.25}, 2},
      {{48000, 1, WavFormat::f32, 0.1}, 1},
      {{48000, 6, WavFormat::s16, 0.1}, 2},  // 5.1 is mixed down to stereo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tone.sample_rate << " Hz, " << c.tone.channels << " channels");
    fs::path file = dir_ / "tone.wav";
    write_wav(file, c.tone);
    auto clip = load_wav(file, "tone");
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sample_rate, c.tone.sample_rate);
    EXPECT_NEAR(clip->length(), c.tone.seconds, 1e-3);
    int peak = 0;
    for (int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (c.tone.channels <= 2) {
      EXPECT_NEAR(peak, 0.5 * 32767, 0.02 * 32767);
    }
    EXPECT_GT(peak, 0);
  }
}

TEST_F(AudioTest, AnUnreadableClipIsAnErrorNamingTheFile) {
  { std::ofstream(dir_ / "sounds/broken.wav") << "RIFF but not really"; }
  write_wav(dir_ / "sounds/header_only.wav", Tone{.seconds = 0});
  for (const char* name : {"sounds/missing.wav", "sounds/broken.wav", "sounds/header_only.wav"}) {
    try {
      cached_clip(name, dir_);
      ADD_FAILURE() << name << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find((dir_ / name).string()), std::string::npos) << e.what();
    }
  }
  // A name without an extension means the WAV file.
  EXPECT_EQ(cached_clip("sounds/yum", dir_)->channels, 1);
}

TEST_F(AudioTest, ContentErrorsNameTheFileObjectAndField) {
  Engine e(config());
  install_audio(e, true);
  Resources resources(dir_);
  register_audio_components();
  struct Case {
    const char* component;
    const char* field;
  } cases[] = {
      {R"({"type": "AudioSource", "clip": "sounds/nowhere.wav"})", "AudioSource.clip"},
      {R"({"type": "AudioSource", "clip": "sounds/yum.wav", "group": "voices"})", "group"},
      {R"({"type": "AudioSource", "volume": 1.5})", "volume"},
  };
  for (const Case& c : cases) {
    Json node =
        Json::parse(std::string(R"({"name": "gramec", "children": [{"name": "yum", "components": [)") +
                    c.component + "]}]}");
    try {
      resources.build_tree(node, "scenes/sounds.json");
      ADD_FAILURE() << c.component << " was accepted";
    } catch (const ContentError& err) {
      EXPECT_EQ(err.file(), "scenes/sounds.json");
      EXPECT_NE(err.object_path().find("yum"), std::string::npos) << err.what();
      EXPECT_NE(err.field().find(c.field), std::string::npos) << err.what();
    }
  }
  // A good one loads with every field.
  auto tree = resources.build_tree(
      Json::parse(
          R"({"name": "gramec", "children": [{"name": "melodia1", "components": [{"type": "AudioSource",
        "clip": "sounds/yum.wav", "loop": true, "volume": 0.5, "pitch": 1.5, "group": "music", "play_on_awake": true}]}]})"),
      "scenes/sounds.json");
  auto* src = tree->find("melodia1")->get_component<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->loop());
  EXPECT_EQ(src->volume(), 0.5f);
  EXPECT_EQ(src->pitch(), 1.5f);
  EXPECT_EQ(src->group(), AudioGroup::music);
  EXPECT_TRUE(src->play_on_awake);
}

TEST_F(AudioTest, AHeadlessClipPlaysForItsLengthOverThePitch) {
  Engine e(config());
  install_audio(e, true);
  AudioSource& yum = sound(e, "yum");
  AudioSource& fast = sound(e, "fast");
  fast.set_pitch(2);
  AudioSource& music = sound(e, "melodia1");
  music.set_loop(true);

  yum.play();
  fast.play();
  music.play();
  EXPECT_TRUE(yum.is_playing() && fast.is_playing() && music.is_playing());
  run(e, 0.1);
  EXPECT_TRUE(fast.is_playing());
  run(e, 0.05);  // 0.15 s: past 0.25 / 2
  EXPECT_FALSE(fast.is_playing());
  EXPECT_TRUE(yum.is_playing());
  run(e, 0.15);  // 0.3 s
  EXPECT_FALSE(yum.is_playing());
  EXPECT_TRUE(music.is_playing());

  // Playing again restarts from the beginning: 0.2 s into the clip, it starts over.
  yum.play();
  run(e, 0.2);
  yum.play();
  run(e, 0.2);
  EXPECT_TRUE(yum.is_playing());
  run(e, 0.1);
  EXPECT_FALSE(yum.is_playing());

  music.stop();
  EXPECT_FALSE(music.is_playing());
  EXPECT_EQ(e.time().time_scale(), 1.0f);
  // Sounds run in real time: a stopped game clock does not hold them.
  e.time().set_time_scale(0);
  yum.play();
  run(e, 0.3);
  EXPECT_FALSE(yum.is_playing());
}

// A melody's samples are not kept for the whole run: the output holds them while it
// plays and gives them back once it is silent; short effects stay loaded.
TEST_F(AudioTest, ALargeClipIsHeldOnlyWhilePlaying) {
  write_wav(dir_ / "sounds/melodia1.wav", Tone{.seconds = 8});  // 750 KB of samples
  EXPECT_NE(cached_clip("sounds/melodia1", dir_), cached_clip("sounds/melodia1", dir_));
  EXPECT_EQ(cached_clip("sounds/yum", dir_), cached_clip("sounds/yum", dir_));
  Engine e(config());
  AudioSystem& audio = install_audio(e, true);
  AudioSource& yum = sound(e, "yum");
  AudioSource& music = sound(e, "melodia1", "sounds/melodia1.wav");
  yum.play();
  music.play();
  run(e, 1.5);
  EXPECT_TRUE(music.is_playing());
  EXPECT_EQ(audio.loaded_clips(), 2u);
  music.stop();
  run(e, 1.1);
  EXPECT_EQ(audio.loaded_clips(), 1u) << "the stopped melody is still loaded";
  music.play();  // read again
  EXPECT_TRUE(music.is_playing());
  run(e, 1.1);
  EXPECT_TRUE(music.is_playing());
  EXPECT_EQ(audio.loaded_clips(), 2u);
}

TEST_F(AudioTest, OneShotsOverlapAndStopWithTheirSource) {
  Engine e(config());
  install_audio(e, true);
  AudioSource& well = sound(e, "well");
  well.set_loop(true);
  well.play();
  for (int i = 0; i < 3; ++i) {
    well.play_one_shot();
    run(e, 0.05);
  }
  EXPECT_EQ(well.playing_one_shots(), 3);
  // Stopping ends the clip and its one-shots; one fresh one-shot is then alone.
  well.stop();
  EXPECT_FALSE(well.is_playing());
  well.play_one_shot();
  EXPECT_EQ(well.playing_one_shots(), 1);
  EXPECT_TRUE(well.is_playing());
  // One-shots never loop, even on a looping source.
  run(e, 0.3);
  EXPECT_EQ(well.playing_one_shots(), 0);
  EXPECT_FALSE(well.is_playing());

  // More one-shots than voices: the newest always sound, the oldest give way.
  AudioSource& other = sound(e, "puk1");
  other.play_one_shot();
  for (int i = 0; i < AudioSystem::kMaxOneShotVoices + 8; ++i) well.play_one_shot();
  EXPECT_EQ(well.playing_one_shots(), AudioSystem::kMaxOneShotVoices);
  EXPECT_EQ(other.playing_one_shots(), 0);
}

TEST_F(AudioTest, TheCallLogListsWhatWasAskedInOrder) {
  Engine e(config());
  AudioSystem& audio = install_audio(e, true);
  AudioSource& failed = sound(e, "failed");
  AudioSource& well = sound(e, "well");
  AudioSource& silent = sound(e, "silent", "");  // no clip yet: still logged
  failed.play();
  well.play_one_shot();
  silent.play();
  failed.stop();
  EXPECT_EQ(audio.call_log(), (std::vector<std::string>{"play gramec/failed", "one_shot gramec/well",
                                                        "play gramec/silent", "stop gramec/failed"}));
  EXPECT_FALSE(silent.is_playing());
}

TEST_F(AudioTest, MixerLevelsInDecibelsScaleTheirGroup) {
  struct {
    float db, gain;
  } levels[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-80, 0}, {-84, 0}, {20, 10}, {35, 10}};
  for (auto l : levels) EXPECT_NEAR(AudioMixer::db_to_gain(l.db), l.gain, 1e-4) << l.db << " dB";

  Engine e(config());
  AudioSystem& audio = install_audio(e, true);
  AudioSource& music = sound(e, "melodia1");
  music.set_group(AudioGroup::music);
  music.set_volume(0.8f);
  AudioSource& fx = sound(e, "yum");
  music.play();
  fx.play();
  EXPECT_FLOAT_EQ(audio.output_gain(music), 0.8f);

  // Levels apply to sources that are already playing, and to their group only.
  EXPECT_TRUE(audio.mixer().set_float("sound_fx_volume", -84));
  EXPECT_TRUE(audio.mixer().set_float("music_volume", -6.0206f));
  EXPECT_NEAR(audio.output_gain(music), 0.4f, 1e-4);
  EXPECT_EQ(audio.output_gain(fx), 0.0f);
  float db = 0;
  EXPECT_TRUE(audio.mixer().get_float("sound_fx_volume", db));
  EXPECT_EQ(db, -84);

  // A live volume change and a group change move the gain at once.
  music.set_volume(0.4f);
  EXPECT_NEAR(audio.output_gain(music), 0.2f, 1e-4);
  music.set_group(AudioGroup::sound_fx);
  EXPECT_EQ(audio.output_gain(music), 0.0f);

  lines_.clear();
  EXPECT_FALSE(audio.mixer().set_float("master_volume", 0));
  EXPECT_FALSE(audio.mixer().get_float("master_volume", db));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].first, LogLevel::warning);

  AudioListener::set_volume(0);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_EQ(static_cast<NullAudioBackend&>(audio.backend()).listener_gain(), 0.0f);
  AudioListener::set_volume(7);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
}

// The output stops mixing while nothing is heard: nothing plays, or only silent loops
// (the melody with the music off), which keep their place; anything heard wakes it at
// once, and a silent effect still runs out before it sleeps.
TEST_F(AudioTest, TheOutputSleepsWhileNothingIsHeard) {
  Engine e(config());
  AudioSystem& audio = install_audio(e, true);
  auto& output = static_cast<NullAudioBackend&>(audio.backend());
  AudioSource& music = sound(e, "melodia1");
  music.set_group(AudioGroup::music);
  music.set_loop(true);
  AudioSource& fx = sound(e, "yum");
  music.play();
  run(e, 2);
  EXPECT_FALSE(output.asleep()) << "an audible melody";

  audio.mixer().set_float("music_volume", -80);
  run(e, AudioSystem::kSleepAfterSeconds - 0.1);
  EXPECT_FALSE(output.asleep()) << "asleep before a second of silence";
  run(e, 0.2);
  ASSERT_TRUE(output.asleep());
  EXPECT_TRUE(music.is_playing());
  double held = output.voice(music.voice())->position;
  run(e, 1);
  EXPECT_EQ(output.voice(music.voice())->position, held) << "a silent loop moved on while asleep";

  // A silent effect wakes it and runs out before it sleeps again.
  audio.mixer().set_float("sound_fx_volume", -80);
  fx.play();
  EXPECT_FALSE(output.asleep());
  run(e, 0.3);
  EXPECT_FALSE(fx.is_playing());
  run(e, AudioSystem::kSleepAfterSeconds + 0.1);
  EXPECT_TRUE(output.asleep());

  // Music back on: heard at once, from where it was held.
  held = output.voice(music.voice())->position;
  audio.mixer().set_float("music_volume", 0);
  EXPECT_FALSE(output.asleep());
  EXPECT_EQ(output.voice(music.voice())->position, held);
  run(e, 0.5);
  EXPECT_GT(output.voice(music.voice())->position, held);

  // Stopped, and a game paused with the listener volume at 0: asleep too.
  music.stop();
  run(e, AudioSystem::kSleepAfterSeconds + 0.1);
  EXPECT_TRUE(output.asleep());
  music.play();
  EXPECT_FALSE(output.asleep());
  AudioListener::set_volume(0);
  run(e, AudioSystem::kSleepAfterSeconds + 0.1);
  EXPECT_TRUE(output.asleep());
  AudioListener::set_volume(1);
  EXPECT_FALSE(output.asleep());
}

// A paused sound device really stops its mixer, and resumes.
TEST_F(AudioTest, ASleepingSoundDeviceIsPaused) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // OpenAL's silent device, read at its first use
  std::string error;
  auto device = OpenAlBackend::open_device("", &error);
  if (!device) GTEST_SKIP() << error;
  auto threads = [] { return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()); };
  const auto mixing = threads();
  device->set_asleep(true);
  EXPECT_TRUE(device->device_paused());
  EXPECT_EQ(threads(), mixing - 1) << "the mixer thread still runs";
  device->set_asleep(false);
  EXPECT_FALSE(device->device_paused());
  EXPECT_EQ(threads(), mixing);
}

TEST_F(AudioTest, ASwitchedOffSourceStopsAndPlaysOnAwakeWhenSwitchedOn) {
  Engine e(config());
  install_audio(e, true);
  AudioSource& music = sound(e, "melodia2");
  music.set_loop(true);
  music.play_on_awake = true;
  music.node().set_active(false);
  music.node().set_active(true);
  EXPECT_TRUE(music.is_playing());
  music.node().set_active(false);
  EXPECT_FALSE(music.is_playing());
  lines_.clear();
  music.play();  // inactive: refused with a warning
  EXPECT_FALSE(music.is_playing());
  EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(AudioTest, WithoutASoundDeviceTheGameRunsSilentlyAfterOneWarning) {
  Engine e(config());
  AudioOptions options;
  options.device = "mnau-no-such-sound-device";
  AudioSystem& audio = install_audio(e, options);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].first, LogLevel::warning);
  EXPECT_NE(lines_[0].second.find("without sound"), std::string::npos) << lines_[0].second;
  EXPECT_FALSE(audio.backend().audible());

  // Sources keep their state as on the headless host.
  AudioSource& yum = sound(e, "yum");
  yum.play();
  EXPECT_TRUE(yum.is_playing());
  run(e, 0.3);
  EXPECT_FALSE(yum.is_playing());
  EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(AudioTest, AnOutputOpenedOnAnotherThreadIsInstalledLater) {
  // The window host opens the device beside the window and installs it after.
  AudioOptions options;
  options.device = "mnau-no-such-sound-device";
  std::unique_ptr<AudioBackend> output;
  std::thread([&] { output = open_sound_output(options); }).join();
  EXPECT_EQ(output, nullptr);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].second.find("without sound"), std::string::npos) << lines_[0].second;
  Engine e(config());
  AudioSystem& audio = install_audio(e, options, std::move(output));
  EXPECT_EQ(&audio, &AudioSystem::of(e));
  EXPECT_FALSE(audio.backend().audible());
  AudioOptions headless;
  headless.headless = true;
  EXPECT_EQ(open_sound_output(headless), nullptr);
  EXPECT_EQ(lines_.size(), 1u);
}

}  // namespace
}  // namespace mnau::platform
