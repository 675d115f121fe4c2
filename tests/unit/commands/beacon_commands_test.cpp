// Beacon, oscillator and channel logic commands: command line to frame bytes.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "commands/diagnostic_handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

// Each case gets its own CommandBench, so nothing one case stores can reach the next. State
// carries over only inside a case, from its `before` line to its `line`.
void run_cases(std::span<const FrameCase> cases) {
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.before ? std::string(c.before) + " then " + c.line : std::string(c.line));
    CommandBench bench;
    // The setup line's frame is dropped, but run() still expects the line to be legal and to leave
    // query_only clear.
    if (c.before) bench.run(c.handler, c.before);
    EXPECT_EQ(bench.run(c.handler, c.line), frame_text(c.id, c.payload));
    // EXPECT_EQ does not stop the test, so the stored settings are looked at even when the frame
    // differs.
    if (c.check) c.check(bench.settings);
    expect_wired(c.line, c.handler);
  }
}

TEST(BeaconCommands, StatusRequestAlwaysCarriesItsRate) {
  const FrameCase cases[] = {
      {"bcnstat", handle_bcnstat, "Da", "00"},
      {"bcnstat 10", handle_bcnstat, "Da", "0A",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.beacon_rate, 10); }},
      // No argument is rate 0, not the previous rate.
      {"bcnstat", handle_bcnstat, "Da", "00",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.beacon_rate, 0); }, "bcnstat 10"},
  };
  run_cases(cases);
}

// The payload is the first parameter in two bytes, high byte first, then the low byte of the
// second parameter, then the letter in upper case. For "S 290.1 300" that is 2901 = 0B 55, 300 =
// 0x12C cut to 2C, and 'S' = 53.
TEST(BeaconCommands, CommandLetterAndParameters) {
  const FrameCase cases[] = {
      {"bcncmd f 303.5", handle_bcncmd, "Dc", "0B DB 00 46",
       [](const CommandSettings& s) {
         EXPECT_EQ(s.diagnostic.beacon_command, 'F');
         // F takes tenths: 303.5 is stored as 3035, which is 0x0BDB in the frame.
         EXPECT_EQ(s.diagnostic.beacon_param1, 3035);
       }},
      {"bcncmd g 80", handle_bcncmd, "Dc", "00 50 00 47"},
      // G takes an integer: the fraction is not scaled.
      {"bcncmd g 80.9", handle_bcncmd, "Dc", "00 50 00 47"},
      {"bcncmd q", handle_bcncmd, "Dc", "00 00 00 3F"},
      {"bcncmd S 290.1 300", handle_bcncmd, "Dc", "0B 55 2C 53"},
      {"bcncmd z 7000", handle_bcncmd, "Dc", "11 70 00 5A"},  // 70000, low 16 bits
      // A line without arguments asks "?" with the parameters of the last command.
      {"bcncmd", handle_bcncmd, "Dc", "0B DB 07 3F",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.beacon_command, '?'); },
       "bcncmd f 303.5 7"},
      // A new letter without parameters sends zeros.
      {"bcncmd t", handle_bcncmd, "Dc", "00 00 00 54", nullptr, "bcncmd f 303.5 7"},
  };
  run_cases(cases);
}

TEST(BeaconCommands, DirectoryRequestEmptiesTheDirectory) {
  CommandBench bench;
  // The count starts above zero so that "b" can be shown to leave it alone and "d" to clear it.
  bench.model->beacon_directory.entry_count = 17;
  bench.model->beacon_directory.directory[0].frequency = 3035;
  EXPECT_EQ(bench.run(handle_bcncmd, "bcncmd b"), frame_text("Dc", "00 00 00 42"));
  EXPECT_EQ(bench.model->beacon_directory.entry_count, 17);
  EXPECT_EQ(bench.run(handle_bcncmd, "bcncmd d"), frame_text("Dc", "00 00 00 44"));
  // run() applies the command's model request before it returns, so the count is already zero here
  // without a further step.
  EXPECT_EQ(bench.model->beacon_directory.entry_count, 0);
  EXPECT_EQ(bench.length, 11);
}

// dcxo with two of its three arguments sends FF throughout and keeps the stored values. satoff
// still sends its first number when the others are missing. A first number of 0 or 9 goes as 00
// with FF behind it, while 8 is still accepted.
TEST(BeaconCommands, OscillatorAndOffsetTests) {
  const FrameCase cases[] = {
      {"dcxo 1000 200 70000", handle_dcxo, "Ta", "03 E8 C8 11 70",
       [](const CommandSettings& s) {
         EXPECT_EQ(s.diagnostic.frequency_offset, 1000);
         EXPECT_EQ(s.diagnostic.warp_word, 200);
         // 70000 - 65536 = 4464 = 0x1170, so the settings hold the same low 16 bits that the frame
         // carries.
         EXPECT_EQ(s.diagnostic.step_size, 0x1170);
       }},
      {"dcxo 1 2", handle_dcxo, "Ta", "FF FF FF FF FF",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.frequency_offset, 1000); },
       "dcxo 1000 200 70000"},
      {"satoff 3 12 500", handle_satoff, "Tb", "03 0C 01 F4",
       [](const CommandSettings& s) {
         EXPECT_EQ(s.diagnostic.offset_svid, 12);
         EXPECT_EQ(s.diagnostic.offset_value, 500);
       }},
      {"satoff 8 32 65535", handle_satoff, "Tb", "08 20 FF FF"},
      {"satoff 3", handle_satoff, "Tb", "03 FF FF FF"},
      {"satoff 9 12 500", handle_satoff, "Tb", "00 FF FF FF",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.offset_svid, 0); }},
      {"satoff 0 12 500", handle_satoff, "Tb", "00 FF FF FF"},
      {"satoff", handle_satoff, "Tb", "00 FF FF FF"},
  };
  run_cases(cases);
}

// cclogic2 with two of its three numbers sends three zero bytes, not the part that was given.
// Channel 8 still goes out as typed, while 0 and 9 are replaced.
TEST(BeaconCommands, ChannelControlLogic) {
  const FrameCase cases[] = {
      {"cclogic1 5", handle_cclogic1, "Tc", "05"},
      {"cclogic1", handle_cclogic1, "Tc", "00",
       [](const CommandSettings& s) { EXPECT_EQ(s.diagnostic.cc_logic1_rate, 5); }, "cclogic1 5"},
      {"cclogic2 2 3 8", handle_cclogic2, "Td", "02 03 08"},
      // Channels that cannot be are reported as channel 1 but kept as typed.
      {"cclogic2 1 0 9", handle_cclogic2, "Td", "01 01 01",
       [](const CommandSettings& s) {
         EXPECT_EQ(s.diagnostic.cc_logic2_channels[0], 0);
         EXPECT_EQ(s.diagnostic.cc_logic2_channels[1], 9);
       }},
      {"cclogic2 1 2", handle_cclogic2, "Td", "00 00 00"},
      {"cclogic2", handle_cclogic2, "Td", "00 00 00"},
  };
  run_cases(cases);
}

}  // namespace
}  // namespace rx::testing
