// Self-test tables, identification page and the receiver state lines.
#include "pages/receiver_state_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "golden.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "page_fixture.h"
#include "pages/satellite_pages.h"
#include "screen/regions.h"

namespace rx {
namespace {

using testing::CellMark;
using testing::expect_golden;
using testing::PageFixture;
using testing::pane_text;
using testing::response_rows;

// A mark left in the right pane by an earlier page, in a cell the tables never write.
constexpr CellMark kMark{75, 10};

TEST(SelfTestPage, Lxr6RamMsbAndLsbFailed) {
  PageFixture f;
  f.display.right_page = msg::Ca;  // as the self-test key leaves it
  f.model.self_test.result_word = 0x0600;
  show_self_test_page(f.context, false);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("self_test_lxr6", f.screen.text());
}

TEST(SelfTestPage, LinkUnitAddsTheBoardRows) {
  PageFixture f;
  f.display.right_page = msg::Ca;
  f.model.self_test = {.result_word = 0xC000, .board_byte = 0x3F};  // only shown bits: 0x30
  show_self_test_page(f.context, true);
  expect_golden("self_test_link_unit", f.screen.text());
}

TEST(SelfTestPage, Lxr8ChannelOneFailed) {
  PageFixture f;
  f.display.right_page = msg::Fa;
  f.model.self_test.result_word = 0x0001;
  show_self_test_page_8(f.context);
  expect_golden("self_test_lxr8", f.screen.text());
}

// Each bit of the result word fails exactly its own row (row 1 is the heading).
TEST(SelfTestPage, EachBitFailsItsOwnRow) {
  struct Case {
    bool eight;
    uint16_t word;
    int row;
    std::string text;
  };
  const std::vector<Case> cases = {
      {false, 0x2000, 2, "RTC Comm & Time            FAIL"},
      {false, 0x1000, 3, "DCXO SPI Comm              FAIL"},
      {false, 0x0800, 4, "EEPROM                     FAIL"},
      {false, 0x0400, 5, "RAM MSB/LSB              FAIL/PASS"},
      {false, 0x0200, 5, "RAM MSB/LSB              PASS/FAIL"},
      {false, 0x0100, 6, "ROM MSB/LSB              FAIL/PASS"},
      {false, 0x0080, 6, "ROM MSB/LSB              PASS/FAIL"},
      {false, 0x0040, 7, "1 KHz Presence             FAIL"},
      {false, 0x0020, 8, "Channel 6 Correlation      FAIL"},
      {false, 0x0001, 13, "Channel 1 Correlation      FAIL"},
      {true, 0x8000, 2, "RTC Comm & Time            FAIL"},
      {true, 0x1000, 5, "RAM MSB/LSB              FAIL/PASS"},
      {true, 0x0200, 6, "ROM MSB/LSB              PASS/FAIL"},
      {true, 0x0100, 7, "1 KHz Presence             FAIL"},
      {true, 0x0080, 8, "Channel 8 Correlation      FAIL"},
      {true, 0x0040, 9, "Channel 7 Correlation      FAIL"},
      {true, 0x0001, 15, "Channel 1 Correlation      FAIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.word) + (c.eight ? " LXR8" : " LXR6"));
    PageFixture f;
    f.model.self_test.result_word = c.word;
    if (c.eight) {
      show_self_test_page_8(f.context);
    } else {
      show_self_test_page(f.context, false);
    }
    const int rows = c.eight ? 14 : 12;
    for (int row = 2; row <= rows + 1; ++row) {
      const std::string text = pane_text(f.screen, row);
      if (row == c.row) {
        EXPECT_EQ(text, c.text);
      } else {
        EXPECT_EQ(text.find("FAIL"), std::string::npos) << "row " << row << ": " << text;
      }
    }
  }
}

// The two high bits of the LXR6 word and the four low bits of the board byte are no
// check of the table.
TEST(SelfTestPage, UnshownBitsPassEverywhere) {
  PageFixture f;
  f.model.self_test = {.result_word = 0xC000, .board_byte = 0x0F};
  show_self_test_page(f.context, true);
  EXPECT_EQ(f.screen.text().find("FAIL"), std::string::npos);
}

// The first table after another page clears the pane and takes the pane over; the next
// ones draw over their own table.
TEST(SelfTestPage, ClearsOnlyWhenReplacingAnotherPage) {
  struct Case {
    const char* what;
    bool eight;
    bool board_section;
    int16_t right_page_before;
    bool cleared;
    int16_t right_page_after;
  };
  const std::vector<Case> cases = {
      {"LXR6 after the visible satellites", false, false, msg::Bb, true, msg::Ca},
      {"LXR6 after its key", false, false, msg::Ca, false, msg::Ca},
      {"link unit after its key", false, true, msg::Ca, false, msg::Ca},
      {"link unit after the key left 98", false, true, msg::RA, true, msg::Ca},
      {"LXR8 after the LXR6 table", true, false, msg::Ca, true, msg::Fa},
      {"LXR8 after its key", true, false, msg::Fa, false, msg::Fa},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    f.display.right_page = c.right_page_before;
    kMark.leave(f.screen);
    if (c.eight) {
      show_self_test_page_8(f.context);
    } else {
      show_self_test_page(f.context, c.board_section);
    }
    EXPECT_EQ(kMark.present(f.screen), !c.cleared);
    EXPECT_EQ(f.display.right_page, c.right_page_after);
    EXPECT_EQ(f.display.display_mode, 0);  // the mode stays the operator's
  }
}

// The LXR6 table after the link unit's answer with its board rows: the three rows below
// the table hold nothing of the board section any more.
TEST(SelfTestPage, ALxr6TableAfterTheBoardRowsLeavesNoneOfThem) {
  PageFixture f;
  f.display.right_page = msg::Ca;  // the link unit's answer uses the same page
  f.model.self_test = {.result_word = 0x0000, .board_byte = 0x30};
  show_self_test_page(f.context, true);
  ASSERT_EQ(pane_text(f.screen, 15), "     KTRB TEST            RESULT");
  ASSERT_EQ(pane_text(f.screen, 17), "ROM MSB/LSB              FAIL/FAIL");
  show_self_test_page(f.context, false);
  for (int row = 15; row <= 17; ++row) EXPECT_EQ(pane_text(f.screen, row), "") << "row " << row;
  EXPECT_EQ(pane_text(f.screen, 13), "Channel 1 Correlation      PASS");
  EXPECT_NE(pane_text(f.screen, 18).find("* Self Test Data *"), std::string::npos);
}

// A self-test answer that arrives while the visible satellites stream: the next page of
// the stream starts afresh instead of being drawn over the table.
TEST(SelfTestPage, ThePageItReplacedClearsThePaneAgain) {
  PageFixture f;
  f.display.right_page = msg::Bb;
  show_self_test_page(f.context, false);
  ASSERT_NE(f.screen.text().find("Channel 1 Correlation"), std::string::npos);
  show_visible_satellites_page(f.context);
  EXPECT_EQ(f.display.right_page, msg::Bb);
  EXPECT_EQ(f.screen.text().find("Correlation"), std::string::npos);
}

// The stored Cj frame of a 287-character text, byte i being 'A' + i % 26.
void store_identification(Model& model, uint8_t first = 'A') {
  std::vector<uint8_t> frame(kIdFrameLength);
  FrameWriter writer(frame);
  writer.begin_frame('C', 'j');
  for (size_t i = 0; i < kIdFrameLength - 7; ++i) {
    writer.put_byte(static_cast<uint8_t>(first + i % 26));
  }
  writer.end_frame();
  std::copy(frame.begin(), frame.end(), model.id_frame.frame_copy.begin());
}

TEST(IdentificationPage, ShowsTheTextWrappedByTheLeftPane) {
  PageFixture f;
  f.display.left_page = msg::Ba;
  store_identification(f.model);
  show_identification_page(f.context, msg::Cj);
  EXPECT_EQ(f.display.left_page, msg::Cj);
  EXPECT_TRUE(f.screen.cursor_visible());
  expect_golden("identification", f.screen.text());
}

// The page clears its pane every time, even over itself: a text that writes little
// (a line break, then bell characters, which the screen ignores) leaves nothing of the
// longer one behind.
TEST(IdentificationPage, ClearsThePaneEveryTime) {
  PageFixture f;
  store_identification(f.model);
  show_identification_page(f.context, msg::Cj);
  ASSERT_EQ(f.screen.cell(39, 7).ch, 'S');  // byte 278 wraps over the frame line
  f.model.id_frame.frame_copy[4] = 'x';
  f.model.id_frame.frame_copy[5] = '\r';
  f.model.id_frame.frame_copy[6] = '\n';
  for (size_t i = 7; i < kIdFrameLength - 3; ++i) f.model.id_frame.frame_copy[i] = '\a';
  show_identification_page(f.context, msg::Cj);
  EXPECT_EQ(f.screen.row_text(1).substr(0, 2), "x ");
  EXPECT_EQ(f.screen.cell(39, 7).ch, 186);  // the frame line is drawn again
  EXPECT_EQ(f.screen.cell(1, 2).ch, ' ');
  EXPECT_EQ(f.display.left_page, msg::Cj);
}

TEST(ReceiverStateLines, DefaultsModeAndSubframe) {
  struct Case {
    const char* what;
    int16_t index;
    uint8_t mode;
    std::string rows;
  };
  const std::vector<Case> cases = {
      {"defaults", msg::Cf, 0, "Response: Receiver Set to Defaults\n\n\n"},
      {"idle", msg::Cg, 0, "Response: Receiver in Idle Mode\n\n\n"},
      {"position fix", msg::Cg, 1, "Response: Receiver in Position Fix Mode\n\n\n"},
      {"any other mode", msg::Cg, 2, "Response:\n\n\n"},
      {"almanac subframe", msg::Ch, 0, "Response: Received Almanac Subframe 5 Page 255\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture f;
    select_region(f.screen, ScreenRegion::response_area);
    f.screen.write("Response: Bad data received from receiver!\r\nsecond row");
    f.model.receiver_mode.answered_mode = c.mode;
    f.model.subframe.subframe = 5;
    f.model.subframe.page = 255;
    if (c.index == msg::Cf) {
      show_defaults_line(f.context);
    } else if (c.index == msg::Cg) {
      show_receiver_mode_line(f.context);
    } else {
      show_almanac_subframe_line(f.context);
    }
    EXPECT_EQ(response_rows(f.screen), c.rows);
  }
}

// Successive Ck messages turn the mark behind "DCR" without clearing the response line.
TEST(ReceiverStateLines, DcrActivityTurns) {
  PageFixture f;
  f.response.begin();
  f.response.write("Receiver in Idle Mode\r\n");
  uint8_t index = 0;
  const std::vector<std::string> marks = {"DCR |", "DCR /", "DCR -", "DCR \\", "DCR |"};
  for (const std::string& mark : marks) {
    show_dcr_activity(f.context, index);
    EXPECT_EQ(f.screen.row_text(24).substr(74), mark + " ");
    EXPECT_TRUE(f.screen.cursor_visible());
  }
  EXPECT_EQ(index, 1);
  EXPECT_EQ(f.screen.row_text(22).substr(0, 31), "Response: Receiver in Idle Mode");
}

}  // namespace
}  // namespace rx
