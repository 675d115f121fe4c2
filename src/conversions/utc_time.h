#pragma once
// Dates and times as the messages give them, made into times that exist: what the
// exports (GPX, JSON, the SVG report) may write. The logs keep the message's own fields.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rx {

struct UtcTime {
  unsigned year = 0;  // 1 to 9999
  unsigned month = 0, day = 0;
  unsigned hour = 0, minute = 0, second = 0;  // second 0 to 59
  unsigned millisecond = 0;
  bool operator==(const UtcTime&) const = default;
};

// The time of a message's fields, or nothing when they name no time. Seconds of 60 and
// more (a whole-second field past 59, or a fraction past one second) carry into the
// minutes, hours, days, months and years, as a clock would count them; the fraction
// is cut to the millisecond below. Nothing for a date that does not exist (month 0 or
// 13, day 0, 29 February of a common year, 31 April), an hour past 23, a minute past
// 59, seconds that are negative, not a number or past an hour, or a year outside 1 to
// 9999 (also after the carry).
std::optional<UtcTime> valid_utc_time(unsigned year, unsigned month, unsigned day, unsigned hour,
                                      unsigned minute, double seconds);

// Days in a month of the Gregorian calendar (0 for a month that is none).
unsigned days_in_month(unsigned year, unsigned month);
// Days from 1 January 1970 to a date of the Gregorian calendar, and back.
int64_t days_from_civil(int64_t year, unsigned month, unsigned day);
void civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day);
// Seconds since 1970 (UTC, no leap seconds), with the milliseconds.
double unix_seconds(const UtcTime& time);
// The date and time of a whole second since 1970 (milliseconds 0), or nothing outside the
// years 1 to 9999.
std::optional<UtcTime> utc_time_at(int64_t unix_seconds);

// "YYYY-MM-DDThh:mm:ss.sssZ" and its terminating zero.
inline constexpr size_t kUtcTextSize = 25;
void format_utc_time(const UtcTime& time, char (&out)[kUtcTextSize]);

}  // namespace rx
