#pragma once
// MNAU_TRACE_START: one log line per phase of the start-up, "start: <phase> at <ms> ms
// (+<ms since main>)", on the same wall clock as the first-present line, so a harness
// outside the process can tell where the time to the first frame goes. Costs nothing
// when the variable is unset.
namespace mnau::app {

void trace_start(const char* phase);

}  // namespace mnau::app
