/*
 * Writes a timestamped log line for a start-up phase, and does nothing but test a cached flag when
 * the variable is unset.
 */
#include "app/start_trace.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/engine/log.h"

namespace mnau::app {

void trace_start(const char* phase) {
  static const bool on = std::getenv("MNAU_TRACE_START") != nullptr;
  if (!on) return;
  using namespace std::chrono;
  // Set by the first traced call, which prints about +0.0; 12345 microseconds later prints +12.3.
  static const auto first = steady_clock::now();
  const auto since = duration_cast<microseconds>(steady_clock::now() - first).count();
  const auto wall = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  platform::log::info("start: " + std::string(phase) + " at " + std::to_string(wall) + " ms (+" +
                      std::to_string(since / 1000) + "." + std::to_string(since / 100 % 10) + ")");
}

}  // namespace mnau::app
