/*
 * Drives a fresh Screen through window, cursor and colour calls, then reads back rows and cells.
 * Positions count from 1 and writes are relative to the current window, while row_text and cell
 * look at the whole screen. The Regions tests draw panes over each other on one screen.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "screen/regions.h"

namespace rx {
namespace {

TEST(Screen, WrapsPastTheRightEdgeToColumnOneOfTheNextRow) {
  Screen s;
  s.window(1, 1, 10, 3);
  s.write("0123456789AB");
  EXPECT_EQ(s.row_text(1).substr(0, 10), "0123456789");
  EXPECT_EQ(s.row_text(2).substr(0, 2), "AB");
  EXPECT_EQ(s.wherex(), 3);
  EXPECT_EQ(s.wherey(), 2);
}

TEST(Screen, LineFeedKeepsTheColumnAndCarriageReturnGoesToColumnOne) {
  Screen s;
  s.window(5, 5, 20, 10);
  // The line feed leaves the cursor at column 7, so "cd" lands at index 6; the return goes to the
  // window's left edge, screen column 5.
  s.write("ab\ncd\rX");
  EXPECT_EQ(s.row_text(5).substr(4, 2), "ab");
  EXPECT_EQ(s.row_text(6).substr(6, 2), "cd");
  EXPECT_EQ(s.row_text(6).substr(4, 1), "X");
}

TEST(Screen, MovingDownFromTheBottomRowScrollsOnlyTheWindow) {
  Screen s;
  s.write("outside");
  s.window(1, 2, 10, 3);
  s.text_background(kBlue);
  s.write("one\r\ntwo\r\nthree");
  EXPECT_EQ(s.row_text(1).substr(0, 7), "outside");
  EXPECT_EQ(s.row_text(2).substr(0, 3), "two");
  EXPECT_EQ(s.row_text(3).substr(0, 5), "three");
  // "three" ends at column 5, so this blue blank came in with the scroll.
  EXPECT_EQ(s.cell(9, 3).bg, kBlue);
}

TEST(Screen, ClearFillsTheWindowWithBlanksInTheCurrentColours) {
  Screen s;
  s.write("xxxxxxxx");
  s.window(3, 1, 4, 1);
  s.text_color(kYellow);
  s.text_background(kBlue);
  s.clrscr();
  EXPECT_EQ(s.row_text(1).substr(0, 8), "xx  xxxx");
  EXPECT_EQ(s.cell(3, 1).fg, kYellow);
  EXPECT_EQ(s.cell(4, 1).bg, kBlue);
}

TEST(Regions, TitleActivityMarksCycle) {
  Screen s;
  TitleActivity activity;
  draw_region(s, ScreenRegion::right_pane);
  select_region(s, ScreenRegion::right_pane);
  const char* marks[] = {" | *", " / *", " - *", " \\ *", " | *"};
  // The fifth mark repeats the first: activity carries the cycle between calls.
  for (const char* mark : marks) {
    show_page_title(s, activity, 0, false);
    EXPECT_EQ(s.row_bytes(18).substr(46, 21 + 4), std::string("* Visible Sats Status") + mark);
  }
}

TEST(Regions, DrawingTheRightPaneLeavesTheLeftPaneLine) {
  Screen s;
  draw_region(s, ScreenRegion::left_pane);
  draw_region(s, ScreenRegion::right_pane);
  draw_region(s, ScreenRegion::right_pane);
  EXPECT_EQ(s.cell(39, 5).ch, 186);
  EXPECT_EQ(s.cell(39, 18).ch, 202);
  EXPECT_EQ(s.cell(40, 18).ch, 205);
}

}  // namespace
}  // namespace rx
