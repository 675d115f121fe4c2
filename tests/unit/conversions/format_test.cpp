// The console's printf-style formatting gives what vsnprintf gives, byte for byte.
#include "conversions/text_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace rx {
namespace {

// The formats come from the tables below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Args>
void expect_same(const char* format, Args... args) {
  // The longest text here, -DBL_MAX under "%.40f", takes 351 characters: sign, 309 digits, point
  // and 40 places. Both buffers hold it whole, so cutting plays no part in this comparison.
  char expected[512];
  char actual[512];
  const int n_expected = std::snprintf(expected, sizeof expected, format, args...);
  const int n_actual = format_text(actual, sizeof actual, format, args...);
  // The length is compared before the text. ASSERT leaves only this helper, so a mismatch ends one
  // comparison and the caller's loops go on.
  ASSERT_EQ(n_actual, n_expected) << format;
  ASSERT_STREQ(actual, expected) << format;
}
#pragma GCC diagnostic pop

// Values around the places where rounding to a few decimals changes: exact binary
// halves, decimal halves that are not exact, carries into a new digit, signs and zeros.
std::vector<double> edge_values() {
  // 1.005 and 2.675 are held slightly below their decimal halves, so two places give 1.00 and
  // 2.67. 9007199254740993.0 is 2^53 + 1, which a double cannot hold, and is stored as ...992.
  std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.375, 1.005, 2.675,
                                0.045, 9.95, 9.995, 99.95, 99999.95, -99999.95, 59.9995, 59.9999,
                                0.05, -0.05, 0.0000001, 1e-300, 5e-324, 1e15, 1e16,
                                123456789.123456789, 9007199254740993.0, 1e22, DBL_MAX, -DBL_MAX,
                                DBL_MIN, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 299792458.0,
                                // Beside a half unit of the third place: printf gives
                                // 9.403 and 0.001.
                                9.40349999999999930, 0.0005000000000000000104};
  // Each step puts a decimal half one place further right: k = 2 and d = 3 give 0.035, a half of
  // the second place. The nextafter calls add the doubles just below and just above it. 100.0 lies
  // beyond the largest value, 19.5, so that direction is upwards for all of them.
  for (int k = 0; k <= 12; ++k) {
    const double scale = std::pow(10.0, k);
    for (int d = 0; d < 20; ++d) {
      values.push_back((d + 0.5) / scale);
      values.push_back(-(d + 0.5) / scale);
      values.push_back(std::nextafter((d + 0.5) / scale, 0.0));
      values.push_back(std::nextafter((d + 0.5) / scale, 100.0));
    }
  }
  // The fixed seed repeats the same values on every run with a given standard library.
  std::mt19937_64 random(15);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 5000; ++i) {
    const uint64_t b = bits(random);
    double d = 0;
    // Copying the bits reaches exponents that the scaled values above never do. Patterns that are
    // infinite or not a number are dropped here, as the test for those has its own list.
    std::memcpy(&d, &b, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
  }
  return values;
}

TEST(Format, FixedPointIsPrintfForEveryWidthAndPrecisionUsed) {
  const char* formats[] = {"%f",      "%.0f",    "%.1f",    "%.2f",   "%.3f",   "%.9f",   "%5.1f",
                           "%6.2f",   "%6.1f",   "%7.1f",   "%9.1f",  "%10.3f", "%11.2f", "%11.3f",
                           "%12.2f",  "%17.9f",  "%06.3f",  "%08.3f", "%-9.2f", "%+.2f",  "% .3f",
                           "%11.2lf", "%010.2f", "%-+8.1f", "%.20f",  "%.40f",  "%1.0f"};
  for (double v : edge_values()) {
    for (const char* f : formats) expect_same(f, v);
  }
}

TEST(Format, NumbersNotFiniteAreLeftToTheCLibrary) {
  // The zero flag does not apply to these values: "%06.3f" pads infinity with spaces, not zeros.
  for (double v : {INFINITY, -INFINITY, NAN, -NAN}) {
    expect_same("%f", v);
    expect_same("%9.1f", v);
    expect_same("%06.3f", v);
  }
}

TEST(Format, IntegersAndHexadecimalAsPrintf) {
  std::vector<long long> values = {0,     1,       -1,      7,         9,        10,
                                   99,    100,     -100,    255,       256,      65535,
                                   65536, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN};
  std::mt19937_64 random(8);
  // The shift keeps the sign and varies the length: by 0 it leaves all 64 bits, by 59 only the
  // range -16 to 15.
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<long long>(random()) >> (i % 60));
  for (long long v : values) {
    // The narrowing keeps the low 32 bits, so LLONG_MAX is tested here as -1 and LLONG_MIN as 0.
    const int i = static_cast<int>(v);
    const unsigned u = static_cast<unsigned>(v);
    for (const char* f : {"%d", "%2d", "%02d", "%3d", "%4d", "%6d", "%-5d", "%+d", "% d", "%05d"})
      expect_same(f, i);
    for (const char* f : {"%u", "%8u", "%X", "%02X", "%x", "%04x", "%-6X"}) expect_same(f, u);
    expect_same("%ld,", static_cast<long>(v));
    expect_same("%lld|%llu|%llX", v, static_cast<unsigned long long>(v),
                static_cast<unsigned long long>(v));
    expect_same("%zu", static_cast<size_t>(v));
    // The h and hh lengths cut the argument before it is printed: 65535 under "%hd" and 255 under
    // "%hhd" both give -1.
    expect_same("%hd %hu %hhd %hhu %hX", i, u, i, u, u);
  }
}

TEST(Format, TextCharactersAndWholeLines) {
  expect_same("%s|%10s|%-10s|%.3s|%c|%3c|%-3c|%%", "abc", "abc", "abc", "abcdef", 'x', 'y', 'z');
  expect_same("%s", "");
  // The star takes its width from the arguments, ahead of the value: 3 and 7u give "  7", and the
  // whole text is "  7:05:04.500".
  expect_same("%*u:%02u:%06.3f", 3, 7u, 5u, 4.5);
  // A negative width from an argument means left alignment, so -4 and 12 give "12  ".
  expect_same("%*d|%-*d", -4, 12, 3, 5);
  expect_same("GPS LOCAL TIME %17.9f sec.\r\n", 345600.123456789);
  expect_same("%2d:%02d:%06.3f\r\n", 14, 7, 3.25);
  expect_same("%d,%d,%.9f,", 14, 7, 59.999999999);
  // Directives not handled by the fast path go to the C library.
  expect_same("%e %g %#x %o %.3d %5.2s %p", 1.5, 2.5, 255u, 8u, 7, "abc", nullptr);
}

TEST(Format, ShortBuffersAreCutAsVsnprintfCutsThem) {
  // The full text "  3.14|42" has nine characters, so none of these sizes holds it. Size 0 must
  // write nothing, size 1 only the terminator, and size 5 leaves "  3.". The returned length is
  // nine each time.
  for (size_t size : {0, 1, 2, 5, 8}) {
    char expected[16] = "unchanged......";
    char actual[16] = "unchanged......";
    const int n_expected = std::snprintf(expected, size, "%6.2f|%d", 3.14159, 42);  // NOLINT
    const int n_actual = format_text(actual, size, "%6.2f|%d", 3.14159, 42);
    EXPECT_EQ(n_actual, n_expected);
    // All 16 bytes are compared, including those after the terminator, so a write past the given
    // size shows up against the filler.
    EXPECT_EQ(std::string(actual, sizeof actual), std::string(expected, sizeof expected));
  }
}

}  // namespace
}  // namespace rx
