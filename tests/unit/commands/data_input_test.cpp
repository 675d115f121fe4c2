// Data input, self-test and alert commands: command line to frame bytes.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "commands/diagnostic_handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

// Each line builds its frame through its handler, and its keyword reaches that handler
// through the handler table.
void run_cases(std::span<const FrameCase> cases) {
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.before ? std::string(c.before) + " then " + c.line : std::string(c.line));
    // A new bench for each case keeps the stored settings of one line from changing the frame of
    // the next.
    CommandBench bench;
    if (c.before) bench.run(c.handler, c.before);
    // The expected side is computed from identifier and payload alone; frame_text adds the "@@",
    // the checksum and CR LF, so the cases need not spell them out.
    EXPECT_EQ(bench.run(c.handler, c.line), frame_text(c.id, c.payload));
    if (c.check) c.check(bench.settings);
    expect_wired(c.line, c.handler);
  }
}

// Lines that must build no frame and store nothing.
struct SilentCase {
  // A borrowed pointer: a line built as a std::string must outlive the run that uses it.
  const char* line;
  CommandHandler handler;
};

// Runs each line in a fresh console and compares the fields that the input commands fill with
// their defaults. A handler that stored part of a short line before giving up would fail here even
// though it sent nothing.
void run_silent_cases(std::span<const SilentCase> cases) {
  for (const SilentCase& c : cases) {
    SCOPED_TRACE(c.line);
    CommandBench bench;
    EXPECT_EQ(bench.run(c.handler, c.line), "");
    EXPECT_EQ(bench.length, 0);
    // A default-constructed copy is the reference for the two tables, so the test does not depend
    // on what their initial contents are.
    const DiagnosticSettings untouched;
    EXPECT_EQ(bench.settings.diagnostic.almanac_input.data, untouched.almanac_input.data);
    EXPECT_EQ(bench.settings.diagnostic.ephemeris_input, untouched.ephemeris_input);
    EXPECT_EQ(bench.settings.diagnostic.correction_time, 0.0);
    // The year and the mask angle stand for the alert commands, which store outside the diagnostic
    // settings.
    EXPECT_EQ(bench.settings.command_time.year, 0);
    EXPECT_EQ(bench.settings.mask_angle, 0);
    expect_wired(c.line, c.handler);
  }
}

// "keyword first first+1 ... first+count-1".
std::string counting_line(const char* keyword, int first, int count) {
  std::string line = keyword;
  // Each number brings its own leading blank, so the keyword may already hold arguments, as in
  // "ephin 5", and a count of 0 gives the keyword alone.
  for (int i = 0; i < count; ++i) line += " " + std::to_string(first + i);
  return line;
}

// The payload that counting_line's numbers should become: each is cut to its low 8 bits, so 255,
// 256, 257 give "FF 00 01".
std::string counting_hex(int first, int count) {
  std::string hex;
  for (int i = 0; i < count; ++i) {
    // Two hex digits and the terminator fit because the value is masked to one byte first.
    char text[4];
    std::snprintf(text, sizeof text, "%02X", (first + i) & 0xFF);
    hex += std::string(hex.empty() ? "" : " ") + text;
  }
  return hex;
}

TEST(DataInputCommands, MessagesWithoutPayloadIgnoreTheirArguments) {
  const FrameCase cases[] = {
      {"selftest", handle_selftest, "Ca", ""},
      {"selftest 1 2 3", handle_selftest, "Ca", ""},
      {"selftest8 x", handle_selftest8, "Fa", ""},
      {"default", handle_default, "Cf", ""},
      {"id now", handle_id, "Cj", ""},
  };
  run_cases(cases);
  CommandBench bench;
  bench.run(handle_selftest, "selftest");
  // An empty payload leaves the frame's fixed part: two '@', two identifier letters, checksum, CR
  // and LF.
  EXPECT_EQ(bench.length, 7);
}

// The counted lines are one argument short of a full load: almin takes 2 + 24 numbers, ephin 1 +
// 72, corin 1 + 6 * 4. The alert line has 14 of its 15 arguments, with the mask angle missing.
TEST(DataInputCommands, ShortArgumentListsAreSilent) {
  // These strings are named variables because the cases keep only their c_str() pointers, which
  // must stay valid until run_silent_cases returns.
  const std::string almin25 = counting_line("almin", 1, 25);
  const std::string ephin72 = counting_line("ephin", 1, 72);
  const std::string corin24 = counting_line("corin", 1, 24);
  const SilentCase cases[] = {
      {"almin", handle_almin},
      {almin25.c_str(), handle_almin},
      {"ephin 3", handle_ephin},
      {ephin72.c_str(), handle_ephin},
      {corin24.c_str(), handle_corin},
      {"alert 12 31 94 23 59 -5 0 33 30 0 117 0 0 150.7", handle_alert},
      {"alert8 12 31 94", handle_alert8},
      {"ioformat", handle_ioformat},
  };
  run_silent_cases(cases);
}

TEST(DataInputCommands, AlmanacPageCarriesTheTypedBytesInOrder) {
  // 24 data bytes; 257 and -1 keep their low 8 bits.
  const std::string line = "almin 4 25 " + counting_line("", 1, 22).substr(1) + " 257 -1";
  // With an empty keyword counting_line starts with a blank; substr(1) above drops it because
  // "almin 4 25 " already ends in one. The 22 counted numbers and the two odd ones make the 24
  // data bytes.
  const FrameCase cases[] = {
      {line.c_str(), handle_almin, "Cb",
       "04 19 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 01 FF",
       [](const CommandSettings& s) {
         EXPECT_EQ(s.diagnostic.almanac_input.subframe, 4);
         EXPECT_EQ(s.diagnostic.almanac_input.page, 25);
         EXPECT_EQ(s.diagnostic.almanac_input.data[23], 0xFF);
       }},
  };
  run_cases(cases);
  CommandBench bench;
  bench.run(handle_almin, line);
  // 7 fixed bytes, subframe, page and 24 data bytes.
  EXPECT_EQ(bench.length, 33);
}

TEST(DataInputCommands, EphemerisFillsTheBlockOfItsSatellite) {
  // The range crosses 255 on purpose: the 57th number is 256 and goes as 00, and the last, 271,
  // goes as 0F.
  const std::string line = counting_line("ephin 5", 200, 72);  // 200..271, low 8 bits
  const std::string payload = "05 " + counting_hex(200, 72);
  const FrameCase cases[] = {
      {line.c_str(), handle_ephin, "Cc", payload.c_str(),
       [](const CommandSettings& s) {
         const auto& table = s.diagnostic.ephemeris_input;
         EXPECT_EQ(table[5][0], 200);
         EXPECT_EQ(table[5][71], (271 & 0xFF));
         EXPECT_EQ(table[4], table[6]);  // the neighbours are untouched
         // The comparison above would also pass if both neighbours had been filled alike; a zero
         // first byte here rules out the typed data, which starts with 200.
         EXPECT_EQ(table[6][0], 0);
       }},
  };
  run_cases(cases);
  CommandBench bench;
  bench.run(handle_ephin, line);
  // 7 fixed bytes, the satellite number and its 72 data bytes.
  EXPECT_EQ(bench.length, 80);
}

TEST(DataInputCommands, EphemerisOfASatelliteOutsideTheTableIsSilent) {
  const std::string svid38 = counting_line("ephin 38", 1, 72);
  const std::string svid255 = counting_line("ephin 255", 1, 72);
  const SilentCase cases[] = {
      {svid38.c_str(), handle_ephin},
      {svid255.c_str(), handle_ephin},
  };
  // Both lines have all 73 arguments, so it is the satellite number alone that makes them silent.
  // The run also compares the whole ephemeris table with its default.
  run_silent_cases(cases);
  // SVID 37 is the last block of the table.
  CommandBench bench;
  EXPECT_EQ(bench.run(handle_ephin, counting_line("ephin 37", 1, 72)),
            frame_text("Cc", "25 " + counting_hex(1, 72)));
}

TEST(DataInputCommands, CorrectionsAreScaledAndRounded) {
  // Entry 0: PRC -1.234 m is -123 cm, PRRC 0.0124 m/s is 12 mm/s; the last entry is
  // checked for its place and the low bits of its IODE.
  const char* line =
      "corin 1234.5 1 -1.234 0.0124 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 32 12.5 -0.5 300";
  // The time goes in tenths in three bytes: 1234.5 is 12345 = 00 30 39. Each of the six entries
  // then takes seven bytes: satellite, PRC in three, PRRC in two, IODE. In the last one 12.5 m is
  // 1250 = 00 04 E2, -0.5 m/s is -500 = FE 0C, and 300 is cut to 2C.
  const FrameCase cases[] = {
      {line, handle_corin, "Ce",
       "00 30 39 "
       "01 FF FF 85 00 0C 07 "
       "00 00 00 00 00 00 00 "
       "00 00 00 00 00 00 00 "
       "00 00 00 00 00 00 00 "
       "00 00 00 00 00 00 00 "
       "20 00 04 E2 FE 0C 2C",
       [](const CommandSettings& s) {
         EXPECT_EQ(s.diagnostic.correction_time, 1234.5);
         EXPECT_EQ(s.diagnostic.correction_input[0].svid, 1);
         // The settings keep the typed metres; scaling and rounding belong to the frame.
         EXPECT_EQ(s.diagnostic.correction_input[0].prc, -1.234);
         EXPECT_EQ(s.diagnostic.correction_input[0].iode, 7);
         EXPECT_EQ(s.diagnostic.correction_input[5].prrc, -0.5);
       }},
  };
  run_cases(cases);
  CommandBench bench;
  bench.run(handle_corin, line);
  // 7 fixed bytes, 3 for the time and 6 * 7 for the entries.
  EXPECT_EQ(bench.length, 52);
}

TEST(DataInputCommands, AlertRequestsCarryTimePlaceAndMask) {
  // After the date and time come a sign byte, the offset hours and minutes, then latitude and
  // longitude in milliseconds of arc: 33 degrees 30 minutes is 33.5 * 3600000 = 120600000 = 07 30
  // 35 C0. Height takes two bytes and the mask angle one. Two-digit years 80 and 94 become 1980
  // and 1994, while 5 becomes 2005.
  const FrameCase cases[] = {
      {"alert 12 31 94 23 59 -5 0 33 30 0 117 0 0 150.7 10", handle_alert, "Cd",
       "0C 1F 07 CA 17 3B FF 05 00 07 30 35 C0 19 1B 00 80 00 96 0A",
       [](const CommandSettings& s) {
         EXPECT_EQ(s.command_time.year, 1994);
         EXPECT_EQ(s.command_time.month, 12);
         EXPECT_EQ(s.command_time.minutes, 59);
         EXPECT_EQ(s.gmt_hours, 5);  // kept as a magnitude once sent
         // The fraction stays in the settings; the frame carries 150 = 00 96.
         EXPECT_EQ(s.height, 150.7);
         EXPECT_EQ(s.mask_angle, 10);
       }},
      // Southern and western place, negative height truncated toward zero, year 05.
      {"alert8 1 1 5 0 0 3 30 -33 30 0 -117 0 0 -12.9 5", handle_alert8, "Fd",
       "01 01 07 D5 00 00 00 03 1E F8 CF CA 40 E6 E4 FF 80 FF F4 05",
       [](const CommandSettings& s) { EXPECT_EQ(s.command_time.year, 2005); }},
      // The sign comes from the hours alone: "-0" is not negative.
      {"alert 6 1 2001 12 0 -0 30 0 0 0 0 0 0 0 0", handle_alert, "Cd",
       "06 01 07 D1 0C 00 00 00 1E 00 00 00 00 00 00 00 00 00 00 00"},
      {"alert 6 1 80 12 0 0 0 0 0 0 0 0 0 0 0", handle_alert, "Cd",
       "06 01 07 BC 0C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  run_cases(cases);
}

TEST(DataInputCommands, AlertLeavesTheSecondsOfTheCommandTime) {
  CommandBench bench;
  // alert has no argument for seconds, so a value set beforehand must survive. The hour checked at
  // the end shows that the rest of the time was really stored.
  bench.settings.command_time.seconds = 42.0;
  bench.run(handle_alert, "alert 12 31 94 23 59 -5 0 33 30 0 117 0 0 150.7 10");
  EXPECT_EQ(bench.settings.command_time.seconds, 42.0);
  EXPECT_EQ(bench.settings.command_time.hour, 23);
}

TEST(DataInputCommands, ModeAndFormatOptions) {
  // Letters and digits are two spellings of one value: f and 1 give 01, i and 0 give 00. The
  // "ioformat m" case first sets format 1, so its 00 must come from the letter and not from an
  // earlier zero.
  const FrameCase cases[] = {
      {"mode f", handle_mode, "Cg", "01",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.receiver_mode, 1); }},
      {"mode 1", handle_mode, "Cg", "01"},
      {"mode i", handle_mode, "Cg", "00"},
      {"mode 0", handle_mode, "Cg", "00"},
      // An unknown letter sends the mode in force; no argument asks the receiver.
      {"mode x", handle_mode, "Cg", "01",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.receiver_mode, 1); }, "mode f"},
      {"mode", handle_mode, "Cg", "FF",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.receiver_mode, 1); }, "mode f"},
      {"ioformat n", handle_ioformat, "Ci", "01",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.io_format, 1); }},
      {"ioformat l", handle_ioformat, "Ci", "02"},
      {"ioformat 2", handle_ioformat, "Ci", "02"},
      {"ioformat m", handle_ioformat, "Ci", "00", nullptr, "ioformat 1"},
      {"ioformat z", handle_ioformat, "Ci", "02",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.io_format, 2); }, "ioformat l"},
  };
  run_cases(cases);
}

}  // namespace
}  // namespace rx::testing
