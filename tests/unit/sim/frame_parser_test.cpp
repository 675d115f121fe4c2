// Cutting the console's byte stream into request frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/frame_parser.h"
#include "sim/requests.h"
#include "sim_test_support.h"

namespace rx::sim {
namespace {

using testing::concat;
using testing::request;

// One outcome of the parser in a form that is easy to compare. For a bad frame the length is the
// number of bytes rejected.
struct Event {
  std::string what;  // "Ag" for a frame, "bad" for a bad frame, "?" prefix for unknown ids
  size_t length;
};

std::vector<Event> parse(const std::vector<uint8_t>& bytes, size_t chunk) {
  FrameParser parser;
  std::vector<Event> events;
  // A chunk of 0 would never advance, so the size must be at least 1.
  for (size_t i = 0; i < bytes.size(); i += chunk) {
    for (size_t k = i; k < i + chunk && k < bytes.size(); ++k) {
      push_byte(parser, bytes[k]);
      // One byte can settle more than one event, so the parser is drained until it asks for more.
      // This ends because next_frame moves past what it has reported.
      for (ParsedFrame f = next_frame(parser); f.status != ParseStatus::need_more;
           f = next_frame(parser)) {
        if (f.status == ParseStatus::bad_frame) {
          events.push_back({"bad", f.frame.size()});
        } else {
          // The identifier follows the two "@" signs.
          std::string id{static_cast<char>(f.frame[2]), static_cast<char>(f.frame[3])};
          events.push_back({f.row < 0 ? "?" + id : id, f.frame.size()});
        }
      }
    }
  }
  return events;
}

// Each event ends with a space, the last one too, which is why the expected strings below do so.
std::string describe(const std::vector<Event>& events) {
  std::string s;
  for (const Event& e : events) s += e.what + "/" + std::to_string(e.length) + " ";
  return s;
}

// A literal is cut at its first NUL on the way into the string, so the cases add zero bytes
// separately as {0x00}.
std::vector<uint8_t> text(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(FrameParser, CutsFramesByTheirLengths) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string expected;
  };
  std::vector<uint8_t> bad_checksum = request("Ag", {0x0A});
  // In this frame of eight bytes index 5 is the checksum, after "@@", the identifier and one
  // payload byte. Flipping one bit leaves the length and the CR LF intact, so nothing else can
  // reject it.
  bad_checksum[5] ^= 0x01;
  // A user datum whose payload holds "@@" and CR LF: only the length ends it.
  const auto datum = request("Ap", {0x2F, 0x40, 0x40, 0x0D, 0x0A, 0, 0x01, 0x2A, 0x0F, 0x54, 0xEB,
                                    0x8B, 0xFF, 0xF1, 0x00, 0x14, 0x0D, 0x0A});
  // Known identifiers are cut by length. In the frame cut short, the eight bytes taken for Ag
  // reach into the next frame and are reported as bad, yet that frame still arrives whole, so
  // rejected bytes are searched again for a start. Unknown identifiers have no length and end at
  // CR LF after a matching checksum; in Xz the first CR LF lacks one.
  const Case cases[] = {
      {"start-up requests",
       concat({request("Aa", {12, 30, 15}), request("Ac", {11, 10, 0x07, 0xCA}),
               request("Ao", {0xFF}), request("Rk", {0xFF})}),
       "Aa/10 Ac/11 Ao/8 Rk/8 "},
      {"height setting is shorter than its answer", request("Af", {0, 0, 0x03, 0xE8, 0}), "Af/12 "},
      {"payload with @@ and CR LF", datum, "Ap/25 "},
      {"probe with its zero byte, then the text probe and the switch sentence",
       concat({request("Ts", {}), {0x00}, text("BIN\r\n$PDVXG,FOR,0\r\n"), request("Ba", {1})}),
       "Ts/7 Ba/8 "},
      {"garbage and a lone @ before a frame", concat({text("x@\x01@"), request("Bb", {0xFF})}),
       "Bb/8 "},
      {"@@@ before a frame", concat({text("@"), request("Ag", {5})}), "Ag/8 "},
      {"bad checksum, then a good frame", concat({bad_checksum, request("Ah", {2})}),
       "bad/8 Ah/8 "},
      {"frame cut short by the next one", concat({text("@@Ag"), request("Ag", {7})}),
       "bad/8 Ag/8 "},
      {"unknown identifiers end at a checksum and CR LF",
       concat({request("Qa", {0x12, 0x34}), request("Ck", {}), request("Ag", {1})}),
       "?Qa/9 ?Ck/7 Ag/8 "},
      {"an unknown frame may hold CR LF", request("Xz", {0x0D, 0x0A, 0x41}), "?Xz/10 "},
  };
  for (const Case& c : cases) {
    // The events must be the same for every chunk size.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{64}}) {
      EXPECT_EQ(describe(parse(c.bytes, chunk)), c.expected) << c.name << ", chunks of " << chunk;
    }
  }
}

TEST(FrameParser, DropsARunawayUnknownFrameAndRecovers) {
  std::vector<uint8_t> bytes = text("@@Zz");
  // resize fills the added bytes with 0x55, so no CR LF follows and the unknown frame cannot end
  // before the limit.
  bytes.resize(kMaxRequestLength + 10, 0x55);
  const auto good = request("Ag", {3});
  bytes.insert(bytes.end(), good.begin(), good.end());
  const auto events = parse(bytes, 7);
  ASSERT_FALSE(events.empty());
  // The first and last events are fixed and the number between them is left open: the overflow is
  // reported, and the good frame after it still gets through.
  EXPECT_EQ(events.front().what, "bad");
  EXPECT_EQ(events.back().what, "Ag");
}

TEST(Requests, LengthsOfTheConsolesMessages) {
  // Every A-family setting and query arrives at one length; outputs are 8 bytes long.
  const std::pair<const char*, int> lengths[] = {
      {"Aa", 10}, {"Ab", 10}, {"Ac", 11}, {"Ad", 11}, {"Ae", 11}, {"Af", 12}, {"Ag", 8},
      {"Ai", 9},  {"Am", 12}, {"Ap", 25}, {"As", 20}, {"Au", 12}, {"Ax", 9},  {"Ay", 11},
      {"AD", 9},  {"AJ", 8},  {"Rk", 8},  {"Ba", 8},  {"Bz", 8},  {"Ek", 8},  {"Ts", 7}};
  for (const auto& [id, length] : lengths) {
    const int row = find_request(id);
    // Must stop the test, since a row of -1 would index in front of the table.
    ASSERT_GE(row, 0) << id;
    EXPECT_EQ(kRequestTable[row].length, length) << id;
  }
  EXPECT_EQ(find_request("AK"), -1);
  // Identifiers are case-sensitive. Two unknown ones would both give -1 and fail here, so this
  // also shows that at least one is in the table.
  EXPECT_NE(find_request("Aa"), find_request("AA"));
}

}  // namespace
}  // namespace rx::sim
