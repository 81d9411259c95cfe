// The game's three melodies, composed here as MIDI and rendered at build time with
// FluidSynth and a General MIDI soundfont (see tools/CMakeLists.txt). Nothing is
// downloaded; changing a note here changes the music on the next build.
//
//   music_gen midi N OUT.mid            writes melody N (1-3)
//   music_gen finish N RAW.wav OUT.wav  folds the rendered tail into the loop start,
//                                       mixes to mono and sets the loudness
//
// Each melody is a sequence of sections over a chord progression. The lead plays
// two-bar motifs written as scale steps above the bar's chord root, so one motif
// follows the harmony wherever it is played; bass, chords and drums are patterns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "midi_file.h"
#include "wav_file.h"

namespace {

using mnau::tools::kTicksPerQuarter;
using mnau::tools::MidiTrack;

constexpr int kSixteenth = kTicksPerQuarter / 4;
constexpr int kBar = kTicksPerQuarter * 4;

// One lead note of a motif: start and length in sixteenths within two bars, pitch as
// scale steps above the chord root of the bar it starts in.
struct Hit {
  int at, len, step;
};
using Motif = std::vector<Hit>;

enum class Part { intro, call_response, outro };

struct Section {
  Part part;
  std::vector<int> chords;  // scale degree of each bar's chord root (0 = tonic)
  int motif = 0;            // index of the call motif; the response is motif + 1
  bool doubled = false;     // a second instrument doubles the lead an octave up
};

enum class ChordStyle { arpeggio, sustained, bounce };
enum class BassStyle { steady, long_notes, walking };
enum class DrumStyle { light, brushes, band };

struct Song {
  const char* name;
  double bpm;
  int tonic;  // MIDI key of the tonic in the lead's octave
  std::vector<int> scale;
  int lead, lead_double, chord, bass, pad;  // General MIDI programs (-1 = none)
  ChordStyle chord_style;
  BassStyle bass_style;
  DrumStyle drum_style;
  std::vector<Motif> motifs;
  std::vector<Section> sections;

  int bars() const {
    int n = 0;
    for (const Section& s : sections) n += static_cast<int>(s.chords.size());
    return n;
  }
  double seconds() const { return bars() * 4 * 60.0 / bpm; }
};

const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMixolydian = {0, 2, 4, 5, 7, 9, 10};

// Sunny and light: the menu and the first levels of every run of fifteen.
Song sunny_paws() {
  Song s{"Sunny Paws", 112, 72, kMajor, 12, 9, 24, 32, -1, ChordStyle::arpeggio, BassStyle::steady,
         DrumStyle::light, {}, {}};
  s.motifs = {
      {{0, 2, 4}, {2, 2, 2}, {4, 4, 0}, {8, 2, 1}, {10, 2, 2}, {12, 4, 4}, {16, 2, 5}, {18, 2, 4},
       {20, 2, 2}, {22, 2, 0}, {24, 6, 2}},
      {{0, 2, 4}, {2, 2, 5}, {4, 4, 7}, {8, 2, 5}, {10, 2, 4}, {12, 4, 2}, {16, 4, 1}, {20, 4, 2},
       {24, 8, 0}},
      {{0, 6, 7}, {6, 2, 6}, {8, 4, 4}, {12, 4, 2}, {16, 3, 4}, {19, 1, 5}, {20, 4, 4}, {24, 4, 2},
       {28, 4, 1}},
      {{0, 4, 2}, {4, 4, 4}, {8, 4, 7}, {12, 4, 6}, {16, 8, 4}, {24, 4, 2}, {28, 4, 0}},
  };
  s.sections = {
      {Part::intro, {0, 4}},
      {Part::call_response, {0, 4, 5, 3, 0, 4, 3, 0}, 0},
      {Part::call_response, {5, 3, 0, 4, 5, 3, 4, 4}, 2},
      {Part::call_response, {0, 4, 5, 3, 0, 4, 3, 0}, 0, true},
      {Part::call_response, {3, 4, 2, 5}, 2, true},
      {Part::outro, {3, 4}},
  };
  return s;
}

// Unhurried, for thinking over a harder layout.
Song lazy_afternoon() {
  Song s{"Lazy Afternoon", 96, 65, kMajor, 73, 11, 4, 33, 48, ChordStyle::sustained, BassStyle::long_notes,
         DrumStyle::brushes, {}, {}};
  s.motifs = {
      {{0, 6, 4}, {6, 2, 2}, {8, 8, 0}, {16, 4, 2}, {20, 4, 4}, {24, 8, 5}},
      {{0, 6, 4}, {6, 2, 5}, {8, 4, 4}, {12, 4, 2}, {16, 12, 0}, {28, 4, -1}},
      {{0, 4, 7}, {4, 4, 6}, {8, 8, 4}, {16, 4, 5}, {20, 4, 4}, {24, 8, 2}},
      {{0, 4, 4}, {4, 4, 2}, {8, 8, 1}, {16, 16, 0}},
  };
  s.sections = {
      {Part::intro, {0, 3}},
      {Part::call_response, {0, 5, 3, 4, 0, 5, 1, 4}, 0},
      {Part::call_response, {3, 0, 1, 4, 3, 0, 1, 4}, 2},
      {Part::call_response, {0, 5, 3, 4, 0, 5, 1, 4}, 0, true},
      {Part::outro, {3, 4}},
  };
  return s;
}

// Bouncy and bright, with a little swagger from the flattened seventh.
Song yarn_chase() {
  Song s{"Yarn Chase", 126, 67, kMixolydian, 45, 13, 0, 32, -1, ChordStyle::bounce, BassStyle::walking,
         DrumStyle::band, {}, {}};
  s.motifs = {
      {{0, 2, 0}, {3, 1, 2}, {4, 2, 4}, {6, 2, 4}, {8, 2, 5}, {10, 2, 4}, {12, 4, 2}, {16, 2, 0},
       {19, 1, 2}, {20, 2, 4}, {22, 2, 7}, {24, 4, 6}, {28, 4, 4}},
      {{0, 2, 4}, {3, 1, 5}, {4, 2, 7}, {6, 2, 5}, {8, 2, 4}, {10, 2, 2}, {12, 4, 1}, {16, 2, 2},
       {18, 2, 1}, {20, 4, 0}, {24, 8, -3}},
      {{0, 3, 7}, {3, 3, 7}, {6, 2, 8}, {8, 4, 7}, {12, 4, 4}, {16, 3, 5}, {19, 3, 5}, {22, 2, 6},
       {24, 8, 4}},
      {{0, 3, 4}, {3, 3, 4}, {6, 2, 5}, {8, 4, 4}, {12, 4, 2}, {16, 4, 1}, {20, 4, -1}, {24, 8, 0}},
  };
  s.sections = {
      {Part::intro, {0, 6}},
      {Part::call_response, {0, 6, 3, 0, 0, 6, 3, 4}, 0},
      {Part::call_response, {3, 3, 0, 0, 3, 3, 4, 4}, 2},
      {Part::call_response, {0, 6, 3, 0, 0, 6, 3, 4}, 0, true},
      {Part::call_response, {3, 3, 0, 0, 3, 6, 4, 4}, 2, true},
      {Part::outro, {6, 4}},
  };
  return s;
}

bool song_by_number(int n, Song& out) {
  if (n == 1) out = sunny_paws();
  else if (n == 2) out = lazy_afternoon();
  else if (n == 3) out = yarn_chase();
  else return false;
  return true;
}

// MIDI key of scale degree d (any integer) above the song's tonic, shifted by octaves.
int key_of(const Song& s, int degree, int octaves = 0) {
  int n = static_cast<int>(s.scale.size());
  int oct = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
  return s.tonic + 12 * (oct + octaves) + s.scale[static_cast<size_t>(degree - oct * n)];
}

// A small deterministic wobble of loudness, so repeated notes do not sound machined.
class Humanise {
 public:
  int velocity(int base) {
    state_ = state_ * 1103515245u + 12345u;
    return base + static_cast<int>((state_ >> 16) % 11) - 5;
  }

 private:
  uint32_t state_ = 7;
};

enum Channel { kLead = 0, kDouble = 1, kChords = 2, kBass = 3, kPad = 4, kDrums = 9 };

struct Tracks {
  MidiTrack tempo, lead, lead_double, chords, bass, pad, drums;
};

void set_up(const Song& s, Tracks& t) {
  t.tempo.tempo(0, s.bpm);
  struct Setup {
    MidiTrack& track;
    int channel, program, volume;
  };
  for (Setup u : {Setup{t.lead, kLead, s.lead, 104}, Setup{t.lead_double, kDouble, s.lead_double, 58},
                  Setup{t.chords, kChords, s.chord, 72}, Setup{t.bass, kBass, s.bass, 100},
                  Setup{t.pad, kPad, s.pad, 50}, Setup{t.drums, kDrums, 0, 84}}) {
    if (u.program < 0) continue;
    if (u.channel != kDrums) u.track.program(u.channel, u.program);
    u.track.control(0, u.channel, 7, u.volume);
    u.track.control(0, u.channel, 91, 45);  // a little room
  }
}

void play_motif(const Song& s, const Section& sec, const Motif& m, size_t first_bar, int bar_tick, bool resolve,
                Tracks& t, Humanise& h) {
  for (size_t i = 0; i < m.size(); ++i) {
    const Hit& hit = m[i];
    size_t bar = first_bar + static_cast<size_t>(hit.at / 16);
    if (bar >= sec.chords.size()) break;
    int step = hit.step;
    // The last note of a section comes home to the tonic.
    if (resolve && i + 1 == m.size()) step = -sec.chords[bar] + (sec.chords[bar] > 3 ? 7 : 0);
    int degree = sec.chords[bar] + step;
    int tick = bar_tick + hit.at * kSixteenth;
    int len = hit.len * kSixteenth - kSixteenth / 4;
    int accent = hit.at % 8 == 0 ? 8 : 0;
    t.lead.note(tick, len, kLead, key_of(s, degree), h.velocity(86 + accent));
    if (sec.doubled && s.lead_double >= 0)
      t.lead_double.note(tick, len, kDouble, key_of(s, degree, 1), h.velocity(70 + accent));
  }
}

void play_lead(const Song& s, const Section& sec, int start_tick, Tracks& t, Humanise& h) {
  if (sec.part != Part::call_response) return;
  for (size_t bar = 0; bar + 1 < sec.chords.size() + 1; bar += 2) {
    bool response = (bar / 2) % 2 == 1;
    const Motif& m = s.motifs[static_cast<size_t>(sec.motif + (response ? 1 : 0))];
    bool last = bar + 2 >= sec.chords.size();
    play_motif(s, sec, m, bar, start_tick + static_cast<int>(bar) * kBar, last && response, t, h);
  }
}

void play_chord_bar(const Song& s, int root, int tick, Tracks& t, Humanise& h) {
  int tones[4] = {key_of(s, root, -1), key_of(s, root + 2, -1), key_of(s, root + 4, -1), key_of(s, root + 7, -1)};
  switch (s.chord_style) {
    case ChordStyle::arpeggio: {
      const int order[8] = {0, 1, 2, 3, 2, 1, 2, 1};
      for (int i = 0; i < 8; ++i)
        t.chords.note(tick + i * 2 * kSixteenth, 2 * kSixteenth, kChords, tones[order[i]], h.velocity(i % 2 ? 52 : 62));
      break;
    }
    case ChordStyle::sustained:
      for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 3; ++i)
          t.chords.note(tick + half * 8 * kSixteenth, 7 * kSixteenth, kChords, tones[i], h.velocity(half ? 50 : 58));
      break;
    case ChordStyle::bounce: {
      const int at[4] = {0, 6, 10, 14}, len[4] = {3, 2, 2, 2};
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
          t.chords.note(tick + at[k] * kSixteenth, len[k] * kSixteenth, kChords, tones[i], h.velocity(k ? 50 : 62));
      break;
    }
  }
  if (s.pad >= 0)
    for (int i = 0; i < 3; ++i) t.pad.note(tick, kBar - kSixteenth, kPad, tones[i] - 12 + 12 * (i > 0), 48);
}

void play_bass_bar(const Song& s, int root, int next_root, int tick, Tracks& t, Humanise& h) {
  int r = key_of(s, root, -2), fifth = key_of(s, root + 4, -2), octave = key_of(s, root + 7, -2);
  int approach = key_of(s, next_root - 1, -2);
  struct N {
    int at, len, key;
  };
  std::vector<N> notes;
  switch (s.bass_style) {
    case BassStyle::steady: notes = {{0, 4, r}, {6, 2, r}, {8, 4, fifth}, {14, 2, approach}}; break;
    case BassStyle::long_notes: notes = {{0, 8, r}, {8, 6, fifth}, {14, 2, r}}; break;
    case BassStyle::walking:
      notes = {{0, 2, r}, {2, 2, r}, {4, 2, fifth}, {6, 2, octave}, {8, 2, r}, {10, 2, fifth}, {12, 2, octave},
               {14, 2, approach}};
      break;
  }
  for (const N& n : notes) t.bass.note(tick + n.at * kSixteenth, n.len * kSixteenth - 20, kBass, n.key, h.velocity(n.at ? 78 : 92));
}

// General MIDI drum keys.
enum Drum { kKick = 36, kStick = 37, kSnare = 38, kClosedHat = 42, kTomLow = 45, kTomMid = 47, kTomHigh = 48,
            kOpenHat = 46, kCrash = 49, kTambourine = 54, kShaker = 70 };

void play_drum_bar(const Song& s, int tick, bool first_of_section, bool fill, bool intro, Tracks& t, Humanise& h) {
  auto hit = [&](int at, int key, int vel) { t.drums.note(tick + at * kSixteenth, kSixteenth, kDrums, key, h.velocity(vel)); };
  if (first_of_section && !intro) hit(0, kCrash, 72);
  switch (s.drum_style) {
    case DrumStyle::light:
      hit(0, kKick, 88), hit(8, kKick, 80);
      if (!intro) hit(4, kStick, 70), hit(12, kStick, 70);
      for (int i = 0; i < 16; i += 2) hit(i, kClosedHat, i % 4 ? 40 : 55);
      break;
    case DrumStyle::brushes:
      hit(0, kKick, 76), hit(10, kKick, 62);
      if (!intro) hit(8, kStick, 58);
      for (int i = 0; i < 16; i += 2) hit(i, kShaker, i % 4 ? 38 : 52);
      break;
    case DrumStyle::band:
      hit(0, kKick, 96), hit(6, kKick, 76), hit(8, kKick, 90);
      if (!intro) hit(4, kSnare, 82), hit(12, kSnare, 86), hit(4, kTambourine, 50), hit(12, kTambourine, 50);
      for (int i = 0; i < 14; i += 2) hit(i, kClosedHat, i % 4 ? 45 : 60);
      hit(14, kOpenHat, 55);
      break;
  }
  if (fill) {
    const int toms[4] = {kTomHigh, kTomHigh, kTomMid, kTomLow};
    for (int i = 0; i < 4; ++i) hit(12 + i, s.drum_style == DrumStyle::band ? kSnare : toms[i], 60 + 6 * i);
  }
}

std::vector<MidiTrack> compose(const Song& s) {
  Tracks t;
  Humanise h;
  set_up(s, t);
  int tick = 0;
  std::vector<int> all_chords;
  for (const Section& sec : s.sections) all_chords.insert(all_chords.end(), sec.chords.begin(), sec.chords.end());
  size_t bar_index = 0;
  for (const Section& sec : s.sections) {
    play_lead(s, sec, tick, t, h);
    for (size_t b = 0; b < sec.chords.size(); ++b, ++bar_index) {
      int next = all_chords[(bar_index + 1) % all_chords.size()];  // the loop leads back to the start
      int bar_tick = tick + static_cast<int>(b) * kBar;
      play_chord_bar(s, sec.chords[b], bar_tick, t, h);
      play_bass_bar(s, sec.chords[b], next, bar_tick, t, h);
      play_drum_bar(s, bar_tick, b == 0, b + 1 == sec.chords.size(), sec.part == Part::intro, t, h);
    }
    tick += static_cast<int>(sec.chords.size()) * kBar;
  }
  // Two silent bars after the loop point, so the renderer keeps the reverb's tail.
  t.tempo.control(tick + 2 * kBar, 0, 91, 45);
  return {t.tempo, t.lead, t.lead_double, t.chords, t.bass, t.pad, t.drums};
}

// --- finishing the rendered file ---

bool read_wav(const char* path, std::vector<float>& mono, int& rate) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<uint8_t> b;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
  auto u16 = [&](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = u32(at + 4);
    size_t body = at + 8;
    if (body + size > b.size()) size = static_cast<uint32_t>(b.size() - body);
    if (!std::memcmp(b.data() + at, "fmt ", 4) && size >= 16) {
      channels = u16(body + 2), rate = static_cast<int>(u32(body + 4)), bits = u16(body + 14);
    } else if (!std::memcmp(b.data() + at, "data", 4)) {
      if (bits != 16 || channels < 1) return false;
      size_t frames = size / (2u * static_cast<size_t>(channels));
      mono.assign(frames, 0);
      for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
          sum += static_cast<int16_t>(u16(body + (i * static_cast<size_t>(channels) + static_cast<size_t>(c)) * 2)) / 32768.0f;
        mono[i] = sum / static_cast<float>(channels);
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}


// Music sits under the effects: about -20 dBFS RMS, peaks kept below -1 dBFS.
constexpr float kTargetRms = 0.1f;
constexpr float kPeakLimit = 0.89f;

int finish(const Song& s, const char* raw, const char* out) {
  std::vector<float> x;
  int rate = 0;
  if (!read_wav(raw, x, rate) || rate <= 0) {
    std::fprintf(stderr, "music_gen: %s is not a 16-bit PCM WAV file\n", raw);
    return 1;
  }
  size_t loop = static_cast<size_t>(std::lround(s.seconds() * rate));
  if (x.size() < loop) x.resize(loop, 0);
  // What rings on past the loop point sounds again at the start, as it would in a
  // loop played live, so the seam is not heard.
  for (size_t i = loop; i < x.size(); ++i) x[i - loop] += x[i];
  x.resize(loop);
  double sum = 0;
  float peak = 0;
  for (float v : x) sum += double(v) * v, peak = std::max(peak, std::fabs(v));
  float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
  if (rms <= 0) {
    std::fprintf(stderr, "music_gen: %s is silent\n", raw);
    return 1;
  }
  float gain = std::min(kTargetRms / rms, kPeakLimit / peak);
  for (float& v : x) v *= gain;
  if (!mnau::tools::write_wav_mono16(out, x, rate, 32767)) {
    std::fprintf(stderr, "music_gen: cannot write %s\n", out);
    return 1;
  }
  std::printf("%s: %.1f s, %d Hz, RMS %.1f dBFS\n", s.name, s.seconds(), rate, 20 * std::log10(rms * gain));
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: music_gen midi N OUT.mid | music_gen finish N RAW.wav OUT.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  Song s;
  if (!song_by_number(std::atoi(argv[2]), s)) return usage();
  if (!std::strcmp(argv[1], "midi") && argc == 4) {
    if (!mnau::tools::write_midi(argv[3], compose(s))) {
      std::fprintf(stderr, "music_gen: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (!std::strcmp(argv[1], "finish") && argc == 5) return finish(s, argv[3], argv[4]);
  return usage();
}
