// Output request commands: command line to frame bytes, and the rates they keep.
#include <gtest/gtest.h>

#include "commands/handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

// The query byte is 00 for position, range, correction and extended-solution requests
// and FF for the others.
const FrameCase kRequestCases[] = {
    {"pos 1", handle_pos, "Ba", "01",
     [](const CommandSettings& s) { EXPECT_EQ(s.position_rate, 1); }},
    {"pos", handle_pos, "Ba", "00", [](const CommandSettings& s) { EXPECT_EQ(s.position_rate, 3); },
     "pos 3"},
    {"pos x", handle_pos, "Ba", "00",  // not a number: 00, and stored as such
     [](const CommandSettings& s) { EXPECT_EQ(s.position_rate, 0); }, "pos 3"},
    {"vis", handle_vis, "Bb", "FF"},
    {"vis 5", handle_vis, "Bb", "05"},
    {"dop", handle_dop, "Bc", "FF"},
    {"dop 2", handle_dop, "Bc", "02"},
    {"alm", handle_alm, "Bd", "FF"},
    {"alm 1", handle_alm, "Bd", "01"},
    {"almout", handle_almout, "Be", "FF"},
    {"almout 1", handle_almout, "Be", "01"},
    {"ephout", handle_ephout, "Bi", "FF"},
    {"ephout 4", handle_ephout, "Bi", "04"},
    {"rng 300", handle_rng, "Bg", "2C"},
    {"rng", handle_rng, "Bg", "00"},
    {"corout", handle_corout, "Bh", "00"},
    {"corout 2", handle_corout, "Bh", "02"},
    {"leapsec 7", handle_leapsec, "Bj", "00"},
    {"leapsec", handle_leapsec, "Bj", "00"},
    {"ext", handle_ext, "Bk", "00"},
    {"ext 1", handle_ext, "Bk", "01"},
    {"ps8 5", handle_ps8, "Ea", "05"},
    {"ps8", handle_ps8, "Ea", "00"},
    {"dp8", handle_dp8, "Ec", "FF"},
    {"dp8 1", handle_dp8, "Ec", "01"},
    {"rg8", handle_rg8, "Eg", "00"},
    {"rg8 2", handle_rg8, "Eg", "02"},
    {"et8", handle_et8, "Ek", "00"},
    {"et8 3", handle_et8, "Ek", "03"},
};

// A bare pos and pos x send the same byte 00 but differ in what they keep: the first leaves the
// stored rate at 3, the second overwrites it with 0. Only the settings checks tell them apart.
// leapsec sends 00 whatever argument follows.
TEST(OutputRequests, BuildTheirFramesAndKeepTheirRates) {
  run_frame_cases(kRequestCases);
}

TEST(OutputRequests, AreWholeFramesWithChecksumAndLineEnd) {
  CommandBench bench;
  // The byte before 0D 0A is the exclusive or of id and payload: 42 ^ 61 ^ 01 = 22. The two
  // leading bytes 40 cancel out and do not affect it.
  EXPECT_EQ(bench.run(handle_pos, "pos 1"), "40 40 42 61 01 22 0D 0A");
  EXPECT_EQ(bench.length, 8);
}

// The 6- and 8-channel keywords of one kind of data share their rate.
TEST(OutputRequests, SixAndEightChannelKeywordsShareTheirRate) {
  // One bench serves the whole test, because the rate stored by one keyword has to be there for
  // the next.
  CommandBench bench;
  EXPECT_EQ(bench.run(handle_ps8, "ps8 5"), frame_text("Ea", "05"));
  // The bare pos sends its query byte 00 and leaves the 5 stored by ps8 in place.
  EXPECT_EQ(bench.run(handle_pos, "pos"), frame_text("Ba", "00"));
  EXPECT_EQ(bench.settings.position_rate, 5);

  bench.run(handle_dp8, "dp8 4");
  EXPECT_EQ(bench.settings.dop_rate, 4);
  // The second write goes through the other keyword and replaces the 4, so both reach the same
  // field.
  bench.run(handle_dop, "dop 6");
  EXPECT_EQ(bench.settings.dop_rate, 6);
  bench.run(handle_rg8, "rg8 7");
  EXPECT_EQ(bench.settings.range_rate, 7);
  bench.run(handle_et8, "et8 8");
  EXPECT_EQ(bench.settings.extended_rate, 8);
}

// encode_dsp takes the rate as a parameter and not from a command line, so a lambda supplies it in
// the form the bench can call.
TEST(DspRequest, StoresTheRateAndSendsIt) {
  CommandBench bench;
  EXPECT_EQ(bench.encode([](CommandSettings& s, FrameWriter& f) { return encode_dsp(s, f, 1); }),
            frame_text("Bz", "01"));
  EXPECT_EQ(bench.settings.dsp_rate, 1);
  // Zero is sent and stored like another rate; it replaces the 1 and does not turn into a query.
  EXPECT_EQ(bench.encode([](CommandSettings& s, FrameWriter& f) { return encode_dsp(s, f, 0); }),
            frame_text("Bz", "00"));
  EXPECT_EQ(bench.settings.dsp_rate, 0);
}

}  // namespace
}  // namespace rx::testing
