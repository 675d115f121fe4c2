// Time, date and position commands: command line to frame bytes and stored settings.
#include <gtest/gtest.h>

#include "commands/handlers.h"
#include "conversions/conversions.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

// One milliarcsecond in radians, pi / (180 * 3600 * 1000). Frames carry angles as whole
// milliarcseconds and the settings hold radians: -33 30 0 is -(33 * 3600 + 30 * 60) * 1000 =
// -120600000, times this factor.
constexpr double kRadiansPerMas = 4.84813681109537e-9;

// A row gives the line, its handler, the message id, the payload in hex, then optionally a check
// of the settings and a line run beforehand. Values wrap to one byte: 300 - 256 = 44 (2C), 315 -
// 256 = 59 (3B). `gmt` sends a sign byte of its own, FF for minus, followed by the magnitudes,
// which is how -0 30 differs from 0 30. Two-digit years turn at 80: 80 becomes 1980 (07 BC), 79
// becomes 2079 (08 1F), and 1994 is taken as written.
const FrameCase kTimeCases[] = {
    {"time 12:30:05", handle_time, "Aa", "0C 1E 05",
     [](const CommandSettings& s) {
       EXPECT_EQ(s.command_time.hour, 12);
       EXPECT_EQ(s.command_time.minutes, 30);
       EXPECT_EQ(s.command_time.seconds, 5.0);
     }},
    {"time 300 61 315", handle_time, "Aa", "2C 3D 3B"},  // low 8 bits
    {"time 4 5", handle_time, "Aa", "FF FF FF",
     [](const CommandSettings& s) {
       // The values of the earlier `time 1 2 3` must survive. A handler that stored 4 and 5 before
       // it counted the arguments would fail here.
       EXPECT_EQ(s.command_time.hour, 1);
       EXPECT_EQ(s.command_time.minutes, 2);
       EXPECT_EQ(s.command_time.seconds, 3.0);
     },
     "time 1 2 3"},
    {"gmt -0 30", handle_gmt, "Ab", "FF 00 1E"},
    {"gmt -5 30", handle_gmt, "Ab", "FF 05 1E",
     [](const CommandSettings& s) { EXPECT_EQ(s.gmt_hours, 5); }},
    {"gmt 5 30", handle_gmt, "Ab", "00 05 1E"},
    {"gmt 5", handle_gmt, "Ab", "FF FF FF"},
    // The "-0" of an earlier line does not stay with the offset.
    {"gmt 3 0", handle_gmt, "Ab", "00 03 00", nullptr, "gmt -0 30"},
    {"date 12/31/95", handle_date, "Ac", "0C 1F 07 CB",
     [](const CommandSettings& s) { EXPECT_EQ(s.command_time.year, 1995); }},
    {"date 1 1 5", handle_date, "Ac", "01 01 07 D5",
     [](const CommandSettings& s) { EXPECT_EQ(s.command_time.year, 2005); }},
    {"date 1 1 80", handle_date, "Ac", "01 01 07 BC"},
    {"date 1 1 79", handle_date, "Ac", "01 01 08 1F"},
    {"date 1 1 1994", handle_date, "Ac", "01 01 07 CA"},
    {"date 11 10", handle_date, "Ac", "FF FF FF FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.command_time.year, 1999); }, "date 1 2 1999"},
};

const FrameCase kPositionCases[] = {
    {"lat -33 30 0", handle_lat, "Ad", "F8 CF CA 40",
     [](const CommandSettings& s) { EXPECT_DOUBLE_EQ(s.latitude, -120600000 * kRadiansPerMas); }},
    {"lat 0 30 0", handle_lat, "Ad", "00 1B 77 40"},
    {"lat -0 30 0", handle_lat, "Ad", "00 1B 77 40"},
    {"lat 33 25 30.5", handle_lat, "Ad", "07 2C 19 04"},
    {"lat 10 0 0.0009", handle_lat, "Ad", "02 25 51 00"},  // 0.9 mas truncated
    {"lat 33 25", handle_lat, "Ad", "99 99 99 99"},
    {"lon -117 10 20.25", handle_lon, "Ae", "E6 DB 88 A6"},
    {"lon", handle_lon, "Ae", "99 99 99 99"},
    {"hgt 10.004 g", handle_hgt, "Af", "00 00 03 E8 00"},
    {"hgt -10.006 m", handle_hgt, "Af", "FF FF FC 17 01"},
    // The height is kept although the type letter asks for the query form.
    {"hgt 5 x", handle_hgt, "Af", "99 99 99 99 99",
     [](const CommandSettings& s) {
       EXPECT_EQ(s.height, 5.0);
       // Still the type set by `hgt 1 m`: the unknown letter changes the height from 1 to 5 but
       // not the type.
       EXPECT_EQ(s.height_type, 1);
     },
     "hgt 1 m"},
    {"hgt 5", handle_hgt, "Af", "99 99 99 99 99",
     [](const CommandSettings& s) { EXPECT_EQ(s.height, 0.0); }},
    {"php -33 30 0 151 12 30 25.5 m", handle_php, "As", "F8 CF CA 40 20 72 1F 30 00 00 09 F6 01"},
    {"php -33 30 0 151 12 30 25.5 q", handle_php, "As", "7F FF FF FF 7F FF FF FF 7F FF FF FF FF",
     [](const CommandSettings& s) {
       // All eight arguments are present, so position and height are stored although `q` turns the
       // frame into the query form. The row below has only seven and leaves the latitude at 0.
       EXPECT_DOUBLE_EQ(s.latitude, -120600000 * kRadiansPerMas);
       EXPECT_EQ(s.height, 25.5);
     }},
    {"php 1 2 3 4 5 6 7", handle_php, "As", "7F FF FF FF 7F FF FF FF 7F FF FF FF FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.latitude, 0.0); }},
    {"ahp 100 m", handle_ahp, "Au", "00 00 27 10 01"},
    {"ahp", handle_ahp, "Au", "7F FF FF FF FF"},
    {"ahp 50 x", handle_ahp, "Au", "7F FF FF FF FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.altitude_hold_height, 50.0); }},
};

const FrameCase kSwitchAndTimingCases[] = {
    {"ph e", handle_ph, "At", "01"},
    {"ph 1", handle_ph, "At", "01"},
    {"ph d", handle_ph, "At", "00"},
    {"ph x", handle_ph, "At", "FF", [](const CommandSettings& s) { EXPECT_EQ(s.position_hold, 1); },
     "ph e"},
    {"ph", handle_ph, "At", "FF"},
    {"ah 0", handle_ah, "Av", "00"},
    {"ah enable", handle_ah, "Av", "01"},  // only the first character counts
    {"utc e", handle_utc, "Aw", "01"},
    {"utc", handle_utc, "Aw", "FF"},
    {"epoch 0.25", handle_epoch, "Ax", "00 FA"},
    {"epoch -0.25", handle_epoch, "Ax", "00 00"},  // unsigned: held at 0, not wrapped
    {"epoch 70", handle_epoch, "Ax", "FF FF"},     // 70000 ms, held at 65535
    {"epoch", handle_epoch, "Ax", "FF FF"},
    {"ppsoff 0.5", handle_ppsoff, "Ay", "1D CD 65 00"},
    {"ppsoff -0.000001", handle_ppsoff, "Ay", "00 00 00 00"},
    {"ppsoff 5", handle_ppsoff, "Ay", "FF FF FF FF"},  // 5e9 ns, held at 2^32 - 1
    {"ppsoff 1e999", handle_ppsoff, "Ay", "FF FF FF FF"},
    {"ppsoff", handle_ppsoff, "Ay", "FF FF FF FF"},
    {"ppsdelay 0.25", handle_ppsdelay, "Az", "0E E6 B2 80"},
    {"ppsdelay", handle_ppsdelay, "Az", "FF FF FF FF",
     [](const CommandSettings& s) { EXPECT_EQ(s.pps_delay, 250000000u); }, "ppsdelay 0.25"},
};

// The `udatum` payload splits its numbers into whole part and fraction. 6378137.5 is 61 52 99 and
// 500 thousandths (01 F4); 298.257223563 is 298 (01 2A) and 257223563 billionths (0F 54 EB 8B).
// The three offsets follow as signed tenths, so -1.5 is -15 (FF F1).
const FrameCase kDatumCases[] = {
    {"datum 47", handle_datum, "Ao", "2F"},
    {"datum 300", handle_datum, "Ao", "2C"},
    {"datum", handle_datum, "Ao", "FF"},
    {"udatum 47 6378137 298.257223563 -1.5 2 0", handle_udatum, "Ap",
     "2F 61 52 99 00 00 01 2A 0F 54 EB 8B FF F1 00 14 00 00",
     [](const CommandSettings& s) { EXPECT_EQ(s.datum_number, 47); }},
    {"udatum 1 6378137.5 300 0 0 0", handle_udatum, "Ap",
     "01 61 52 99 01 F4 01 2C 00 00 00 00 00 00 00 00 00 00"},
    {"udatum 47 6378137 298.257223563 -1.5 2", handle_udatum, "Ap",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
     [](const CommandSettings& s) {
       // One offset is missing, so neither the number 47 nor the axis is stored, and the payload
       // is 18 zero bytes rather than FF filler.
       EXPECT_EQ(s.datum_number, 0);
       EXPECT_EQ(s.datum_sma, 0.0);
     }},
};

TEST(TimeCommands, BuildTheirFramesAndKeepTheirSettings) {
  run_frame_cases(kTimeCases);
}
TEST(PositionCommands, BuildTheirFramesAndKeepTheirSettings) {
  run_frame_cases(kPositionCases);
}
TEST(SwitchAndTimingCommands, BuildTheirFrames) {
  run_frame_cases(kSwitchAndTimingCases);
}
TEST(DatumCommands, BuildTheirFrames) {
  run_frame_cases(kDatumCases);
}

TEST(TimePositionFrames, AreWholeFramesWithChecksumAndLineEnd) {
  CommandBench bench;
  // The checksum is the exclusive or of the bytes after the two 40s: 41 ^ 62 ^ FF ^ 00 ^ 1E = C2.
  // The length counts everything: 2 lead bytes, 2 id, 3 payload, 1 checksum and 2 line end make
  // 10.
  EXPECT_EQ(bench.run(handle_gmt, "gmt -0 30"), "40 40 41 62 FF 00 1E C2 0D 0A");
  EXPECT_EQ(bench.length, 10);
  EXPECT_EQ(bench.run(handle_udatum, "udatum 47 6378137 298.257223563 -1.5 2 0"),
            "40 40 41 70 2F 61 52 99 00 00 01 2A 0F 54 EB 8B FF F1 00 14 00 00 BE 0D 0A");
  EXPECT_EQ(bench.length, 25);
}

// The start-up fills command_time from the PC clock, sends it and asks for the datum.
TEST(StartUpEncoders, SendTheClockAndAskForTheDatum) {
  CommandBench bench;
  // The order is month, day, hour, minutes, year, seconds, as the two frames below confirm.
  // Seconds of 15.75 go out as 15 (0F), cut and not rounded.
  bench.settings.command_time = CalendarTime{11, 10, 12, 30, 1994, 15.75};
  EXPECT_EQ(bench.encode(encode_time, Form::setting), frame_text("Aa", "0C 1E 0F"));
  EXPECT_EQ(bench.encode(encode_date, Form::setting), frame_text("Ac", "0B 0A 07 CA"));
  bench.settings.datum_number = 5;
  // The query form must ignore the stored datum 5, which only the setting form sends.
  EXPECT_EQ(bench.encode(encode_datum, Form::query), frame_text("Ao", "FF"));
  EXPECT_EQ(bench.encode(encode_datum, Form::setting), frame_text("Ao", "05"));
}

TEST(RefptCommand, SetsTheReferencePointWithSevenArgumentsAndAlwaysShowsIt) {
  CommandBench bench;
  // The reference point belongs to the console, so no frame is built: the text is empty and the
  // length 0. Seven arguments are three for latitude, three for longitude and a height, without
  // the type letter that `php` takes.
  EXPECT_EQ(bench.run(handle_refpt, "refpt -33 30 0 151 12 30 25.5"), "");
  EXPECT_EQ(bench.length, 0);
  EXPECT_TRUE(bench.show_reference_point);
  EXPECT_DOUBLE_EQ(bench.settings.reference.ref_latitude, -120600000 * kRadiansPerMas);
  EXPECT_DOUBLE_EQ(bench.settings.reference.ref_longitude, 544350000 * kRadiansPerMas);
  EXPECT_EQ(bench.settings.reference.ref_height, 25.5);
  // Nothing of the receiver's own position is touched.
  EXPECT_EQ(bench.settings.latitude, 0.0);

  // Six arguments on the same bench must leave the point set above untouched, so the old latitude
  // and height are expected again.
  EXPECT_EQ(bench.run(handle_refpt, "refpt 1 2 3 4 5 6"), "");
  EXPECT_TRUE(bench.show_reference_point);
  EXPECT_DOUBLE_EQ(bench.settings.reference.ref_latitude, -120600000 * kRadiansPerMas);
  EXPECT_EQ(bench.settings.reference.ref_height, 25.5);
}

}  // namespace
}  // namespace rx::testing
