#include "sim/sim_time.h"

#include <cmath>

namespace rx::sim {

CivilTime civil_from_unix(double unix_s) {
  const double whole = std::floor(unix_s);
  double fraction_ns = (unix_s - whole) * 1e9;
  if (fraction_ns > 999999999.0) fraction_ns = 999999999.0;
  const int64_t seconds = static_cast<int64_t>(whole);
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const int64_t of_day = seconds - days * 86400;

  // Days since 1970-01-01 to a proleptic Gregorian date (eras of 400 years).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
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

double gps_seconds_of_week(double unix_utc_s) {
  const double gps = unix_utc_s - kGpsEpochUnixS + kGpsMinusUtcS;
  double tow = std::fmod(gps, kSecondsPerWeek);
  if (tow < 0) tow += kSecondsPerWeek;
  return tow;
}

}  // namespace rx::sim
