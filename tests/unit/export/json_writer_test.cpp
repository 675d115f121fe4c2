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

// The 400,000 random doubles of one sequence, in eight shards of one test each, so that
// no one test carries all of it under one time-out: shard k checks every eighth value,
// from the k-th on, of the same sequence.
constexpr int kDoubleShards = 8;

class JsonWriterDoubles : public ::testing::TestWithParam<int> {};

TEST_P(JsonWriterDoubles, AsTheLibraryPrintsThem) {
  const int shard = GetParam();
  std::mt19937_64 random(7);
  constexpr double kScales[] = {1, 10, 100, 1000, 10000, 65536, 1e9, 3600000};
  for (int i = 0; i < 400000; ++i) {
    double v = 0;
    switch (i % 4) {
      case 0:  // a count of the wire over its scale
      case 1: {
        const int bits = 1 + static_cast<int>(random() % 48);
        const auto count =
            static_cast<int64_t>(random() >> (64 - bits)) * ((random() & 1) ? -1 : 1);
        v = static_cast<double>(count) / kScales[random() % std::size(kScales)];
        break;
      }
      case 2:  // any finite double
        do {
          const uint64_t b = random();
          std::memcpy(&v, &b, sizeof v);
        } while (!std::isfinite(v));
        break;
      default:  // whole and fractional GPS seconds
        v = static_cast<double>(random() % 604800) +
            static_cast<double>(random() % 1000000000) * 1e-9;
    }
    if (i / 4 % kDoubleShards != shard) continue;
    ASSERT_EQ(written(v), nlohmann::json(v).dump()) << i;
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
