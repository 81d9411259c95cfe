#pragma once
// A minimal Standard MIDI File writer (format 1, one track per part) for the music
// generator. Times are in ticks of kTicksPerQuarter.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mnau::tools {

constexpr int kTicksPerQuarter = 480;

class MidiTrack {
 public:
  void program(int channel, int program) { add(0, {uint8_t(0xC0 | channel), uint8_t(program)}); }
  void control(int tick, int channel, int controller, int value) {
    add(tick, {uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value)});
  }
  void note(int tick, int length, int channel, int key, int velocity) {
    if (key < 0 || key > 127 || length <= 0) return;
    add(tick, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(std::clamp(velocity, 1, 127))});
    // Note-offs sort before note-ons at the same tick, so repeated notes retrigger.
    add(tick + length, {uint8_t(0x80 | channel), uint8_t(key), 0}, -1);
  }
  void tempo(int tick, double bpm) {
    uint32_t us = static_cast<uint32_t>(60'000'000.0 / bpm);
    add(tick, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
  }

  // The track chunk's bytes: events in time order, delta-timed, with an end marker.
  std::vector<uint8_t> bytes() const {
    std::vector<Event> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> out;
    int last = 0;
    for (const Event& e : sorted) {
      put_varlen(out, static_cast<uint32_t>(e.tick - last));
      last = e.tick;
      out.insert(out.end(), e.data.begin(), e.data.end());
    }
    put_varlen(out, 0);
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
    return out;
  }

 private:
  struct Event {
    int tick;
    int order;
    std::vector<uint8_t> data;
  };
  void add(int tick, std::vector<uint8_t> data, int order = 0) { events_.push_back({tick, order, std::move(data)}); }
  static void put_varlen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
    while (n--) out.push_back(buf[n]);
  }
  std::vector<Event> events_;
};

// Writes the tracks as a format-1 file; false when the file cannot be written.
inline bool write_midi(const std::string& path, const std::vector<MidiTrack>& tracks) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto be32 = [f](uint32_t v) {
    uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    std::fwrite(b, 1, 4, f);
  };
  auto be16 = [f](uint16_t v) {
    uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("MThd", 1, 4, f);
  be32(6);
  be16(1);
  be16(static_cast<uint16_t>(tracks.size()));
  be16(kTicksPerQuarter);
  for (const MidiTrack& t : tracks) {
    std::vector<uint8_t> b = t.bytes();
    std::fwrite("MTrk", 1, 4, f);
    be32(static_cast<uint32_t>(b.size()));
    std::fwrite(b.data(), 1, b.size(), f);
  }
  return std::fclose(f) == 0;
}

}  // namespace mnau::tools
