/*
 * Checks how an incoming message ends up on the screen: the banner, the choice of page or response
 * line by show_message, the frame around a right-pane page, and requests that change the display
 * state. A PageFixture ties the model, the DisplayState and the screen together in one context.
 * The tests set display_mode and the page numbers first, then draw, then read back both the screen
 * and the page numbers. right_page carries over from one draw to the next and decides whether the
 * pane is cleared, so drawing twice on one fixture is not the same as drawing on two.
 */
#include "pages/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"
#include "pages/page_frame.h"
#include "pages/sky_plot_page.h"
#include "pages/track_page.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;

// The banner counts as no left page: show_banner must replace the page number set here with 0.
TEST(Banner, FullProgram) {
  PageFixture f;
  f.display.left_page = msg::Ba;
  show_banner(f.context);
  EXPECT_EQ(f.display.left_page, 0);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("banner", f.screen.text());
}

TEST(Banner, SixChannelProgram) {
  PageFixture f(true);
  show_banner(f.context);
  expect_golden("banner_six_channel", f.screen.text());
}

// Column 39 holds the frame and column 38 is the last one inside it. Asking for a blank in column
// 38 limits the text to column 37, so a line that grows by one character too many fails here
// before it damages the frame.
TEST(Banner, EveryLineFitsInsideTheLeftPaneFrame) {
  for (bool six : {false, true}) {
    PageFixture f(six);
    show_banner(f.context);
    for (int row = 1; row <= 17; ++row) {
      EXPECT_EQ(f.screen.cell(39, row).ch, 186) << row;
      EXPECT_EQ(f.screen.cell(38, row).ch, ' ') << row;
    }
  }
}

TEST(Banner, ThePositionPageAfterTheBannerClearsIt) {
  PageFixture f;
  show_banner(f.context);
  show_message(msg::Ba, f.context);
  EXPECT_EQ(f.display.left_page, msg::Ba);
  // Rows 7 and 11 are where words of the banner would remain if the position page were drawn over
  // it without clearing the pane.
  EXPECT_EQ(f.screen.row_text(11).find("Release"), std::string::npos);
  EXPECT_EQ(f.screen.row_text(7).find("Press"), std::string::npos);
}

// A right-pane page is drawn only in its own display mode; in any other mode the
// message changes neither the screen nor the page bookkeeping.
TEST(ShowMessage, ModeGatedPagesDrawNothingInOtherModes) {
  struct Gate {
    int16_t index;
    int16_t mode;
    // The default -1 matches none of the modes 0 to 16 tried below, so a message with one mode
    // skips just that one.
    int16_t second_mode = -1;  // the sky plot draws the visible lists too
  };
  // Bb is drawn in modes 0 and 15, which leaves 15 of the 17 modes to test; Bc is drawn only in
  // mode 1, which leaves 16. A page that gains another display mode needs its entry extended here.
  const std::vector<Gate> gates = {
      {msg::Bb, 0, 15}, {msg::Bc, 1},  {msg::Ec, 1},  {msg::Bd, 2},  {msg::Cb, 3},
      {msg::Bf, 4},     {msg::Bg, 5},  {msg::Eg, 5},  {msg::Ce, 6},  {msg::Cd, 8, 15},
      {msg::Fd, 8, 15}, {msg::Bk, 9},  {msg::Ek, 9},  {msg::Db, 10}, {msg::Wy, 12},
      {msg::Wz, 12},    {msg::Tc, 13}, {msg::Td, 14},
  };
  for (const Gate& gate : gates) {
    for (int16_t mode = 0; mode <= 16; ++mode) {
      if (mode == gate.mode || mode == gate.second_mode) continue;
      PageFixture f;
      f.display.display_mode = mode;
      // A marker: it is still there after the call only if the message recorded no page of its
      // own.
      f.display.right_page = 99;
      const std::string before = f.screen.text();
      show_message(gate.index, f.context);
      EXPECT_EQ(f.screen.text(), before) << "index " << gate.index << " mode " << mode;
      EXPECT_EQ(f.display.right_page, 99) << "index " << gate.index << " mode " << mode;
    }
  }
}

// Every index has an action, possibly none; indices outside the table draw nothing.
TEST(ShowMessage, EveryIndexIsSafeOnAnEmptyModel) {
  PageFixture f;
  const std::string command_rows = f.screen.row_text(19) + f.screen.row_text(20);
  // Both ends run one past the table, to -1 and kMessageCount. The fixture is shared, so messages
  // are also drawn over whatever the earlier ones left.
  for (int16_t index = -1; index <= kMessageCount; ++index) {
    // Spreads the indices over the 17 modes. Adding 17 first keeps the remainder from going
    // negative: index -1 gives mode 16, index 0 gives mode 0 and index 20 gives mode 3.
    f.display.display_mode = static_cast<int16_t>((index + 17) % 17);
    show_message(index, f.context);
    // A page or a response line never writes into the command lines, and leaves the
    // cursor on the screen.
    EXPECT_EQ(f.screen.row_text(19) + f.screen.row_text(20), command_rows) << "index " << index;
    EXPECT_GE(f.screen.cursor_row(), 1) << "index " << index;
    EXPECT_LE(f.screen.cursor_row(), 25) << "index " << index;
  }
  // A new fixture, because the first one has been drawn on by the whole loop.
  PageFixture untouched;
  const std::string before = untouched.screen.text();
  show_message(kNoMessage, untouched.context);
  show_message(-1, untouched.context);
  EXPECT_EQ(untouched.screen.text(), before);
}

// What show_message returns of a response line is how far its text reaches on the
// screen, row by row: for every message, on an empty model and on one whose lines are
// long enough to wrap into the rows below and to scroll the area.
TEST(ShowMessage, TheExtentReturnedIsTheTextOnTheScreen) {
  for (const bool long_lines : {false, true}) {
    PageFixture f;
    if (long_lines) {
      // Every flag set, two-digit numbers and names without a blank make the lines that list them
      // long.
      f.model.settings.ignore_flags.fill(1);
      f.model.settings.manual_select.fill(32);
      f.model.waypoint.wp_name.fill('W');
      f.model.route.route_name.fill('R');
    }
    int answers = 0;
    for (int16_t index = 0; index < kMessageCount; ++index) {
      for (const int16_t mode : {mode::visible_satellites, mode::navigation}) {
        f.display.display_mode = mode;
        const std::optional<ResponseExtent> extent = show_message(index, f.context);
        // No extent comes back when the message drew no response line, and there is nothing to
        // compare then.
        if (!extent) continue;
        ++answers;
        EXPECT_EQ(*extent, testing::extent_on_screen(f.screen)) << "index " << index;
      }
    }
    // Guards against a loop that passes because everything was skipped. The count starts again for
    // each of the two models, and a line drawn in both modes counts twice.
    EXPECT_GT(answers, 60);
  }
}

// Each message reaches its own page or line: the gated pages in their own mode, the
// others (self-test, the ephemeris echo, identification, response lines) in any mode.
TEST(ShowMessage, EachMessageReachesItsOwnPageOrLine) {
  struct Route {
    int16_t index;
    int16_t mode;
    const char* text;
    int16_t right_page;  // the page recorded in the right pane; -1 = left unchanged
  };
  constexpr int16_t kUnchanged = -1;
  // The page recorded need not be the message's own index: Cc records Bf, RA records Ca, and Wy
  // and Wz both record 125. The same message can also lead to different pages, as Cd does in modes
  // 8 and 15.
  const std::vector<Route> routes = {
      {msg::Bd, 2, "RAM ALMANAC STATUS: No almanac", msg::Bd},
      {msg::Cb, 3, "Subframe  0 Page  0", msg::Cb},
      {msg::Bf, 4, "SVID  0: ", msg::Bf},
      {msg::Cc, 0, "SVID  0: ", msg::Bf},
      {msg::Cc, 13, "SVID  0: ", msg::Bf},
      {msg::Ca, 0, "LXR6 TEST", msg::Ca},
      {msg::Ca, 12, "LXR6 TEST", msg::Ca},
      {msg::Fa, 5, "LXR8 TEST", msg::Fa},
      {msg::RA, 9, "KTRB TEST", msg::Ca},
      {msg::Cd, 8, "SATELLITE SELECTION INFORMATION", msg::Cd},
      {msg::Fd, 8, "Ch7 Ch8", msg::Fd},
      {msg::Db, 10, "Search Mode         automatic", msg::Db},
      {msg::Tc, 13, "Channel Control Logic Message #1", msg::Tc},
      {msg::Td, 14, "Channel Control Logic Message #2", msg::Td},
      {msg::Wy, 12, "DMG =          0.00 meters", 125},
      {msg::Wz, 12, "DMG =          0.00 meters", 125},
      {msg::Cj, 4, "RX IDENT", kUnchanged},
      {msg::Cf, 1, "Response: Receiver Set to Defaults", kUnchanged},
      {msg::Cg, 1, "Response: Receiver in Idle Mode", kUnchanged},
      {msg::Ch, 1, "Response: Received Almanac Subframe 0 Page 0", kUnchanged},
      {msg::Ck, 1, "DCR |", kUnchanged},
      {msg::Dd, 0, "Response: Beacon Command Response: ", kUnchanged},
      {msg::Ta, 0, "Response: Factory Test: Frequency Offset = 0", kUnchanged},
      {msg::Tb, 0, "Response: satellite/offset = ", kUnchanged},
      {msg::Wa, 0, "Response: waypoint = ", kUnchanged},
      {msg::Wc, 0, "Response: leg = start waypoint = ", kUnchanged},
      {msg::Wd, 0, "Response: deleted waypoint = ", kUnchanged},
      {msg::We, 0, "Response: All waypoints deleted", kUnchanged},
      {msg::Wf, 0, "Response: add waypoint to route = ", kUnchanged},
      {msg::Wg, 0, "Response: insert waypoint in route = ", kUnchanged},
      {msg::Wh, 0, "Response: delete waypoint from route = ", kUnchanged},
      {msg::Wi, 0, "Response: route = ", kUnchanged},
      {msg::Wk, 0, "Response: deleted route = ", kUnchanged},
      {msg::Wl, 0, "Response: All routes deleted", kUnchanged},
      {msg::Wx, 0, "Response: library status = ", kUnchanged},
      {msg::Bb, 15, "* Sky Plot", kSkyPlotPage},
      {msg::Cd, 15, " 0 in view", kSkyPlotPage},
      {msg::Fd, 15, " 0 in view", kSkyPlotPage},
      {msg::Ba, 16, "No fixes yet", kTrackPage},
      {msg::Ea, 16, "No fixes yet", kTrackPage},
      {msg::Rn, 16, "No fixes yet", kTrackPage},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(::testing::Message() << "index " << route.index << " mode " << route.mode);
    PageFixture f;
    // Only the Cj case needs this frame. The four characters "@@Cj" are the message header, and
    // the page is expected to show the "RX IDENT" that follows.
    const std::string ident = "@@CjRX IDENT";
    std::copy(ident.begin(), ident.end(), f.model.id_frame.frame_copy.begin());
    f.display.display_mode = route.mode;
    f.display.right_page = 99;
    show_message(route.index, f.context);
    EXPECT_NE(f.screen.text().find(route.text), std::string::npos) << f.screen.text();
    // For kUnchanged the marker 99 must survive; otherwise the page from the table must have
    // replaced it.
    EXPECT_EQ(f.display.right_page, route.right_page == kUnchanged ? 99 : route.right_page);
  }
}

TEST(ShowMessage, PositionMessagesDrawTheirPagesWhateverTheMode) {
  PageFixture f;
  f.display.display_mode = 7;
  show_message(msg::Ea, f.context);
  EXPECT_EQ(f.display.left_page, msg::Ea);
  EXPECT_EQ(f.screen.row_text(17).substr(0, 3), "  8");
  show_message(msg::Ba, f.context);
  EXPECT_EQ(f.display.left_page, msg::Ba);
  EXPECT_EQ(f.screen.row_text(17).substr(0, 38), std::string(38, ' '));
  EXPECT_EQ(f.screen.row_text(15).substr(0, 3), "  6");
}

TEST(PageFrame, RightPaneIsRedrawnOnlyForANewPageAndTheTitleAdvances) {
  PageFixture f;
  f.display.right_page = msg::Bb;
  // Opens the window to the full screen so that gotoxy counts in screen columns; column 60 lies in
  // the right pane, which starts at column 41.
  f.screen.window(1, 1, 80, 25);
  f.screen.gotoxy(60, 5);
  f.screen.put_char('#');

  // The same page as the one recorded, so the '#' stays. The cursor is hidden from here until
  // end_right_page shows it again, which is why the two calls belong together.
  begin_right_page(f.context, msg::Bb);
  EXPECT_FALSE(f.screen.cursor_visible());
  EXPECT_EQ(f.screen.cell(60, 5).ch, '#');
  end_right_page(f.context, 0);
  EXPECT_TRUE(f.screen.cursor_visible());
  EXPECT_EQ(f.screen.row_bytes(18).substr(46, 25), "* Visible Sats Status | *");

  begin_right_page(f.context, msg::Bc);
  EXPECT_EQ(f.display.right_page, msg::Bc);
  EXPECT_EQ(f.screen.cell(60, 5).ch, ' ');
  EXPECT_EQ(f.screen.cursor_column(), 41);
  end_right_page(f.context, 0);
  // Title 0 is passed again although the page is now Bc: the title follows the argument, not
  // right_page. The activity mark moves on from | to / and does not start over with the new page.
  EXPECT_EQ(f.screen.row_bytes(18).substr(46, 25), "* Visible Sats Status / *");
}

}  // namespace
// The console's request changes what it names and leaves the pages' own memory alone.
TEST(DisplayRequest, ChangesWhatItNamesOnly) {
  DisplayState display;
  display.display_mode = mode::track;
  display.left_page = msg::Ba;
  display.right_page = msg::Bb;
  display.previous_local_time = 12.5;
  display.help_page = 3;
  // An empty field in the request means "leave as it is", so help_page keeps its 3 while the mode
  // and the right page change.
  apply_display_request(display, {mode::help, kHelpRightPage, {}});
  EXPECT_EQ(display.display_mode, mode::help);
  EXPECT_EQ(display.right_page, kHelpRightPage);
  EXPECT_EQ(display.help_page, 3);
  // Here -1 is a value to store, not a sign for "unset", hence the explicit int16_t. The two empty
  // fields must leave the help mode of the first request in place.
  apply_display_request(display, {{}, {}, int16_t{-1}});
  EXPECT_EQ(display.display_mode, mode::help);
  EXPECT_EQ(display.help_page, -1);
  EXPECT_EQ(display.left_page, msg::Ba);
  EXPECT_EQ(display.previous_local_time, 12.5);
}

}  // namespace rx
