/*
 * Drops log lines below the minimum level and hands the rest to the sink if one is set, otherwise
 * to stderr or the diverted descriptor. Writing and changing the settings take the same lock, so a
 * new sink, level or descriptor takes effect between lines, not within one.
 */
#include "platform/engine/log.h"

#include <cstdio>
#include <mutex>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define MNAU_LOG_DIVERTS 1
#endif

namespace mnau::platform::log {
namespace {
// Recursive: a sink may log. Made on first use, so a line logged while other files'
// statics are set up finds it ready.
std::recursive_mutex& lock_of_log() {
  static std::recursive_mutex m;
  return m;
}
Sink g_sink;
LogLevel g_min = LogLevel::info;
int g_divert = -1;

void write_to_stderr(const char* prefix, std::string_view message) {
#ifdef MNAU_LOG_DIVERTS
  if (g_divert >= 0) {
    std::string line = prefix + std::string(message) + "\n";
    // write may accept only part of the line, so the loop continues from what is done; on an error
    // the rest of the line is dropped.
    for (size_t done = 0; done < line.size();) {
      ssize_t n = ::write(g_divert, line.data() + done, line.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return;
  }
#endif
  // The explicit length is needed because a string_view need not end in a null character.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}
}  // namespace

void write(LogLevel level, std::string_view message) {
  std::lock_guard lock(lock_of_log());
  if (level < g_min) return;
  if (g_sink) {
    g_sink(level, message);
    return;
  }
  const char* prefix = level == LogLevel::error ? "error: " : level == LogLevel::warning ? "warning: " : "";
  write_to_stderr(prefix, message);
}
void info(std::string_view m) { write(LogLevel::info, m); }
void warning(std::string_view m) { write(LogLevel::warning, m); }
void error(std::string_view m) { write(LogLevel::error, m); }
Sink set_sink(Sink sink) {
  std::lock_guard lock(lock_of_log());
  Sink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}
void set_min_level(LogLevel level) {
  std::lock_guard lock(lock_of_log());
  g_min = level;
}
void divert_stderr(int fd) {
  std::lock_guard lock(lock_of_log());
  // Empties stdio's buffer before the switch, so earlier text is not left to come out after later
  // lines.
  std::fflush(stderr);
  g_divert = fd;
}
}  // namespace mnau::platform::log
