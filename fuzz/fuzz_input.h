#pragma once
// Shared by the fuzz targets: the input as text, and a log that keeps quiet (a target
// meets thousands of bad inputs a second, each of which logs its error line).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/log.h"

namespace mnau::fuzz {

inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Call once, from the target's first input.
inline void quiet_log() {
  platform::log::set_sink([](platform::LogLevel, std::string_view) {});
}

// A broken promise of the code under test: libFuzzer saves the input and stops.
[[noreturn]] void fail(const char* what);

}  // namespace mnau::fuzz
