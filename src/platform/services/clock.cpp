/*
 * Converts between calendar fields and a count of milliseconds on a local time line, and reads the
 * current time from either a fixed moment or the device. Arithmetic happens on the count, so
 * moving the clock carries over into days, months and years. A fixed moment takes precedence over
 * the device's time, and the offset applies only to the latter.
 */
#include "platform/services/clock.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace mnau::platform {

namespace chr = std::chrono;

namespace {
chr::year_month_day ymd_of(const LocalDateTime& t) {
  return chr::year_month_day{chr::year{t.year}, chr::month{static_cast<unsigned>(t.month)},
                             chr::day{static_cast<unsigned>(t.day)}};
}
}  // namespace

bool LocalDateTime::valid() const {
  // The plain range tests come first because chrono's month and day types hold only small values.
  // ok() then rejects days the month lacks, such as 31 April or 29 February 2025.
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && ymd_of(*this).ok() && hour >= 0 && hour < 24 &&
         minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
}

int LocalDateTime::day_of_year() const {
  chr::year_month_day ymd = ymd_of(*this);
  chr::local_days first{ymd.year() / chr::January / 1};
  // The difference counts whole days since 1 January, so 1 is added: 1 March 2024 is 60 days later
  // and gives 61.
  return static_cast<int>((chr::local_days{ymd} - first).count()) + 1;
}

int LocalDateTime::millisecond_of_day() const {
  // 08:26:34.120 gives 28,800,000 + 1,560,000 + 34,000 + 120 = 30,394,120. A valid time stays
  // below 86,400,000, well within an int.
  return hour * 3'600'000 + minute * 60'000 + second * 1000 + millisecond;
}

int LocalDateTime::weekday() const {
  return static_cast<int>(chr::weekday{chr::local_days{ymd_of(*this)}}.c_encoding());
}

std::string LocalDateTime::to_string() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                millisecond);
  return buf;
}

Clock::LocalTime Clock::to_local_time(const LocalDateTime& t) {
  if (!t.valid()) throw std::invalid_argument("no such local time: " + t.to_string());
  return chr::local_days{ymd_of(t)} + chr::hours{t.hour} + chr::minutes{t.minute} + chr::seconds{t.second} +
         chr::milliseconds{t.millisecond};
}

LocalDateTime Clock::from_local_time(LocalTime t) {
  // Rounds down rather than toward zero, so the time of day is never negative: 1 ms before 1970
  // becomes 23:59:59.999 on 31 December 1969.
  chr::local_days day = chr::floor<chr::days>(t);
  chr::year_month_day ymd{day};
  chr::hh_mm_ss<chr::milliseconds> hms{t - day};
  LocalDateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(hms.hours().count());
  out.minute = static_cast<int>(hms.minutes().count());
  out.second = static_cast<int>(hms.seconds().count());
  out.millisecond = static_cast<int>(hms.subseconds().count());
  return out;
}

LocalDateTime Clock::now() const {
  if (fixed_) return from_local_time(*fixed_);
  auto now = chr::system_clock::now();
  std::time_t t = chr::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalDateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  // Without the clamp, valid() would refuse second 60 and the offset path below would throw.
  d.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as :59
  auto ms = chr::duration_cast<chr::milliseconds>(now.time_since_epoch()) % 1000;
  d.millisecond = static_cast<int>(ms.count() < 0 ? ms.count() + 1000 : ms.count());
  if (offset_.count() == 0) return d;
  // The shift is made on local calendar time: 23:30 with an offset of one hour reads 00:30 on the
  // next day.
  return from_local_time(to_local_time(d) + offset_);
}

void Clock::set_fixed(const LocalDateTime& t) {
  // The conversion throws before anything is assigned, so a bad moment leaves the clock as it was.
  fixed_ = to_local_time(t);
  offset_ = {};
}

// A negative duration moves the clock back. Repeated calls add up in both modes.
void Clock::advance(chr::milliseconds d) {
  if (fixed_)
    *fixed_ += d;
  else
    offset_ += d;
}

void Clock::use_system_time() {
  fixed_.reset();
  offset_ = {};
}

}  // namespace mnau::platform
