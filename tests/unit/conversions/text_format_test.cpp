// The log formatter gives exactly what snprintf gives, conversion by conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "conversions/text_format.h"

namespace rx {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void expect_same(const char* format, T value) {
  // The longest text comes from 1.5e300, with 301 digits before the point, which fits whole.
  char expected[1024];
  std::snprintf(expected, sizeof expected, format, value);
  // The text already in the string must survive, since the formatter appends and does not replace.
  std::string got = "lead:";
  append_formatted(got, format, value);
  EXPECT_EQ(got, std::string("lead:") + expected) << format;
}
#pragma GCC diagnostic pop

TEST(TextFormat, IntegersAsSnprintfWritesThem) {
  // A precision on an integer is a least number of digits, apart from the width: "%8.4d" writes 7
  // as four spaces and 0007.
  const char* formats[] = {"%d,",   "%2d,", "%4d ", "%02d:", "%-5d|", "%05d", "%i,",
                           "%02i,", "%+d",  "% d",  "%.3d",  "%8.4d", "%hhd", "%hd"};
  // The smallest int is here because its magnitude does not fit an int, so a plain negation of it
  // would overflow.
  const int values[] = {0,
                        1,
                        -1,
                        7,
                        42,
                        -42,
                        255,
                        256,
                        32767,
                        -32768,
                        65535,
                        123456789,
                        std::numeric_limits<int>::min(),
                        std::numeric_limits<int>::max()};
  for (const char* f : formats) {
    for (int v : values) expect_same(f, v);
  }
  // "%#x" puts 0x before each value but zero, which stays a bare 0.
  const char* unsigned_formats[] = {"%u,",  "%02u,", "%4u,",  "%03u", "%X,", "%x",
                                    "%04X", "%#x",   "%-6X|", "%hhu", "%hu"};
  const unsigned unsigned_values[] = {0u,  1u,    9u,    10u,     15u,
                                      16u, 0x90u, 0xFFu, 0xABCDu, 0xFFFFFFFFu};
  for (const char* f : unsigned_formats) {
    for (unsigned v : unsigned_values) expect_same(f, v);
  }
  const long longs[] = {0L,
                        -1L,
                        171000000L,
                        -30600000L,
                        std::numeric_limits<long>::min(),
                        std::numeric_limits<long>::max()};
  for (long v : longs) {
    expect_same("%ld,", v);
    expect_same("%12ld|", v);
  }
  expect_same("%lld", -9000000000LL);
  expect_same("%zu", static_cast<size_t>(123456));
}

TEST(TextFormat, RealsAsSnprintfWritesThem) {
  // The width counts the sign and the point: -0.0 under "%07.4f" is "-0.0000", already seven
  // characters, with no padding to add.
  const char* formats[] = {"%.9f,",   " %.9f,",  "%.2f,", "%5.1f,", "%6.2f,", "%6.1f,", "%7.1f,",
                           "%11.2f,", "%10.2f,", "%.1f,", "%.3f,",  "%4.1f",  "%07.4f", "%f",
                           "%-8.2f|", "%.0f",    "%+.2f", "%e",     "%g"};
  // 59.9999999995 must carry through every nine to 60.00 at two places, and -0.0 must keep its
  // sign.
  const double values[] = {0.0,       -0.0,          0.05,
                           0.15,      0.25,          0.125,
                           2.5,       -2.5,          1e-10,
                           12.25,     59.9999999995, 450.0,
                           -123.456,  271.5,         6378137.0,
                           1e15,      1.5e300,       -4.4e-7,
                           0.1 + 0.2, std::nan(""),  -std::numeric_limits<double>::infinity()};
  for (const char* f : formats) {
    for (double v : values) expect_same(f, v);
  }
  expect_same("%lf", 3.25);
}

TEST(TextFormat, TextCharactersAndMixedFormats) {
  expect_same("%s", "PDOP,");
  expect_same("%8s|", "ab");
  expect_same("%-8s|", "ab");
  expect_same("%.2s", "abcdef");
  expect_same("%c", 'x');
  // "%%" takes no argument. The 0 is there only because the helper needs a value, and C ignores
  // arguments left over.
  expect_same("100%%", 0);
  std::string got;
  append_formatted(got, "svid_%d,ch_mode_%d,sig_str_%d,ch_stat_%d", 1, 2, 3, 4);
  EXPECT_EQ(got, "svid_1,ch_mode_2,sig_str_3,ch_stat_4");
  got.clear();
  append_formatted(got, "%02d:%02d:%07.4f\n", 9, 5, 3.14159);
  EXPECT_EQ(got, "09:05:03.1416\n");
  // A conversion not formatted here hands the whole format to the C library.
  got = "x";
  // The star comes after a plain "%d", so the switch must not leave "1" written twice or lose the
  // "x" already there. Width 4 gives "   2".
  append_formatted(got, "%d %*d %s", 1, 4, 2, "end");
  EXPECT_EQ(got, "x1    2 end");
  // Longer than any buffer of the formatter's own.
  got.clear();
  // 1e300 has 301 digits before the point.
  append_formatted(got, "%.0f", 1e300);
  char expected[400];
  std::snprintf(expected, sizeof expected, "%.0f", 1e300);
  EXPECT_EQ(got, expected);
}

// The formats parsed when compiled (those of the logs) give the same text.
template <typename... Args>
std::string parsed(FormatString<std::decay_t<Args>...> format, const Args&... args) {
  // The extra FormatArg(0) keeps the array from having no elements when a format takes no
  // arguments. The length passed on leaves it out.
  const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(0)};
  char text[2048];
  const size_t n = format_parsed_to(text, sizeof text, format, {list, sizeof...(Args)});
  // The too-long mark is tested before n is used as a length, and becomes a text that no expected
  // string matches.
  return n == kFormatTooLong ? "(too long)" : std::string(text, n);
}

// This is a macro so that the format stays a literal where parsed() is called. As a function
// parameter it would no longer be a constant to parse while compiling. The arguments are evaluated
// twice, so they must have no side effects.
#define EXPECT_PARSED_AS_SNPRINTF(format, ...)                     \
  do {                                                             \
    char expected[2048];                                           \
    std::snprintf(expected, sizeof expected, format, __VA_ARGS__); \
    EXPECT_EQ(parsed(format, __VA_ARGS__), expected) << format;    \
  } while (false)

TEST(TextFormat, FormatsParsedWhenCompiledAsSnprintfWritesThem) {
  for (const double v : {0.0, -0.0, 12.25, -3.14159, 0.125, 59.9999999995, 6378137.0, 1e300}) {
    EXPECT_PARSED_AS_SNPRINTF("%d,%d,%.9f,", 14, 7, v);
    EXPECT_PARSED_AS_SNPRINTF("%5.1f,%5.1f,%5.1f,", v, -v, v / 3);
    EXPECT_PARSED_AS_SNPRINTF(" %.1f,", v);
    EXPECT_PARSED_AS_SNPRINTF("%11.2f,", v);
    EXPECT_PARSED_AS_SNPRINTF("%02d:%02d:%07.4f\n", 9, 5, v);
    EXPECT_PARSED_AS_SNPRINTF("%+.2f %e", v, v);
  }
  // The lowest value is one above the smallest int, because -v is formed below and would overflow
  // for the smallest.
  for (const int v : {0, 5, -5, 255, 40000, -2147483647}) {
    EXPECT_PARSED_AS_SNPRINTF("%02u,%02u,%4u,", unsigned(v), 11u, 1994u);
    EXPECT_PARSED_AS_SNPRINTF("%3d%9d%8d%8d", v, -v, v, 7);
    EXPECT_PARSED_AS_SNPRINTF("%X,", unsigned(v));
    // The cast comes before the multiplication, so the product is formed as a long and not as an
    // int.
    EXPECT_PARSED_AS_SNPRINTF("%ld,", static_cast<long>(v) * 1000);
    EXPECT_PARSED_AS_SNPRINTF("svid_%d,ch_mode_%d,sig_str_%d,ch_stat_%d", v, v, v, v);
    EXPECT_PARSED_AS_SNPRINTF("%.3d|%-4d|% d", v, v, v);
  }
  EXPECT_PARSED_AS_SNPRINTF("100%% of %s", "it");
  // Widths and values alternate in the argument list: 6 and 42 give "    42", then 5 and "ab" give
  // "ab   ".
  EXPECT_PARSED_AS_SNPRINTF("%*d|%-*s|", 6, 42, 5, "ab");
}

// Numbers of every length and every count of places, many of them: the digits, the
// rounding of the exact binary value (ties to even) and the padding as snprintf's. Values
// just beside the halves of the last place are where a fast rounding would go wrong.
TEST(TextFormat, NumbersOfEveryLengthAndPlaceAsSnprintfWritesThem) {
  std::vector<unsigned long long> integers = {0, std::numeric_limits<unsigned long long>::max()};
  // The last step takes ten to 10^19, which still fits 64 unsigned bits, so the loop ends without
  // wrapping. Values around each power test the change in digit count, as 999, 1000 and 1001 do.
  for (unsigned long long ten = 1; ten <= 1000000000000000000ULL; ten *= 10) {
    for (unsigned long long v : {ten - 1, ten, ten + 1, 2 * ten, 9 * ten + 7})
      integers.push_back(v);
  }
  std::mt19937_64 random(23);
  for (int i = 0; i < 2000; ++i) integers.push_back(random() >> (random() % 64));
  int wrong = 0;
  // Every mismatch is counted but only the first five are printed, as a fault common to many
  // values would otherwise flood the log. The count is checked at the end of the test.
  const auto check = [&wrong](const std::string& got, const char* expected, const char* format) {
    if (got != expected && ++wrong <= 5) ADD_FAILURE() << format << ": " << got << " " << expected;
  };
  for (const unsigned long long v : integers) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%llu|%20llu|%lld", v, v, -static_cast<long long>(v));
    check(parsed("%llu|%20llu|%lld", v, v, -static_cast<long long>(v)), expected, "integers");
  }
  std::vector<double> reals;
  for (int i = 0; i < 20000; ++i) {
    // The exponent is drawn evenly, so small and large magnitudes get equal shares. Drawing the
    // value directly from the whole range would make nearly all of them large.
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 16)(random));
    const double v = std::uniform_real_distribution<double>(-magnitude, magnitude)(random);
    reals.push_back(v);
    // A count of the last place and a half, and the doubles either side of it.
    const double place = std::pow(10.0, -static_cast<int>(random() % 10));
    // For v = 2.3 and a place of 0.1 this is (23 + 0.5) * 0.1 = 2.35. The product is itself
    // rounded, so it may lie on either side of the true half, and its two neighbours are tested
    // with it.
    const double half = (std::round(v / place) + 0.5) * place;
    for (double near : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
      reals.push_back(near);
    }
  }
  // 4503599627370495.5 is 2^52 - 0.5, the largest double with a fraction. 9.2e18 lies just under
  // 2^63, the limit of a signed 64-bit integer.
  for (double v : {0.5, 1.5, 2.5, -0.5, 0.125, 0.375, 1e-300, -0.0, 9.2e18, 4503599627370495.5}) {
    reals.push_back(v);
  }
// A macro again keeps each format a literal. It expands to a complete loop, so its uses take no
// semicolon, and each format must hold exactly three conversions of a double.
#define RX_CHECK_REALS(format)                                 \
  for (const double v : reals) {                               \
    char expected[512];                                        \
    std::snprintf(expected, sizeof expected, format, v, v, v); \
    check(parsed(format, v, v, v), expected, format);          \
  }
  RX_CHECK_REALS("%.0f|%.1f|%.2f")
  RX_CHECK_REALS("%.3f|%.4f|%.5f")
  RX_CHECK_REALS("%.6f|%.7f|%.8f")
  RX_CHECK_REALS("%.9f|%.10f|%.12f")
  RX_CHECK_REALS("%.13f|%.14f|%.15f")
  RX_CHECK_REALS("%f|%.16f|%.20f")
  RX_CHECK_REALS("%7.1f|%-11.2f|%011.2f")
  RX_CHECK_REALS("%5.1f|%-6.2f|%06.3f")
#undef RX_CHECK_REALS
  EXPECT_EQ(wrong, 0);
}

// Seconds are truncated to the places on their nanosecond count and written from the
// integers: the last place is never rounded up, whatever the binary value.
TEST(TextFormat, SecondsAreTruncatedToThePlacesShown) {
  struct Case {
    double seconds;
    int width;
    int places;
    const char* text;
  };
  // The width counts the whole text, point included, so 6 and 3 give "09.403". 255 + 4.294967295
  // is 259.294967295, cut to "259.294". With no places the point goes too: 12.75 gives "12".
  const Case cases[] = {
      {59.0 + 999999999e-9, 6, 3, "59.999"},
      {59.9995, 6, 3, "59.999"},
      {9.40349999999999930, 6, 3, "09.403"},
      {9.0, 6, 3, "09.000"},
      {8.0 + 999999999e-9 + 1e-9, 6, 3, "09.000"},  // the sum is 9 held just below it
      {0.0005000000000000000104, 6, 3, "00.000"},
      {0.0, 6, 3, "00.000"},
      {255.0 + 4294967295e-9, 6, 3, "259.294"},
      {5.12345, 7, 4, "05.1234"},
      {59.99999, 7, 4, "59.9999"},
      {-1.5, 7, 4, "-1.5000"},
      {12.75, 2, 0, "12"},
      {3.0, 3, 0, "003"},
      {1e9, 6, 3, "1000000000.000"},  // too large to split: printf's text
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(truncated_seconds_text(c.seconds, c.width, c.places).c_str(), c.text)
        << c.seconds << " " << c.width << "." << c.places;
  }
  char nan_text[32];
  // The expected text comes from snprintf because the spelling of not-a-number is the C library's
  // own.
  std::snprintf(nan_text, sizeof nan_text, "%06.3f", std::nan(""));
  EXPECT_STREQ(truncated_seconds_text(std::nan(""), 6, 3).c_str(), nan_text);
}

// The whole text in one piece, short or past the stack's 512 bytes.
std::string formatted_to(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted_to(const char* format, ...) {
  std::string out;
  int calls = 0;
  va_list args;
  va_start(args, format);
  // The writer copies the view into a string of its own, so the result does not depend on how long
  // the formatter's storage lasts.
  format_text_to(
      [&](std::string_view text) {
        out.assign(text);
        ++calls;
      },
      format, args);
  va_end(args);
  // Since assign replaces the text, a second call would leave only the last piece. The count tells
  // that apart from a wrong format.
  EXPECT_EQ(calls, 1);
  return out;
}

TEST(TextFormat, TextToAWriterWholeAtEveryLength) {
  // "|42" adds three characters, so 510 already makes a text of 513, while 0 and 1 stay far below
  // 512.
  for (size_t length : {0u, 1u, 510u, 511u, 512u, 513u, 3000u}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    EXPECT_EQ(formatted_to("%s|%d", text.c_str(), 42), text + "|42");
  }
}

}  // namespace
}  // namespace rx
