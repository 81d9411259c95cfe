#include "platform/engine/log.h"

#include <cstdio>

namespace mnau::platform::log {
namespace {
Sink g_sink;
LogLevel g_min = LogLevel::info;
}  // namespace

void write(LogLevel level, std::string_view message) {
  if (level < g_min) return;
  if (g_sink) {
    g_sink(level, message);
    return;
  }
  const char* prefix = level == LogLevel::error ? "error: " : level == LogLevel::warning ? "warning: " : "";
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}
void info(std::string_view m) { write(LogLevel::info, m); }
void warning(std::string_view m) { write(LogLevel::warning, m); }
void error(std::string_view m) { write(LogLevel::error, m); }
Sink set_sink(Sink sink) {
  Sink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}
void set_min_level(LogLevel level) { g_min = level; }
}  // namespace mnau::platform::log
