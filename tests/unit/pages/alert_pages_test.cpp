#include "pages/alert_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;

// Columns 41..79 of a screen row, trailing blanks removed: the right pane as the page
// writes it.
std::string pane_text(const Screen& screen, int row) {
  std::string text = screen.row_bytes(row).substr(40, 39);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

VisibleSatellite sat(uint8_t svid, int16_t doppler, int8_t elevation, uint16_t azimuth,
                     uint8_t health) {
  VisibleSatellite s;
  s.svid = svid;
  s.doppler = doppler;
  s.elevation = elevation;
  s.azimuth = azimuth;
  s.health = health;
  return s;
}

DopCombination comb(uint16_t xdop, std::vector<uint8_t> svids) {
  DopCombination c;
  for (size_t k = 0; k < svids.size(); ++k) c.svids[k] = svids[k];
  c.xdop = xdop;
  return c;
}

// An alert planning message for 7:05 on 14 March 1994: twelve satellites with every
// health code (3 writes no text) and both signs of Doppler and elevation; a DOP table
// with values in rows 1, 2 and 5 only, the other rows zero but carrying SVIDs.
void alert_data(SatelliteSelectionInfo& s) {
  s.month = 3;
  s.day = 14;
  s.year = 1994;
  s.hour = 7;
  s.minutes = 5;
  s.count = 12;
  s.satellites = {
      sat(2, -1234, 67, 45, 0),    sat(7, 2876, 41, 312, 0),    sat(14, -3402, 12, 187, 1),
      sat(19, 455, 5, 98, 2),      sat(24, -4011, -3, 270, 0),  sat(31, 3999, 78, 3, 0),
      sat(1, 0, 0, 0, 3),          sat(9, -32768, -90, 359, 0), sat(12, 32767, 90, 180, 0),
      sat(16, -17, 23, 131, 0xFF), sat(27, 1500, -5, 245, 0),   sat(32, -2222, 33, 64, 0),
  };
  s.dop_code = 2;  // PDOP
  s.combinations[0] = comb(18, {2, 7, 14, 19, 24, 31, 9, 12});
  s.combinations[1] = comb(27, {2, 7, 14, 19, 24, 0, 0, 0});
  s.combinations[2] = comb(0, {9, 9, 9, 9, 9, 9, 9, 9});
  s.combinations[3] = comb(0, {});
  s.combinations[4] = comb(1234, {255, 7, 14, 19, 24, 31, 16, 27});
  for (size_t k = 5; k < 9; ++k) s.combinations[k] = comb(0, {8, 8, 8, 8, 8, 8, 8, 8});
}

// Writes a mark into the right pane and the left pane's frame column, so a test can see
// whether the page cleared its pane and left the rest alone.
void mark_right_pane(Screen& screen) {
  screen.window(1, 1, 80, 25);
  screen.gotoxy(60, 17);
  screen.put_char('#');
}

// A drawing's golden screen, for a given view, channel count and program.
struct GoldenCase {
  std::string golden;
  bool selection_view;
  int channels;
  bool six_channel_build;
};

class AlertPlanningGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(AlertPlanningGolden, DrawsTheView) {
  const GoldenCase& c = GetParam();
  PageFixture f(c.six_channel_build);
  alert_data(f.model.selection);
  f.context.show_selection_sub_page = c.selection_view;
  show_alert_planning_page(f.context, c.channels);
  EXPECT_EQ(f.display.right_page, c.channels == 8 ? msg::Fd : msg::Cd);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden(c.golden, f.screen.text());
}

// The selection view has three rows and five blank lines below them (six zero rows);
// the visibility view of twelve satellites has no blank lines.
INSTANTIATE_TEST_SUITE_P(
    Views, AlertPlanningGolden,
    ::testing::Values(GoldenCase{"alert_selection_6ch", true, 6, false},
                      GoldenCase{"alert_selection_8ch", true, 8, false},
                      GoldenCase{"alert_selection_six_channel_build", true, 6, true},
                      GoldenCase{"alert_visibility_12", false, 6, false},
                      GoldenCase{"alert_visibility_8ch", false, 8, false}),
    [](const ::testing::TestParamInfo<GoldenCase>& param_info) { return param_info.param.golden; });

// A short list drawn over a full one: the pane is cleared, then the twelve rows the
// list does not need are blanked.
TEST(AlertPlanningPage, FewerSatellitesAfterTwelve) {
  PageFixture f;
  SatelliteSelectionInfo& s = f.model.selection;
  alert_data(s);
  f.context.show_selection_sub_page = false;
  show_alert_planning_page(f.context, 6);
  s.month = 12;
  s.day = 31;
  s.year = 1995;
  s.hour = 23;
  s.minutes = 59;
  s.count = 3;
  s.satellites[0] = sat(5, 812, 54, 33, 2);
  s.satellites[1] = sat(6, -95, -1, 300, 0);
  s.satellites[2] = sat(17, -2650, 8, 142, 1);
  show_alert_planning_page(f.context, 6);
  expect_golden("alert_visibility_3_over_12", f.screen.text());
}

// Every row of the table with a DOP: all nine rows, no blank lines; a DOP of 1000.0 or
// more fills the eight-channel row up to the pane's edge without wrapping.
TEST(AlertPlanningPage, NineRowsWithTheWidestDop) {
  PageFixture f;
  SatelliteSelectionInfo& s = f.model.selection;
  alert_data(s);
  for (size_t k = 0; k < 9; ++k) s.combinations[k] = comb(static_cast<uint16_t>(11 + k), {});
  s.combinations[8] = comb(65535, {255, 255, 255, 255, 255, 255, 255, 255});
  s.combinations[4] = comb(10000, {1, 2, 3, 4, 5, 6, 7, 8});
  show_alert_planning_page(f.context, 8);
  EXPECT_EQ(pane_text(f.screen, 6), " 1.1    0   0   0   0   0   0   0   0");
  EXPECT_EQ(pane_text(f.screen, 10), "1000.0    1   2   3   4   5   6   7   8");
  EXPECT_EQ(pane_text(f.screen, 14), "6553.5  255 255 255 255 255 255 255 255");
  for (int row = 15; row <= 17; ++row) EXPECT_EQ(pane_text(f.screen, row), "") << row;
  EXPECT_NE(f.screen.row_bytes(18).find("* Alert Planning Data *"), std::string::npos);

  // The six-channel program's wider columns still fit.
  PageFixture old(true);
  old.model.selection = s;
  show_alert_planning_page(old.context, 6);
  EXPECT_EQ(pane_text(old.screen, 14), "6553.5    255  255  255  255  255  255");
}

// Zero rows leave no trace, wherever they stand; a table of zeros shows only the
// headings.
TEST(AlertPlanningPage, ZeroDopRowsAreSkipped) {
  struct Case {
    std::vector<uint16_t> dops;  // the nine rows' DOP values in tenths
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 45}, {" 4.5    9   9   9   9   9   9"}},
      {{15, 0, 0, 0, 0, 0, 0, 0, 0}, {" 1.5    9   9   9   9   9   9"}},
      {{0, 99, 0, 100, 0, 0, 0, 5, 0},
       {" 9.9    9   9   9   9   9   9", "10.0    9   9   9   9   9   9",
        " 0.5    9   9   9   9   9   9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size());
    PageFixture f;
    for (size_t k = 0; k < 9; ++k)
      f.model.selection.combinations[k] = comb(c.dops[k], {9, 9, 9, 9, 9, 9});
    show_alert_planning_page(f.context, 6);
    EXPECT_EQ(pane_text(f.screen, 4), "      Ch1 Ch2 Ch3 Ch4 Ch5 Ch6");
    for (size_t k = 0; k < c.rows.size(); ++k) {
      EXPECT_EQ(pane_text(f.screen, static_cast<int>(6 + k)), c.rows[k]);
    }
    for (int row = static_cast<int>(6 + c.rows.size()); row <= 17; ++row) {
      EXPECT_EQ(pane_text(f.screen, row), "") << row;
    }
  }
}

// The DOP type leads the SVID heading; codes outside 0..4 write nothing.
TEST(AlertPlanningPage, DopTypeBeforeTheSvidHeading) {
  struct Case {
    uint16_t dop_code;
    std::string row;
  };
  const std::vector<Case> cases = {
      {0, "GDOP                SVIDs"}, {1, "HDOP                SVIDs"},
      {2, "PDOP                SVIDs"}, {3, "TDOP                SVIDs"},
      {4, "VDOP                SVIDs"}, {5, "               SVIDs"},
      {0xFFFF, "               SVIDs"},
  };
  PageFixture f;
  alert_data(f.model.selection);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dop_code);
    f.model.selection.dop_code = c.dop_code;
    show_alert_planning_page(f.context, 6);
    EXPECT_EQ(pane_text(f.screen, 3), c.row);
  }
}

// The date and time line: the hour takes two places, the minutes two digits.
TEST(AlertPlanningPage, DateAndTimeLine) {
  struct Case {
    uint8_t month, day;
    uint16_t year;
    uint8_t hour, minutes;
    std::string row;
  };
  const std::vector<Case> cases = {
      {3, 14, 1994, 7, 5, "Date = 3/14/1994  Time =  7:05"},
      {12, 31, 1999, 23, 59, "Date = 12/31/1999  Time = 23:59"},
      {1, 1, 0, 0, 0, "Date = 1/1/0  Time =  0:00"},
      {255, 255, 65535, 255, 255, "Date = 255/255/65535  Time = 255:255"},
  };
  PageFixture f;
  f.context.show_selection_sub_page = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SatelliteSelectionInfo& s = f.model.selection;
    s.month = c.month;
    s.day = c.day;
    s.year = c.year;
    s.hour = c.hour;
    s.minutes = c.minutes;
    show_alert_planning_page(f.context, 8);
    EXPECT_EQ(pane_text(f.screen, 1), c.row);
    EXPECT_EQ(pane_text(f.screen, 2), "   SATELLITE VISIBILITY INFORMATION");
  }
}

// A count the list cannot hold (the decoder keeps it within 12) shows the twelve
// entries and nothing beyond them; a count of zero shows twelve blank rows.
TEST(AlertPlanningPage, SatelliteCountLimits) {
  PageFixture f;
  alert_data(f.model.selection);
  f.context.show_selection_sub_page = false;
  f.model.selection.count = 200;
  show_alert_planning_page(f.context, 6);
  EXPECT_EQ(pane_text(f.screen, 4), "Number of sats visible: 200");
  EXPECT_EQ(pane_text(f.screen, 17), " 32    -2222      33      64      h");
  EXPECT_NE(f.screen.row_bytes(18).find("* Alert Planning Data *"), std::string::npos);

  f.model.selection.count = 0;
  show_alert_planning_page(f.context, 6);
  EXPECT_EQ(pane_text(f.screen, 4), "Number of sats visible: 0");
  EXPECT_EQ(pane_text(f.screen, 5), "SVID Doppler Elevation Azimuth Health");
  for (int row = 6; row <= 17; ++row) EXPECT_EQ(pane_text(f.screen, row), "") << row;
}

// Unlike the other right-pane pages, this one clears its pane on every drawing, even
// when it is already the page shown; the title is written at column 8 of row 18 without
// an activity mark, and the left pane's frame line is not touched.
TEST(AlertPlanningPage, ClearsThePaneOnEveryDrawing) {
  PageFixture f;
  alert_data(f.model.selection);
  show_alert_planning_page(f.context, 6);
  ASSERT_EQ(f.display.right_page, msg::Cd);
  mark_right_pane(f.screen);
  show_alert_planning_page(f.context, 6);
  EXPECT_EQ(f.screen.cell(60, 17).ch, ' ');

  f.display.right_page = msg::Bb;
  show_alert_planning_page(f.context, 8);
  EXPECT_EQ(f.display.right_page, msg::Fd);
  mark_right_pane(f.screen);
  show_alert_planning_page(f.context, 8);
  EXPECT_EQ(f.screen.cell(60, 17).ch, ' ');

  const std::string title = "* Alert Planning Data *";
  for (int k = 0; k < 3; ++k) show_alert_planning_page(f.context, 8);
  EXPECT_EQ(f.screen.row_bytes(18).substr(47, title.size()), title);
  EXPECT_EQ(static_cast<uint8_t>(f.screen.row_bytes(18)[47 + title.size()]), 205);
  for (int row = 1; row <= 17; ++row) EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;
  EXPECT_TRUE(f.screen.cursor_visible());
}

}  // namespace
}  // namespace rx
