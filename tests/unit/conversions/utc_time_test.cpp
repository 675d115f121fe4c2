// The times the exports may write: carried past second 59, none for a date that is none.
#include "conversions/utc_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rx {
namespace {

std::string text_of(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                    double seconds) {
  const std::optional<UtcTime> time = valid_utc_time(year, month, day, hour, minute, seconds);
  if (!time) return "none";
  char out[kUtcTextSize];
  format_utc_time(*time, out);
  return out;
}

TEST(ValidUtcTime, SecondsPastFiftyNineCarryAndDatesThatAreNoneGiveNoTime) {
  struct Case {
    unsigned year, month, day, hour, minute;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {1994, 11, 10, 14, 7, 2.25, "1994-11-10T14:07:02.250Z"},
      {1994, 11, 10, 23, 59, 59.9996, "1994-11-10T23:59:59.999Z"},  // cut, never 60.000
      // A whole-second field of 60 and more, and a fraction past one second.
      {1994, 11, 10, 12, 0, 60.5, "1994-11-10T12:01:00.500Z"},
      {1994, 11, 10, 12, 0, 61, "1994-11-10T12:01:01.000Z"},
      {1994, 11, 10, 12, 0, 75, "1994-11-10T12:01:15.000Z"},
      {1994, 11, 10, 12, 59, 255 + 4.294967295, "1994-11-10T13:03:19.294Z"},
      {1994, 11, 10, 12, 0, 62.294967295, "1994-11-10T12:01:02.294Z"},
      {2024, 3, 15, 10, 20, 59 + 65.535, "2024-03-15T10:22:04.535Z"},  // Rn, 65535 ms
      // Into the next day, month and year.
      {1994, 12, 31, 23, 59, 62, "1995-01-01T00:00:02.000Z"},
      {2024, 2, 28, 23, 59, 60, "2024-02-29T00:00:00.000Z"},
      {2025, 2, 28, 23, 59, 60, "2025-03-01T00:00:00.000Z"},
      {9999, 12, 31, 23, 59, 60, "none"},  // past the four-digit years
      // Dates that do not exist.
      {2025, 2, 29, 10, 0, 0, "none"},
      {2024, 2, 29, 10, 0, 0, "2024-02-29T10:00:00.000Z"},
      {1900, 2, 29, 10, 0, 0, "none"},
      {2000, 2, 29, 10, 0, 0, "2000-02-29T10:00:00.000Z"},
      {2024, 4, 31, 10, 0, 0, "none"},
      {2024, 0, 1, 10, 0, 0, "none"},
      {2024, 13, 1, 10, 0, 0, "none"},
      {2024, 1, 0, 10, 0, 0, "none"},
      {0, 1, 1, 10, 0, 0, "none"},
      {65535, 1, 1, 10, 0, 0, "none"},
      {0, 0, 0, 0, 0, 0, "none"},  // a record no message has filled
      {2024, 1, 1, 24, 0, 0, "none"},
      {2024, 1, 1, 23, 60, 0, "none"},
      {2024, 1, 1, 0, 0, -0.5, "none"},
      {2024, 1, 1, 0, 0, NAN, "none"},
      {2024, 1, 1, 0, 0, INFINITY, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(c.year, c.month, c.day, c.hour, c.minute, c.seconds), c.text);
  }
}

TEST(ValidUtcTime, UnixSecondsAndTheCalendarBothWays) {
  EXPECT_EQ(unix_seconds(*valid_utc_time(1970, 1, 1, 0, 0, 0)), 0.0);
  EXPECT_DOUBLE_EQ(unix_seconds(*valid_utc_time(1994, 11, 10, 0, 0, 0.25)), 784425600.25);
  for (int64_t days : {-719162, -1, 0, 59, 10957, 2932896}) {
    int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    EXPECT_EQ(days_from_civil(year, month, day), days);
  }
  EXPECT_EQ(days_in_month(2024, 2), 29u);
  EXPECT_EQ(days_in_month(2100, 2), 28u);
  EXPECT_EQ(days_in_month(2024, 13), 0u);
  // And from a second back to its date and time, before 1970 too.
  EXPECT_EQ(utc_time_at(0), (UtcTime{1970, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(utc_time_at(784429199), (UtcTime{1994, 11, 10, 0, 59, 59, 0}));
  EXPECT_EQ(utc_time_at(-1), (UtcTime{1969, 12, 31, 23, 59, 59, 0}));
  for (const double seconds : {-62135596800.0, 0.0, 1798761599.0, 253402300799.0}) {
    EXPECT_EQ(unix_seconds(*utc_time_at(static_cast<int64_t>(seconds))), seconds);
  }
  EXPECT_FALSE(utc_time_at(-62135596801));  // the last second of year 0
  EXPECT_FALSE(utc_time_at(253402300800));  // the first of year 10000
}

}  // namespace
}  // namespace rx
