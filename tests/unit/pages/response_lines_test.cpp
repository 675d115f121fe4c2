/*
 * Checks the text that a receiver answer leaves in rows 22 to 24 of the screen. A table pairs a
 * message index with a function that fills the model and with the exact rows expected; one loop
 * fills the model, sends the index through show_message and compares what response_rows reads
 * back. The other tests cover what the table does not: several answers in turn on one screen, the
 * leap second codes, and the reference point line, which is drawn by calling its function
 * directly. The model has to be filled before the drawing call, because the expected text comes
 * from its fields.
 */
#include "pages/response_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::dms_radians;
using testing::PageFixture;
using testing::response_rows;

// One answer to check. Fields that the setter leaves alone keep the value a new fixture gives
// them, and several cases rely on this: "position hold" sets nothing and expects DISABLE.
struct LineCase {
  const char* name;
  int16_t index;
  // Must hold a callable even when there is nothing to set, since calling an empty std::function
  // throws. That is why some cases pass a lambda with an empty body.
  std::function<void(Model&)> set;
  std::string rows;  // rows 22..24, trailing blanks removed
};

// Builds the expected text in the form response_rows returns. Each row ends in a newline even when
// it is empty, so rows("a") is "a\n\n\n" and a one-line answer also asserts that rows 23 and 24
// are blank.
std::string rows(const std::string& first, const std::string& second = "",
                 const std::string& third = "") {
  return first + "\n" + second + "\n" + third + "\n";
}

const std::vector<LineCase>& parameter_cases() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid for the loop that walks it.
  static const std::vector<LineCase> cases = {
      {"time", msg::Aa,
       [](Model& m) {
         // The hour is padded with a blank and the minutes and seconds with a zero: 9, 5, 7
         // becomes " 9:05:07".
         m.position.hour = 9;
         m.position.minutes = 5;
         m.position.seconds = 7;
       },
       rows("Response: time =  9:05:07")},
      {"gmt negative", msg::Ab,
       [](Model& m) {
         // Sign and hours are both negative here, yet the row must show a single minus: -05:30.
         m.settings.gmt_sign = -1;
         m.settings.gmt_hours = -5;
         m.settings.gmt_minutes = 30;
       },
       rows("Response: GMT correction = -05:30")},
      {"gmt positive", msg::Ab,
       [](Model& m) {
         // A blank stands where the minus would be, hence two spaces before 11. The minutes are
         // not set and are expected as 00.
         m.settings.gmt_sign = 1;
         m.settings.gmt_hours = 11;
       },
       rows("Response: GMT correction =  11:00")},
      {"date", msg::Ac,
       [](Model& m) {
         m.position.month = 4;
         m.position.day = 5;
         m.position.year = 1994;
       },
       rows("Response: date =  4/ 5/1994")},
      {"latitude south", msg::Ad,
       [](Model& m) { m.position.latitude = dms_radians(-33, 38, 45.123); },
       rows("Response: latitude =  -33 38 45.123")},
      {"longitude east", msg::Ae, [](Model& m) { m.position.longitude = dms_radians(7, 0, 1.5); },
       rows("Response: longitude =   007 00 01.500")},
      {"longitude west", msg::Ae,
       [](Model& m) { m.position.longitude = dms_radians(-117, 50, 12.456); },
       rows("Response: longitude =  -117 50 12.456")},
      {"heights", msg::Af,
       [](Model& m) {
         // Both heights are right-aligned with two decimals, so -12.34 and 1234.50 end in the same
         // column.
         m.position.height = -12.34;
         m.position.height_msl = 1234.5;
       },
       rows("Response: height (GPS) =    -12.34", "          height (MSL) =   1234.50")},
      {"mask angle", msg::Ag, [](Model& m) { m.settings.mask_angle = 7; },
       rows("Response: mask angle =  7")},
      {"select automatic", msg::Ah, [](Model& m) { m.settings.select_mode = 0; },
       rows("Response: satellite select mode = AUTOMATIC")},
      {"select manual", msg::Ah, [](Model& m) { m.settings.select_mode = 1; },
       rows("Response: satellite select mode = MANUAL")},
      {"select highest", msg::Ah, [](Model& m) { m.settings.select_mode = 7; },
       rows("Response: satellite select mode = HIGHEST")},
      {"manual selection, one entry", msg::Ai, [](Model& m) { m.settings.manual_select[2] = 12; },
       rows("Response: satellite select = svid 12 on channel 3")},
      {"manual selection, two entries run together", msg::Ai,
       [](Model& m) {
         // The array index counts from 0 and the channel shown from 1: index 0 gives channel 1,
         // index 7 gives channel 8. The expected text has no separator between the two entries.
         m.settings.manual_select[0] = 5;
         m.settings.manual_select[7] = 31;
       },
       rows("Response: satellite select = svid 5 on channel 1svid 31 on channel 8")},
      {"manual selection, none", msg::Ai, [](Model&) {}, rows("Response: satellite select =")},
      {"dop type hdop", msg::Aj, [](Model& m) { m.settings.dop_type_setting = 1; },
       rows("Response: DOP type = HDOP")},
      {"dop type vdop", msg::Aj, [](Model& m) { m.settings.dop_type_setting = 4; },
       rows("Response: DOP type = VDOP")},
      {"dop type out of range", msg::Aj, [](Model& m) { m.settings.dop_type_setting = 5; },
       rows("Response:")},
      {"dop hysteresis", msg::Ak, [](Model& m) { m.settings.dop_hysteresis = 0.5; },
       rows("Response: DOP hysteresis  =  0.5")},
      {"3d to 2d threshold", msg::Al,
       [](Model& m) {
         // Kind 0 goes with the 3D to 2D wording; a later test pairs kind 1 with 2D to 0D.
         m.settings.dop_threshold = 12.5;
         m.settings.dop_threshold_kind = 0;
       },
       rows("Response: 3D to 2D DOP threshold = 12.5")},
      {"ignore, a few", msg::Am,
       [](Model& m) {
         // These flags are indexed by the SVID itself, unlike manual_select, so flag 3 prints as 3
         // and the array needs an index 32.
         m.settings.ignore_flags[3] = 1;
         m.settings.ignore_flags[17] = 1;
         m.settings.ignore_flags[32] = 1;
       },
       rows("Response: ignore =  3 17 32")},
      {"ignore, all 32 on two rows", msg::Am,
       [](Model& m) {
         // Sixteen numbers of three columns each fill the first row. The second row is indented by
         // 19 blanks so that 17 ends under the 1 above it.
         for (int svid = 1; svid <= 32; ++svid) m.settings.ignore_flags[svid] = 1;
       },
       rows("Response: ignore =  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16",
            "                   17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32")},
      {"almanac update", msg::An, [](Model& m) { m.settings.almanac_update = 1; },
       rows("Response: almanac update = UPDATE")},
      {"almanac no update", msg::An, [](Model&) {}, rows("Response: almanac update = NO UPDATE")},
      {"datum below 50", msg::Ao,
       [](Model& m) {
         // The number picks the wording, not the message: 47 and 51 both go through msg::Ao, but
         // only 51 is called a user datum.
         m.settings.datum_number = 47;
         m.settings.datum_sma = 6378137.0;
         m.settings.datum_inv_flattening = 298.257223563;
       },
       rows("Response: datum 47 = SMA - 6378137.000  IF - 298.257223563",
            "                     dx -     0.0   dy -     0.0   dz -     0.0")},
      {"user datum 50", msg::Ap,
       [](Model& m) {
         m.settings.datum_number = 50;
         m.settings.datum_sma = 6378206.4;
         m.settings.datum_inv_flattening = 294.978698214;
         // The dash after dx, dy and dz is a separator and not a sign, so a shift of -8.5 reads
         // "dx -    -8.5".
         m.settings.datum_dx = -8.5;
         m.settings.datum_dy = 160.0;
         m.settings.datum_dz = 176.0;
       },
       rows("Response: user datum 50 = SMA - 6378206.400  IF - 294.978698214",
            "                     dx -    -8.5   dy -   160.0   dz -   176.0")},
      {"user datum 51", msg::Ao, [](Model& m) { m.settings.datum_number = 51; },
       rows("Response: user datum 51 = SMA -     0.000  IF - 0.000000000",
            "                     dx -     0.0   dy -     0.0   dz -     0.0")},
      {"ionospheric enabled", msg::Aq, [](Model& m) { m.settings.ionospheric_correction = 1; },
       rows("Response: ionospheric correction = ENABLE")},
      {"fix type best 4", msg::Ar, [](Model&) {}, rows("Response: position fix type = BEST_4")},
      {"fix type all in view", msg::Ar, [](Model& m) { m.settings.fix_type = 1; },
       rows("Response: position fix type = N_IN_VIEW")},
      {"hold position negative", msg::As,
       [](Model& m) {
         // The minus is given on the degrees only and applies to the whole angle. Height type 1
         // selects the MSL label.
         m.settings.hold_latitude = dms_radians(-33, 38, 45.123);
         m.settings.hold_longitude = dms_radians(-117, 50, 12.456);
         m.settings.hold_height = 78.9;
         m.settings.hold_height_type = 1;
       },
       rows("Response: pos_hold_pos = lat -  -33 38 45.123",
            "                         lon -  -117 50 12.456",
            "                     MSL hgt -     78.90 meters")},
      {"hold position positive", msg::As,
       [](Model& m) {
         // Zero degrees must still print as three digits, 000, with a blank in the sign's place.
         // The height type is left unset, which gives the GPS label.
         m.settings.hold_latitude = dms_radians(51, 28, 38.0);
         m.settings.hold_longitude = dms_radians(0, 0, 5.31);
         m.settings.hold_height = -1.5;
       },
       rows("Response: pos_hold_pos = lat -   51 28 38.000",
            "                         lon -   000 00 05.310",
            "                     GPS hgt -     -1.50 meters")},
      {"position hold", msg::At, [](Model&) {}, rows("Response: position hold = DISABLE")},
      {"altitude hold height", msg::Au,
       [](Model& m) {
         m.settings.altitude_hold_height = 1500.25;
         m.settings.altitude_hold_height_type = 1;
       },
       rows("Response: altitude hold height =   1500.25",
            "                   height type =       MSL")},
      {"altitude hold", msg::Av, [](Model& m) { m.settings.altitude_hold = 1; },
       rows("Response: altitude hold = ENABLE")},
      {"utc correction", msg::Aw, [](Model&) {}, rows("Response: UTC time correction = DISABLE")},
      {"epoch offset", msg::Ax, [](Model& m) { m.settings.epoch_offset = 1500; },
       rows("Response: epoch offset = 1.500")},
      {"pps offset", msg::Ay, [](Model& m) { m.settings.pps_offset = 123456789; },
       rows("Response: one PPS offset = 0.123456789")},
      {"pps delay", msg::Az, [](Model& m) { m.settings.pps_delay = 4000000000u; },
       rows("Response: one PPS delay = 4.000000000")},
      {"ephemeris hold", msg::AA, [](Model& m) { m.settings.ephemeris_hold = 1; },
       rows("Response: ephemeris hold = ENABLE")},
      {"application marine", msg::AB, [](Model& m) { m.settings.application_type = 3; },
       rows("Response: application type = MARINE")},
      {"application out of range", msg::AB, [](Model& m) { m.settings.application_type = 5; },
       rows("Response:")},
      {"delay thresholds", msg::AD,
       [](Model& m) {
         // The two values differ, so rows that swapped the two thresholds would fail.
         m.settings.fix_delay_threshold = 3;
         m.settings.correction_delay_threshold = 12;
       },
       rows("Response: position fix delay threshold      =  3",
            "          correction output delay threshold = 12")},
      {"output alignment 1", msg::AE, [](Model& m) { m.settings.output_alignment = 1; },
       rows("Response: output alignment = ENABLED")},
      {"output alignment 2", msg::AE, [](Model& m) { m.settings.output_alignment = 2; },
       rows("Response: output alignment = DISABLED")},
      {"high resolution mask", msg::AF, [](Model& m) { m.settings.high_res_mask = 7.5; },
       rows("Response: High resolution mask angle =  7.5")},
      {"raim isolation", msg::AG, [](Model& m) { m.settings.raim_isolation = 1; },
       rows("Response: RAIM isolation = ENABLE")},
      {"flight phase terminal", msg::AH, [](Model& m) { m.settings.flight_phase = 1; },
       rows("Response: flight phase mode = TERMINAL")},
      {"flight phase approach", msg::AH, [](Model& m) { m.settings.flight_phase = 9; },
       rows("Response: flight phase mode = APPROACH")},
      {"raim alarm limit", msg::AI, [](Model& m) { m.settings.raim_alarm_limit = 55.5; },
       rows("Response: RAIM alarm limit = 55.5")},
      {"differential timeout", msg::AJ, [](Model& m) { m.settings.differential_timeout = 30; },
       rows("Response: Differential timeout = 30")},
  };
  return cases;
}

TEST(ResponseLines, ParameterAnswersThroughTheDisplayDispatch) {
  for (const LineCase& c : parameter_cases()) {
    // All cases fail at the same EXPECT line, so the trace is what names the broken one.
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps settings from leaking into the next. "gmt positive"
    // expects minutes 00, although the case before it sets them to 30.
    PageFixture f;
    c.set(f.model);
    show_message(c.index, f.context);
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

// Each answer replaces the whole previous text, including a longer one.
TEST(ResponseLines, ThresholdAnswerAcAfterAlShowsTheTwoDToZeroDText) {
  // One fixture serves all three answers on purpose: each must overwrite what the one before left
  // on the screen.
  PageFixture f;
  // All 32 flags make an answer of two rows, so row 23 holds text that the one-row threshold
  // answer then has to remove.
  for (int svid = 1; svid <= 32; ++svid) f.model.settings.ignore_flags[svid] = 1;
  show_message(msg::Am, f.context);
  f.model.settings.dop_threshold = 6.0;
  show_message(msg::Al, f.context);
  EXPECT_EQ(response_rows(f.screen), rows("Response: 3D to 2D DOP threshold =  6.0"));
  f.model.settings.dop_threshold = 8.5;
  f.model.settings.dop_threshold_kind = 1;
  show_message(msg::AC, f.context);
  EXPECT_EQ(response_rows(f.screen), rows("Response: 2D to 0D DOP threshold =  8.5"));
}

TEST(ResponseLines, LeapSecondLines) {
  // Codes 0 to 2 have their own sentences; 3, the first value past them, must give the unknown
  // text.
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {0, "Response: No leap second pending."},
      {1, "Response: Addition of 1 leap second pending."},
      {2, "Response: Subtraction of 1 leap second pending."},
      {3, "Response: Unknown leap second parameter value returned from receiver."},
  };
  for (const auto& [code, text] : cases) {
    PageFixture f;
    f.model.leap_second.leap_code = code;
    show_message(msg::Bj, f.context);
    // The streamed code identifies the failing case, as no trace is set in this loop.
    EXPECT_EQ(response_rows(f.screen), rows(text)) << code;
  }
}

TEST(ResponseLines, ReferencePointLine) {
  struct Case {
    // Filled by position from nested braces as latitude, longitude, height. All three are plain
    // numbers, so reordering the members of ReferencePoint could swap them without a compile
    // error.
    ReferencePoint point;
    std::string rows;
  };
  // Latitude degrees take two digits and longitude three, padded with zeros after the sign: -1
  // becomes -01 and 2 becomes 002. Heights are right-aligned, so 78.90 and -10.00 end in the same
  // column.
  const std::vector<Case> cases = {
      {{dms_radians(33, 38, 45.123), dms_radians(-117, 50, 12.456), 78.9},
       rows("Response: reference point = lat -  33 38 45.123",
            "                            lon - -117 50 12.456",
            "                            hgt -   78.90")},
      {{dms_radians(-1, 2, 3.0), dms_radians(2, 0, 0.0), -10.0},
       rows("Response: reference point = lat - -01 02 03.000",
            "                            lon -  002 00 00.000",
            "                            hgt -  -10.00")},
  };
  for (const Case& c : cases) {
    PageFixture f;
    // This test bypasses show_message, so it has to begin the response itself before the line is
    // written.
    f.response.begin();
    show_reference_point_line(c.point, f.response);
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

}  // namespace
}  // namespace rx
