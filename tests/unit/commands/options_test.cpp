// Receiver option commands: command line to frame bytes.
#include <gtest/gtest.h>

#include "commands/handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

// Checks that option commands turn a letter or a digit into a one-byte payload and that corthr
// sends two thresholds. Each row names a line, its handler, the frame id and the payload, and may
// add a settings check and an earlier line. A missing or unknown option sends FF, the query, and
// the checked rows show the stored option surviving it: aptype 5 after aptype h still holds 1. dto
// keeps the low 8 bits, so 300 goes out as 2C.
const FrameCase kOptionCases[] = {
    {"almhold u", handle_almhold, "An", "01"},
    {"almhold n", handle_almhold, "An", "00"},
    {"almhold 1", handle_almhold, "An", "01"},
    {"almhold x", handle_almhold, "An", "FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.almanac_update, 1); }, "almhold u"},
    {"ion", handle_ion, "Aq", "FF"},
    {"ion e", handle_ion, "Aq", "01"},
    {"fix n", handle_fix, "Ar", "01"},
    {"fix b", handle_fix, "Ar", "00"},
    {"fix 2", handle_fix, "Ar", "FF"},
    {"ephhold d", handle_ephhold, "AA", "00"},
    {"ephhold 1", handle_ephhold, "AA", "01"},
    {"aptype s", handle_aptype, "AB", "04"},
    {"aptype l", handle_aptype, "AB", "02"},
    {"aptype 3", handle_aptype, "AB", "03"},
    {"aptype 5", handle_aptype, "AB", "FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.application_type, 1); }, "aptype h"},
    {"align e", handle_align, "AE", "01"},
    {"align", handle_align, "AE", "FF"},
    {"dto 300", handle_dto, "AJ", "2C"},
    {"dto", handle_dto, "AJ", "FF"},
};

const FrameCase kThresholdCases[] = {
    {"corthr 3 20", handle_corthr, "AD", "03 14",
     [](const CommandSettings& s) {
       EXPECT_EQ(s.fix_delay_threshold, 3);
       // Stored as the number typed; the frame carries the same 20 as 14 hex.
       EXPECT_EQ(s.correction_delay_threshold, 20);
     }},
    // One argument stores neither threshold.
    {"corthr 3", handle_corthr, "AD", "FF FF",
     [](const CommandSettings& s) {
       // The 3 is dropped although it was given: the values are still those of corthr 1 2.
       EXPECT_EQ(s.fix_delay_threshold, 1);
       EXPECT_EQ(s.correction_delay_threshold, 2);
     },
     "corthr 1 2"},
    {"corthr", handle_corthr, "AD", "FF FF"},
};

TEST(OptionCommands, BuildTheirFramesAndKeepTheirSettings) {
  run_frame_cases(kOptionCases);
}
TEST(CorthrCommand, SendsBothThresholdsOrTheQuery) {
  run_frame_cases(kThresholdCases);
}

}  // namespace
}  // namespace rx::testing
