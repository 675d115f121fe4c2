// Link-unit coordinate system command.
#include <gtest/gtest.h>

#include "commands/handlers.h"
#include "commands/link_unit_handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

const FrameCase kScsCases[] = {
    {"scs g", handle_scs, "Rk", "00"},
    {"scs m", handle_scs, "Rk", "01"},
    {"scs f", handle_scs, "Rk", "02"},
    {"scs u", handle_scs, "Rk", "03"},
    {"scs state", handle_scs, "Rk", "04"},
    {"scs e", handle_scs, "Rk", "05"},
    {"scs p", handle_scs, "Rk", "06"},
    {"scs x", handle_scs, "Rk", "FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.coordinate_system, 3); }, "scs u"},
    {"scs 3", handle_scs, "Rk", "FF"},  // letters only
    {"scs", handle_scs, "Rk", "FF"},
    // Exactly one argument: a surplus one gives the query form too.
    {"scs m u", handle_scs, "Rk", "FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.coordinate_system, 0); }},
};

TEST(ScsCommand, BuildsItsFrames) {
  run_frame_cases(kScsCases);
}

// The event log works with the requested system until the link unit answers.
TEST(ScsCommand, SetsTheCoordinateSystemAtOnce) {
  CommandBench bench;
  EXPECT_EQ(bench.run(handle_scs, "scs u"), "40 40 52 6B 03 3A 0D 0A");
  EXPECT_EQ(bench.settings.coordinate_system, 3);
  EXPECT_EQ(bench.model->link_unit.coordinate_system, 3);
}

TEST(ScsEncoder, AsksForTheSystemInForceInTheQueryForm) {
  CommandBench bench;
  bench.settings.coordinate_system = 4;
  EXPECT_EQ(bench.encode(encode_scs, Form::query), frame_text("Rk", "FF"));
  EXPECT_EQ(bench.encode(encode_scs, Form::setting), frame_text("Rk", "04"));
}

}  // namespace
}  // namespace rx::testing
