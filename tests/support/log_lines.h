/*
 * Swaps the engine's log sink for one that stores each message with its level and puts the old
 * sink back on destruction, so a test can filter or count what was logged during the object's
 * life.
 */
#pragma once
// Captures the developer log of one test.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/log.h"

namespace mnau::test {

class LogLines {
 public:
  LogLines() {
    old_ = platform::log::set_sink(
        [this](platform::LogLevel l, std::string_view m) { lines.emplace_back(l, m); });
  }
  ~LogLines() { platform::log::set_sink(old_); }
  // The installed sink holds this object's address; a copy would collect nothing and restore the
  // old sink a second time.
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  std::vector<std::string> of(platform::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& [l, m] : lines)
      if (l == level) out.push_back(m);
    return out;
  }
  std::vector<std::string> errors() const { return of(platform::LogLevel::error); }
  int count(const std::string& exact) const {
    int n = 0;
    for (const auto& [l, m] : lines) n += m == exact;
    return n;
  }
  int count_containing(const std::string& part) const {
    int n = 0;
    for (const auto& [l, m] : lines) n += m.find(part) != std::string::npos;
    return n;
  }

  std::vector<std::pair<platform::LogLevel, std::string>> lines;

 private:
  platform::log::Sink old_;
};

}  // namespace mnau::test
