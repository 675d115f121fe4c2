// Satellite selection, DOP and integrity commands: command line to frame bytes.
#include <gtest/gtest.h>

#include "commands/handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

const FrameCase kSelectionCases[] = {
    {"mask 10", handle_mask, "Ag", "0A"},
    {"mask 300", handle_mask, "Ag", "2C"},
    {"mask", handle_mask, "Ag", "FF", [](const CommandSettings& s) { EXPECT_EQ(s.mask_angle, 5); },
     "mask 5"},
    {"sm h", handle_sm, "Ah", "02"},
    {"sm a", handle_sm, "Ah", "00"},
    {"sm 1", handle_sm, "Ah", "01"},
    {"sm 3", handle_sm, "Ah", "FF", [](const CommandSettings& s) { EXPECT_EQ(s.select_mode, 1); },
     "sm m"},
    {"ss 3 17", handle_ss, "Ai", "03 11",
     [](const CommandSettings& s) { EXPECT_EQ(s.manual_select[3], 17); }},
    {"ss 8 300", handle_ss, "Ai", "08 2C"},
    // One valid channel asks the receiver about that channel.
    {"ss 3", handle_ss, "Ai", "03 FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.manual_select[3], 17); }, "ss 3 17"},
    {"ss 9 17", handle_ss, "Ai", "00 FF",
     [](const CommandSettings& s) {
       for (uint8_t svid : s.manual_select) EXPECT_EQ(svid, 0);
     }},
    {"ss 0 17", handle_ss, "Ai", "00 FF"},
    {"ss 259 17", handle_ss, "Ai", "03 11"},  // 259 keeps its low 8 bits: channel 3
    {"ss", handle_ss, "Ai", "00 FF"},
};

// Typed letters and digits are wire codes; the console keeps its own DOP code.
const FrameCase kDopTypeCases[] = {
    {"doptype p", handle_doptype, "Aj", "01",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_type_setting, 2); }},
    {"doptype 2", handle_doptype, "Aj", "02",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_type_setting, 1); }},
    {"doptype g", handle_doptype, "Aj", "00",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_type_setting, 0); }},
    {"doptype v", handle_doptype, "Aj", "03",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_type_setting, 4); }},
    {"doptype 4", handle_doptype, "Aj", "04",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_type_setting, 3); }},
    {"doptype x", handle_doptype, "Aj", "FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_type_setting, 3); }, "doptype t"},
    {"doptype", handle_doptype, "Aj", "FF"},
};

const FrameCase kTenthsCases[] = {
    {"dophys 1.26", handle_dophys, "Ak", "00 0D"},
    {"dophys", handle_dophys, "Ak", "FF FF"},
    {"dopthr 12", handle_dopthr, "Al", "00 78",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_threshold, 12.0); }},
    {"dopmask 12", handle_dopmask, "AC", "00 78",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_threshold, 12.0); }},
    // One threshold for both keywords.
    {"dopmask", handle_dopmask, "AC", "FF FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.dop_threshold, 6.0); }, "dopthr 6"},
    {"hr_mask 7.5", handle_hr_mask, "AF", "00 4B"},
    {"hr_mask", handle_hr_mask, "AF", "FF FF"},
    {"limit 0.04", handle_limit, "AI", "00 00"},
    {"limit 25.5", handle_limit, "AI", "00 FF"},
    {"limit", handle_limit, "AI", "FF FF"},
};

const FrameCase kRaimCases[] = {
    {"isolate e", handle_isolate, "AG", "01"},
    {"isolate 0", handle_isolate, "AG", "00"},
    {"isolate x", handle_isolate, "AG", "FF"},
    {"flight a", handle_flight, "AH", "02"},
    {"flight t", handle_flight, "AH", "01"},
    {"flight e", handle_flight, "AH", "00"},
    {"flight 3", handle_flight, "AH", "FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.flight_phase, 2); }, "flight 2"},
    {"flight", handle_flight, "AH", "FF"},
};

TEST(SelectionCommands, BuildTheirFramesAndKeepTheirSettings) {
  run_frame_cases(kSelectionCases);
}
TEST(DopTypeCommand, TranslatesBetweenWireAndConsoleCodes) {
  run_frame_cases(kDopTypeCases);
}
TEST(TenthsCommands, RoundUpToTenths) {
  run_frame_cases(kTenthsCases);
}
TEST(RaimCommands, BuildTheirFrames) {
  run_frame_cases(kRaimCases);
}

TEST(SelectionFrames, AreWholeFramesWithChecksumAndLineEnd) {
  CommandBench bench;
  EXPECT_EQ(bench.run(handle_mask, "mask 10"), "40 40 41 67 0A 2C 0D 0A");
  EXPECT_EQ(bench.length, 8);
}

// `ignore` toggles each named satellite against the receiver's last report; requests
// for satellites not named stand. Steps run in one console.
TEST(IgnoreCommand, TogglesNamedSatellitesAgainstTheReceiversReport) {
  struct Step {
    const char* line;
    const char* payload;
  };
  const Step kSteps[] = {
      {"ignore 5 7", "00 00 00 00 40"},   // 5 is ignored by the receiver: released
      {"ignore 1", "00 00 00 00 41"},     // 7 still requested
      {"ignore 0 33", "00 00 00 00 41"},  // out of range: skipped
      {"ignore 32", "00 80 00 00 41"},
      {"ignore 263", "00 80 00 00 41"},  // low 8 bits: 7, used by the receiver, so again 1
      {"ignore", "FF 00 00 00 00"},
  };
  CommandBench bench;
  bench.model->settings.ignore_flags[5] = 1;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(bench.run(handle_ignore, step.line), frame_text("Am", step.payload));
    expect_wired(step.line, handle_ignore);
  }
  // Once the receiver reports 7 as ignored, naming it again releases it.
  bench.model->settings.ignore_flags[7] = 1;
  EXPECT_EQ(bench.run(handle_ignore, "ignore 7"), frame_text("Am", "00 80 00 00 01"));
  EXPECT_EQ(bench.settings.ignore_request[7], 0);
}

TEST(IgnoreCommand, WithOutOfRangeSatellitesOnlySendsAnEmptyMask) {
  CommandBench bench;
  EXPECT_EQ(bench.run(handle_ignore, "ignore 0 33"), frame_text("Am", "00 00 00 00 00"));
}

}  // namespace
}  // namespace rx::testing
