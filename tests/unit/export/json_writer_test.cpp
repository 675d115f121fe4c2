// The streaming writer gives the bytes the JSON library's dump() gives for the same
// values: numbers (the scaled counts of the wire and any other double), text with
// every kind of escape, nesting and commas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "export/json_writer.h"

namespace rx {
namespace {

std::string written(double v) {
  JsonWriter w;
  w.value(v);
  return std::string(w.text());
}

// The library's own text of a double (what its dump() prints for one).
std::string library_text(double v) {
  char text[64];
  return std::string(text, nlohmann::detail::to_chars(text, text + sizeof text, v));
}

// Four million random doubles of one sequence, in shards of one test each, so that no
// one test carries all of it under one time-out: shard k checks every kDoubleShards-th
// group of values, from the k-th on. The kinds are those of the wire (counts over their
// scales, GPS seconds, milliarcseconds in degrees, carrier phase in 1/65536 cycle), any
// double, any double the writer prints without an exponent, and the few next to a short
// decimal, which sit nearest to the edges of the rounding interval.
constexpr int kDoubleShards = 16;
constexpr int kDoubles = 4'000'000;

double random_double(std::mt19937_64& random, int kind) {
  constexpr double kScales[] = {1, 10, 100, 1000, 10000, 65536, 1e5, 1e6, 1e9, 3600000};
  double v = 0;
  switch (kind) {
    case 0:  // a count of the wire over its scale
    case 1: {
      const int bits = 1 + static_cast<int>(random() % 53);
      const auto count = static_cast<int64_t>(random() >> (64 - bits)) * ((random() & 1) ? -1 : 1);
      return static_cast<double>(count) / kScales[random() % std::size(kScales)];
    }
    case 2:  // any finite double
      do {
        const uint64_t b = random();
        std::memcpy(&v, &b, sizeof v);
      } while (!std::isfinite(v));
      return v;
    case 3: {  // any double from 2^-10 to 2^47
      const uint64_t b = (random() & ((uint64_t{1} << 52) - 1)) |
                         (static_cast<uint64_t>(1013 + random() % 57) << 52) |
                         ((random() & 1) << 63);
      std::memcpy(&v, &b, sizeof v);
      return v;
    }
    case 4:  // whole and fractional GPS seconds
      return static_cast<double>(random() % 604800) +
             static_cast<double>(random() % 1000000000) * 1e-9;
    default: {  // a decimal of up to 15 places, or one of its four nearest neighbours
      const int places = static_cast<int>(random() % 16);
      const double d =
          static_cast<double>(random() >> (13 + random() % 50)) / std::pow(10.0, places);
      uint64_t b = 0;
      std::memcpy(&b, &d, sizeof b);
      b += random() % 5 - 2;
      std::memcpy(&v, &b, sizeof v);
      return std::isfinite(v) ? v : 0.0;
    }
  }
}

class JsonWriterDoubles : public ::testing::TestWithParam<int> {};

TEST_P(JsonWriterDoubles, AsTheLibraryPrintsThem) {
  const int shard = GetParam();
  std::mt19937_64 random(7);
  constexpr int kKinds = 6;
  JsonWriter w;
  for (int i = 0; i < kDoubles; ++i) {
    const double v = random_double(random, i % kKinds);
    if (i / kKinds % kDoubleShards != shard) continue;
    w.clear();
    w.value(v);
    ASSERT_EQ(w.text(), library_text(v)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, JsonWriterDoubles, ::testing::Range(0, kDoubleShards));

TEST(JsonWriter, DoublesAtTheEdgesAsTheLibraryPrintsThem) {
  for (double v :
       {0.0, -0.0, 0.0001, -0.0001, 1e-5, 450.0, 99999999999999.99, 1e14, 1e15, 1e16,
        123456789012345.6, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::denorm_min()}) {
    EXPECT_EQ(written(v), nlohmann::json(v).dump()) << v;
  }
  EXPECT_EQ(written(std::nan("")), "null");
  EXPECT_EQ(written(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriter, ObjectsArraysTextAndIntegers) {
  JsonWriter w;
  for (int round = 0; round < 2; ++round) {  // the second object reuses the buffer
    w.clear();
    w.begin_object();
    w.field("id", "Ba");
    w.field("small", int8_t{-128});
    w.field("big", uint64_t{18446744073709551615u});
    w.field("low", int64_t{std::numeric_limits<int64_t>::min()});
    w.field("flag", true);
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("list");
    w.begin_array();
    w.value(uint8_t{1});
    w.begin_object();
    w.field("text", std::string_view("q\"b\\s/\b\f\n\r\t\x01\x1f\xe9", 14));
    w.field("controls", std::string_view("\x7f\x85\x9f\xa0", 4));
    w.end_object();
    w.null();
    w.end_array();
    w.end_object();
    nlohmann::ordered_json tree;
    tree["id"] = "Ba";
    tree["small"] = int8_t{-128};
    tree["big"] = uint64_t{18446744073709551615u};
    tree["low"] = int64_t{std::numeric_limits<int64_t>::min()};
    tree["flag"] = true;
    tree["empty"] = nlohmann::ordered_json::array();
    // The library takes text as UTF-8: the Latin-1 byte 0xE9 is U+00E9 there.
    tree["list"] = {1,
                    {{"text", "q\"b\\s/\b\f\n\r\t\x01\x1f\xc3\xa9"},
                     {"controls", "\x7f\xc2\x85\xc2\x9f\xc2\xa0"}},
                    nullptr};
    // DEL and the C1 controls as escapes, which the library leaves as they are.
    std::string expected = tree.dump();
    for (const auto& [raw, escaped] : {std::pair<std::string, std::string>{"\x7f", "\\u007f"},
                                       {"\xc2\x85", "\\u0085"},
                                       {"\xc2\x9f", "\\u009f"}}) {
      expected.replace(expected.find(raw), raw.size(), escaped);
    }
    EXPECT_EQ(w.text(), expected);
  }
}

TEST(JsonWriter, GrowsPastItsFirstBuffer) {
  JsonWriter w;
  w.begin_array();
  std::string expected = "[";
  for (int i = 0; i < 20000; ++i) {
    w.value(i);
    expected += (i > 0 ? "," : "") + std::to_string(i);
  }
  w.end_array();
  EXPECT_EQ(w.text(), expected + "]");
}

}  // namespace
}  // namespace rx
