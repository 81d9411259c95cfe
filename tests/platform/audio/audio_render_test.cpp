// What the player hears: the real OpenAL mixer rendering into memory through a
// loopback device (no sound card needed).
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/audio/audio_source.h"
#include "platform/engine/scene.h"
#include "wav_writer.h"

namespace mnau::platform {
namespace {

namespace fs = std::filesystem;
// The loopback device and the test clips use this same rate. Signal also uses it to turn seconds
// into sample indices, so 0.1 s is 4800 samples.
constexpr int kRate = 48000;

// One channel of a rendering.
struct Signal {
  // Samples from successive render() calls are appended here, so index / kRate is the time since
  // the first of them.
  std::vector<float> left;

  // First and last sample that is not silent, in seconds.
  double sounding_seconds() const {
    // -1 means nothing audible was found, which gives a length of 0. Quiet samples between the
    // first and last audible one still count, so zero crossings inside a tone do not shorten it.
    long first = -1, last = -1;
    for (size_t i = 0; i < left.size(); ++i)
      if (std::abs(left[i]) > 1e-4f) {
        if (first < 0) first = static_cast<long>(i);
        last = static_cast<long>(i);
      }
    return first < 0 ? 0.0 : static_cast<double>(last - first + 1) / kRate;
  }
  size_t first_sound() const {
    for (size_t i = 0; i < left.size(); ++i)
      if (std::abs(left[i]) > 1e-4f) return i;
    // A silent signal gives the size, one past the last index.
    return left.size();
  }
  // Upward zero crossings per second over [from, to) seconds.
  double frequency(double from, double to) const {
    // There is no bounds check: the caller must have rendered at least `to` seconds, and `to` must
    // be greater than `from`. The same holds for rms().
    size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    int crossings = 0;
    // Starts at a + 1 because each step looks back one sample. Counting only the upward crossing
    // gives one per period.
    for (size_t i = a + 1; i < b; ++i) crossings += left[i - 1] < 0 && left[i] >= 0;
    return crossings / (to - from);
  }
  double rms(double from, double to) const {
    size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(left[i]) * left[i];
    return std::sqrt(sum / static_cast<double>(b - a));
  }
  float peak() const {
    float p = 0;
    for (float s : left) p = std::max(p, std::abs(s));
    return p;
  }
};

class AudioRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id and the counter give each test its own folder, also when several test
    // processes run at once.
    dir_ = fs::temp_directory_path() /
           ("mnau-render-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir_);
    test::write_wav(dir_ / "tone.wav", test::Tone{kRate, 1, test::WavFormat::s16, 0.25, 440, 0.5});

    std::string error;
    auto backend = OpenAlBackend::open_loopback(kRate, &error);
    ASSERT_TRUE(backend) << error;
    // The raw pointer is taken before the backend moves into the AudioSystem. The engine owns it
    // from then on, so device_ is valid only until engine_ is reset.
    device_ = backend.get();
    EngineConfig c;
    c.assets_dir = dir_;
    c.headless = true;
    engine_ = std::make_unique<Engine>(c);
    audio_ = &engine_->add_module(std::make_unique<AudioSystem>(std::move(backend), dir_));
  }
  void TearDown() override {
    // The engine, and the audio system with it, goes before the folder its clips are read from.
    engine_.reset();
    fs::remove_all(dir_);
  }

  AudioSource& source(const std::string& name, AudioGroup group = AudioGroup::sound_fx) {
    Scene& s = engine_->scenes().active();
    auto& src = s.create_node(name)->add_component<AudioSource>();
    src.set_clip("tone.wav");
    src.set_group(group);
    return src;
  }
  // Renders and keeps the left channel.
  void render(Signal& into, double seconds) {
    // The device returns interleaved left and right samples, so the even indices are the left
    // channel. Only the device advances here; no engine frame runs.
    std::vector<float> stereo = device_->render(static_cast<int>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < stereo.size(); i += 2) into.left.push_back(stereo[i]);
  }
  Signal play_and_render(AudioSource& s, double seconds = 0.6) {
    Signal out;
    s.play();
    render(out, seconds);
    return out;
  }

  fs::path dir_;
  OpenAlBackend* device_ = nullptr;
  std::unique_ptr<Engine> engine_;
  AudioSystem* audio_ = nullptr;
};

TEST_F(AudioRenderTest, PitchIsHeardInTheLengthAndTheFrequency) {
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(pitch);
    AudioSource& s = source("meow1");
    s.set_pitch(pitch);
    Signal sig = play_and_render(s, 0.8);
    // The 0.25 s tone lasts 0.25, 0.125 and 0.5 s at the three pitches, all inside the 0.8 s
    // rendered.
    EXPECT_NEAR(sig.sounding_seconds(), 0.25 / pitch, 0.003);
    double start = sig.first_sound() / static_cast<double>(kRate);
    // The window stays clear of both ends of the tone. At pitch 2 it is 0.11 s long, where one
    // crossing more or less is about 9 Hz, within the 17.6 Hz allowed.
    EXPECT_NEAR(sig.frequency(start + 0.01, start + 0.24 / pitch), 440.0 * pitch, 440.0 * pitch * 0.02);
    EXPECT_FALSE(s.is_playing());
    s.node().destroy();
    engine_->frame(1.0 / 60);
  }
}

TEST_F(AudioRenderTest, GroupLevelsAndSourceVolumeScaleTheSignal) {
  AudioSource& s = source("yum");
  double reference = play_and_render(s, 0.3).rms(0.05, 0.2);
  // The later checks divide by this level, so a silent reference must end the test here.
  ASSERT_GT(reference, 0.05);
  for (float db : {-6.0f, -20.0f}) {
    audio_->mixer().set_float("sound_fx_volume", db);
    // -6 dB is a factor of about 0.501 and -20 dB is 0.1. Each 0.3 s rendering outlasts the 0.25 s
    // clip, so no tail reaches the next one.
    EXPECT_NEAR(play_and_render(s, 0.3).rms(0.05, 0.2) / reference, std::pow(10.0, db / 20.0), 0.01) << db;
  }
  // The other group's level leaves this source alone.
  audio_->mixer().set_float("sound_fx_volume", 0);
  audio_->mixer().set_float("music_volume", -80);
  EXPECT_NEAR(play_and_render(s, 0.3).rms(0.05, 0.2) / reference, 1.0, 0.01);
  s.set_volume(0.25f);
  EXPECT_NEAR(play_and_render(s, 0.3).rms(0.05, 0.2) / reference, 0.25, 0.01);

  // -80 dB is silence, for a source already playing too.
  AudioSource& music = source("melodia1", AudioGroup::music);
  music.set_loop(true);
  EXPECT_EQ(play_and_render(music).peak(), 0.0f);
  // There is no new play() here: the loop started under -80 dB must become audible by the level
  // change alone.
  audio_->mixer().set_float("music_volume", 0);
  Signal back;
  render(back, 0.2);
  EXPECT_GT(back.peak(), 0.1f);
}

TEST_F(AudioRenderTest, ListenerVolumeZeroIsExactSilence) {
  AudioSource& music = source("melodia1", AudioGroup::music);
  music.set_loop(true);
  AudioSource& fx = source("yum");
  audio_->set_listener_volume(0);
  music.play();
  fx.play_one_shot();
  Signal paused;
  render(paused, 0.3);
  for (float v : paused.left) ASSERT_EQ(v, 0.0f);
  // The 0.3 s rendered is longer than the clip, so the melody still plays only because it loops.
  EXPECT_TRUE(music.is_playing());

  audio_->set_listener_volume(1);
  Signal resumed;
  render(resumed, 0.1);
  EXPECT_GT(resumed.peak(), 0.1f);
}

TEST_F(AudioRenderTest, OneShotsAddUpWhilePlayRestarts) {
  // 0.1 s is 44 whole periods of the tone, so a second copy started then is in phase.
  AudioSource& well = source("well");
  Signal shots;
  well.play_one_shot();
  render(shots, 0.1);
  well.play_one_shot();
  render(shots, 0.5);
  // The copies sound over 0 to 0.25 s and 0.1 to 0.35 s.
  EXPECT_NEAR(shots.sounding_seconds(), 0.35, 0.003);
  // Both copies sound in the first window and only the second in the other. Two equal waves in
  // phase double the amplitude, hence the ratio of 2.
  double overlap = shots.rms(0.12, 0.24), single = shots.rms(0.26, 0.34);
  EXPECT_NEAR(overlap / single, 2.0, 0.05);

  AudioSource& yum = source("yum");
  Signal restart;
  yum.play();
  render(restart, 0.1);
  yum.play();
  render(restart, 0.5);
  EXPECT_NEAR(restart.sounding_seconds(), 0.35, 0.003);
  // The length is 0.35 s here too, so it cannot tell a restart from an overlap. The equal levels
  // do: only one copy sounds at a time.
  EXPECT_NEAR(restart.rms(0.12, 0.24) / restart.rms(0.26, 0.34), 1.0, 0.05);
}

// A melody is played from its file, a few blocks ahead: what is heard is what the
// whole clip in one buffer gives, across its loop and to its end, at any pitch.
TEST_F(AudioRenderTest, AMelodyFromItsFileSoundsAsFromMemory) {
  // 6 s at 48 kHz is 576 KB of samples: played from the file.
  test::write_wav(dir_ / "melody.wav", test::Tone{kRate, 1, test::WavFormat::s16, 6.0, 330, 0.5});
  auto whole = load_wav(dir_ / "melody.wav", "melody.wav");
  // A smaller clip would not be streamed, and the comparison below would prove nothing.
  ASSERT_TRUE(is_large_clip(*whole));
  BufferId in_memory = device_->create_buffer(*whole);
  VoiceId reference = device_->create_voice();
  AudioSource& melody = source("melodia1", AudioGroup::music);
  melody.set_clip("melody.wav");
  for (float pitch : {1.0f, 1.3f}) {
    SCOPED_TRACE(pitch);
    for (bool loop : {true, false}) {
      SCOPED_TRACE(loop ? "looping" : "once");
      melody.set_pitch(pitch);
      melody.set_loop(loop);
      melody.play();
      EXPECT_EQ(device_->streaming_voices(), 1u);
      Signal streamed;
      // This covers 7 s of a 6 s clip at either pitch, so a loop crosses its seam and a single
      // play reaches its end.
      render(streamed, 7.0 / pitch);
      EXPECT_EQ(melody.is_playing(), loop);
      // Both voices share one device, so the melody must be silent before the reference is
      // rendered.
      melody.stop();
      device_->play(reference, in_memory, VoiceParams{1, pitch, loop});
      Signal expected;
      render(expected, 7.0 / pitch);
      device_->stop(reference);
      ASSERT_EQ(streamed.left.size(), expected.left.size());
      size_t differ = 0;
      // The comparison is exact, sample by sample. Counting the differences gives one failure
      // message instead of one per sample.
      for (size_t i = 0; i < expected.left.size(); ++i) differ += streamed.left[i] != expected.left[i];
      EXPECT_EQ(differ, 0u) << "of " << expected.left.size() << " samples";
      // Two silent renderings would also be equal, so the length is checked as well.
      EXPECT_NEAR(streamed.sounding_seconds(), loop ? 7.0 / pitch : 6.0 / pitch, 0.01);
    }
  }
  // The voice goes first: OpenAL refuses to delete a buffer that is still attached to a source.
  device_->destroy_voice(reference);
  device_->destroy_buffer(in_memory);
}

}  // namespace
}  // namespace mnau::platform
