#pragma once
// The developer log: one logger for the whole program, writing to stderr. Rich-text
// colour tags in messages are kept as text. Tests can capture the lines. Any thread may
// log: lines go out one at a time, whole.
#include <functional>
#include <string>
#include <string_view>

namespace mnau::platform {

enum class LogLevel { info, warning, error };

namespace log {
void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);

// Replaces the sink (nullptr restores stderr). Returns the previous sink.
using Sink = std::function<void(LogLevel, std::string_view)>;
Sink set_sink(Sink sink);
// Lines below this level are dropped (the headless host keeps everything).
void set_min_level(LogLevel level);
// While a library's noise is kept off stderr (descriptor 2 pointed elsewhere for a
// moment, on any thread), the log's stderr lines go to this descriptor, a copy of the
// real stderr; -1 ends that.
void divert_stderr(int fd);
}  // namespace log

}  // namespace mnau::platform
