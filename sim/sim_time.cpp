/*
 * Converts Unix seconds to calendar dates and GPS seconds of the week, and works out how far to
 * move a clock so that it shows a given time or date. The calendar arithmetic counts years from
 * March, which puts the leap day at the year's end. The step functions write step_s only when they
 * return true, and leave adding it to the caller.
 */
#include "sim/sim_time.h"

#include <cmath>

namespace rx::sim {

CivilTime civil_from_unix(double unix_s) {
  const double whole = std::floor(unix_s);
  double fraction_ns = (unix_s - whole) * 1e9;
  // A time such as -1e-20 floors to -1 and the difference rounds to 1.0; the cap keeps that from
  // becoming a full 1000000000 ns.
  if (fraction_ns > 999999999.0) fraction_ns = 999999999.0;
  const int64_t seconds = static_cast<int64_t>(whole);
  // Division truncates towards zero, so negative times are shifted first to round down: -1 gives
  // day -1 and second 86399, that is 23:59:59.
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const int64_t of_day = seconds - days * 86400;

  // Days since 1970-01-01 to a proleptic Gregorian date (eras of 400 years).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month 0 is March: doy 31 gives mp 1 and day 1, the first of April.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  CivilTime t;
  t.year = static_cast<int>(year);
  t.month = static_cast<int>(month);
  t.day = static_cast<int>(day);
  t.hour = static_cast<int>(of_day / 3600);
  t.minute = static_cast<int>(of_day / 60 % 60);
  t.second = static_cast<int>(of_day % 60);
  t.nanoseconds = static_cast<uint32_t>(fraction_ns);
  return t;
}

int64_t days_from_civil(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = month > 2 ? month - 3 : month + 9;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool time_of_day_step(double shown_s, int hour, int minute, int second, double& step_s) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  const double whole = std::floor(shown_s);
  const double day_start = std::floor(whole / 86400.0) * 86400.0;
  // Subtracting the floored time makes the step whole seconds, so the clock keeps its fraction.
  step_s = day_start + hour * 3600.0 + minute * 60.0 + second - whole;
  return true;
}

bool date_step(double shown_s, int year, int month, int day, double& step_s) {
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap)) return false;
  const double shown_day = std::floor(std::floor(shown_s) / 86400.0);
  step_s = (static_cast<double>(days_from_civil(year, month, day)) - shown_day) * 86400.0;
  return true;
}

double gps_seconds_of_week(double unix_utc_s) {
  const double gps = unix_utc_s - kGpsEpochUnixS + kGpsMinusUtcS;
  double tow = std::fmod(gps, kSecondsPerWeek);
  // fmod keeps the sign of its argument; one second before the GPS epoch becomes 604799.
  if (tow < 0) tow += kSecondsPerWeek;
  return tow;
}

}  // namespace rx::sim
