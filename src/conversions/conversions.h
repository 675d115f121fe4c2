#pragma once
// Numeric field conversions shared by encoders, decoders, pages and logs: big-endian
// field readers, angle conversions, scaled rounding, hexadecimal bytes and the GPS
// calendar. Pure functions; none allocates or keeps state.
#include <cstdint>
#include <string_view>

namespace rx {

// A calendar date and time of day; also the operator's `time` / `date` values.
struct CalendarTime {
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minutes = 0;
  uint16_t year = 0;
  double seconds = 0.0;
};

inline constexpr double kDegreesPerRadian = 57.2957795130822;
inline constexpr double kRadiansPerMas = 4.84813681109537e-9;
inline constexpr int32_t kMasPerDegree = 3600000;
inline constexpr int32_t kMasPerMinute = 60000;
inline constexpr int32_t kMasPerSecond = 1000;

int32_t radians_to_mas(double radians);
double mas_to_radians(int32_t mas);
int32_t dms_to_mas(int16_t degrees, uint8_t minutes, double seconds);
// Returns true when the amount was negative; the out values are magnitudes.
bool mas_to_dms(double mas, uint16_t& degrees, uint8_t& minutes, double& seconds);

struct SplitReal {
  uint32_t whole = 0;
  uint32_t fraction = 0;
};
SplitReal split_real(double value, double scale);
// step is 0.1, 0.01 or 0.001.
int32_t scale_round(double value, double step);
int32_t scale_round_up(double value);

// A scaled value for a 32-bit field: truncated toward zero and held at the field's
// limits when it does not fit (never wrapped); a NaN gives 0.
int32_t saturate_s32(double value);
uint32_t saturate_u32(double value);  // negative values give 0
// A count held at the limits of a signed or unsigned field of `bits` bits (1..32).
int32_t saturate_signed_field(int64_t count, int bits);
uint32_t saturate_unsigned_field(int64_t count, int bits);

// Seconds with a nanosecond fraction, as the receiver sends them, truncated to `decimals`
// places (0..9) on the whole count of nanoseconds: the whole seconds and the places as
// integers, so that 59 s and 999 999 999 ns give 59 and 999 with three places, never 60
// and 0, whatever a printer's rounding. A value that is not finite, or of 1e9 s or more,
// is not split (`split` false).
struct TruncatedSeconds {
  bool split = false;
  bool negative = false;
  uint64_t whole = 0;
  uint32_t places = 0;  // the first `decimals` decimals, as a count
};
TruncatedSeconds truncate_seconds(double seconds, int decimals);

// Two lower-case hexadecimal digits and a terminating zero.
struct HexByte {
  char text[3];
  std::string_view view() const { return {text, 2}; }
};
HexByte byte_to_hex(uint8_t value);

struct GpsTime {
  uint16_t week = 0;  // 0..1023
  double seconds = 0.0;
};
GpsTime date_to_gps_time(const CalendarTime& date);
CalendarTime gps_time_to_date(uint16_t week, double seconds_of_week, uint16_t year_hint);
CalendarTime almanac_epoch_to_date(uint8_t almanac_week, uint16_t reference_time,
                                   const CalendarTime& now);

// Calendar helpers of the console's calendar rule (every fourth year is a leap year).
bool is_leap_year(uint16_t year);
uint8_t days_in_month(uint8_t month, uint16_t year);

// Decimal argument parsing as the command handlers do it: leading blanks, an optional
// sign, digits up to the first other character; no digits give 0.
long parse_long(std::string_view text);
double parse_double(std::string_view text);
// Whether the whole text is such a number (parse_long or parse_double then took all of
// it): false when it has no digits or characters after the number.
bool is_whole_integer(std::string_view text);
bool is_whole_real(std::string_view text);

}  // namespace rx
