// Numbers at the edges of their fields, through the whole console: times just below a
// millisecond or a whole second as the position page and the event log show them, and
// scaled values too large or too small for the field that carries them to the receiver.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "link/frame.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

struct Rig {
  Rig() : console(full_edition(), Platform{port, terminal, clock, shell, true}, dir.path()) {
    terminal.type("\r\r");
    EXPECT_TRUE(console.start());
    port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
    console.iterate();
    port.sent.clear();
  }
  void settle() {
    for (int i = 0; i < 1000 && (!terminal.keys.empty() || !port.incoming.empty()); ++i) {
      console.iterate();
    }
    console.iterate();
  }
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A position message (Ba, or the link unit's Rw, which starts the same way) of
// 10 November 1994 at the given time of day.
std::vector<uint8_t> position_at(const char* id, uint8_t hour, uint8_t minutes, uint8_t second,
                                 uint32_t nanoseconds) {
  std::vector<uint8_t> p;
  put(p, 11, 1);
  put(p, 10, 1);
  put(p, 1994, 2);
  put(p, hour, 1);
  put(p, minutes, 1);
  put(p, second, 1);
  put(p, nanoseconds, 4);
  // Position, velocity, DOP, counts, channels and status all zero.
  p.resize(static_cast<size_t>(id[0] == 'R' ? 70 - 7 : 68 - 7), 0);
  std::vector<uint8_t> frame(p.size() + 7);
  FrameWriter writer(frame);
  writer.begin_frame(id[0], id[1]);
  for (uint8_t b : p) writer.put_byte(b);
  frame.resize(writer.end_frame());
  return frame;
}

std::string hex_bytes(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    char text[4];
    std::snprintf(text, sizeof text, "%s%02X", out.empty() ? "" : " ", b);
    out += text;
  }
  return out;
}

// The whole frame of an identifier and a payload given as hex pairs ("7F FF").
std::string frame_text(const char* id, const std::string& payload) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < payload.size(); i += 3) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(payload.substr(i, 2), nullptr, 16)));
  }
  std::vector<uint8_t> frame(bytes.size() + 7);
  FrameWriter writer(frame);
  writer.begin_frame(id[0], id[1]);
  for (uint8_t b : bytes) writer.put_byte(b);
  frame.resize(writer.end_frame());
  return hex_bytes(frame);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The payload of `wp home 0 0 0 0 0 0 <height> m 47 <range> 90` with these two fields.
std::string waypoint_payload(const char* height, const char* range) {
  return std::string("00 00 00 68 6F 6D 65 00 00 00 00 00 00 00 00 ") + "00 00 00 00 00 00 00 00 " +
         height + " 01 2F " + range + " 23 28";
}

// Six correction groups: SVID 1 with these PRC and PRRC, then SVID 2 with the ordinary
// values -1.234 and 0.0124, then four zero groups.
std::string corrections_payload(const char* time, const char* prc, const char* prrc) {
  return std::string(time) + " 01 " + prc + " " + prrc + " 07 02 FF FF 85 00 0C 08" +
         " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
}

struct NumericCase {
  const char* name;
  // Either a typed command and the frame it must send (identifier, payload) ...
  std::string line;
  const char* id;
  std::string payload;
  // ... or a position message at this time, with the time that the position page shows
  // and the one that an event mark then logs (none for the link unit's).
  const char* position_id = "Ba";
  uint8_t hour = 0, minutes = 0, second = 0;
  uint32_t nanoseconds = 0;
  const char* page_time = nullptr;
  const char* event_time = nullptr;
};

NumericCase wire(const char* name, std::string line, const char* id, std::string payload) {
  return {name, std::move(line), id, std::move(payload)};
}

NumericCase time_of(const char* name, uint8_t hour, uint8_t minutes, uint8_t second,
                    uint32_t nanoseconds, const char* page_time, const char* event_time) {
  return {name, "", "", "", "Ba", hour, minutes, second, nanoseconds, page_time, event_time};
}

NumericCase unit_time_of(const char* name, uint8_t second, uint32_t nanoseconds,
                         const char* page_time) {
  return {name, "", "", "", "Rw", 12, 30, second, nanoseconds, page_time, nullptr};
}

const char* const kZeroGroups = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

const std::vector<NumericCase> kCases = {
    // Seconds are truncated to the digits shown, never rounded up into the next one.
    time_of("LastNanosecondOfADay", 23, 59, 59, 999999999, "23:59:59.999", "23:59:59.9999"),
    time_of("JustBelowAMillisecond", 0, 0, 9, 123999999, " 0:00:09.123", "00:00:09.1239"),
    time_of("AWholeSecond", 12, 30, 9, 0, "12:30:09.000", "12:30:09.0000"),
    time_of("AnOrdinaryFraction", 12, 30, 9, 123456789, "12:30:09.123", "12:30:09.1234"),
    unit_time_of("LinkUnitLastNanosecond", 59, 999999999, "12:30:59.999"),
    unit_time_of("LinkUnitJustBelowAMillisecond", 9, 123999999, "12:30:09.123"),
    // Scaled values past a field's range are held at its limits, never wrapped into it.
    wire("WaypointHeightAndRangeTooLarge", "wp home 0 0 0 0 0 0 30000000 m 47 50000000 90", "Wa",
         waypoint_payload("7F FF FF FF", "FF FF FF FF")),
    wire("WaypointHeightTooSmallAndRangeNegative", "wp home 0 0 0 0 0 0 -30000000 m 47 -1 90", "Wa",
         waypoint_payload("80 00 00 00", "00 00 00 00")),
    wire("WaypointInRange", "wp home 0 0 0 0 0 0 100.5 m 47 1000 90", "Wa",
         waypoint_payload("00 00 27 42", "00 01 86 A0")),
    wire("ReferenceHeightTooLarge", "lcsref 0 0 0 0 0 0 30000000", "Rl",
         "00 00 00 00 00 00 00 00 7F FF FF FF"),
    wire("ReferenceHeightTooSmall", "lcsref 0 0 0 0 0 0 -30000000", "Rl",
         "00 00 00 00 00 00 00 00 80 00 00 00"),
    wire("CorrectionsTooLarge",
         std::string("corin 2000000 1 100000 40 7 2 -1.234 0.0124 8") + kZeroGroups, "Ce",
         corrections_payload("FF FF FF", "7F FF FF", "7F FF")),
    wire("CorrectionsTooSmall",
         std::string("corin -5 1 -100000 -40 7 2 -1.234 0.0124 8") + kZeroGroups, "Ce",
         corrections_payload("00 00 00", "80 00 00", "80 00")),
    wire("CorrectionsAtTheLimits",
         std::string("corin 1677721.5 1 83886.07 32.767 7 2 -1.234 0.0124 8") + kZeroGroups, "Ce",
         corrections_payload("FF FF FF", "7F FF FF", "7F FF")),
};

void PrintTo(const NumericCase& c, std::ostream* os) {
  *os << c.name;
}

class NumericFields : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericFields, StayWithinTheirFieldsAndDigits) {
  const NumericCase& c = GetParam();
  Rig rig;
  if (!c.line.empty()) {
    rig.terminal.type(c.line + "\r");
    rig.settle();
    EXPECT_EQ(hex_bytes(rig.port.sent), frame_text(c.id, c.payload));
    return;
  }
  rig.port.feed(position_at(c.position_id, c.hour, c.minutes, c.second, c.nanoseconds));
  rig.settle();
  EXPECT_EQ(rig.console.screen().row_text(1).substr(8, 12), c.page_time);
  if (c.event_time == nullptr) return;
  rig.terminal.press_function_key(0x44);  // F10: an event mark with the receiver's time
  rig.terminal.type("mark\r");
  rig.settle();
  const std::string events = read_file(rig.dir.path() / "94111001.evt");
  EXPECT_NE(events.find(std::string(" Time ") + c.event_time + "\r\n"), std::string::npos)
      << events;
}

INSTANTIATE_TEST_SUITE_P(Console, NumericFields, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NumericCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace rx
