#include "conversions/conversions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace rx {
namespace {

// Real-to-integer conversions truncate toward zero. Values the target cannot hold
// (an operator's "1e20", a NaN) saturate instead of being undefined behaviour.
template <typename Int>
Int truncate_to(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t <= static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  // max() of 32 and 64 bits is not exact as a double; anything at or past 2^N is out.
  const double limit = std::ldexp(1.0, std::numeric_limits<Int>::digits);
  if (t >= limit) return std::numeric_limits<Int>::max();
  return static_cast<Int>(t);
}

struct WeekRollover {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  int32_t days_to_end_of_year;
  int32_t days_to_end_of_month;
};

// The dates on which the 10-bit GPS week number starts again at 0.
constexpr std::array<WeekRollover, 8> kWeekRolloverTable = {{
    {1980, 1, 6, 360, 25},
    {1999, 8, 22, 131, 9},
    {2019, 4, 7, 268, 23},
    {2038, 11, 21, 40, 9},
    {2058, 7, 7, 177, 24},
    {2078, 2, 20, 314, 8},
    {2097, 10, 6, 86, 25},
    {2117, 5, 22, 223, 9},
}};

constexpr std::array<uint8_t, 12> kDaysPerMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int32_t days_in_year(int32_t year) {
  return is_leap_year(static_cast<uint16_t>(year)) ? 366 : 365;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Skips leading blanks and an optional sign; returns the position of the first digit
// (or of whatever follows).
size_t skip_blanks_and_sign(std::string_view text, bool& negative) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

// Decimal exponent of the leading digit of a number text (digits, optional fraction,
// optional exponent), used only to tell overflow from underflow.
long leading_decimal_exponent(std::string_view number) {
  size_t i = 0;
  long position = 0;
  bool nonzero_seen = false;
  while (i < number.size() && is_digit(number[i])) {
    if (number[i] != '0') nonzero_seen = true;
    if (nonzero_seen) ++position;
    ++i;
  }
  if (!nonzero_seen && i < number.size() && number[i] == '.') {
    ++i;
    while (i < number.size() && number[i] == '0') {
      --position;
      ++i;
    }
  }
  while (i < number.size() && (is_digit(number[i]) || number[i] == '.')) ++i;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    // Bounded so that the sum cannot overflow.
    const long exponent = parse_long(number.substr(i + 1));
    position += exponent < -100000 ? -100000 : (exponent > 100000 ? 100000 : exponent);
  }
  return position;
}

}  // namespace

int32_t radians_to_mas(double radians) {
  const double degrees = radians * kDegreesPerRadian;
  const double count = degrees > 0 ? degrees * kMasPerDegree + 0.5 : degrees * kMasPerDegree - 0.5;
  return truncate_to<int32_t>(count);
}

double mas_to_radians(int32_t mas) {
  return mas * kRadiansPerMas;
}

int32_t dms_to_mas(int16_t degrees, uint8_t minutes, double seconds) {
  // Only the degrees carry the sign.
  const bool negative = degrees < 0;
  const double whole_degrees = negative ? -static_cast<double>(degrees) : degrees;
  double amount = seconds * kMasPerSecond;
  amount += static_cast<double>(minutes) * kMasPerMinute;
  amount += whole_degrees * kMasPerDegree;
  if (negative) amount *= -1;
  return truncate_to<int32_t>(amount);
}

bool mas_to_dms(double mas, uint16_t& degrees, uint8_t& minutes, double& seconds) {
  const bool negative = mas < 0;
  double amount = negative ? -mas : mas;
  const double whole_degrees = std::trunc(amount / kMasPerDegree);
  amount -= whole_degrees * kMasPerDegree;
  const double whole_minutes = std::trunc(amount / kMasPerMinute);
  amount -= whole_minutes * kMasPerMinute;
  degrees = truncate_to<uint16_t>(whole_degrees);
  minutes = truncate_to<uint8_t>(whole_minutes);
  seconds = amount / kMasPerSecond;
  return negative;
}

SplitReal split_real(double value, double scale) {
  double integer_part = 0.0;
  const double fraction = std::modf(value, &integer_part);
  // No carry: a fraction that rounds up to the scale stays as the scale itself.
  return {truncate_to<uint32_t>(integer_part), truncate_to<uint32_t>(fraction * scale + 0.5)};
}

int32_t scale_round(double value, double step) {
  if (!(step > 0)) return 0;
  const double steps_per_unit = std::round(1.0 / step);  // 10, 100 or 1000
  const double half = step / 2;
  const double sum = value < 0 ? value - half : value + half;
  return truncate_to<int32_t>(sum * steps_per_unit);
}

int32_t scale_round_up(double value) {
  return truncate_to<int32_t>((value + 0.05) * 10);
}

int32_t saturate_s32(double value) {
  return truncate_to<int32_t>(value);
}

uint32_t saturate_u32(double value) {
  return truncate_to<uint32_t>(value);
}

int32_t saturate_signed_field(int64_t count, int bits) {
  bits = std::clamp(bits, 1, 32);
  const int64_t largest = (int64_t{1} << (bits - 1)) - 1;
  return static_cast<int32_t>(std::clamp(count, -largest - 1, largest));
}

uint32_t saturate_unsigned_field(int64_t count, int bits) {
  bits = std::clamp(bits, 1, 32);
  const int64_t largest = (int64_t{1} << bits) - 1;
  return static_cast<uint32_t>(std::clamp<int64_t>(count, 0, largest));
}

TruncatedSeconds truncate_seconds(double seconds, int decimals) {
  if (!std::isfinite(seconds) || std::fabs(seconds) >= 1e9) return {};
  decimals = std::clamp(decimals, 0, 9);
  // The double holds the receiver's whole nanoseconds to far better than half a
  // nanosecond; rounding to them first keeps 9.000 (held as 8.99999999...) whole.
  const int64_t nanoseconds = std::llround(std::fabs(seconds) * 1e9);
  int64_t per_place = 1;
  for (int i = decimals; i < 9; ++i) per_place *= 10;
  TruncatedSeconds t;
  t.split = true;
  t.negative = seconds < 0 && nanoseconds / per_place != 0;
  t.whole = static_cast<uint64_t>(nanoseconds / 1'000'000'000);
  t.places = static_cast<uint32_t>(nanoseconds % 1'000'000'000 / per_place);
  return t;
}

HexByte byte_to_hex(uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return HexByte{{kDigits[value >> 4], kDigits[value & 0x0F], '\0'}};
}

bool is_leap_year(uint16_t year) {
  return year % 4 == 0;
}

uint8_t days_in_month(uint8_t month, uint16_t year) {
  if (month < 1 || month > 12) return 31;
  if (month == 2 && is_leap_year(year)) return 29;
  return kDaysPerMonth[month - 1];
}

GpsTime date_to_gps_time(const CalendarTime& date) {
  const int32_t year = date.year;
  // Leap years from 1980 up to the year before.
  const int32_t leap_days = year <= 1980 ? 0 : (year - 1981) / 4 + 1;
  int32_t day_of_year = date.day;
  for (uint8_t m = 1; m < date.month && m <= 12; ++m) day_of_year += days_in_month(m, date.year);
  const int32_t days = (year - 1980) * 365 + day_of_year + leap_days - 6;  // since 6 Jan 1980
  // Division truncates toward zero: the days just before the epoch (1 January 1980, used
  // as a year hint's reference) fall in week 0. Weeks further back wrap into 0..1023.
  const int32_t day_of_week = days % 7;
  int32_t week = (days / 7) % 1024;
  if (week < 0) week += 1024;
  GpsTime result;
  result.week = static_cast<uint16_t>(week);
  result.seconds = day_of_week * 86400.0 + date.hour * 3600.0 + date.minutes * 60.0 + date.seconds;
  return result;
}

CalendarTime gps_time_to_date(uint16_t week, double seconds_of_week, uint16_t year_hint) {
  int32_t whole = truncate_to<int32_t>(seconds_of_week);

  CalendarTime new_year_before;
  new_year_before.year = static_cast<uint16_t>(year_hint - 1);
  new_year_before.month = 1;
  new_year_before.day = 1;
  new_year_before.hour = 12;
  const uint16_t w0 = date_to_gps_time(new_year_before).week;

  // The last rollover before the year ahead of the hint, or the one after it when the
  // week count has started again since.
  size_t e = 0;
  for (size_t i = 0; i < kWeekRolloverTable.size(); ++i) {
    if (kWeekRolloverTable[i].year < year_hint - 1) e = i;
  }
  if (w0 > week && e + 1 < kWeekRolloverTable.size()) ++e;
  const WeekRollover& rollover = kWeekRolloverTable[e];

  const int32_t n = week * 7;  // days since the rollover
  int32_t year = rollover.year;
  int32_t month = rollover.month;
  int32_t day = 0;
  if (n > rollover.days_to_end_of_year) {
    year = rollover.year + 1;
    month = 1;
    day = n - rollover.days_to_end_of_year;
  } else if (n > rollover.days_to_end_of_month) {
    month = rollover.month + 1;
    day = n - rollover.days_to_end_of_month;
  } else {
    day = rollover.day + n;
  }
  while (day > days_in_year(year)) {
    day -= days_in_year(year);
    ++year;
  }
  while (month < 12 &&
         day > days_in_month(static_cast<uint8_t>(month), static_cast<uint16_t>(year))) {
    day -= days_in_month(static_cast<uint8_t>(month), static_cast<uint16_t>(year));
    ++month;
  }
  while (whole >= 86400) {
    ++day;
    whole -= 86400;
  }
  if (day > days_in_month(static_cast<uint8_t>(month), static_cast<uint16_t>(year))) {
    day -= days_in_month(static_cast<uint8_t>(month), static_cast<uint16_t>(year));
    ++month;
    if (month > 12) {
      month = 1;
      ++year;
    }
  }

  CalendarTime result;
  result.year = static_cast<uint16_t>(year);
  result.month = static_cast<uint8_t>(month);
  result.day = static_cast<uint8_t>(day);
  const int32_t hour = whole / 3600;
  const int32_t minutes = (whole % 3600) / 60;
  result.hour = static_cast<uint8_t>(hour);
  result.minutes = static_cast<uint8_t>(minutes);
  result.seconds = (whole - hour * 3600 - minutes * 60) + std::fmod(seconds_of_week, 1.0);
  return result;
}

CalendarTime almanac_epoch_to_date(uint8_t almanac_week, uint16_t reference_time,
                                   const CalendarTime& now) {
  const double t = reference_time * 4096.0;
  int32_t w = date_to_gps_time(now).week;
  int32_t a = almanac_week;
  // Place the almanac week between 253 weeks before and 2 weeks after the current week.
  for (;;) {
    const int32_t d = a - w;
    if (d > 2) {
      w += 1024;
    } else if (d < -253) {
      a += 256;
    } else {
      break;
    }
  }
  if (a > 1023) a -= 1024;
  return gps_time_to_date(static_cast<uint16_t>(a), t, now.year);
}

long parse_long(std::string_view text) {
  bool negative = false;
  size_t i = skip_blanks_and_sign(text, negative);
  // Accumulate toward the sign so that the most negative value fits; saturate beyond.
  constexpr long kMax = std::numeric_limits<long>::max();
  constexpr long kMin = std::numeric_limits<long>::min();
  long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    const int digit = text[i] - '0';
    if (negative) {
      if (value < (kMin + digit) / 10) return kMin;
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return kMax;
      value = value * 10 + digit;
    }
  }
  return value;
}

double parse_double(std::string_view text) {
  bool negative = false;
  const size_t start = skip_blanks_and_sign(text, negative);
  const std::string_view number = text.substr(start);
  // A number begins with a digit, or with a point followed by a digit. Words such as
  // "inf" or "nan" carry no digits and give 0.
  const bool has_digits =
      !number.empty() &&
      (is_digit(number[0]) || (number.size() > 1 && number[0] == '.' && is_digit(number[1])));
  if (!has_digits) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    value = leading_decimal_exponent(number) > 0 ? HUGE_VAL : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

bool is_whole_integer(std::string_view text) {
  bool negative = false;
  size_t i = skip_blanks_and_sign(text, negative);
  const size_t digits = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i > digits && i == text.size();
}

bool is_whole_real(std::string_view text) {
  bool negative = false;
  const std::string_view number = text.substr(skip_blanks_and_sign(text, negative));
  const bool has_digits =
      !number.empty() &&
      (is_digit(number[0]) || (number.size() > 1 && number[0] == '.' && is_digit(number[1])));
  if (!has_digits) return false;
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  const bool parsed = error == std::errc() || error == std::errc::result_out_of_range;
  return parsed && end == number.data() + number.size();
}

}  // namespace rx
