// Cost of saving the progress: one flush of the keys a save writes, two of them the
// long Base64 texts of the per-level arrays. Target: under 5 ms per flush.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"

namespace {

using mnau::platform::KeyValueStore;
namespace fs = std::filesystem;

std::string text_of_length(size_t n, int salt) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s(n, 'A');
  for (size_t i = 0; i < n; ++i) s[i] = alphabet[(i * 13 + static_cast<size_t>(salt)) % 64];
  return s;
}

void BM_FlushProgress(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / ("mnau-store-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  {
    KeyValueStore store(dir / "store.sqlite");
    int round = 0;
    for (auto _ : state) {
      // Values change every round so each flush really writes.
      ++round;
      store.set_int("peniaze", 100 + round);
      store.set_int("levelka", round % 600 + 1);
      store.set_string("kupene_ciary", std::to_string(10 + round % 10));
      store.set_string("kupene_macky", std::to_string(120 + round % 10));
      store.set_int("day_last_played", round % 366 + 1);
      store.set_string("pole_hviezdy", text_of_length(3700, round));
      store.set_string("pole_score", text_of_length(3700, round + 1));
      if (!store.flush()) state.SkipWithError("flush failed");
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FlushProgress)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
