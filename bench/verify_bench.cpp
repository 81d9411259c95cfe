// Level verifier: one layout's three blocks (levels L, L + 200, L + 400) verified as
// `mnau verify` does, with and without the perturbed solutions. The plays run in forks
// of the verifying process, so the figure is processor time of the process and all its
// plays together (user + system, from getrusage), reported as the iteration time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "app/verify.h"

using namespace mnau;

namespace {

double cpu_seconds() {
  auto seconds = [](const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return seconds(self) + seconds(children);
}

void verify_layout(benchmark::State& state, bool robust) {
  const int layout = static_cast<int>(state.range(0));
  app::VerifyOptions o;
  o.assets_dir = MNAU_BENCH_ASSETS;
  o.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
  o.robust = robust;
  // One verifier, as a worker of `mnau verify` keeps one for all its levels: the content
  // it reads once is not part of a layout's figure.
  app::LevelVerifier verifier(o);
  int failed = 0;
  for (auto _ : state) {
    double start = cpu_seconds();
    for (int level : {layout, layout + 200, layout + 400}) failed += !verifier.verify(level).ok;
    state.SetIterationTime(cpu_seconds() - start);
  }
  state.counters["failed_levels"] = failed;
  if (failed) state.SkipWithError("a level failed verification");
}

// Layouts: 1 (a ramp), 4 (a bridge the solution also hints), 8 (a bridge on shelves),
// 24 (the spawner and pushers: the dot plays its whole 20 s).
void BM_VerifyLayout(benchmark::State& state) { verify_layout(state, false); }
void BM_VerifyLayoutRobust(benchmark::State& state) { verify_layout(state, true); }

}  // namespace

BENCHMARK(BM_VerifyLayout)->Arg(1)->Arg(4)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyLayoutRobust)->Arg(1)->Arg(4)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);
