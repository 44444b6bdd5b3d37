/*
 * Keeps a time of day by adding elapsed monotonic time to one wall clock reading. The constructor
 * takes both starting points, and the second and deadline methods work from them in nanoseconds,
 * converting only at the end. The text methods take a separate path and read the wall clock on
 * each call, so after a system time change they can disagree with SecondsOfDay.
 */
#include "platform/real_clock.h"

#include <time.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace tunx {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerMillisecond = 1'000'000;

timespec Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now;
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

std::tm LocalNow() {
  const timespec now = Now(CLOCK_REALTIME);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local;
}

std::string Format(const char* format) {
  const std::tm local = LocalNow();
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

RealClock::RealClock() {
  const timespec wall = Now(CLOCK_REALTIME);
  // Read right after the wall clock, so that both starting points stand for nearly the same
  // instant.
  startMonotonicNs_ = Nanoseconds(Now(CLOCK_MONOTONIC));
  std::tm local{};
  localtime_r(&wall.tv_sec, &local);
  const std::int64_t second = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  startOfDayNs_ = second * kNsPerSecond + wall.tv_nsec;
}

std::int64_t RealClock::NanosecondsOfDay() const {
  return startOfDayNs_ + (Nanoseconds(Now(CLOCK_MONOTONIC)) - startMonotonicNs_);
}

std::int64_t RealClock::SecondsOfDay() { return NanosecondsOfDay() / kNsPerSecond; }

std::int64_t RealClock::MillisecondsUntil(std::int64_t secondOfDay) {
  // A deadline far beyond any call is held to one that still fits in nanoseconds.
  constexpr std::int64_t kFarthest = std::numeric_limits<std::int64_t>::max() / kNsPerSecond / 2;
  // Halving the limit leaves room for the subtraction below, for negative deadlines too.
  const std::int64_t target = std::clamp(secondOfDay, -kFarthest, kFarthest) * kNsPerSecond;
  const std::int64_t left = target - NanosecondsOfDay();
  // From here left is positive, as the rounding needs: 1 ns gives 1 ms, 1,000,001 ns gives 2.
  if (left <= 0) return 0;
  // Rounded up: a sleep of this long ends with the second reached, not just before it.
  return (left + kNsPerMillisecond - 1) / kNsPerMillisecond;
}

std::string RealClock::TimeText() { return Format("%H:%M:%S"); }

std::string RealClock::DateText() { return Format("%m-%d-%Y"); }

}  // namespace tunx
