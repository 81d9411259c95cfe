#pragma once
// The local wall clock: the date and time on the player's device, with milliseconds.
// Tests (and the level verifier) fix it to a chosen moment and move it by hand, so
// day changes and times of day are reproducible.
#include <chrono>
#include <optional>
#include <string>

namespace mnau::platform {

struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0, minute = 0, second = 0, millisecond = 0;

  // 1 for 1 January, up to 366.
  int day_of_year() const;
  // hour x 3,600,000 + minute x 60,000 + second x 1000 + millisecond.
  int millisecond_of_day() const;
  // 0 = Sunday .. 6 = Saturday.
  int weekday() const;
  // "2026-12-23 08:26:34.120"
  std::string to_string() const;
  bool valid() const;
  bool operator==(const LocalDateTime&) const = default;
};

class Clock {
 public:
  using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

  LocalDateTime now() const;

  // From now on the clock reads t and moves only with advance(). Throws
  // std::invalid_argument for a moment that does not exist (31 April, 24:00, ...).
  void set_fixed(const LocalDateTime& t);
  // Moves the clock: a fixed clock by exactly this much; the system clock gets an offset.
  void advance(std::chrono::milliseconds d);
  // Back to the device's clock, without offset.
  void use_system_time();
  bool fixed() const { return fixed_.has_value(); }

  static LocalTime to_local_time(const LocalDateTime& t);
  static LocalDateTime from_local_time(LocalTime t);

 private:
  std::optional<LocalTime> fixed_;
  std::chrono::milliseconds offset_{0};
};

}  // namespace mnau::platform
