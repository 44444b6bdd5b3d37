/*
 * Compares RealClock with the system's local time, both as seconds of the day and as text. The
 * seconds have to run on steadily when the wall clock is moved, while the texts follow it. The
 * tests run in real time, so two readings may differ by the second that ticks over between them.
 */
#include "platform/real_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace tunx {
namespace {

std::int64_t WallSecondOfDay() {
  const time_t now = time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// How far apart two seconds of the day are, the short way round midnight.
std::int64_t Apart(std::int64_t a, std::int64_t b) {
  // The remainder of a negative number is negative in C++, hence the second step. For 5 and 86395
  // it gives -86390, then 10, the distance across midnight.
  const std::int64_t d = ((a - b) % 86400 + 86400) % 86400;
  return std::min(d, 86400 - d);
}

std::int64_t SecondOfText(const std::string& hhmmss) {
  return std::stoi(hhmmss.substr(0, 2)) * 3600 + std::stoi(hhmmss.substr(3, 2)) * 60 +
         std::stoi(hhmmss.substr(6, 2));
}

void SleepMilliseconds(std::int64_t ms) {
  // 1500 ms becomes 1 second and 500,000,000 nanoseconds, as the nanosecond part must stay below a
  // full second.
  const timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  nanosleep(&pause, nullptr);
}

// Sets TZ for the test and puts the old one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // The text is copied, since setting TZ may overwrite what getenv points to. Without an old
    // value, the destructor removes the variable.
    if (const char* old = getenv("TZ")) old_ = old;
    Set(zone);
  }
  ~ZoneGuard() { Set(old_ ? old_->c_str() : nullptr); }
  static void Set(const char* zone) {
    if (zone != nullptr) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    // localtime_r need not look at TZ again by itself, so the new zone is loaded here.
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(RealClockTest, StartsAtTheWallClockTimeOfDayAndAgreesWithItsText) {
  RealClock clock;
  EXPECT_LE(Apart(clock.SecondsOfDay(), WallSecondOfDay()), 1);
  EXPECT_LE(Apart(clock.SecondsOfDay(), SecondOfText(clock.TimeText())), 1);
  EXPECT_GE(clock.SecondsOfDay(), 0);
}

TEST(RealClockTest, NeverGoesBackAndReachesEachSecondItWasToldToWaitFor) {
  RealClock clock;
  const std::int64_t start = clock.SecondsOfDay();
  std::int64_t last = start;
  for (int step = 0; step < 2; ++step) {
    const std::int64_t wait = clock.MillisecondsUntil(last + 1);
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 1000);
    // Sleeping exactly the time asked for must be enough: a wait rounded down would wake just
    // before the second and fail the check below.
    SleepMilliseconds(wait);
    const std::int64_t now = clock.SecondsOfDay();
    EXPECT_GE(now, last + 1);
    last = now;
  }
  EXPECT_EQ(clock.MillisecondsUntil(last), 0);
  EXPECT_EQ(clock.MillisecondsUntil(last - 100), 0);
  EXPECT_GT(clock.MillisecondsUntil(last + 100), 98'000);
  // Times 1000 this would overflow, so the extremes check that the conversion to milliseconds is
  // bounded.
  EXPECT_GT(clock.MillisecondsUntil(INT64_MAX), 0);
  EXPECT_EQ(clock.MillisecondsUntil(INT64_MIN), 0);
}

// A new zone moves the sysop's clock, as a change of the system time would, but not the
// seconds the door's limits are counted in.
TEST(RealClockTest, AMovedWallClockChangesTheTextsButNotTheSeconds) {
  ZoneGuard utc("UTC0");
  RealClock clock;
  const std::int64_t start = clock.SecondsOfDay();
  // In this notation a minus sign means east of Greenwich, so the text moves five hours ahead.
  // From 80000 it should show 98000 - 86400 = 11600, which Apart treats as equal to 98000.
  ZoneGuard::Set("EAST-5");
  EXPECT_LE(clock.SecondsOfDay() - start, 1);
  EXPECT_GE(clock.SecondsOfDay(), start);
  EXPECT_LE(Apart(SecondOfText(clock.TimeText()), start + 5 * 3600), 1);
}

TEST(RealClockTest, TextsAreHhMmSsAndMmDdYyyy) {
  RealClock clock;
  const std::string time = clock.TimeText();
  // Seconds may start with 6, which leaves room for a leap second.
  EXPECT_THAT(time, ::testing::MatchesRegex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9]"));
  // The local string named time hides the function, so the call needs the leading colons.
  const time_t now = ::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string date = clock.DateText();
  EXPECT_THAT(date, ::testing::MatchesRegex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4}"));
  EXPECT_EQ(std::stoi(date.substr(6)), local.tm_year + 1900);
}

}  // namespace
}  // namespace tunx
