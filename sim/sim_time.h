#pragma once
// The receiver's clock: UTC from the system clock, shown with the GMT offset in force,
// and GPS time for the measurement messages.
#include <cstdint>

namespace rx::sim {

// 1980-01-06 00:00:00 UTC on the Unix time scale.
inline constexpr double kGpsEpochUnixS = 315964800.0;
// GPS time runs ahead of UTC by the leap seconds since 1980.
inline constexpr double kGpsMinusUtcS = 18.0;
inline constexpr double kSecondsPerWeek = 604800.0;

struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  uint32_t nanoseconds = 0;
};

// Calendar date and time of a Unix time (seconds since 1970-01-01 00:00:00, no zone).
CivilTime civil_from_unix(double unix_s);
// GPS seconds of the week at a UTC instant given on the Unix time scale.
double gps_seconds_of_week(double unix_utc_s);
// Days from 1970-01-01 to a calendar date (proleptic Gregorian).
int64_t days_from_civil(int year, int month, int day);

// How far to step a clock that shows `shown_s` (seconds on the Unix scale, any zone) so
// that it shows the time of day, or the date, given (whole seconds; the time of day or
// the date it shows stays). False for a time or date that does not exist.
bool time_of_day_step(double shown_s, int hour, int minute, int second, double& step_s);
bool date_step(double shown_s, int year, int month, int day, double& step_s);

}  // namespace rx::sim
