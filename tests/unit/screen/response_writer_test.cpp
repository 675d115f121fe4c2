#include "screen/response_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/regions.h"

namespace rx {
namespace {

TEST(ResponseWriter, BeginLeavesTheCursorAtColumnElevenOfRowTwentyTwo) {
  Screen s;
  ResponseWriter out(s);
  out.begin();
  EXPECT_EQ(s.cursor_column(), 11);
  EXPECT_EQ(s.cursor_row(), 22);
  EXPECT_EQ(s.row_text(22).substr(0, 10), "Response: ");
  EXPECT_EQ(out.extent(), (ResponseExtent{{9, 0, 0}}));
}

// A response longer than a row wraps onto the next; beginning the next line takes all of
// it away, column 80 included.
TEST(ResponseWriter, BeginLeavesNothingOfALongerText) {
  Screen s;
  draw_region(s, ScreenRegion::response_area);
  ResponseWriter out(s);
  out.begin();
  out.write(std::string(70, 'x') + "baud");  // reaches column 80, then row 23
  EXPECT_EQ(s.row_text(22).substr(79), "x");
  EXPECT_EQ(s.row_text(23).substr(0, 4), "baud");
  out.begin();
  EXPECT_EQ(s.row_text(22), "Response: " + std::string(70, ' '));
  EXPECT_EQ(s.row_text(23), std::string(80, ' '));
  EXPECT_EQ(s.row_text(24), std::string(80, ' '));
  EXPECT_EQ(s.cursor_column(), 11);
  EXPECT_EQ(s.cursor_row(), 22);
}

// The extent is where the text written ends in each row, as the screen shows it: through
// line ends, wrapping, scrolling, blanks written over text and positioned writes.
TEST(ResponseWriter, TheExtentFollowsTheTextAsTheScreenPlacesIt) {
  struct Case {
    const char* what;
    std::function<void(ResponseWriter&)> write;
    ResponseExtent extent;
  };
  const std::vector<Case> cases = {
      {"one row", [](ResponseWriter& w) { w.write("mask angle = 10\r\n"); }, {{25, 0, 0}}},
      {"a line feed keeps the column", [](ResponseWriter& w) { w.write("ab\ncd"); }, {{12, 14, 0}}},
      {"three rows, the last without a line end",
       [](ResponseWriter& w) { w.printf("a\r\n%s\r\n%s", "bbbb", "cc"); },
       {{11, 4, 2}}},
      {"wrapping past column 80",
       [](ResponseWriter& w) { w.write(std::string(75, 'x')); },
       {{80, 5, 0}}},
      {"a line feed on the last row scrolls",
       [](ResponseWriter& w) { w.write("a\r\nbb\r\nccc\r\n"); },
       {{2, 3, 0}}},
      {"a character in the last cell scrolls",
       [](ResponseWriter& w) {
         w.gotoxy(1, 3);
         w.write(std::string(80, 'z'));
       },
       {{0, 80, 0}}},
      {"blanks written over the end of a row",
       [](ResponseWriter& w) {
         w.write("abcdef");
         w.gotoxy(14, 1);
         w.write("   ");
       },
       {{13, 0, 0}}},
      {"a positioned mark",
       [](ResponseWriter& w) {
         w.gotoxy(75, 3);
         w.write("DCR |");
       },
       {{9, 0, 79}}},
      {"backspace and bell write nothing",
       [](ResponseWriter& w) { w.write("ab\b\a"); },
       {{12, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    draw_region(s, ScreenRegion::response_area);
    ResponseWriter out(s);
    out.begin();
    c.write(out);
    EXPECT_EQ(out.extent(), c.extent);
  }
}

// Adding to the area as it stands keeps what is there; a new line, or the area drawn
// afresh, starts again from "Response: ".
TEST(ResponseWriter, SelectKeepsTheTextAndBeginAndRedrawStartAgain) {
  Screen s;
  ResponseWriter out(s);
  out.begin();
  out.write("first");
  const uint64_t first_line = out.lines_begun();
  out.select();
  out.gotoxy(1, 2);
  out.write("below");
  EXPECT_EQ(out.extent(), (ResponseExtent{{15, 5, 0}}));
  EXPECT_EQ(out.lines_begun(), first_line);
  out.redraw();
  EXPECT_EQ(out.extent(), (ResponseExtent{{9, 0, 0}}));
  EXPECT_EQ(s.row_text(23), std::string(80, ' '));
  EXPECT_GT(out.lines_begun(), first_line);
}

}  // namespace
}  // namespace rx
