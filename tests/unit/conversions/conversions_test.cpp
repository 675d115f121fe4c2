/*
 * Checks the number handling between receiver bytes, typed text and console values. Big-endian
 * fields are read through ByteReader and written through FrameWriter, which needs begin_frame,
 * then put_be for the fields, then end_frame. The rest covers angles, rounding to scaled counts,
 * GPS week arithmetic and text parsing. Tests mostly walk a local table of inputs with literal
 * results, and SCOPED_TRACE names the failing row; the angle and calendar round trips instead feed
 * one conversion's result into its inverse. The calendar tests share the date and text helpers.
 */
#include "conversions/conversions.h"
#include "conversions/byte_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "conversions/byte_reader.h"
#include "link/frame.h"

namespace rx {
namespace {

// The signed 24-bit read has to extend bit 23 by itself: 80 00 00 is 8388608 unsigned and -8388608
// signed, FF FF FF is 16777215 or -1. Each expectation builds a new reader because a read moves
// the cursor on.
TEST(FieldReaders, ReadBigEndianFields) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t be16;
    uint32_t be24;
    int32_t be24_signed;
    uint32_t be32;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 0, 0, 0, 0},
      {{0x12, 0x34, 0x56, 0x78}, 0x1234, 0x123456, 0x123456, 0x12345678},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 65535, 16777215, -1, 0xFFFFFFFF},
      {{0x80, 0x00, 0x00, 0x01}, 0x8000, 0x800000, -8388608, 0x80000001},
      {{0x7F, 0xFF, 0xFF, 0x00}, 0x7FFF, 0x7FFFFF, 8388607, 0x7FFFFF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    // Each field read by the cursor that the decoders use, from the first byte.
    EXPECT_EQ(ByteReader(c.bytes).u16(), c.be16);
    EXPECT_EQ(ByteReader(c.bytes).u24(), c.be24);
    EXPECT_EQ(ByteReader(c.bytes).s24(), c.be24_signed);
    EXPECT_EQ(ByteReader(c.bytes).u32(), c.be32);
  }
}

// An encoder's three steps: "@@" and the identifier, the low-order bytes of each field
// most significant first, then the checksum of identifier and payload and CR LF.
TEST(FrameBuilding, FieldsKeepTheirLowOrderBytesAndTheFrameEndsWithChecksumAndLineEnd) {
  // The byte count may be smaller than the value's four bytes; the high bytes are then dropped
  // without an error, so 0x12345678 in 3 bytes leaves 34 56 78.
  struct Field {
    uint32_t value;
    int bytes;
  };
  struct Case {
    const char* name;
    char first, second;
    std::vector<Field> fields;
    std::vector<uint8_t> frame;
  };
  // The "@@" and the CR LF stay out of the checksum. In the last row the four FF payload bytes
  // cancel each other under XOR, which is why only F1 and FE appear in its expression.
  const Case cases[] = {
      {"one byte", 'A', 'g', {{0x0A, 1}}, {0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A}},
      {"no payload", 'T', 's', {}, {0x40, 0x40, 0x54, 0x73, 0x27, 0x0D, 0x0A}},
      {"three of four bytes",
       'A',
       'p',
       {{0x12345678, 3}},
       {0x40, 0x40, 0x41, 0x70, 0x34, 0x56, 0x78, 0x41 ^ 0x70 ^ 0x34 ^ 0x56 ^ 0x78, 0x0D, 0x0A}},
      {"negative count in two and four bytes",
       'A',
       'x',
       {{static_cast<uint32_t>(-15), 2}, {static_cast<uint32_t>(-2), 4}},
       {0x40, 0x40, 0x41, 0x78, 0xFF, 0xF1, 0xFF, 0xFF, 0xFF, 0xFE, 0x41 ^ 0x78 ^ 0xF1 ^ 0xFE, 0x0D,
        0x0A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransmitBuffer buffer{};
    FrameWriter writer(buffer);
    writer.begin_frame(c.first, c.second);
    for (const Field& f : c.fields) writer.put_be(f.value, f.bytes);
    const uint16_t length = writer.end_frame();
    // The total length is the payload plus seven.
    ASSERT_EQ(length, c.frame.size());
    // Only the first length bytes are compared. The assertion before this line stops the test on a
    // wrong length, so the range here matches the expected frame in size.
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + length), c.frame);
  }
}

// The sign comes from the degrees and covers the whole angle: -33 30 is -(118,800,000 +
// 1,800,000), not -33 degrees plus 30 minutes. Fractions of a milliarcsecond are cut toward zero
// on both sides, so -10 0 0.0009 stays at -36,000,000.
TEST(AngleConversions, DegreesMinutesSecondsToMilliarcseconds) {
  struct Case {
    int16_t degrees;
    uint8_t minutes;
    double seconds;
    int32_t mas;
  };
  // Minutes are not held to 59: 45 255 is 162,000,000 + 15,300,000 mas.
  const Case cases[] = {
      {-33, 30, 0.0, -120600000},  {0, 30, 0.0, 1800000},  // "-0" degrees parse as 0: positive
      {10, 0, 0.0009, 36000000},                           // 0.9 milliarcsecond truncated
      {-10, 0, 0.0009, -36000000}, {179, 59, 59.999, 647999999},
      {-180, 0, 0.0, -648000000},  {45, 255, 0.0, 177300000},  // minutes are an unsigned byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.degrees << " " << int{c.minutes} << " " << c.seconds);
    EXPECT_EQ(dms_to_mas(c.degrees, c.minutes, c.seconds), c.mas);
  }
}

// The outputs are magnitudes and the sign is the return value. For -1 mas the degrees and minutes
// are 0, so a caller that ignores the result loses the sign. Traced: 123456789 less 34 * 3,600,000
// leaves 1,056,789, less 17 * 60,000 leaves 36,789, or 36.789 s.
TEST(AngleConversions, MilliarcsecondsToDegreesMinutesSeconds) {
  struct Case {
    double mas;
    bool negative;
    uint16_t degrees;
    uint8_t minutes;
    double seconds;
  };
  const Case cases[] = {
      {-120600000, true, 33, 30, 0.0},
      {1800000, false, 0, 30, 0.0},
      {0, false, 0, 0, 0.0},
      {-1, true, 0, 0, 0.001},
      {647999999, false, 179, 59, 59.999},
      {123456789, false, 34, 17, 36.789},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mas);
    // No case expects 99, so an output that the function fails to write shows up as a mismatch.
    uint16_t degrees = 99;
    uint8_t minutes = 99;
    double seconds = 99;
    EXPECT_EQ(mas_to_dms(c.mas, degrees, minutes, seconds), c.negative);
    EXPECT_EQ(degrees, c.degrees);
    EXPECT_EQ(minutes, c.minutes);
    EXPECT_NEAR(seconds, c.seconds, 1e-9);
  }
}

// Unlike dms_to_mas this conversion rounds, so 0.6 mas becomes 1. The 2.5 rows separate rounding
// away from zero (3) from rounding to even (2).
TEST(AngleConversions, RadiansToMilliarcsecondsRoundsHalfAwayFromZero) {
  struct Case {
    double radians;
    int32_t mas;
  };
  const Case cases[] = {
      {0.0, 0},
      {mas_to_radians(1) * 0.4, 0},
      {mas_to_radians(1) * 0.6, 1},
      {mas_to_radians(1) * -0.6, -1},
      {mas_to_radians(1) * 2.5, 3},
      {mas_to_radians(1) * -2.5, -3},
      {1.0, 206264806},  // 57.2957795130822 degrees
      {-1.0, -206264806},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radians);
    EXPECT_EQ(radians_to_mas(c.radians), c.mas);
  }
}

TEST(AngleConversions, MilliarcsecondRoundTripOverLatitudeAndLongitudeRange) {
  const int32_t limit = 180 * kMasPerDegree;
  // A prime stride samples every residue pattern of the low digits.
  for (int64_t k = -limit; k <= limit; k += 1'000'003) {
    ASSERT_EQ(radians_to_mas(mas_to_radians(static_cast<int32_t>(k))), k);
  }
  // The last two edges lie far beyond 180 degrees, at about 596 degrees, so the round trip has to
  // hold for the full 32-bit range and not just for real coordinates.
  const int32_t edges[] = {-limit,
                           -limit + 1,
                           -1,
                           0,
                           1,
                           limit - 1,
                           limit,
                           std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max()};
  for (int32_t k : edges) EXPECT_EQ(radians_to_mas(mas_to_radians(k)), k) << k;
}

TEST(Rounding, ScaledFieldsTruncateAfterHalfStep) {
  struct Case {
    double value;
    double step;
    int32_t count;
  };
  const Case cases[] = {
      {-1.26, 0.1, -13},   {1.26, 0.1, 13},       {1.24, 0.1, 12},       {-1.24, 0.1, -12},
      {2.5, 0.01, 250},    {-2.5, 0.01, -250},    {12.3449, 0.01, 1234}, {12.3456, 0.01, 1235},
      {0.0124, 0.001, 12}, {-0.0126, 0.001, -13}, {0.0, 0.1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " step " << c.step);
    EXPECT_EQ(scale_round(c.value, c.step), c.count);
  }
  // Despite its name this rounds to the nearest tenth: 2.04 is 20.4 tenths and gives 20, where a
  // true round-up would give 21.
  EXPECT_EQ(scale_round_up(2.04), 20);
  EXPECT_EQ(scale_round_up(2.96), 30);
  EXPECT_EQ(scale_round_up(0.0), 0);
}

// Converting an out-of-range double to an integer is undefined in C++, so the limits must be
// applied while the value is still a double. NaN has no nearest limit and becomes 0.
TEST(Rounding, OutOfRangeRealsSaturateInsteadOfWrapping) {
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(scale_round(1e20, 0.01), max);
  EXPECT_EQ(scale_round(-1e20, 0.01), min);
  EXPECT_EQ(scale_round(std::nan(""), 0.1), 0);
  EXPECT_EQ(scale_round_up(HUGE_VAL), max);
  EXPECT_EQ(radians_to_mas(100.0), max);
  EXPECT_EQ(radians_to_mas(-100.0), min);
  EXPECT_EQ(dms_to_mas(32767, 0, 0.0), max);
  // The whole part saturates at 4294967295 by itself; 1e12 has no fractional part, so the fraction
  // stays 0.
  const SplitReal huge = split_real(1e12, 1000);
  EXPECT_EQ(huge.whole, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(huge.fraction, 0u);
}

// The fraction can equal the scale: 0.9996 at 1000 gives 0 and 1000, not 1 and 0. Code that uses
// the pair must allow for a fraction from 0 up to and including the scale.
TEST(Rounding, SplitRealHasNoCarry) {
  struct Case {
    double value;
    double scale;
    uint32_t whole;
    uint32_t fraction;
  };
  const Case cases[] = {
      {6378137.0, 1000, 6378137, 0},
      {298.257223563, 1e9, 298, 257223563},
      {6378137.0004, 1000, 6378137, 0},
      {0.9996, 1000, 0, 1000},  // rounds up to the scale, whole part unchanged
      {12.25, 100, 12, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " scale " << c.scale);
    const SplitReal s = split_real(c.value, c.scale);
    EXPECT_EQ(s.whole, c.whole);
    EXPECT_EQ(s.fraction, c.fraction);
  }
}

TEST(HexText, ByteAsTwoLowerCaseDigits) {
  const std::pair<uint8_t, std::string> cases[] = {{0, "00"},  {10, "0a"},  {15, "0f"},
                                                   {16, "10"}, {200, "c8"}, {255, "ff"}};
  for (const auto& [value, text] : cases) {
    const HexByte hex = byte_to_hex(value);
    EXPECT_EQ(std::string(hex.view()), text);
    // The view leaves out the terminator, but the array must hold one for use as a C string.
    EXPECT_EQ(hex.text[2], '\0');
  }
}

// Members are assigned by name, so callers can write year, month, day although CalendarTime itself
// begins with the month.
CalendarTime date(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 0, uint8_t minutes = 0,
                  double seconds = 0.0) {
  CalendarTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minutes = minutes;
  t.seconds = seconds;
  return t;
}

// Turns a date into one string, so that a single comparison covers all six fields and a failure
// prints them. Seconds are equal here as far as gtest prints them.
std::string text(const CalendarTime& t) {
  return ::testing::PrintToString(std::vector<double>{double(t.year), double(t.month),
                                                      double(t.day), double(t.hour),
                                                      double(t.minutes), t.seconds});
}

// Every fourth year counts as leap, 2100 included, where the Gregorian calendar has 28 days in
// that February. Day counts after it therefore run one day apart from the civil calendar.
TEST(GpsCalendar, CalendarRuleHasNoCenturyException) {
  EXPECT_TRUE(is_leap_year(1980));
  EXPECT_FALSE(is_leap_year(1999));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_TRUE(is_leap_year(2100));
  EXPECT_EQ(days_in_month(2, 2100), 29);
  EXPECT_EQ(days_in_month(2, 1999), 28);
  EXPECT_EQ(days_in_month(4, 1999), 30);
  EXPECT_EQ(days_in_month(12, 1999), 31);
}

// Weeks count from 1980-01-06 modulo 1024, so that date, 1999-08-22 and 2019-04-07 all give week
// 0. The week alone does not say which epoch it belongs to.
TEST(GpsCalendar, DateToWeekAndSeconds) {
  struct Case {
    CalendarTime date;
    uint16_t week;
    double seconds;
  };
  const Case cases[] = {
      {date(1980, 1, 6), 0, 0.0},
      {date(1999, 8, 22), 0, 0.0},
      {date(1999, 8, 21, 23, 59, 59), 1023, 604799.0},
      {date(1980, 1, 13, 1, 2, 3.5), 1, 3723.5},
      {date(2019, 4, 7), 0, 0.0},
      {date(2019, 4, 6, 12), 1023, 6 * 86400.0 + 43200.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.date));
    const GpsTime g = date_to_gps_time(c.date);
    EXPECT_EQ(g.week, c.week);
    EXPECT_DOUBLE_EQ(g.seconds, c.seconds);
  }
}

// The year hint picks the 1024-week epoch: week 0 is 1999-08-22 with hint 2000 but 1980-01-06 with
// hint 1981.
TEST(GpsCalendar, WeekAndSecondsToDate) {
  struct Case {
    uint16_t week;
    double seconds;
    uint16_t year_hint;
    CalendarTime expected;
  };
  const Case cases[] = {
      {0, 0.0, 2000, date(1999, 8, 22)},
      {1000, 3600.5, 1999, date(1999, 3, 7, 1, 0, 0.5)},
      {1023, 604799.0, 1999, date(1999, 8, 21, 23, 59, 59)},
      {0, 0.0, 1981, date(1980, 1, 6)},
      {52, 86400.0 * 6 + 7200.25, 2020, date(2020, 4, 11, 2, 0, 0.25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "week " << c.week << " s " << c.seconds << " hint " << c.year_hint);
    EXPECT_EQ(text(gps_time_to_date(c.week, c.seconds, c.year_hint)), text(c.expected));
  }
}

TEST(GpsCalendar, DatesRoundTripThroughGpsTimeWithTheirOwnYear) {
  // Every day from 1981 to 2130 crosses the rollovers of 1999, 2019 ... 2117.
  for (uint16_t year = 1981; year <= 2130; ++year) {
    for (uint8_t month = 1; month <= 12; ++month) {
      for (uint8_t day = 1; day <= days_in_month(month, year); ++day) {
        const CalendarTime t = date(year, month, day, 13, 7, 5.25);
        const GpsTime g = date_to_gps_time(t);
        // A rollover year is the hard case, since one hint must serve both sides: with 1999, week
        // 1023 ends on 21 August and week 0 starts on the 22nd.
        ASSERT_EQ(text(gps_time_to_date(g.week, g.seconds, year)), text(t));
      }
    }
  }
}

TEST(GpsCalendar, AlmanacWeekIsPlacedNearTheCurrentWeek) {
  // 1999-10-31 is in week 10 of the 1999 epoch.
  const CalendarTime now = date(1999, 10, 31, 8);
  ASSERT_EQ(date_to_gps_time(now).week, 10);
  // The 8-bit week 200 fits week 968 (3 * 256 + 200), 66 weeks back; week 200 of the current epoch
  // would be 190 weeks ahead. The second argument counts units of 4096 s, so 144 gives 589,824 s.
  const CalendarTime placed = almanac_epoch_to_date(200, 144, now);
  // Week 968 of the previous epoch, 589,824 s (6 d 19:50:24) into it.
  const CalendarTime start_of_week_968 = gps_time_to_date(968, 0.0, 1999);
  EXPECT_EQ(text(start_of_week_968), text(date(1998, 7, 26)));
  EXPECT_EQ(text(placed), text(date(1998, 8, 1, 19, 50, 24)));

  // An almanac of the current 8-bit week, and one two weeks ahead, stay in this epoch.
  EXPECT_EQ(text(almanac_epoch_to_date(10, 0, now)), text(date(1999, 10, 31)));
  EXPECT_EQ(text(almanac_epoch_to_date(12, 0, now)), text(date(1999, 11, 14)));
  // Three weeks ahead is taken as 253 weeks back (week 781 of the 1999 epoch's
  // predecessor), and the calendar conversion then places that week as it would any.
  EXPECT_EQ(text(almanac_epoch_to_date(13, 0, now)), text(gps_time_to_date(781, 0.0, 1999)));
}

// Parsing stops at the first character that does not fit, and no digits means 0. The sign must
// touch the digits, so " - 5" is 0. Overflow saturates at the limits of long.
TEST(ArgumentParsing, LongLikeStrtol) {
  struct Case {
    std::string text;
    long value;
  };
  const Case cases[] = {
      {"42", 42},
      {"  -17", -17},
      {"\t+8", 8},
      {"12abc", 12},
      {"3.9", 3},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {" - 5", 0},
      {"0009", 9},
      {"9223372036854775807", std::numeric_limits<long>::max()},
      {"9223372036854775808", std::numeric_limits<long>::max()},
      {"99999999999999999999999", std::numeric_limits<long>::max()},
      {"-9223372036854775808", std::numeric_limits<long>::min()},
      {"-99999999999999999999999", std::numeric_limits<long>::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_long(c.text), c.value) << '"' << c.text << '"';
  }
  // A view that stops before the digits end is read only up to its end.
  EXPECT_EQ(parse_long(std::string_view("12345").substr(0, 2)), 12);
}

// Differs from strtod in that "inf" and "nan" give 0; infinity still arises from overflow, as in
// 1e999. An exponent without digits is ignored, so "7e" is 7.
TEST(ArgumentParsing, DoubleLikeStrtod) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {"  -33.25", -33.25},
      {"+2", 2.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"2.5E-2", 0.025},
      {"12.5xyz", 12.5},
      {"7e", 7.0},
      {"", 0.0},
      {".", 0.0},
      {"abc", 0.0},
      {"inf", 0.0},
      {"nan", 0.0},
      {"1e-999", 0.0},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"0.0000001e400", HUGE_VAL},
  };
  for (const Case& c : cases) {
    // The comparison is exact: the parser must yield the same double as the compiler does for the
    // literal.
    EXPECT_EQ(parse_double(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(parse_double(std::string_view("3.75").substr(0, 3)), 3.7);
}

}  // namespace
}  // namespace rx
