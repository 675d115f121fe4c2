/*
 * Draws the position page on an in-memory screen and checks what it shows. A test fills
 * PositionStatus in a fresh PageFixture, calls show_position_page with the channel count, then
 * reads back the screen and, in some tests, the page recorded in DisplayState. Most tests start
 * from realistic_fix and overwrite single fields, so those assignments have to follow it. Whole
 * screens are compared with a named golden text; the narrower tests cut fixed columns out of
 * single rows.
 */
#include "pages/position_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"

namespace rx {
namespace {

using testing::dms_radians;
using testing::expect_golden;
using testing::PageFixture;

ChannelStatus channel(uint8_t svid, uint16_t mode, uint16_t strength, uint8_t status) {
  ChannelStatus c;
  c.svid = svid;
  c.ch_mode = mode;
  c.sig_str = strength;
  c.ch_stat = status;
  return c;
}

// A 3-D differential fix south-west of the reference point, six satellites tracked.
void realistic_fix(PositionStatus& p) {
  p.month = 11;
  p.day = 10;
  p.year = 1994;
  p.hour = 14;
  p.minutes = 7;
  // The fourth decimal tells truncation from rounding: the page cuts this to 09.250, where
  // rounding would give 09.251.
  p.seconds = 9.2507;
  p.latitude = dms_radians(33, 38, 45.123);
  p.longitude = dms_radians(-117, 50, 12.456);
  p.height = 45.67;
  p.height_msl = 78.9;
  p.north = -1234.5f;
  p.east = 678.3f;
  p.vertical = -3.5f;
  p.velocity = 1.25;
  p.heading = 271.5;
  p.dop = 2.1;
  p.dop_type = 0;
  p.no_vis_sat = 9;
  p.no_tracked = 6;
  p.rcvr_status = kStatus3D | kStatusDifferential;
  // Only the first six channels are filled here. A test of the 8-channel page has to set entries 6
  // and 7 itself.
  p.channels[0] = channel(2, 8, 45, 0x90);
  p.channels[1] = channel(7, 8, 41, 0x80);
  p.channels[2] = channel(14, 8, 38, 0x10);
  p.channels[3] = channel(19, 8, 36, 0x80);
  p.channels[4] = channel(24, 4, 12, 0x00);
  p.channels[5] = channel(31, 8, 44, 0x9F);
}

TEST(PositionPage, SixChannelPageWithARealisticFix) {
  PageFixture f;
  realistic_fix(f.model.position);
  show_position_page(f.context, 6);
  EXPECT_EQ(f.display.left_page, msg::Ba);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("position_6ch_fix", f.screen.text());
}

TEST(PositionPage, EightChannelPageFillsRowsUpToSeventeen) {
  PageFixture f;
  PositionStatus& p = f.model.position;
  realistic_fix(p);
  p.latitude = dms_radians(-12, 3, 4.5);
  p.longitude = dms_radians(5, 6, 7.891);
  p.dop_type = 1;
  p.no_tracked = 8;
  p.no_vis_sat = 11;
  p.rcvr_status = kStatus2D;
  p.channels[6] = channel(3, 8, 40, 0x80);
  p.channels[7] = channel(29, 8, 33, 0x90);
  show_position_page(f.context, 8);
  EXPECT_EQ(f.display.left_page, msg::Ea);
  expect_golden("position_8ch", f.screen.text());
}

// Seconds just below the minute, an idle channel with stale fields, offsets at the
// 100 km limit and beyond it, and bad almanac winning over bad geometry.
TEST(PositionPage, EdgeValuesNearTheLimits) {
  PageFixture f;
  PositionStatus& p = f.model.position;
  realistic_fix(p);
  p.seconds = 59.9996;
  p.north = 99999.0f;
  p.east = -100000.0f;
  p.vertical = 100000.0f;
  p.rcvr_status = kStatusBadAlmanac | kStatusBadGeometry;
  // Only the svid is zero here, while mode, strength and status keep values; entry 5 below is zero
  // throughout.
  p.channels[2] = channel(0, 8, 40, 0x90);
  p.channels[5] = channel(0, 0, 0, 0);
  show_position_page(f.context, 6);
  expect_golden("position_edges_high", f.screen.text());
}

TEST(PositionPage, EdgeValuesAtTheStartOfTheMinute) {
  PageFixture f;
  PositionStatus& p = f.model.position;
  realistic_fix(p);
  p.seconds = 0.0002;
  p.north = -99999.0f;
  p.east = 100000.0f;
  p.vertical = -100000.0f;
  p.rcvr_status = kStatusPropagated | kStatusInsufficientSats;
  for (auto& c : p.channels) c = ChannelStatus{};
  show_position_page(f.context, 6);
  expect_golden("position_edges_low", f.screen.text());
}

TEST(PositionPage, SixChannelBuildShowsTrackAndVisibleCountsOnTwoLines) {
  // Model and channel count equal those of SixChannelPageWithARealisticFix, so a difference
  // between the two golden texts comes from the build flag alone.
  PageFixture f(true);
  realistic_fix(f.model.position);
  show_position_page(f.context, 6);
  expect_golden("position_6ch_six_channel_build", f.screen.text());
}

// The time is truncated to the millisecond: a whole millisecond is not shown one low, and
// the last fraction of a minute never shows 60.000.
TEST(PositionPage, SecondsAreTruncatedToTheMillisecond) {
  // 30.001 has no exact binary form, so a careless cut could show 30.000; 59.9996 would become
  // 60.000 if it were rounded.
  const struct {
    double seconds;
    const char* shown;
  } cases[] = {{9.0, "09.000"},    {0.0, "00.000"},        {59.9996, "59.999"},
               {0.0002, "00.000"}, {12.3456789, "12.345"}, {30.001, "30.001"}};
  for (const auto& c : cases) {
    PageFixture f;
    realistic_fix(f.model.position);
    f.model.position.seconds = c.seconds;
    show_position_page(f.context, 6);
    EXPECT_EQ(f.screen.row_text(1).substr(8, 12), std::string("14:07:") + c.shown) << c.seconds;
  }
}

// Row 4 (fix type) and row 8 (solution warnings) for the status bits; the first
// matching bit wins.
TEST(PositionPage, StatusBitsSelectFixTypeAndWarnings) {
  struct Case {
    uint8_t status;
    std::string fix_type;
    std::string warnings;
  };
  // Most values set two competing bits to pin the order of precedence: 0x30 shows 3D over 2D, 0x90
  // shows 2D over PROP, 0x41 puts the almanac before geometry, and 0x42 puts geometry before too
  // few satellites. DIFFERENTIAL (0x04) has its own place at offset 18 and appears beside a
  // warning, as 0x06 and 0x25 show.
  const std::vector<Case> cases = {
      {0x30, "FIX TYPE      3D", "                                 "},
      {0x90, "FIX TYPE      2D", "                                 "},
      {0x80, "FIX TYPE    PROP", "                                 "},
      {0x08, "FIX TYPE      --", "                                 "},
      {0x41, "FIX TYPE      --", "BAD ALMANAC                      "},
      {0x42, "FIX TYPE      --", "BAD GEOMETRY                     "},
      {0x06, "FIX TYPE      --", "INSUFFICIENT SATS DIFFERENTIAL   "},
      {0x25, "FIX TYPE      3D", "BAD ALMANAC       DIFFERENTIAL   "},
  };
  for (const Case& c : cases) {
    PageFixture f;
    f.model.position.rcvr_status = c.status;
    show_position_page(f.context, 6);
    // The leading colons are needed: inside rx, plain testing would find rx::testing. The cast to
    // int makes the trace print a number instead of a character.
    SCOPED_TRACE(::testing::PrintToString(int{c.status}));
    EXPECT_EQ(f.screen.row_text(4).substr(22, 16), c.fix_type);
    EXPECT_EQ(f.screen.row_text(8).substr(0, 33), c.warnings);
  }
}

TEST(PositionPage, RedrawsTheRegionOnlyWhenThePageChanges) {
  PageFixture f;
  realistic_fix(f.model.position);
  show_position_page(f.context, 8);
  // Shows that the eighth channel row was really drawn; without this the blank check on row 17 at
  // the end would prove nothing.
  EXPECT_NE(f.screen.row_text(17).substr(0, 4), "    ");

  // A mark where the page never writes survives a redraw of the same page.
  f.screen.window(1, 1, 80, 25);
  f.screen.gotoxy(38, 12);
  f.screen.put_char('#');
  show_position_page(f.context, 8);
  EXPECT_EQ(f.screen.cell(38, 12).ch, '#');

  // The 6-channel page after the 8-channel page clears channel rows 7 and 8 and the mark.
  show_position_page(f.context, 6);
  EXPECT_EQ(f.display.left_page, msg::Ba);
  EXPECT_EQ(f.screen.cell(38, 12).ch, ' ');
  EXPECT_EQ(f.screen.row_text(16).substr(0, 38), std::string(38, ' '));
  EXPECT_EQ(f.screen.row_text(17).substr(0, 38), std::string(38, ' '));
  // Clearing stops short of column 39, where the frame line between the panes must survive.
  EXPECT_EQ(f.screen.cell(39, 17).ch, 186);
}

}  // namespace
}  // namespace rx
