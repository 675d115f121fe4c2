#include "pages/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "link/message_table.h"
#include "page_fixture.h"
#include "pages/page_frame.h"

namespace rx {
namespace {

using testing::expect_golden;
using testing::PageFixture;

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
  EXPECT_EQ(f.screen.row_text(11).find("Release"), std::string::npos);
  EXPECT_EQ(f.screen.row_text(7).find("Press"), std::string::npos);
}

// A right-pane page is drawn only in its own display mode; in any other mode the
// message changes neither the screen nor the page bookkeeping.
TEST(ShowMessage, ModeGatedPagesDrawNothingInOtherModes) {
  struct Gate {
    int16_t index;
    int16_t mode;
  };
  const std::vector<Gate> gates = {
      {msg::Bb, 0}, {msg::Bc, 1},  {msg::Ec, 1},  {msg::Bd, 2},  {msg::Cb, 3},  {msg::Bf, 4},
      {msg::Bg, 5}, {msg::Eg, 5},  {msg::Ce, 6},  {msg::Cd, 8},  {msg::Fd, 8},  {msg::Bk, 9},
      {msg::Ek, 9}, {msg::Db, 10}, {msg::Wy, 12}, {msg::Wz, 12}, {msg::Tc, 13}, {msg::Td, 14},
  };
  for (const Gate& gate : gates) {
    for (int16_t mode = 0; mode <= 14; ++mode) {
      if (mode == gate.mode) continue;
      PageFixture f;
      f.display.display_mode = mode;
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
  for (int16_t index = -1; index <= kMessageCount; ++index) {
    f.display.display_mode = static_cast<int16_t>((index + 15) % 15);
    show_message(index, f.context);
  }
  PageFixture untouched;
  const std::string before = untouched.screen.text();
  show_message(kNoMessage, untouched.context);
  show_message(-1, untouched.context);
  EXPECT_EQ(untouched.screen.text(), before);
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
  f.screen.window(1, 1, 80, 25);
  f.screen.gotoxy(60, 5);
  f.screen.put_char('#');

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
  EXPECT_EQ(f.screen.row_bytes(18).substr(46, 25), "* Visible Sats Status / *");
}

}  // namespace
}  // namespace rx
