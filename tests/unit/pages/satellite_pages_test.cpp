#include "pages/satellite_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;

// Columns 41..79 of a screen row: the right pane as the pages write it.
std::string pane_row(const Screen& screen, int row) {
  return screen.row_bytes(row).substr(40, 39);
}

std::string trimmed(std::string text) {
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

// Twelve satellites in view: rising and setting ones with both Doppler signs, two
// below the horizon, one unhealthy and two removed (health 1 and 0xFF).
void twelve_in_view(SatelliteVisibility& v) {
  v.count = 12;
  v.satellites = {
      sat(2, -1234, 67, 45, 0), sat(7, 2876, 41, 312, 0),    sat(14, -3402, 12, 187, 0),
      sat(19, 455, 5, 98, 2),   sat(24, -4011, -3, 270, 0),  sat(31, 3999, 78, 3, 0),
      sat(1, 0, 0, 0, 1),       sat(9, -32768, -90, 359, 0), sat(12, 32767, 90, 180, 0xFF),
      sat(16, -17, 23, 131, 0), sat(27, 1500, -5, 245, 0),   sat(32, -2222, 33, 64, 0),
  };
}

DopCombination comb(uint16_t xdop, std::vector<uint8_t> svids) {
  DopCombination c;
  for (size_t k = 0; k < svids.size(); ++k) c.svids[k] = svids[k];
  c.xdop = xdop;
  return c;
}

// A 6-satellite best-of-4 table: five valid combinations, unused places 0, one 0 in
// the middle of a combination; the four combinations beyond the valid count carry
// values that must not be shown.
void best_of_4_table(DopTable& t) {
  t.dop_code = 2;  // PDOP
  t.valid_count = 5;
  t.selection = 4;
  t.combinations[0] = comb(18, {2, 7, 14, 31});
  t.combinations[1] = comb(21, {2, 7, 19, 31});
  t.combinations[2] = comb(27, {3, 0, 17, 24});
  t.combinations[3] = comb(105, {7, 14, 19, 24});
  t.combinations[4] = comb(1234, {2, 14, 24, 31});
  for (size_t k = 5; k < 9; ++k) t.combinations[k] = comb(99, {9, 9, 9, 9, 9, 9, 9, 9});
}

// An 8-satellite N-in-view table with all nine combinations valid.
void eight_in_view_table(DopTable& t) {
  t.dop_code = 1;  // HDOP
  t.valid_count = 9;
  t.selection = 8;
  t.combinations[0] = comb(11, {2, 7, 14, 19, 24, 31, 9, 27});
  t.combinations[1] = comb(12, {2, 7, 14, 19, 24, 31, 9, 0});
  t.combinations[2] = comb(13, {2, 7, 14, 19, 24, 31, 0, 27});
  t.combinations[3] = comb(15, {2, 7, 14, 19, 24, 0, 9, 27});
  t.combinations[4] = comb(16, {2, 7, 14, 19, 0, 31, 9, 27});
  t.combinations[5] = comb(19, {2, 7, 14, 0, 24, 31, 9, 27});
  t.combinations[6] = comb(23, {2, 7, 0, 19, 24, 31, 9, 27});
  t.combinations[7] = comb(30, {2, 0, 14, 19, 24, 31, 9, 27});
  t.combinations[8] = comb(65535, {0, 7, 14, 19, 24, 31, 9, 27});
}

TEST(VisibleSatellitesPage, TwelveSatellitesWithEveryHealthCode) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  show_visible_satellites_page(f.context);
  EXPECT_EQ(f.display.right_page, msg::Bb);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("visible_sats_12", f.screen.text());
}

// A shorter list drawn over the twelve: the rows it does not need are blanked without
// clearing the pane.
TEST(VisibleSatellitesPage, ShorterListOverwritesALongerOne) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  show_visible_satellites_page(f.context);
  SatelliteVisibility& v = f.model.visibility;
  v.count = 4;
  v.satellites[0] = sat(5, 812, 54, 33, 0);
  v.satellites[1] = sat(6, -95, -1, 300, 2);
  v.satellites[2] = sat(17, -2650, 8, 142, 0);
  v.satellites[3] = sat(30, 3310, 61, 219, 3);
  show_visible_satellites_page(f.context);
  expect_golden("visible_sats_4_over_12", f.screen.text());
}

TEST(VisibleSatellitesPage, CountZeroShowsTheHeadingAndTwelveBlankRows) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  show_visible_satellites_page(f.context);
  f.model.visibility.count = 0;
  show_visible_satellites_page(f.context);
  EXPECT_EQ(trimmed(pane_row(f.screen, 1)), " Num of visible sats  0");
  EXPECT_EQ(trimmed(pane_row(f.screen, 3)), " SVID    DOPL  ELEV  AZIMUTH   STATUS");
  for (int row = 4; row <= 17; ++row) EXPECT_EQ(pane_row(f.screen, row), std::string(39, ' '));
}

// A count the list cannot hold (the decoder drops such messages) shows the twelve
// entries and nothing beyond them: the title row stays in place.
TEST(VisibleSatellitesPage, CountAboveTwelveShowsOnlyTheTwelveEntries) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  f.model.visibility.count = 200;
  show_visible_satellites_page(f.context);
  EXPECT_EQ(trimmed(pane_row(f.screen, 16)), "  32    -2222    33     64       OK");
  EXPECT_EQ(pane_row(f.screen, 17), std::string(39, ' '));
  EXPECT_NE(f.screen.row_bytes(18).find("* Visible Sats Status | *"), std::string::npos);
}

TEST(DopTablePage, SixSatelliteBestOf4Table) {
  PageFixture f;
  best_of_4_table(f.model.dop_table);
  show_dop_table_page(f.context, 6);
  EXPECT_EQ(f.display.right_page, msg::Bc);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("dop_table_6_best_of_4", f.screen.text());
}

TEST(DopTablePage, EightSatelliteNInViewTable) {
  PageFixture f;
  eight_in_view_table(f.model.dop_table);
  show_dop_table_page(f.context, 8);
  EXPECT_EQ(f.display.right_page, msg::Ec);
  expect_golden("dop_table_8_n_in_view", f.screen.text());
}

// The six-channel program shows fixed counts: best-of-4 stays 4, N-in-view is always 6.
TEST(DopTablePage, SixChannelBuildShowsFixedCounts) {
  PageFixture f(true);
  DopTable& t = f.model.dop_table;
  best_of_4_table(t);
  t.dop_code = 0;
  t.selection = 5;
  show_dop_table_page(f.context, 6);
  expect_golden("dop_table_six_channel_build", f.screen.text());

  t.selection = 4;
  show_dop_table_page(f.context, 6);
  EXPECT_EQ(trimmed(pane_row(f.screen, 4)), "Best-of-4:   4");
}

// Row 2 names the DOP type, row 4 the selection; a shorter N does not leave a digit of
// a longer one standing.
TEST(DopTablePage, DopTypeAndSelectionLines) {
  struct Case {
    uint16_t dop_code;
    uint8_t selection;
    std::string type_row;
    std::string selection_row;
  };
  const std::vector<Case> cases = {
      {0, 4, "DOP type: GDOP", "Best-of-4:   4"},     {1, 5, "DOP type: HDOP", "N-in-View:   5"},
      {2, 0, "DOP type: PDOP", "N-in-View:   0"},     {3, 12, "DOP type: TDOP", "N-in-View:   12"},
      {4, 255, "DOP type: VDOP", "N-in-View:   255"},
  };
  PageFixture f;
  best_of_4_table(f.model.dop_table);
  f.model.dop_table.selection = 123;
  show_dop_table_page(f.context, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection_row);
    f.model.dop_table.dop_code = c.dop_code;
    f.model.dop_table.selection = c.selection;
    show_dop_table_page(f.context, 6);
    EXPECT_EQ(trimmed(pane_row(f.screen, 2)), c.type_row);
    EXPECT_EQ(trimmed(pane_row(f.screen, 3)), "Number of valid combinations:  5");
    EXPECT_EQ(trimmed(pane_row(f.screen, 4)), c.selection_row);
  }
}

// More valid combinations than the table holds show the nine; fewer blank the rest, so
// a shorter table overwrites a longer one.
TEST(DopTablePage, CombinationRowsFollowTheValidCount) {
  PageFixture f;
  DopTable& t = f.model.dop_table;
  eight_in_view_table(t);
  t.valid_count = 40;
  show_dop_table_page(f.context, 8);
  EXPECT_EQ(trimmed(pane_row(f.screen, 3)), "Number of valid combinations: 40");
  EXPECT_EQ(trimmed(pane_row(f.screen, 16)), "  9  6553.5       7 14 19 24 31  9 27");
  EXPECT_EQ(pane_row(f.screen, 17), std::string(39, ' '));
  EXPECT_NE(f.screen.row_bytes(18).find("* DOP Table Status | *"), std::string::npos);

  t.valid_count = 2;
  show_dop_table_page(f.context, 8);
  EXPECT_EQ(trimmed(pane_row(f.screen, 9)), "  2     1.2    2  7 14 19 24 31  9");
  for (int row = 10; row <= 17; ++row) EXPECT_EQ(pane_row(f.screen, row), std::string(39, ' '));
}

// A page redraws its pane only when it replaces another page there, and every drawing
// rewrites the title with the next activity mark.
TEST(SatellitePages, TitleMarkAdvancesAndThePaneIsClearedOnlyOnAPageChange) {
  PageFixture f;
  twelve_in_view(f.model.visibility);
  best_of_4_table(f.model.dop_table);

  show_visible_satellites_page(f.context);
  EXPECT_NE(f.screen.row_bytes(18).find("* Visible Sats Status | *"), std::string::npos);
  f.screen.window(1, 1, 80, 25);
  f.screen.gotoxy(75, 1);
  f.screen.put_char('#');
  show_visible_satellites_page(f.context);
  EXPECT_NE(f.screen.row_bytes(18).find("* Visible Sats Status / *"), std::string::npos);
  EXPECT_EQ(f.screen.cell(75, 1).ch, '#');

  // The 6-satellite table replaces the list: the pane is cleared, its own title starts
  // at its own first mark.
  show_dop_table_page(f.context, 6);
  EXPECT_EQ(f.screen.cell(75, 1).ch, ' ');
  EXPECT_EQ(f.screen.row_bytes(18).find("Visible"), std::string::npos);
  EXPECT_NE(f.screen.row_bytes(18).find("* DOP Table Status | *"), std::string::npos);
  show_dop_table_page(f.context, 6);
  EXPECT_NE(f.screen.row_bytes(18).find("* DOP Table Status / *"), std::string::npos);

  // The 8-satellite table is another page: the pane is cleared again, the title goes on.
  f.screen.window(1, 1, 80, 25);
  f.screen.gotoxy(75, 1);
  f.screen.put_char('#');
  show_dop_table_page(f.context, 8);
  EXPECT_EQ(f.display.right_page, msg::Ec);
  EXPECT_EQ(f.screen.cell(75, 1).ch, ' ');
  EXPECT_NE(f.screen.row_bytes(18).find("* DOP Table Status - *"), std::string::npos);

  // The left pane's frame line is never touched.
  for (int row = 1; row <= 17; ++row) EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;
}

}  // namespace
}  // namespace rx
