/*
 * Converts between UTC calendar fields and a day or second count from 1970-01-01, and writes the
 * fields as fixed-width text. Both ways of building a UtcTime, from separate fields or from whole
 * Unix seconds, reduce the input to a day number plus a time of day, then let civil_from_days
 * produce the date. Both return nullopt when the resulting year falls outside 1 to 9999. No state
 * is kept between calls.
 */
#include "conversions/utc_time.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rx {

namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;
// A whole-second field is a byte and its fraction at most a few seconds more: anything
// past an hour is no clock reading at all.
constexpr double kMostSeconds = 3600.0;

bool is_leap_year(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

// A month outside 1 to 12 gives 0 days, so valid_utc_time refuses it through its day check without
// testing the month itself.
unsigned days_in_month(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Counts years from March, so a leap day comes last and never shifts the months before it.
// 1970-01-01 becomes year 1969, era 4, year_of_era 369, day_of_year 306: 4 * 146097 + 135080 -
// 719468 = 0.
int64_t days_from_civil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to keep year_of_era within
  // 0 to 399.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

void civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(z - era * 146097);
  // The terms take out the leap days before dividing by 365. On the era's last day, 146096, the
  // sum is 145999 and gives 399; without the final term it would give 400.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2);
}

std::optional<UtcTime> valid_utc_time(unsigned year, unsigned month, unsigned day, unsigned hour,
                                      unsigned minute, double seconds) {
  // The negated range test also refuses NaN, which fails both comparisons.
  if (year < 1 || year > 9999 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
      minute > 59 || !(seconds >= 0.0 && seconds < kMostSeconds)) {
    return std::nullopt;
  }
  // Whole milliseconds, rounded down, so that 59.9996 never shows as 60.000.
  const auto milliseconds = static_cast<int64_t>(std::floor(seconds * 1000.0));
  int64_t of_day = (int64_t{hour} * 60 + minute) * 60'000 + milliseconds;
  // Seconds of 60 or more carry onward: 23:59:60.5 makes 86,400,500 ms, which is the next day at
  // 00:00:00.500.
  const int64_t days = days_from_civil(year, month, day) + of_day / kMillisecondsPerDay;
  of_day %= kMillisecondsPerDay;
  int64_t carried_year = 0;
  UtcTime time;
  civil_from_days(days, carried_year, time.month, time.day);
  // The carry can leave the range: 9999-12-31 23:59:60 lands in year 10000.
  if (carried_year < 1 || carried_year > 9999) return std::nullopt;
  time.year = static_cast<unsigned>(carried_year);
  time.hour = static_cast<unsigned>(of_day / 3'600'000);
  time.minute = static_cast<unsigned>(of_day / 60'000 % 60);
  time.second = static_cast<unsigned>(of_day / 1000 % 60);
  time.millisecond = static_cast<unsigned>(of_day % 1000);
  return time;
}

double unix_seconds(const UtcTime& time) {
  const int64_t days = days_from_civil(time.year, time.month, time.day);
  const int64_t whole =
      days * 86400 + int64_t{time.hour} * 3600 + int64_t{time.minute} * 60 + int64_t{time.second};
  return static_cast<double>(whole) + time.millisecond / 1000.0;
}

void format_utc_time(const UtcTime& time, char (&out)[kUtcTextSize]) {
  // "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ" without the C library's reading of the format,
  // for the time in most JSON objects of a capture. The fields are in range by
  // construction; the moduli keep every one to its digits all the same.
  const auto digits = [&out](size_t at, unsigned value, size_t count) {
    for (size_t i = count; i-- > 0; value /= 10) out[at + i] = static_cast<char>('0' + value % 10);
  };
  // Supplies the separators and the terminating NUL; only digit positions are overwritten.
  static constexpr char kPattern[kUtcTextSize] = "0000-00-00T00:00:00.000Z";
  std::copy(std::begin(kPattern), std::end(kPattern), std::begin(out));
  digits(0, time.year % 10000u, 4);
  digits(5, time.month % 100u, 2);
  digits(8, time.day % 100u, 2);
  digits(11, time.hour % 100u, 2);
  digits(14, time.minute % 100u, 2);
  digits(17, time.second % 100u, 2);
  digits(20, time.millisecond % 1000u, 3);
}

std::optional<UtcTime> utc_time_at(int64_t unix_seconds) {
  // Rounds down for times before 1970 so that of_day stays within 0 to 86399: -1 gives day -1 and
  // 86399, which is 1969-12-31 23:59:59.
  const int64_t days = unix_seconds >= 0 ? unix_seconds / 86400 : (unix_seconds - 86399) / 86400;
  const int64_t of_day = unix_seconds - days * 86400;
  int64_t year = 0;
  UtcTime time;
  civil_from_days(days, year, time.month, time.day);
  if (year < 1 || year > 9999) return std::nullopt;
  time.year = static_cast<unsigned>(year);
  time.hour = static_cast<unsigned>(of_day / 3600);
  time.minute = static_cast<unsigned>(of_day / 60 % 60);
  time.second = static_cast<unsigned>(of_day % 60);
  return time;
}

}  // namespace rx
