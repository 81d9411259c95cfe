#pragma once
// The developer log: one logger for the whole program, writing to stderr. Rich-text
// colour tags in messages are kept as text. Tests can capture the lines.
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
}  // namespace log

}  // namespace mnau::platform
